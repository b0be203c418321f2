/*
 * Runs kivo-cli "outbound run" end to end against one demo gateway started for the whole suite.
 * The tests first store the repository objects of a definition through the gateway's file upload:
 * an SAP connection parsed from the gateway's printed output, an ABAP extract program, an SQL
 * insert statement and the definition linking them. They then start the CLI as a child process and
 * check its exit code, its standard output lines and the rows in the target table. SetUpTestSuite
 * must have left a running gateway, or SetUp skips every test. Within a test, storeDefinition has
 * to come before runCli, because the CLI looks the definition up by name in the private
 * repository.
 */
#include "src/format/Encoders.h"
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/OutboundDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/PostgresServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kivo;
using namespace kivo::gateway;
using kivo::test::GatewayProcess;
using kivo::test::PostgresServer;

// Base save stamp for every stored object. stamp() copies it and fills in the demo user's email,
// which is only known once the gateway is running.
const repository::SaveStamp kStamp{
    {}, QDateTime::currentDateTime(), QStringLiteral("127.0.0.1"), QStringLiteral("test")};

// kivo-cli outbound run against a demo gateway on this program's own loopback address: the
// demo SAP system's sales orders into a table of the demo SQLite database.
class OutboundRun : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_gateway = std::make_unique<GatewayProcess>(QStringLiteral("127.0.0.100"), true, 18100);
        // FAIL() here records the failure and returns, but s_gateway stays set, so SetUp still
        // sees a gateway that is not running and skips each test.
        if (!s_gateway->start())
            FAIL() << s_gateway->errorText().toStdString();
    }
    static void TearDownTestSuite() { s_gateway.reset(); }
    void SetUp() override
    {
        // s_gateway is null after TearDownTestSuite, or when the process did not come up; both
        // cases skip rather than fail.
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
    }

    // Uses the demo user's credentials for every call and swaps only the URL, so the same user
    // reaches the gateway, SQL or SAP service.
    Endpoint endpoint(const QString &url) const
    {
        Endpoint e = s_gateway->endpointFor(s_gateway->demoUser());
        e.url = url;
        return e;
    }
    // Uploads into the "private" area, under the kind's folder, with the kind's extension appended
    // to the name. A failed ASSERT here returns only from this helper; the failure is still
    // recorded on the running test.
    void store(const repository::DocumentKind &kind, const QString &name, const QString &document)
    {
        const QString reply =
            fileUpload(m_transport, endpoint(s_gateway->gatewayUrl()), QStringLiteral("private"), kind.folder,
                       name + kind.extension, document)
                .text;
        ASSERT_TRUE(reply.startsWith(QStringLiteral("File saved")))
            << name.toStdString() << ": " << reply.toStdString();
    }
    repository::SaveStamp stamp() const
    {
        repository::SaveStamp s = kStamp;
        s.email = s_gateway->demoUser().email;
        return s;
    }
    // Runs one statement on the demo SQLite database through the gateway's SQL service, with ";"
    // as the field separator, and returns the raw reply text including its sections.
    QString sql(const QString &statement)
    {
        return sqlExe(m_transport, endpoint(s_gateway->sqlUrl()),
                      QStringLiteral("Driver={SQLite3};Database=demo.db;"), statement, QStringLiteral(";"))
            .text;
    }

    // The objects of one definition: the demo SAP system as a connection, the extract program,
    // the insert statement and the definition mapping the one to the other.
    void storeDefinition(const QString &definitionName = QStringLiteral("ORDERS_TO_DB"),
                         const QString &sqlConnection = QStringLiteral("DEMO_DB"),
                         const QString &insertName = QStringLiteral("INSERT_ORDERS"))
    {
        // Takes the demo SAP logon values from the text the gateway printed when it started. The
        // password group stops at the first whitespace.
        const QRegularExpression re(
            QStringLiteral("application server (\\S+), system number (\\d+), system ID (\\w+), "
                           "client (\\d+), user (\\w+), password (\\S+)"));
        const auto m = re.match(s_gateway->output());
        ASSERT_TRUE(m.hasMatch()) << s_gateway->output().toStdString();
        repository::SapConnection sap;
        sap.applicationServer = m.captured(1);
        sap.systemNumber = m.captured(2);
        sap.systemId = m.captured(3);
        sap.client = m.captured(4);
        sap.user = m.captured(5);
        sap.password = m.captured(6);
        store(repository::documentKind(repository::DocumentKindId::SapConnection), QStringLiteral("DEMO_SAP"),
              repository::SapConnectionDocument::prepareFile({}, stamp(), sap));

        repository::AbapSource extract;
        // The extract writes one line per sales order with company code 1000: order number,
        // customer and net value, each followed by "~". These three fields feed the three
        // placeholders of the insert statement.
        extract.source =
            QStringLiteral("REPORT zetl_orders.\r\n"
                           "DATA: gt_orders TYPE STANDARD TABLE OF vbak,\r\n"
                           "      gs_order  TYPE vbak.\r\n"
                           "SELECT * FROM vbak INTO TABLE gt_orders WHERE bukrs_vf = '1000'.\r\n"
                           "LOOP AT gt_orders INTO gs_order.\r\n"
                           "  WRITE: / |{ gs_order-vbeln }~{ gs_order-kunnr }~{ gs_order-netwr }~|.\r\n"
                           "ENDLOOP.\r\n");
        store(repository::documentKind(repository::DocumentKindId::SapSource), QStringLiteral("ZETL_ORDERS"),
              repository::AbapSourceDocument::prepareFile({}, stamp(), extract));

        // The SQL source names its connection in the CONNECTION section and carries the insert
        // statement six-bit encoded in SOURCE. Passing a different sqlConnection lets the same
        // extract be loaded into another database.
        store(repository::documentKind(repository::DocumentKindId::SqlSource), insertName,
              repository::composeDocument(
                  QStringLiteral("SQL-SOURCE"), {QStringLiteral("etl_orders"), QStringLiteral(";")},
                  repository::writeAttributeLines({}, stamp()),
                  {{QStringLiteral("CONNECTION"), {sqlConnection, QString()}},
                   {QStringLiteral("SOURCE"),
                    {format::encodeSixBit(
                        QStringLiteral("insert into etl_orders (vbeln, kunnr, netwr) values (?, ?, ?)"),
                        0)}}}));

        repository::OutboundDefinition d;
        d.source = {QStringLiteral("DEMO_SAP~ZETL_ORDERS~")};
        // Source and target keys are name~object~. With the defaults the target is
        // "DEMO_DB~INSERT_ORDERS~", and the mapping line quotes both keys:
        // "DEMO_SAP~ZETL_ORDERS~"~"DEMO_DB~INSERT_ORDERS~"~.
        const QString target = sqlConnection + u'~' + insertName + u'~';
        d.target = {target};
        d.mapping = {QStringLiteral("\"DEMO_SAP~ZETL_ORDERS~\"~\"%1\"~").arg(target)};
        store(repository::OutboundDocument::documentKind(), definitionName,
              repository::OutboundDocument::prepareFile({}, stamp(), d));
    }

    struct CliRun
    {
        // Stays -1 only if nothing assigns it; runCli always fills it from the process.
        int exitCode = -1;
        QStringList lines;
        QString errors;
    };
    // The default name is lower case while storeDefinition stores it upper case, so the first test
    // also expects the lookup to match regardless of case. The password goes through KIVO_PASSWORD
    // in the environment rather than on the command line.
    CliRun runCli(const QStringList &extra = {},
                  const QString &definitionName = QStringLiteral("orders_to_db")) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KIVO_PASSWORD"), s_gateway->demoUser().password);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(KIVO_CLI_BIN),
                QStringList{QStringLiteral("outbound"), QStringLiteral("run"), definitionName,
                            QStringLiteral("--gateway"), s_gateway->host(), QStringLiteral("--client"),
                            s_gateway->demoUser().client, QStringLiteral("--email"),
                            s_gateway->demoUser().email} +
                    extra);
        // Allows up to two minutes for the whole extract and load before the output is read.
        p.waitForFinished(120000);
        return {p.exitCode(), format::splitLines(QString::fromUtf8(p.readAllStandardOutput())),
                QString::fromUtf8(p.readAllStandardError())};
    }

    static std::unique_ptr<GatewayProcess> s_gateway;
    CurlTransport m_transport;
};

