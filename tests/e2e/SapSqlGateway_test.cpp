/*
 * Starts one demo gateway for the suite and calls its SAP, SQL and main services as the demo user,
 * checking the reply texts. The checks cover an SAP logon that yields a token only for the right
 * values, and a select through the SQLite connection document the gateway stored in the private
 * repository. They also cover the error texts for refused or broken SQL requests, and the
 * per-client counters of SAP and SQL requests. A test runs only when SetUpTestSuite left a running
 * gateway in s_gateway; otherwise SetUp skips it.
 */
#include "src/format/Encoders.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/support/GatewayProcess.h"

#include <QFile>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::GatewayProcess;

// One demo gateway for the suite on this program's own loopback address.
class SapSqlGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The result may be null or a process that is not running; SetUp then skips each test.
        s_gateway = kivo::test::startSuiteGateway(QStringLiteral("127.0.0.5"), 18085);
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
    }

    // Same credentials for every service; only the URL differs.
    static Endpoint endpoint(const QString &url)
    {
        Endpoint e = s_gateway->endpointFor(s_gateway->demoUser());
        e.url = url;
        return e;
    }
    // The demo SAP logon values as the gateway printed them at its first start.
    static SapLogonValues demoSapLogon()
    {
        const SapLogonValues logon = s_gateway->demoSapLogon();
        // EXPECT rather than ASSERT, so the values are still returned and the calling test fails
        // on its own checks.
        EXPECT_FALSE(logon.sapUser.isEmpty()) << s_gateway->output().toStdString();
        return logon;
    }
    // Names the database only by its file name, which the gateway resolves within its own SQL
    // folder, as the path cases below show.
    static QString demoConnectionString() { return QStringLiteral("Driver={SQLite3};Database=demo.db;"); }

    static std::unique_ptr<GatewayProcess> s_gateway;
    CurlTransport m_transport;
};

std::unique_ptr<GatewayProcess> SapSqlGateway::s_gateway;

TEST_F(SapSqlGateway, SapLogonGivesATokenOnlyForTheRightValues)
{
    const Endpoint sap = endpoint(s_gateway->sapUrl());
    const SapLogonValues right = demoSapLogon();
    // A successful logon answers "message~token"; the token is what the other SAP operations
    // accept.
    const QStringList fields = sapLogon(m_transport, sap, right).text.split(u'~');
    ASSERT_EQ(fields.size(), 2) << fields.join(u'~').toStdString();
    EXPECT_TRUE(fields[0].contains(QStringLiteral("successful")));
    EXPECT_FALSE(fields[1].isEmpty());

    SapLogonValues wrong = right;
    // Appending one character is enough to make the password wrong. A refusal has no "~" and so
    // carries no token.
    wrong.sapPassword += u'x';
    const QString refused = sapLogon(m_transport, sap, wrong).text;
    EXPECT_FALSE(refused.isEmpty());
    EXPECT_FALSE(refused.contains(u'~')) << refused.toStdString();

    // The token is accepted by the other SAP operations; an invented one is not.
    EXPECT_TRUE(sapAbapList(m_transport, sap, fields[1], QStringLiteral("ZQOR_CORE"), QStringLiteral("list"),
                            QStringLiteral("Z*"))
                    .text.contains(QStringLiteral("programs matching Z* in")));
    // An invented token must be refused with its own message, not with an empty reply.
    EXPECT_TRUE(sapAbapList(m_transport, sap, QStringLiteral("00FF"), QStringLiteral("ZQOR_CORE"),
                            QStringLiteral("list"), QStringLiteral("Z*"))
                    .text.contains(QStringLiteral("token is not valid")));
}

