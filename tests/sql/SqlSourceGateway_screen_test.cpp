// The SQL source editor against a real kivo-gateway (127.0.0.85, query time limit 4 s, row
// limit 1000): Test Run on the demo SQLite database through the demo user's DEMO_DB connection,
// and on a PostgreSQL server of its own (127.0.0.86) through a stored connection object.
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/repository/SqlSourceDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/sql/SqlResult.h"
#include "src/sql/TfrmSQLSource1.h"
#include "src/ui/CodeEditor.h"
#include "tests/support/DemoSapConnection.h"
#include "tests/support/FixedClock.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/ScriptedPrompter.h"

#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

using namespace kivo;
using kivo::test::GatewayProcess;
using kivo::test::PostgresServer;

namespace {

// Passed to the gateway at start; the row-limit and timeout tests compare their results against
// these same values.
constexpr int kTimeLimitSeconds = 4;
constexpr int kRowLimit = 1000;
// Name of the connection object the PostgreSQL suite uploads as ERP_PG.odbc.
const QString kPostgresConnection = QStringLiteral("ERP_PG");

class SqlSourceGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_gateway = test::startSuiteGateway(QStringLiteral("127.0.0.85"), 18185,
                                            test::sqlLimitArguments(kTimeLimitSeconds, kRowLimit));
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    // The constructor runs before SetUp, so it must get by without a gateway; the window is built
    // either way and SetUp then skips.
    SqlSourceGateway()
    {
        if (s_gateway) // none in a suite that skips
            session.setAccount(test::demoUserAccount(*s_gateway));
        screen = std::make_unique<TfrmSQLSource1>(session);
        screen->resize(1000, 700);
        screen->show();
    }

    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
    }

    // Opens a statement on `connection` as a local copy would, runs it and waits for the end.
    void run(const QString &connection, const QString &statement)
    {
        repository::SqlSource content;
        content.separator = QStringLiteral(";");
        content.connectionName = connection;
        content.statement = statement;
        const QString document = repository::SqlSourceDocument::prepareFile({}, {}, content);
        screen->loadData(QStringLiteral("E2E"), document, true, true);
        // Cleared after loading, so the checks below see only the Test Run's log lines.
        logLines.clear();
        screen->bTestRunClick();
        // Test Run works off the window's thread; waiting for its tasks makes the reply, the grid
        // and the log final before the checks.
        screen->tasks().waitForDone();
        ASSERT_FALSE(screen->isRunning());
    }
    // tableRow is a grid row; the model uses grid row 0 as its header, so grid row 5, the first
    // record, is model row 4.
    QString cell(int tableRow, int column) const
    {
        const QAbstractItemModel *grid = screen->StringGrid1->model();
        return grid->index(tableRow - 1, column).data().toString();
    }

    static inline std::unique_ptr<GatewayProcess> s_gateway;
    gateway::CurlTransport transport;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    Session session{transport, prompter, clock};
    QStringList logLines;
    std::unique_ptr<TfrmSQLSource1> screen;

private:
    // Initialized after session, which is declared earlier, so the connection finds it built; each
    // line loses its timestamp prefix, cut by the pattern's length of 20 characters.
    QMetaObject::Connection m_log =
        QObject::connect(&session, &Session::logAppended, [this](const QString &line) {
            logLines << line.mid(QStringLiteral("yyyymmdd hh:MM:ss : ").size());
        });
};

TEST_F(SqlSourceGateway, TheDemoDatabaseAnswersIntoTheGrid)
{
    run(QStringLiteral("DEMO_DB"),
        QStringLiteral("select material, description from materials order by material"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    // RUN SQL, the status line and at least one more before Finished; the raw output is printed if
    // fewer arrive.
    ASSERT_GE(logLines.size(), 4) << screen->mOutput->sourceText().toStdString();
    EXPECT_EQ(logLines.at(0), QStringLiteral("[SQL Source] : RUN SQL"));
    EXPECT_TRUE(logLines.at(1).startsWith(QStringLiteral("[SQL Source] : Success : ")))
        << logLines.at(1).toStdString();
    EXPECT_EQ(logLines.last(), QStringLiteral("[SQL Source] : Finished"));
    EXPECT_FALSE(screen->gvConString.isEmpty());
    const sql::SqlReply *reply = screen->lastReply();
    ASSERT_NE(reply, nullptr);
    EXPECT_GT(reply->recordCount(), 0);
    EXPECT_EQ(screen->StringGrid1->model()->headerData(1, Qt::Horizontal).toString().toLower(),
              QStringLiteral("material"));
    EXPECT_FALSE(cell(5, 1).isEmpty());
    // Column 0 of grid row 5 numbers the first record.
    EXPECT_EQ(cell(5, 0), QStringLiteral("1"));
    EXPECT_TRUE(screen->lbCut->isHidden());
}

TEST_F(SqlSourceGateway, AResultBeyondTheRowLimitIsShownAsPartial)
{
    // The recursive query yields 1500 rows, above the gateway's 1000, so the reply is cut at the
    // row limit.
    run(QStringLiteral("DEMO_DB"),
        QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                       "where i < 1500) select i, 'Material ' || i as name from n"));
    const sql::SqlReply *reply = screen->lastReply();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->recordCount(), kRowLimit);
    EXPECT_FALSE(screen->lbCut->isHidden());
    EXPECT_EQ(screen->lbCut->text(), QStringLiteral("Partial result: the gateway stops at 1000 records."));
    // Record n sits on grid row n + 4, so record 1000, the last one kept, is on row 1004.
    EXPECT_EQ(cell(kRowLimit + 4, 2), QStringLiteral("Material 1000"));
}