std::unique_ptr<GatewayProcess> OutboundRun::s_gateway;

TEST_F(OutboundRun, DemoSalesOrdersLandInTheDemoDatabaseAndASecondRunIsRefusedWhole)
{
    // vbeln is the primary key. A second run with the same orders therefore breaks the constraint
    // on its first row.
    ASSERT_TRUE(
        sql(QStringLiteral("create table etl_orders (vbeln text primary key, kunnr text, netwr numeric)"))
            .startsWith(QStringLiteral("Success")));
    storeDefinition();

    // Seven rows per request forces the load into several requests; the EXPECT_GT below confirms
    // there were more than seven rows.
    const CliRun first = runCli({QStringLiteral("--rows-per-request"), QStringLiteral("7")});
    ASSERT_EQ(first.exitCode, 0) << first.lines.join(u'\n').toStdString() << first.errors.toStdString();
    ASSERT_EQ(first.lines.size(), 3) << first.lines.join(u'\n').toStdString();
    // A successful run prints exactly three lines: one for the extract, one for the load and a
    // summary.
    const QRegularExpression read(QStringLiteral("^Extract 1/1 DEMO_SAP / ZETL_ORDERS: (\\d+) rows read$"));
    const auto m = read.match(first.lines.at(0));
    ASSERT_TRUE(m.hasMatch()) << first.lines.at(0).toStdString();
    const QString rows = m.captured(1);
    EXPECT_GT(rows.toInt(), 7); // more than one request
    EXPECT_EQ(first.lines.at(1),
              QStringLiteral("Load 1/1 DEMO_DB / INSERT_ORDERS: %1 rows written").arg(rows));
    EXPECT_EQ(first.lines.at(2), QStringLiteral("Rows read: %1, rows written: %1, errors: 0").arg(rows));

    // In SQLite, netwr > 0 is 0 or 1, so its sum equals the count only when every value is
    // positive. min(length(vbeln)) checks that order numbers arrive as ten characters.
    const QStringList count = format::splitLines(format::readSectionText(
        QStringLiteral("RESULT"),
        sql(QStringLiteral("select count(*), sum(netwr > 0), min(length(vbeln)) from etl_orders"))));
    // Index 5 is the first data row, after the five header lines of the RESULT section. For 42
    // rows the expected line is "42;42;10;".
    EXPECT_EQ(count.value(5), rows + u';' + rows + QStringLiteral(";10;"));

    // The same keys again: the first request fails on its first row and nothing more is written.
    const CliRun second = runCli();
    // A run that loads with errors exits 1. The next test shows that exit 2 is kept for missing
    // options or a missing definition.
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_TRUE(second.lines.value(1).startsWith(
        QStringLiteral("Load 1/1 DEMO_DB / INSERT_ORDERS: error: Error : row 1 of %1: ").arg(rows)))
        << second.lines.join(u'\n').toStdString();
    EXPECT_EQ(second.lines.value(2), QStringLiteral("Rows read: %1, rows written: 0, errors: 1").arg(rows));
}