TEST_F(SapSqlGateway, SelectOnTheDemoDatabaseThroughItsStoredConnection)
{
    // The connection object --demo put into the demo client's private repository.
    const QString document =
        fileDownload(m_transport, endpoint(s_gateway->gatewayUrl()), QStringLiteral("private"),
                     QStringLiteral("sql\\connection"), QStringLiteral("DEMO_DB.odbc"))
            .text;
    const auto loaded = kivo::repository::SqlConnectionDocument::loadData(document, true);
    // A damaged document would make the attribute and content checks below meaningless, so the
    // test stops here.
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(loaded.attributes.createdBy, s_gateway->demoUser().email);
    EXPECT_EQ(loaded.attributes.description, QStringLiteral("Demo database (SQLite)"));
    // The content is optional. A missing one becomes an empty string and then fails the
    // comparison.
    const QString connection = loaded.content.value_or(QString()).trimmed();
    EXPECT_EQ(connection, demoConnectionString()) << document.toStdString();

    const Endpoint sql = endpoint(s_gateway->sqlUrl());
    EXPECT_TRUE(
        sqlLogon(m_transport, sql, connection).text.startsWith(QStringLiteral("Logon successful : SQLite")));

    const QString reply =
        sqlExe(m_transport, sql, connection,
               QStringLiteral("select c.customer, c.name, count(*) as orders from customers c "
                              "join sales_orders o on o.customer = c.customer "
                              "group by c.customer, c.name order by c.customer limit 20"),
               QStringLiteral(";"))
            .text;
    // The first line carries the status and the record count.
    EXPECT_EQ(splitLines(reply).value(0), QStringLiteral("Success : 20 record(s)"));
    const QStringList result = splitLines(readSection(QStringLiteral("RESULT"), splitLines(reply)));
    ASSERT_EQ(result.size(), 5 + 20) << reply.toStdString();
    EXPECT_EQ(result[0], QStringLiteral("customer;name;orders;"));
    EXPECT_EQ(result[1], QStringLiteral("X;;;"));
    for (const QString &line : result)
        EXPECT_TRUE(line.endsWith(u';')) << line.toStdString();
}

TEST_F(SapSqlGateway, SqlFailuresAnswerErrorTexts)
{
    const Endpoint sql = endpoint(s_gateway->sqlUrl());
    // Cases in order: a statement with a syntax error, a driver the gateway does not allow, and
    // two database paths outside its SQL folder (one absolute, one climbing out with ".."). Each
    // must start with "Error", name the reason and have no RESULT section.
    const struct
    {
        QString connection, statement, expected;
    } cases[] = {
        {demoConnectionString(), QStringLiteral("selec * from sales_orders"), QStringLiteral("syntax error")},
        {QStringLiteral("Driver={MySQL ODBC 8.0 Driver};Server=db;Database=erp;"), QStringLiteral("select 1"),
         QStringLiteral("is not allowed")},
        {QStringLiteral("Driver={SQLite3};Database=/etc/passwd;"), QStringLiteral("select 1"),
         QStringLiteral("inside the gateway's SQL folder")},
        {QStringLiteral("Driver={SQLite3};Database=../demo-credentials.txt;"), QStringLiteral("select 1"),
         QStringLiteral("inside the gateway's SQL folder")},
    };
    for (const auto &c : cases) {
        const QString reply = sqlExe(m_transport, sql, c.connection, c.statement, QStringLiteral(";")).text;
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error"))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(c.expected)) << reply.toStdString();
        EXPECT_TRUE(readSection(QStringLiteral("RESULT"), splitLines(reply)).isEmpty());
    }
}

TEST_F(SapSqlGateway, SapAndSqlRequestsAreCountedForTheClient)
{
    const Endpoint main = endpoint(s_gateway->gatewayUrl());
    // Reads the SAP and SQL totals from their own sections of one info reply, so both are taken at
    // the same moment.
    const auto totals = [&] {
        const QString reply = getInfoHitsTotal(m_transport, main).text;
        return std::make_pair(readSectionText(QStringLiteral("SAP-TOTAL"), reply).trimmed().toInt(),
                              readSectionText(QStringLiteral("SQL-TOTAL"), reply).trimmed().toInt());
    };
    const auto before = totals();
    sapLogon(m_transport, endpoint(s_gateway->sapUrl()), demoSapLogon());
    sqlLogon(m_transport, endpoint(s_gateway->sqlUrl()), demoConnectionString());
    sqlExe(m_transport, endpoint(s_gateway->sqlUrl()), demoConnectionString(), QStringLiteral("select 1"),
           QStringLiteral(";"));
    const auto after = totals();
    // One SAP call adds 1 and two SQL calls (logon and exe) add 2; for example, before (3, 10)
    // becomes after (4, 12). The info calls themselves are not counted in either total.
    EXPECT_EQ(after.first, before.first + 1);
    EXPECT_EQ(after.second, before.second + 2);
}

} // namespace