class PostgresSourceGateway : public SqlSourceGateway
{
protected:
    // Hides the base suite's setup: PostgreSQL first, then the gateway through the base, then the
    // connection object upload; with no PostgreSQL it keeps the reason and starts nothing.
    static void SetUpTestSuite()
    {
        if (const QString reason = PostgresServer::unavailableReason(); !reason.isEmpty()) {
            s_skip = reason;
            return;
        }
        // The rows cover a NULL, non-ASCII and emoji text, a value holding quotes and the ";"
        // separator, a numeric with two decimals and dates.
        s_postgres = PostgresServer::startWithDatabase(QStringLiteral("127.0.0.86"), QStringLiteral("erp"),
                                                       QString::fromUtf8(R"(
            create table items (id integer primary key, name varchar(40) not null, note text,
                                price numeric(12,2), delivered date);
            insert into items values
                (1, 'Bolt M8', null, 0.25, '2024-02-29'),
                (2, 'Überwurfmutter „DIN 1587“', 'say "hi"; twice', 12345678.90, null),
                (3, '東京 ナット 🔩', null, -0.01, '1999-12-31');
        )"));
        SqlSourceGateway::SetUpTestSuite();
        // The PostgreSQL connection, stored as the user's SQL connection object.
        const test::GatewayAccount user = s_gateway->demoUser();
        // The document holds the server's ODBC connection string, stamped with the demo user's
        // address and the current time.
        const QString document = repository::SqlConnectionDocument::prepareFile(
            {}, {user.email, QDateTime::currentDateTime(), QStringLiteral("127.0.0.1"), QStringLiteral("pc")},
            s_postgres->odbcConnectionString(QStringLiteral("erp")));
        gateway::CurlTransport http;
        // Stored in the demo user's private sql\connection folder, where a Test Run naming ERP_PG
        // looks it up.
        const QString saved =
            gateway::fileUpload(http, s_gateway->endpointFor(user), QStringLiteral("private"),
                                QStringLiteral("sql\\connection"),
                                kPostgresConnection + QStringLiteral(".odbc"), document)
                .text;
        ASSERT_TRUE(saved.startsWith(QStringLiteral("File saved"))) << saved.toStdString();
    }
    static void TearDownTestSuite()
    {
        // The gateway is released before the PostgreSQL server it was given a connection to.
        SqlSourceGateway::TearDownTestSuite();
        s_postgres.reset();
    }
    void SetUp() override
    {
        // Checked first, since with a skip reason neither server was started.
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
        if (!s_postgres || !s_postgres->isRunning())
            GTEST_SKIP() << "PostgreSQL did not start";
        SqlSourceGateway::SetUp();
    }

    static inline std::unique_ptr<PostgresServer> s_postgres;
    static inline QString s_skip;
};

TEST_F(PostgresSourceGateway, NullsUnicodeNumbersAndDatesReachTheGrid)
{
    run(kPostgresConnection,
        QStringLiteral("select id, name, note, price, delivered from items order by id"));
    EXPECT_TRUE(prompter.messages.isEmpty()) << prompter.messages.join(u'|').toStdString();
    const sql::SqlReply *reply = screen->lastReply();
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->recordCount(), 3);
    EXPECT_EQ(cell(0 + 5, 2), QStringLiteral("Bolt M8"));
    // The NULL note shows as an empty cell.
    EXPECT_EQ(cell(5, 3), QString()); // NULL
    EXPECT_EQ(cell(6, 2), QStringLiteral("Überwurfmutter „DIN 1587“"));
    // The ";" inside the value survives although it is the separator.
    EXPECT_EQ(cell(6, 3), QStringLiteral("say \"hi\"; twice"));
    EXPECT_EQ(cell(6, 4), QStringLiteral("12345678.90"));
    EXPECT_EQ(cell(7, 2), QStringLiteral("東京 ナット 🔩"));
    EXPECT_EQ(cell(7, 5), QStringLiteral("1999-12-31"));
    EXPECT_EQ(screen->PageControl1->currentWidget(), screen->pcOutput);
}

TEST_F(PostgresSourceGateway, AnErrorAndATimedOutStatementReachTheRawOutput)
{
    run(kPostgresConnection, QStringLiteral("select * from no_such_table"));
    EXPECT_TRUE(screen->mOutput->sourceText().startsWith(QStringLiteral("Error")));
    EXPECT_TRUE(screen->mOutput->sourceText().contains(QStringLiteral("no_such_table")))
        << screen->mOutput->sourceText().toStdString();
    // An error leaves pcOutput on page 0, where a successful run shows page 1.
    EXPECT_EQ(screen->pcOutput->currentIndex(), 0);

    run(kPostgresConnection, QStringLiteral("select pg_sleep(60)"));
    // pg_sleep(60) outlasts the 4-second limit, so the whole output is the gateway's cancellation
    // message, and the run still ends with Finished.
    EXPECT_EQ(screen->mOutput->sourceText(),
              QStringLiteral("Error : the statement ran longer than %1 seconds and was cancelled")
                  .arg(kTimeLimitSeconds));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SQL Source] : Finished"));
}

} // namespace