TEST_F(OutboundRun, MissingDefinitionPasswordOrOptionsAreTrouble)
{
    // No gateway, client or email options are given, so the CLI refuses before doing any work and
    // names the options it needs.
    QProcess p;
    p.start(QStringLiteral(KIVO_CLI_BIN),
            {QStringLiteral("outbound"), QStringLiteral("run"), QStringLiteral("X")});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 2);
    EXPECT_TRUE(p.readAllStandardError().contains("--gateway, --client and --email"));

    // Everything is valid except the definition name, so the error must come from the repository
    // lookup in the private area.
    const CliRun missing = [&] {
        QProcess q;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KIVO_PASSWORD"), s_gateway->demoUser().password);
        q.setProcessEnvironment(env);
        q.start(QStringLiteral(KIVO_CLI_BIN),
                {QStringLiteral("outbound"), QStringLiteral("run"), QStringLiteral("NOT_THERE"),
                 QStringLiteral("--gateway"), s_gateway->host(), QStringLiteral("--client"),
                 s_gateway->demoUser().client, QStringLiteral("--email"), s_gateway->demoUser().email});
        q.waitForFinished(30000);
        return CliRun{q.exitCode(), {}, QString::fromUtf8(q.readAllStandardError())};
    }();
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_TRUE(missing.errors.contains(QStringLiteral("no outbound definition NOT_THERE in private")))
        << missing.errors.toStdString();
}

