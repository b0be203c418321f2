/*
 * Exercises GatewayServer::handleRequest, which takes a port, a framed body, a Basic Authorization
 * value and optionally a peer address, and returns a status with reply text. Before each test the
 * fixture registers a DEMO user and a QOR public reader in accounts(), and its helpers sign
 * requests as one of them. The tests cover who may run which operation for which client, the
 * mailed sign-in code, password change, counters, upload round trips, and throttling of wrong
 * passwords. The last test checks what constructing a server does to an existing data folder.
 */
#include "server/GatewayServer.h"
#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::server;

namespace {

QByteArray basic(const QString &user, const QString &password)
{
    // The header value is "Basic " plus the Base64 of user:password in UTF-8.
    return "Basic " + (user + u':' + password).toUtf8().toBase64();
}

class GatewayServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // addOrReplace reports its reason through error, and the ASSERT stops SetUp if either
        // account cannot be added.
        ASSERT_TRUE(gateway.accounts().addOrReplace(AccountRole::User, QStringLiteral("DEMO"),
                                                    QStringLiteral("ann@x.example"),
                                                    QStringLiteral("ann-password"), &error));
        ASSERT_TRUE(gateway.accounts().addOrReplace(AccountRole::PublicReader, QStringLiteral("QOR"),
                                                    QStringLiteral("reader@x.example"),
                                                    QStringLiteral("reader-password"), &error));
    }

    GatewayReply ann(GatewayPort port, const QByteArray &body)
    {
        return gateway.handleRequest(port, body,
                                     basic(QStringLiteral("ann@x.example"), QStringLiteral("ann-password")));
    }
    GatewayReply reader(const QByteArray &body)
    {
        return gateway.handleRequest(
            GatewayPort::Main, body,
            basic(QStringLiteral("reader@x.example"), QStringLiteral("reader-password")));
    }

    QTemporaryDir dir;
    // The first path is the writable data folder, a fresh temporary one for each test; the second
    // is the data folder of the source tree.
    GatewayServer gateway{GatewayConfig{dir.path(), QStringLiteral(KIVO_SOURCE_DIR "/data")}};
};

} // namespace

TEST_F(GatewayServerTest, EveryOperationNeedsTheRightAccountOfTheNamedClient)
{
    const QByteArray list = "qor_data/qor_file_list-private/DEMO\r\nsap\\connection\r\n";
    // Baseline: the same body with Ann's credentials succeeds, so each refusal below comes from
    // the credentials alone.
    EXPECT_EQ(ann(GatewayPort::Main, list).status, 200);

    // A missing header, a wrong password and an unknown user all answer 401 with an Error text.
    const struct
    {
        QByteArray authorization;
        int status;
    } refusals[] = {
        {QByteArray(), 401},
        {basic(QStringLiteral("ann@x.example"), QStringLiteral("wrong")), 401},
        {basic(QStringLiteral("nobody@x.example"), QStringLiteral("ann-password")), 401},
    };
    for (const auto &r : refusals) {
        const GatewayReply reply = gateway.handleRequest(GatewayPort::Main, list, r.authorization);
        EXPECT_EQ(reply.status, r.status);
        EXPECT_TRUE(reply.text().startsWith(QStringLiteral("Error : ")));
    }
    // Correct credentials with another client as the argument give 403 rather than 401, and the
    // reply names that client; the same holds on GatewayPort::Sap.
    const GatewayReply otherClient =
        ann(GatewayPort::Main, "qor_data/qor_file_list-private/OTHER\r\nsap\\connection\r\n");
    EXPECT_EQ(otherClient.status, 403);
    EXPECT_TRUE(otherClient.text().contains(QStringLiteral("OTHER")));
    EXPECT_EQ(ann(GatewayPort::Sap, "qor_data/sap_logon/OTHER\r\nx").status, 403);
}

TEST_F(GatewayServerTest, SignInMailsACodeAndAnswersItSixBitEncoded)
{
    // The address comes back as typed, since the workbench compares it exactly.
    const GatewayReply reply =
        gateway.handleRequest(GatewayPort::Main, "qor_data/qor_logon/DEMO\r\nKIVO",
                              basic(QStringLiteral("Ann@X.example"), QStringLiteral("ann-password")));
    ASSERT_EQ(reply.status, 200);
    // Decoded with decodeSixBit and split on ~ into exactly four fields. The first is the
    // six-character code, which must match the outbox's latest code for the lower-cased address.
    // Then come the address as typed and the client.
    const QStringList fields = kivo::format::decodeSixBit(reply.text(), 1).split(u'~');
    ASSERT_EQ(fields.size(), 4) << reply.text().toStdString();
    EXPECT_EQ(fields[0],
              Outbox::latestCodeFor(dir.path() + QStringLiteral("/outbox"), QStringLiteral("ann@x.example")));
    EXPECT_EQ(fields[0].size(), 6);
    EXPECT_EQ(fields[1], QStringLiteral("Ann@X.example"));
    EXPECT_EQ(fields[2], QStringLiteral("DEMO"));
}

