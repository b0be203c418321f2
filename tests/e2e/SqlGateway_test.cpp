// sql_exe as the workbench sends it (libcurl, the request layer) to a real kivo-gateway on
// 127.0.0.81, with a short query time limit and a row limit of its own, against the demo SQLite
// database and a real PostgreSQL server on 127.0.0.82 through the "PostgreSQL Unicode" driver.
#include "src/format/Sections.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/GatewayProcess.h"
#include "tests/support/PostgresServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace kivo::gateway;
using namespace kivo::format;
using kivo::test::GatewayProcess;
using kivo::test::PostgresServer;

// Passed to the gateway at start. The cancellation test expects this same number of seconds in the
// error text.
constexpr int kTimeLimitSeconds = 4;
// Lies between the 120000-row test, which must arrive whole, and the 200000-row test, which must
// be cut at exactly this many rows.
constexpr int kRowLimit = 150000;

// A reply taken apart the way a reader of it does.
struct Reply
{
    // Every line of the reply, in order; the accessors below all work on this list.
    QStringList lines;

    explicit Reply(const QString &text)
        : lines(splitLines(text))
    {
    }
    // value(0) gives an empty string for an empty reply instead of failing.
    QString first() const { return lines.value(0); }
    QString last() const { return lines.isEmpty() ? QString() : lines.last(); }
    // The lines between the RESULT tags: five header lines followed by one line per record.
    QStringList result() const { return splitLines(readSection(QStringLiteral("RESULT"), lines)); }
    // The cut section, read only after the result section (a value could look like its tag).
    QStringList cut() const
    {
        // Looks for the tag as a whole line. Searching only from there on means a data value equal
        // to "[RESULT-CUT]" cannot be taken for the section.
        const qsizetype end = lines.indexOf(QStringLiteral("[END-RESULT]"));
        return end < 0 ? QStringList()
                       : splitLines(readSection(QStringLiteral("RESULT-CUT"), lines.mid(end)));
    }
};

class SqlGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The gateway gets the time and row limits on its command line. These limits are what the
        // cut and cancellation tests check against.
        s_gateway = kivo::test::startSuiteGateway(
            QStringLiteral("127.0.0.81"), 18081, kivo::test::sqlLimitArguments(kTimeLimitSeconds, kRowLimit));
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
    }

    // Static, so the PostgreSQL subclass uses it too. Each call gets its own transport and the
    // demo user's credentials.
    static Reply exe(const QString &connection, const QString &statement)
    {
        Endpoint sql = s_gateway->endpointFor(s_gateway->demoUser());
        sql.url = s_gateway->sqlUrl();
        CurlTransport transport;
        return Reply(sqlExe(transport, sql, connection, statement, QStringLiteral(";")).text);
    }

    static inline std::unique_ptr<GatewayProcess> s_gateway;
};

const QString kDemo = QStringLiteral("Driver={SQLite3};Database=demo.db;");

TEST_F(SqlGateway, ALargeSqliteResultArrivesWholeWithItsCountAtTheEnd)
{
    const Reply reply =
        exe(kDemo, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                  "where i < 120000) select i, 'Material ' || i as name from n"));
    // The first line is written before the last record is known, so it only gives a lower bound.
    // The exact count comes in the last line.
    EXPECT_TRUE(reply.first().startsWith(QStringLiteral("Success : at least ")))
        << reply.first().toStdString();
    EXPECT_EQ(reply.last(), QStringLiteral("Success : 120000 record(s)"));
    const QStringList result = reply.result();
    // 5 header lines plus 120000 records; result[5] is the first record.
    ASSERT_EQ(result.size(), 5 + 120000);
    EXPECT_EQ(result[5], QStringLiteral("1;Material 1;"));
    EXPECT_EQ(result.last(), QStringLiteral("120000;Material 120000;"));
    EXPECT_TRUE(reply.cut().isEmpty());
}

TEST_F(SqlGateway, AResultBeyondTheRowLimitIsCutAndTheReplySaysWhere)
{
    const Reply reply =
        exe(kDemo, QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n "
                                  "where i < 200000) select i from n"));
    // The cut section holds one line, "ROWS~150000~", and the last line repeats the limit in
    // words.
    EXPECT_EQ(reply.result().size(), 5 + kRowLimit);
    EXPECT_EQ(reply.cut(), QStringList{QStringLiteral("ROWS~%1~").arg(kRowLimit)});
    EXPECT_EQ(
        reply.last(),
        QStringLiteral("Success : %1 record(s), cut at the gateway's limit of %1 records").arg(kRowLimit));
}

