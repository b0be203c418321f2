#include "server/sql/OdbcConnection.h"
#include "server/sql/ResultText.h"
#include "server/sql/SqlHandler.h"
#include "src/format/Encoders.h"
#include "src/format/StrictSplit.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::server;

const QString kCrLf = QStringLiteral("\r\n");

// What the workbench does with a reply: the lines of its "RESULT" section.
QStringList resultSection(const QString &reply)
{
    const QStringList lines = reply.split(kCrLf);
    const qsizetype open = lines.indexOf(QStringLiteral("[RESULT]"));
    const qsizetype close = lines.indexOf(QStringLiteral("[END-RESULT]"));
    if (open < 0 || close < open)
        return {};
    return lines.mid(open + 1, close - open - 1);
}

TEST(ResultLayout, FieldsComeBackThroughStrictSplitting)
{
    const QStringList values = {QStringLiteral("plain"),         QString(),
                                QStringLiteral("a;b"),           QStringLiteral("\"quoted\" start"),
                                QStringLiteral("in \"middle\""), QStringLiteral("two\r\nlines\nand\rthree"),
                                QStringLiteral(" blanks ")};
    const QString line = resultLine(values, u';');
    EXPECT_TRUE(line.endsWith(u';'));
    EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r'));
    QStringList expected = values;
    expected[5] = QStringLiteral("two lines and three");
    expected << QString(); // after the closing separator
    EXPECT_EQ(kivo::format::splitStrict(line, u';'), expected);
}

TEST(ResultLayout, HeaderHasFiveLinesAndUsableSizes)
{
    SqlColumn id{QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("INTEGER"), 10, true};
    SqlColumn expr{QStringLiteral("1+1"), QStringLiteral("Sum"), QStringLiteral("INTEGER"), 0, false};
    EXPECT_EQ(resultHeader({id, expr}, u'|'),
              (QStringList{QStringLiteral("ID|1+1|"), QStringLiteral("X||"), QStringLiteral("ID|Sum|"),
                           QStringLiteral("INTEGER|INTEGER|"), QStringLiteral("10|3|")}));
}

// DATA/sql/test.db with a keyed table of five rows, one of them awkward.
class SqlRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.isValid());
        QDir(m_data.path()).mkpath(QStringLiteral("sql"));
        OdbcConnection db;
        ASSERT_EQ(
            db.open(
                QStringLiteral("Driver={SQLite3};Database=%1;").arg(sqlFolder() + QStringLiteral("/test.db")),
                5),
            QString());
        for (const char *sql :
             {"create table items (order_id integer, pos integer, name varchar(20), note text,"
              " primary key (order_id, pos))",
              "insert into items values (1, 10, 'Bolt', null), (1, 20, 'Nut;M8', 'say \"hi\"'),"
              " (2, 10, 'Über', 'line one\nline two'), (3, 10, 'Washer', ''), (4, 10, 'Pin', 'x')"}) {
            const SqlExecution run = db.execute(
                QString::fromUtf8(sql), 5, 1000, [](const QList<SqlColumn> &) {},
                [](const QStringList &) { return true; });
            ASSERT_EQ(run.error, QString()) << sql;
        }
    }
    QString sqlFolder() const { return m_data.filePath(QStringLiteral("sql")); }

    QTemporaryDir m_data;
    QStringList m_counted;
    SqlHandler m_handler{sqlFolder(), [this](const QString &client) { m_counted << client; }};
    const QString m_connection = QStringLiteral("Driver={SQLite3};Database=test.db;");
};