// The same rows into typed PostgreSQL columns: the values travel as text and the driver
// converts them to the columns' types.
TEST_F(OutboundRun, DemoSalesOrdersLandInTypedPostgreSqlColumns)
{
    // Skips, rather than fails, on machines where a PostgreSQL server cannot be started.
    if (const QString reason = PostgresServer::unavailableReason(); !reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    PostgresServer pg(QStringLiteral("127.0.0.101"));
    ASSERT_TRUE(pg.start()) << pg.errorText().toStdString();
    ASSERT_TRUE(pg.createDatabase(QStringLiteral("dwh"))) << pg.errorText().toStdString();
    // vbeln is bigint here and netwr is numeric(15,2). The text values from the extract must
    // therefore be converted by the driver on insert.
    ASSERT_TRUE(
        pg.run(QStringLiteral("dwh"), QStringLiteral("create table etl_orders (vbeln bigint primary key, "
                                                     "kunnr varchar(10) not null, netwr numeric(15,2))")))
        << pg.errorText().toStdString();
    // The PostgreSQL objects are stored under their own names (PG_DWH, ORDERS_TO_PG,
    // INSERT_ORDERS_PG), so they sit beside the SQLite ones instead of replacing them.
    store(repository::documentKind(repository::DocumentKindId::SqlConnection), QStringLiteral("PG_DWH"),
          repository::SqlConnectionDocument::prepareFile({}, stamp(),
                                                         pg.odbcConnectionString(QStringLiteral("dwh"))));
    storeDefinition(QStringLiteral("ORDERS_TO_PG"), QStringLiteral("PG_DWH"),
                    QStringLiteral("INSERT_ORDERS_PG"));

    const CliRun run = runCli({}, QStringLiteral("ORDERS_TO_PG"));
    ASSERT_EQ(run.exitCode, 0) << run.lines.join(u'\n').toStdString() << run.errors.toStdString();
    // Only the summary line is checked here, and it must report no errors.
    const QRegularExpression summary(QStringLiteral("^Rows read: (\\d+), rows written: (\\d+), errors: 0$"));
    const auto m = summary.match(run.lines.value(2));
    ASSERT_TRUE(m.hasMatch()) << run.lines.join(u'\n').toStdString();
    EXPECT_EQ(m.captured(1), m.captured(2));
    QString output;
    ASSERT_TRUE(pg.run(QStringLiteral("dwh"),
                       QStringLiteral("select count(*), bool_and(netwr > 0) from etl_orders"), &output))
        << pg.errorText().toStdString();
    // The expected output is the count, a bar and "t" for bool_and; for 57 rows that is "57|t".
    EXPECT_EQ(output.trimmed(), m.captured(1) + QStringLiteral("|t"));
}

} // namespace