// The same gateway against a PostgreSQL server of its own with a small business table.
class PostgresGateway : public SqlGateway
{
protected:
    // Records a reason instead of failing when PostgreSQL is unavailable. The database and its
    // table are created before the gateway starts. The rows mix nulls, non-Latin text, a quote and
    // a semicolon inside a value, an embedded newline, a negative price and a leap day.
    static void SetUpTestSuite()
    {
        if (const QString reason = PostgresServer::unavailableReason(); !reason.isEmpty()) {
            s_skip = reason;
            return;
        }
        s_postgres = PostgresServer::startWithDatabase(QStringLiteral("127.0.0.82"), QStringLiteral("erp"),
                                                       QString::fromUtf8(R"(
            create table items (
                id integer primary key,
                name varchar(40) not null,
                note text,
                price numeric(12,2),
                weight double precision,
                delivered date,
                changed timestamp,
                active boolean);
            insert into items values
                (1, 'Bolt M8', null, 0.25, 1.5, '2024-02-29', '2024-03-01 12:34:56', true),
                (2, 'Überwurfmutter „DIN 1587“', 'say "hi"; twice', 12345678.90, null, null, null, false),
                (3, '東京 ナット 🔩', E'line one\nline two', -0.01, 0.0025, '1999-12-31', '2000-01-01 00:00:00',
                 null);
        )"));
        SqlGateway::SetUpTestSuite();
    }
    static void TearDownTestSuite()
    {
        // Stops the gateway before the PostgreSQL server, the reverse of the start order.
        SqlGateway::TearDownTestSuite();
        s_postgres.reset();
    }

    void SetUp() override
    {
        // The skip reason is checked first, because s_postgres was never created in that case.
        if (!s_skip.isEmpty())
            GTEST_SKIP() << s_skip.toStdString();
        if (!s_postgres || !s_postgres->isRunning())
            GTEST_SKIP() << "PostgreSQL did not start";
        SqlGateway::SetUp();
    }

    // ODBC connection string for the "erp" database, including its password, which the failure
    // test replaces.
    static QString erp() { return s_postgres->odbcConnectionString(QStringLiteral("erp")); }

    static inline QString s_skip;
    static inline std::unique_ptr<PostgresServer> s_postgres;
};

TEST_F(PostgresGateway, SelectBringsNullsUnicodeNumbersAndDatesAsTheGridReadsThem)
{
    Endpoint sql = s_gateway->endpointFor(s_gateway->demoUser());
    sql.url = s_gateway->sqlUrl();
    CurlTransport transport;
    // Logon alone must already report PostgreSQL as the database.
    EXPECT_TRUE(
        sqlLogon(transport, sql, erp()).text.startsWith(QStringLiteral("Logon successful : PostgreSQL ")));

    const Reply reply = exe(erp(), QStringLiteral("select * from items order by id"));
    EXPECT_EQ(reply.first(), QStringLiteral("Success : 3 record(s)"));
    // After the column names and the "X" marker come the names again, the type names and the
    // column sizes. Nulls show as empty fields and booleans as 1 and 0. A value containing ";" is
    // quoted with its inner quotes doubled, and the embedded newline arrives as a space.
    EXPECT_EQ(
        reply.result(),
        (QStringList{
            QStringLiteral("id;name;note;price;weight;delivered;changed;active;"),
            QStringLiteral("X;;;;;;;;"),
            QStringLiteral("id;name;note;price;weight;delivered;changed;active;"),
            QStringLiteral("INT4;VARCHAR;TEXT;NUMERIC;FLOAT8;DATE;TIMESTAMP WITHOUT TIME ZONE;BOOL;"),
            QStringLiteral("10;40;8190;12;17;10;26;5;"),
            QStringLiteral("1;Bolt M8;;0.25;1.5;2024-02-29;2024-03-01 12:34:56;1;"),
            QString::fromUtf8("2;Überwurfmutter „DIN 1587“;\"say \"\"hi\"\"; twice\";12345678.90;;;;0;"),
            QString::fromUtf8(
                "3;東京 ナット 🔩;line one line two;-0.01;0.0025;1999-12-31;2000-01-01 00:00:00;;"),
        }));
    EXPECT_TRUE(reply.cut().isEmpty());

    // Values longer than any buffer of the driver's or the gateway's come whole. (A statement
    // travels through the workbench's code page, so the characters beyond it come from the table.)
    const Reply longValues =
        exe(erp(), QString::fromUtf8("select repeat('x', 5000), name || repeat('ü', 70), null "
                                     "from items where id = 3"));
    // Expected: 5000 "x", then the name of row 3 followed by 70 "ü", then an empty null field.
    // None of the values is cut short.
    EXPECT_EQ(longValues.result().value(5), QString(5000, u'x') + QString::fromUtf8(";東京 ナット 🔩") +
                                                QString(70, QChar(0x00FC)) + QStringLiteral(";;"));
}

TEST_F(PostgresGateway, FailuresAnswerErrorWithTheServersMessage)
{
    QString wrongPassword = erp();
    // Replaces only the PWD value, so the server itself refuses the logon and its message comes
    // through.
    wrongPassword.replace(QStringLiteral("PWD=") + s_postgres->password(), QStringLiteral("PWD=guess"));
    const struct
    {
        QString connection, statement, expected;
    } cases[] = {
        {erp(), QStringLiteral("select * from nothing"),
         QStringLiteral("relation \"nothing\" does not exist")},
        {erp(), QStringLiteral("selec 1"), QStringLiteral("syntax error at or near \"selec\"")},
        {erp(), QStringLiteral("insert into items (id, name) values (1, 'again')"),
         QStringLiteral("duplicate key value violates unique constraint")},
        {wrongPassword, QStringLiteral("select 1"),
         QStringLiteral("password authentication failed for user")},
    };
    // Each failure starts with "Error : ", carries the server's own text somewhere in the reply
    // and has no result rows.
    for (const auto &c : cases) {
        const Reply reply = exe(c.connection, c.statement);
        EXPECT_TRUE(reply.first().startsWith(QStringLiteral("Error : ")))
            << reply.lines.join(u'\n').toStdString();
        EXPECT_TRUE(reply.lines.join(u'\n').contains(c.expected)) << reply.lines.join(u'\n').toStdString();
        EXPECT_TRUE(reply.result().isEmpty());
    }
    // Statements without a result set say what they changed.
    EXPECT_EQ(exe(erp(), QStringLiteral("update items set note = note where id < 3")).first(),
              QStringLiteral("Success : 2 row(s) affected"));
}

TEST_F(PostgresGateway, AStatementPastTheTimeLimitIsCancelledOnTheServer)
{
    // Sixty seconds is far past the four-second limit.
    const Reply reply = exe(erp(), QStringLiteral("select pg_sleep(60)"));
    EXPECT_EQ(reply.first(),
              QStringLiteral("Error : the statement ran longer than %1 seconds and was cancelled")
                  .arg(kTimeLimitSeconds));
    QString running;
    // No pg_sleep query may still be active on the server. This shows it was cancelled there, not
    // just left behind by the gateway. The checking query itself starts with "select count" and
    // does not match.
    ASSERT_TRUE(s_postgres->run(QStringLiteral("erp"),
                                QStringLiteral("select count(*) from pg_stat_activity where query like "
                                               "'select pg_sleep%' and state = 'active'"),
                                &running));
    EXPECT_EQ(running.trimmed(), QStringLiteral("0"));
    // The same connection string still works right after the cancel.
    EXPECT_EQ(exe(erp(), QStringLiteral("select count(*) from items")).result().value(5),
              QStringLiteral("3;"));
}

TEST_F(PostgresGateway, ALargeResultStreamsAndAFailureAfterItsStartEndsIt)
{
    // 100000 rows stays under the row limit, so the reply must end with the full count.
    const Reply whole =
        exe(erp(), QStringLiteral("select i, 'name ' || i from generate_series(1, 100000) i"));
    EXPECT_TRUE(whole.first().startsWith(QStringLiteral("Success : at least ")))
        << whole.first().toStdString();
    EXPECT_EQ(whole.last(), QStringLiteral("Success : 100000 record(s)"));
    EXPECT_EQ(whole.result().size(), 5 + 100000);
    EXPECT_EQ(whole.result().last(), QStringLiteral("100000;name 100000;"));

    // Division by zero on record 90 000, megabytes after the first records went out.
    const Reply failed = exe(erp(), QStringLiteral("select i, repeat('x', 100), 1 / (90000 - i) "
                                                   "from generate_series(1, 100000) i"));
    EXPECT_TRUE(failed.first().startsWith(QStringLiteral("Success : at least ")))
        << failed.first().toStdString();
    // The cut section holds one "ERROR~n~" line, where n is the number of records already sent.
    // That count must equal the result rows and be below 90000. The line after the cut section
    // must start with "Error : ".
    const QStringList cut = failed.cut();
    ASSERT_EQ(cut.size(), 1) << failed.lines.mid(failed.lines.size() - 6).join(u'\n').toStdString();
    EXPECT_TRUE(cut[0].startsWith(QStringLiteral("ERROR~"))) << cut[0].toStdString();
    EXPECT_EQ(failed.result().size() - 5, cut[0].section(u'~', 1, 1).toInt());
    EXPECT_LT(failed.result().size(), 5 + 90000);
    EXPECT_TRUE(failed.lines.join(u'\n').contains(QStringLiteral("division by zero")));
    EXPECT_TRUE(failed.lines.at(failed.lines.indexOf(QStringLiteral("[END-RESULT-CUT]")) + 1)
                    .startsWith(QStringLiteral("Error : ")));
}

} // namespace