TEST_F(SqlRun, SelectAnswersStatusLineAndResultSection)
{
    const QString reply = m_handler.execute(
        m_connection, QStringLiteral("select * from items order by order_id, pos"), QStringLiteral(";"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Success : 5 record(s)\r\n"))) << reply.toStdString();
    const QStringList section = resultSection(reply);
    ASSERT_EQ(section.size(), 10) << reply.toStdString();
    EXPECT_EQ(section[0], QStringLiteral("order_id;pos;name;note;"));
    EXPECT_EQ(section[1], QStringLiteral("X;X;;;"));
    EXPECT_EQ(section[2], QStringLiteral("order_id;pos;name;note;"));
    EXPECT_EQ(section[3].toUpper(), QStringLiteral("INTEGER;INTEGER;VARCHAR;TEXT;"));
    for (const QString &size : kivo::format::splitStrict(section[4], u';').mid(0, 4))
        EXPECT_GT(size.toInt(), 0) << section[4].toStdString();
    EXPECT_EQ(section[5], QStringLiteral("1;10;Bolt;;"));
    EXPECT_EQ(kivo::format::splitStrict(section[6], u';'),
              (QStringList{QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("Nut;M8"),
                           QStringLiteral("say \"hi\""), QString()}));
    EXPECT_EQ(section[7], QStringLiteral("2;10;Über;line one line two;"));
}

TEST_F(SqlRun, OtherStatementsAnswerTheAffectedRows)
{
    EXPECT_EQ(m_handler.execute(m_connection,
                                QStringLiteral("update items set note = 'n' where order_id = 1"),
                                QStringLiteral(";")),
              QStringLiteral("Success : 2 row(s) affected\r\n"));
}

TEST_F(SqlRun, FailuresAnswerErrorWithTheDriversDiagnostic)
{
    const struct
    {
        QString connection, statement, expected;
    } cases[] = {
        {m_connection, QStringLiteral("selec * from items"), QStringLiteral("syntax error")},
        {m_connection, QStringLiteral("select * from nothing_here"), QStringLiteral("no such table")},
        {m_connection, QStringLiteral("attach 'x.db' as x"), QStringLiteral("ATTACH is not allowed")},
        {m_connection, QStringLiteral("  "), QStringLiteral("statement is empty")},
        {QStringLiteral("Driver={MySQL};Database=test.db;"), QStringLiteral("select 1"),
         QStringLiteral("not allowed")},
        {QStringLiteral("Driver={SQLite3};Database=../test.db;"), QStringLiteral("select 1"),
         QStringLiteral("inside the gateway's SQL folder")},
    };
    for (const auto &c : cases) {
        const QString reply = m_handler.execute(c.connection, c.statement, QStringLiteral(";"));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : "))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(c.expected)) << reply.toStdString();
        EXPECT_FALSE(reply.contains(QStringLiteral("[RESULT]")));
    }
}

TEST_F(SqlRun, HugeResultsAreCutAtTheRowLimitAndSaySo)
{
    SqlHandler limited(sqlFolder(), {}, SqlLimits{3});
    const QString reply =
        limited.execute(m_connection, QStringLiteral("select * from items"), QStringLiteral("~"));
    EXPECT_TRUE(
        reply.startsWith(QStringLiteral("Success : 3 record(s), cut at the gateway's limit of 3 records")))
        << reply.toStdString();
    EXPECT_EQ(resultSection(reply).size(), 5 + 3);
    // Exactly at the limit nothing is cut.
    EXPECT_TRUE(
        limited.execute(m_connection, QStringLiteral("select * from items limit 3"), QStringLiteral("~"))
            .startsWith(QStringLiteral("Success : 3 record(s)\r\n")));
}

TEST_F(SqlRun, LongValuesAndOversizedRepliesAreCutAndSaySo)
{
    SqlLimits cells;
    cells.cellCharLimit = 3;
    const QString cut = SqlHandler(sqlFolder(), {}, cells)
                            .execute(m_connection, QStringLiteral("select name from items where pos = 20"),
                                     QStringLiteral(";"));
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Success : 1 record(s), values longer than 3 characters cut")))
        << cut.toStdString();
    EXPECT_EQ(resultSection(cut).value(5), QStringLiteral("Nut;"));

    SqlLimits size;
    size.replyCharLimit = 150; // the header and a couple of records
    const QString small =
        SqlHandler(sqlFolder(), {}, size)
            .execute(m_connection, QStringLiteral("select * from items"), QStringLiteral(";"));
    EXPECT_TRUE(small.contains(QStringLiteral("cut at the gateway's reply size limit")))
        << small.toStdString();
    EXPECT_LT(resultSection(small).size(), 5 + 5);
    EXPECT_TRUE(small.endsWith(QStringLiteral("[END-RESULT]\r\n")));
}

TEST_F(SqlRun, RunawayStatementsAreCancelledAtTheTimeLimit)
{
    SqlLimits quick;
    quick.queryTimeoutSeconds = 1;
    const QString reply =
        SqlHandler(sqlFolder(), {}, quick)
            .execute(m_connection,
                     QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) "
                                    "select count(*) from n"),
                     QStringLiteral(";"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : the statement ran longer than 1 seconds")))
        << reply.toStdString();
}

TEST_F(SqlRun, GatewayRequestsAreDecodedCountedAndAnswered)
{
    using kivo::format::encodeSixBit;
    OperationRequest request;
    request.operation = QStringLiteral("sql_exe");
    request.accountClient = QStringLiteral("DEMO");
    request.payloadLines = {encodeSixBit(m_connection + kCrLf, 1),
                            encodeSixBit(QStringLiteral("select name from items where pos = 20"), 0),
                            QStringLiteral("|")};
    ASSERT_TRUE(m_handler.handles(request.operation));
    const QString reply = m_handler.handle(request);
    EXPECT_EQ(resultSection(reply).value(5), QStringLiteral("Nut;M8|"));

    request.operation = QStringLiteral("sql_logon");
    request.payloadLines = {encodeSixBit(m_connection, 1)};
    EXPECT_TRUE(m_handler.handle(request).startsWith(QStringLiteral("Logon successful : SQLite 3.")));
    request.payloadLines = {encodeSixBit(QStringLiteral("Driver={SQLite3};Database=gone.db;"), 1)};
    EXPECT_TRUE(m_handler.handle(request).startsWith(QStringLiteral("Error : ")));

    EXPECT_EQ(m_counted,
              (QStringList{QStringLiteral("DEMO"), QStringLiteral("DEMO"), QStringLiteral("DEMO")}));
    EXPECT_FALSE(m_handler.handles(QStringLiteral("sap_logon")));
}

} // namespace