TEST_F(GatewayServerTest, PublicReaderOnlyReadsThePublicLocation)
{
    // The reader may list and download the public location of QOR.
    const QByteArray publicList = "qor_data/qor_file_list-public/QOR\r\nsap/source\r\n";
    EXPECT_EQ(reader(publicList).status, 200);
    EXPECT_EQ(reader("qor_data/qor_file_download-public/QOR\r\nsap/source\r\nX.src\r\n").status, 200);
    // The reader gets 403 for everything else: sign-in, password change, private listing, public
    // upload and delete, hit counters and library download.
    const QByteArray refused[] = {
        "qor_data/qor_logon/QOR\r\nKIVO",
        "qor_data/qor_user_change_password/QOR\r\nKIVO\r\n" +
            QByteArray("new-password").toBase64().toBase64(),
        "qor_data/qor_file_list-private/QOR\r\nsap/source\r\n",
        "qor_data/qor_file_upload-public/QOR\r\nsap/source\r\nX.src\r\ndoc\r\n",
        "qor_data/qor_file_delete-public/QOR\r\nsap/source\r\nX.src\r\n",
        "qor_data/qor_get_info_hits_total/QOR\r\nKIVO",
        "qor_data/qor_lib_download/QOR\r\nsap_lib_common.src",
    };
    for (const QByteArray &body : refused)
        EXPECT_EQ(reader(body).status, 403) << body.constData();
    // The reader is refused on GatewayPort::Sql as well.
    EXPECT_EQ(gateway
                  .handleRequest(GatewayPort::Sql, "qor_data/sql_logon/QOR\r\nx",
                                 basic(QStringLiteral("reader@x.example"), QStringLiteral("reader-password")))
                  .status,
              403);
    // Everybody reads the public location, also under the library owner "QOR".
    EXPECT_EQ(
        ann(GatewayPort::Main, "qor_data/qor_file_download-public/QOR\r\nsap/source\r\nX.src\r\n").status,
        200);
    // Ann may read QOR's public location but may not write into its private one, since QOR is not
    // her client.
    EXPECT_EQ(
        ann(GatewayPort::Main, "qor_data/qor_file_upload-private/QOR\r\nsap/source\r\nX.src\r\nd\r\n").status,
        403);
}

TEST_F(GatewayServerTest, PasswordChange)
{
    // The new password travels Base64-encoded twice, after the KIVO line.
    const auto change = [&](const QByteArray &encoded) {
        return ann(GatewayPort::Main, "qor_data/qor_user_change_password/DEMO\r\nKIVO\r\n" + encoded).text();
    };
    EXPECT_TRUE(change(QByteArray()).startsWith(QStringLiteral("Error"))); // empty new password
    EXPECT_TRUE(
        change(QByteArray("short").toBase64().toBase64()).startsWith(QStringLiteral("Error"))); // too short
    EXPECT_TRUE(change("not base64!").startsWith(QStringLiteral("Error")));
    // After the three failed changes, the old password still authenticates.
    EXPECT_TRUE(gateway.accounts()
                    .authenticate(QStringLiteral("ann@x.example"), QStringLiteral("ann-password"))
                    .has_value());

    EXPECT_FALSE(
        change(QByteArray("a longer password").toBase64().toBase64()).startsWith(QStringLiteral("Error")));
    // A valid change replaces the old password at once.
    EXPECT_FALSE(gateway.accounts()
                     .authenticate(QStringLiteral("ann@x.example"), QStringLiteral("ann-password"))
                     .has_value());
    EXPECT_TRUE(gateway.accounts()
                    .authenticate(QStringLiteral("ann@x.example"), QStringLiteral("a longer password"))
                    .has_value());
}

