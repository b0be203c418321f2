/*
 * Tests SapHandler's SAP operations against one simulated system written into a temporary systems
 * folder, with a damaged file beside it. SapSystemFolder writes and loads the system files.
 * sap_logon compares the payload with the stored record and answers "message~token". The
 * SapTokenRegistry binds each token to an account and expires it by a clock the fixture controls
 * through m_now. Every SAP operation the handler serves is reported to a callback that collects
 * client names in m_counted.
 */
#include "server/sap/SapHandler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::server;
using namespace std::chrono_literals;

const QString kPassword = QStringLiteral("Init#2026");

// One simulated system (DEV, client 100, user ALICE) and a damaged file beside it.
class SapLogon : public ::testing::Test
{
protected:
    // Hashing is slow, so the system record is built once per suite. SetUp writes it again for
    // each test.
    static void SetUpTestSuite()
    {
        s_system.applicationServer = QStringLiteral("sapdev.example.com");
        s_system.systemNumber = QStringLiteral("00");
        s_system.systemId = QStringLiteral("DEV");
        s_system.client = QStringLiteral("100");
        s_system.user = QStringLiteral("ALICE");
        s_system.passwordHash = hashSapPassword(kPassword); // hashed once: Argon2id is slow on purpose
    }

    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // write answers an empty string on success and error text otherwise.
        ASSERT_EQ(SapSystemFolder(m_dir.path()).write(s_system), QString());
        // The second line has no '=', so load must skip this file and report it.
        QFile damaged(QDir(m_dir.path()).filePath(QStringLiteral("BAD.txt")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write("system_id=BAD\nno equals sign here\n");
    }

    // accountClient is always DEMO, which the counting test relies on.
    OperationRequest request(const QString &operation, const QStringList &payload,
                             const QString &email = QStringLiteral("dev@example.com")) const
    {
        OperationRequest r;
        r.operation = operation;
        r.accountEmail = email;
        r.accountClient = QStringLiteral("DEMO");
        r.payloadLines = payload;
        return r;
    }
    QString logon(const QStringList &values, const QString &email = QStringLiteral("dev@example.com"))
    {
        return m_handler.handle(request(QStringLiteral("sap_logon"), values, email));
    }
    // Seven payload lines: server, system number, system ID, an empty fourth line, client, user
    // and password. Server, system ID and user differ in letter case from the stored record and
    // still log on. The password is compared exactly: a different-case first letter is refused.
    static QStringList rightValues()
    {
        return {QStringLiteral("SAPDEV.example.com"),
                QStringLiteral("00"),
                QStringLiteral("dev"),
                QString(),
                QStringLiteral("100"),
                QStringLiteral("alice"),
                kPassword};
    }

    static SapSystem s_system;
    QTemporaryDir m_dir;
    // Starts at the clock's epoch. The registry reads the clock through the lambda, so a test
    // moves time by adding to m_now.
    std::chrono::steady_clock::time_point m_now{};
    // Tokens live 3600 seconds.
    std::shared_ptr<SapTokenRegistry> m_tokens =
        std::make_shared<SapTokenRegistry>(std::chrono::seconds(3600), [this] { return m_now; });
    QStringList m_counted;
    // Declared after m_dir, m_tokens and m_counted because its initializer uses them, and members
    // initialise in declaration order.
    SapHandler m_handler{m_dir.path(), m_tokens, [this](const QString &client) { m_counted << client; }};
};

SapSystem SapLogon::s_system;

TEST_F(SapLogon, SystemFilesRoundTripAndDamagedOnesAreSkipped)
{
    QStringList problems;
    const QList<SapSystem> systems = SapSystemFolder(m_dir.path()).load(&problems);
    ASSERT_EQ(systems.size(), 1);
    EXPECT_EQ(systems[0].systemId, QStringLiteral("DEV"));
    EXPECT_EQ(systems[0].passwordHash, s_system.passwordHash);
    EXPECT_EQ(problems, QStringList{QStringLiteral("BAD.txt")});
    // The written system file must not be readable by group or others.
    EXPECT_EQ(QFile::permissions(QDir(m_dir.path()).filePath(QStringLiteral("DEV.txt"))) &
                  (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());

    SapSystem injected = s_system;
    injected.user = QStringLiteral("BOB\npassword_hash=x");
    // A user value with an embedded newline and key=value text is refused, not written.
    EXPECT_FALSE(SapSystemFolder(m_dir.path()).write(injected).isEmpty());
}

TEST_F(SapLogon, RightLogonAnswersMessageAndToken)
{
    const QStringList fields = logon(rightValues()).split(u'~');
    ASSERT_EQ(fields.size(), 2) << fields.join(u'~').toStdString();
    EXPECT_EQ(fields[0], QStringLiteral("Logon to DEV client 100 as ALICE successful"));
    // Each successful reply has exactly one '~', and a 48-character token follows it.
    EXPECT_EQ(fields[1].size(), 48);
    EXPECT_NE(logon(rightValues()).split(u'~').value(1), fields[1]) << "every logon gets its own token";
}

// Each case changes one field. Password, user or client gives the credentials message. System ID,
// number or server gives "not reachable". An empty password gives "incomplete".
TEST_F(SapLogon, WrongLogonAnswersAMessageWithoutToken)
{
    const struct
    {
        int field;
        const char *value;
        const char *expected;
    } cases[] = {
        {6, "init#2026", "name or password is incorrect"},
        {5, "BOB", "name or password is incorrect"},
        {4, "200", "name or password is incorrect"},
        {2, "PRD", "not reachable"},
        {1, "01", "not reachable"},
        {0, "other.example.com", "not reachable"},
        {6, "", "incomplete"},
    };
    for (const auto &c : cases) {
        QStringList values = rightValues();
        values[c.field] = QString::fromUtf8(c.value);
        const QString reply = logon(values);
        EXPECT_FALSE(reply.contains(u'~')) << reply.toStdString();
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : "))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(QString::fromUtf8(c.expected))) << c.field << ": " << reply.toStdString();
    }
    // A payload missing its password line also gets no token.
    EXPECT_FALSE(logon(rightValues().mid(0, 6)).contains(u'~')) << "a payload without the password line";
}

TEST_F(SapLogon, TokensServeOnlyTheirAccountAndOnlyUntilTheyExpire)
{
    const QString token = logon(rightValues()).split(u'~').value(1);
    const QStringList exe = {token, QStringLiteral("ZQOR_CORE"), QStringLiteral("RUN"),
                             QStringLiteral("REALTIME")};
    const auto exeReply = [&](const QStringList &payload, const QString &email) {
        return m_handler.handle(request(QStringLiteral("sap_abap_exe"), payload, email));
    };
    // The token's own account, in other letter case, gets past the token check and reaches "not
    // available".
    const QString mine = exeReply(exe, QStringLiteral("DEV@example.com"));
    EXPECT_TRUE(mine.contains(QStringLiteral("Error")));
    EXPECT_TRUE(mine.contains(QStringLiteral("not available"))) << mine.toStdString();

    // Another account, an unknown token and an empty payload are all refused as invalid tokens.
    for (const QString &reply : {exeReply(exe, QStringLiteral("other@example.com")),
                                 exeReply({QStringLiteral("0123ABCD")}, QStringLiteral("dev@example.com")),
                                 exeReply({}, QStringLiteral("dev@example.com"))})
        EXPECT_TRUE(reply.contains(QStringLiteral("token is not valid"))) << reply.toStdString();

    // One second past the 3600-second lifetime, the token is refused.
    m_now += 3601s;
    EXPECT_TRUE(
        exeReply(exe, QStringLiteral("dev@example.com")).contains(QStringLiteral("token is not valid")));
}

TEST_F(SapLogon, EverySapOperationIsCountedForTheClient)
{
    for (const char *op :
         {"sap_logon", "sap_abap_exe", "sap_abap_list", "sap_abap_download", "sap_inbound"}) {
        ASSERT_TRUE(m_handler.handles(QString::fromUtf8(op)));
        // The payloads are empty, so most calls fail. Each is still counted for DEMO, five in all.
        m_handler.handle(request(QString::fromUtf8(op), {}));
    }
    EXPECT_FALSE(m_handler.handles(QStringLiteral("sql_exe")));
    EXPECT_EQ(m_counted.size(), 5);
    EXPECT_EQ(m_counted.count(QStringLiteral("DEMO")), 5);
}

} // namespace