TEST_F(GatewayServerTest, CountersAndUnknownOperations)
{
    // Client names count case-insensitively: both DEMO increments add up to 2, and OTHER's hit
    // stays out of DEMO's totals.
    gateway.counters().increment(QStringLiteral("demo"), CounterKind::Sql);
    gateway.counters().increment(QStringLiteral("DEMO"), CounterKind::Sql);
    gateway.counters().increment(QStringLiteral("OTHER"), CounterKind::Sap);
    EXPECT_EQ(ann(GatewayPort::Main, "qor_data/qor_get_info_hits_total/DEMO\r\nKIVO").text(),
              QStringLiteral("[SAP-TOTAL]\r\n0\r\n[END-SAP-TOTAL]\r\n[SQL-TOTAL]\r\n2\r\n[END-SQL-TOTAL]\r\n"
                             "[FTP-TOTAL]\r\n0\r\n[END-FTP-TOTAL]\r\n"));

    // Unknown operations, including a known file operation with an unknown suffix, are named in
    // the error.
    EXPECT_EQ(ann(GatewayPort::Main, "qor_data/qor_nonsense/DEMO\r\n").text(),
              QStringLiteral("Error : unknown operation qor_nonsense"));
    EXPECT_EQ(ann(GatewayPort::Main, "qor_data/qor_file_list-secret/DEMO\r\netl\r\n").text(),
              QStringLiteral("Error : unknown operation qor_file_list-secret"));
    // sap_logon for DEMO on GatewayPort::Sap also answers with an Error text in this setup.
    EXPECT_TRUE(
        ann(GatewayPort::Sap, "qor_data/sap_logon/DEMO\r\nx").text().startsWith(QStringLiteral("Error : ")));
    // A library name with a parent step is an error, while a missing library gives empty text.
    EXPECT_TRUE(ann(GatewayPort::Main, "qor_data/qor_lib_download/DEMO\r\n../accounts.txt")
                    .text()
                    .startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(ann(GatewayPort::Main, "qor_data/qor_lib_download/DEMO\r\nmissing.txt").text().isEmpty());
}

TEST_F(GatewayServerTest, UploadStoresTheDocumentWithoutTheFramingLineBreak)
{
    const QByteArray doc =
        "[ETL]\r\n[ATTRIBUTES]\r\nOthers\r\n\r\n\r\n0\r\nann@x.example\r\n[END-ATTRIBUTES]\r\n[END-ETL]\r\n";
    // The final CRLF belongs to the framing, so the stored file ends with the document's own
    // closing CRLF only, and the download returns the document byte for byte.
    ASSERT_EQ(
        ann(GatewayPort::Main, "qor_data/qor_file_upload-private/DEMO\r\netl\r\nA.etl\r\n" + doc + "\r\n")
            .text(),
        QStringLiteral("File saved : A.etl"));
    EXPECT_EQ(ann(GatewayPort::Main, "qor_data/qor_file_download-private/DEMO\r\netl\r\nA.etl\r\n").text(),
              QString::fromUtf8(doc));
}

TEST_F(GatewayServerTest, WrongPasswordsAreThrottledWithAClearReply)
{
    const QByteArray list = "qor_data/qor_file_list-private/DEMO\r\nsap\\connection\r\n";
    // Five wrong passwords from one address each answer 401.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(gateway
                      .handleRequest(GatewayPort::Main, list,
                                     basic(QStringLiteral("ann@x.example"), QStringLiteral("guess")),
                                     QStringLiteral("10.1.1.1"))
                      .status,
                  401);
    // A sixth wrong attempt; its reply is not checked.
    gateway.handleRequest(GatewayPort::Main, list,
                          basic(QStringLiteral("ann@x.example"), QStringLiteral("guess")),
                          QStringLiteral("10.1.1.1"));
    // Now even the right password waits, from any address, and is told how long.
    const GatewayReply held = gateway.handleRequest(
        GatewayPort::Main, list, basic(QStringLiteral("Ann@x.example"), QStringLiteral("ann-password")),
        QStringLiteral("10.1.1.2"));
    // A 429 comes back even though the e-mail differs in case, so the hold belongs to the account;
    // the text gives the wait in seconds, ending in " s".
    EXPECT_EQ(held.status, 429);
    EXPECT_TRUE(held.text().startsWith(QStringLiteral("Error : too many attempts, retry in ")))
        << held.text().toStdString();
    EXPECT_TRUE(held.text().endsWith(QStringLiteral(" s")));
    // Other accounts are not held.
    EXPECT_EQ(reader("qor_data/qor_file_list-public/QOR\r\nsap/source\r\n").status, 200);
}

TEST(GatewayDataFolder, StartUpLeavesNoUnfinishedWritesAndNothingReadableByOthers)
{
    // Builds a data folder with a leftover .tmp- file and with files and folders readable by group
    // and others, then constructs a server over it.
    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/data");
    for (const QString &folder :
         {QStringLiteral("/sap/systems"), QStringLiteral("/sql"), QStringLiteral("/repo/DEMO/private/etl")})
        ASSERT_TRUE(QDir().mkpath(data + folder));
    for (const QString &file : {QStringLiteral("/sql/demo.db"), QStringLiteral("/sap/systems/DEM.txt"),
                                QStringLiteral("/repo/DEMO/private/etl/.tmp-x1")}) {
        QFile f(data + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Group and other read bits are set, so the later check shows that the server removed
        // them.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    for (const QString &folder :
         {QString(), QStringLiteral("/sap"), QStringLiteral("/sap/systems"), QStringLiteral("/sql")})
        QFile::setPermissions(data + folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                 QFile::ExeOther);

    // Construction alone does the cleanup: the .tmp- file is removed, and none of the listed paths
    // keeps any group or other permission bit.
    const GatewayServer gateway{GatewayConfig{data, QStringLiteral(KIVO_SOURCE_DIR "/data")}};
    EXPECT_FALSE(QFile::exists(data + QStringLiteral("/repo/DEMO/private/etl/.tmp-x1")));
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                      QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString &path :
         {QString(), QStringLiteral("/sap"), QStringLiteral("/sap/systems"), QStringLiteral("/sql"),
          QStringLiteral("/sql/demo.db"), QStringLiteral("/sap/systems/DEM.txt")})
        EXPECT_EQ(QFile::permissions(data + path) & others, QFile::Permissions()) << path.toStdString();
}
