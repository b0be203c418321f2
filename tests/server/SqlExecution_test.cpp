/*
 * Exercises SQL execution end to end: resultLine and resultHeader lay out result text, and
 * SqlHandler checks the connection against the folder rules, runs the statement over
 * OdbcConnection on a real SQLite file and answers with a status line and a [RESULT] section.
 * ResultReply sends long results out through a ReplyStream in pieces. The SqlRun fixture creates
 * sql/test.db with five rows holding a null, a semicolon, quotes, a line break and an empty
 * string, so layout rules show in real output. Further tests build handlers with SqlLimits to
 * check cut markers, streaming, timeouts and six-bit gateway requests.
 */
#include "server/sql/OdbcConnection.h"
#include "server/sql/ResultReply.h"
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
    // Splits on CRLF only, the line ending replies use.
    const QStringList lines = reply.split(kCrLf);
    const qsizetype open = lines.indexOf(QStringLiteral("[RESULT]"));
    const qsizetype close = lines.indexOf(QStringLiteral("[END-RESULT]"));
    // Either tag missing, or the end before the start, gives an empty list; otherwise mid keeps
    // only the lines between the two tags.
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
    // Each value is followed by the separator, so the line ends with ';' and splitting it yields
    // one extra empty field.
    const QString line = resultLine(values, u';');
    EXPECT_TRUE(line.endsWith(u';'));
    EXPECT_FALSE(line.contains(u'\n') || line.contains(u'\r'));
    QStringList expected = values;
    // CR, LF and CRLF each become one space, which keeps a record on a single line:
    // "two\r\nlines\nand\rthree" reads "two lines and three".
    expected[5] = QStringLiteral("two lines and three");
    expected << QString(); // after the closing separator
    // Strict splitting must give back separators and quotes inside values, as well as the spaces
    // around " blanks ".
    EXPECT_EQ(kivo::format::splitStrict(line, u';'), expected);
}

TEST(ResultLayout, HeaderHasFiveLinesAndUsableSizes)
{
    SqlColumn id{QStringLiteral("ID"), QStringLiteral("ID"), QStringLiteral("INTEGER"), 10, true};
    SqlColumn expr{QStringLiteral("1+1"), QStringLiteral("Sum"), QStringLiteral("INTEGER"), 0, false};
    // Five lines: column names, X for key columns, labels, types and sizes; the expression column
    // reports size 0 and must come out with 3 instead.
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
            // Both callbacks ignore what they get and accept every row, so only the error decides
            // whether setup went through.
            const SqlExecution run = db.execute(
                QString::fromUtf8(sql), 5, 1000, [](const QList<SqlColumn> &) {},
                [](const QList<QByteArrayView> &) { return true; });
            ASSERT_EQ(run.error, QString()) << sql;
        }
    }
    QString sqlFolder() const { return m_data.filePath(QStringLiteral("sql")); }

    QTemporaryDir m_data;
    QStringList m_counted;
    // Built after m_data because of declaration order; its callback records each client the
    // handler counts, which GatewayRequestsAreDecodedCountedAndAnswered checks.
    SqlHandler m_handler{sqlFolder(), [this](const QString &client) { m_counted << client; }};
    // The relative database name is resolved inside the sql folder.
    const QString m_connection = QStringLiteral("Driver={SQLite3};Database=test.db;");
};

TEST_F(SqlRun, SelectAnswersStatusLineAndResultSection)
{
    const QString reply = m_handler.execute(
        m_connection, QStringLiteral("select * from items order by order_id, pos"), QStringLiteral(";"));
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Success : 5 record(s)\r\n"))) << reply.toStdString();
    const QStringList section = resultSection(reply);
    // Five header lines plus the five rows.
    ASSERT_EQ(section.size(), 10) << reply.toStdString();
    EXPECT_EQ(section[0], QStringLiteral("order_id;pos;name;note;"));
    // order_id and pos form the primary key, so only they are marked X.
    EXPECT_EQ(section[1], QStringLiteral("X;X;;;"));
    EXPECT_EQ(section[2], QStringLiteral("order_id;pos;name;note;"));
    EXPECT_EQ(section[3].toUpper(), QStringLiteral("INTEGER;INTEGER;VARCHAR;TEXT;"));
    for (const QString &size : kivo::format::splitStrict(section[4], u';').mid(0, 4))
        EXPECT_GT(size.toInt(), 0) << section[4].toStdString();
    // The null note becomes an empty field.
    EXPECT_EQ(section[5], QStringLiteral("1;10;Bolt;;"));
    // Split strictly, this line gives back Nut;M8 and the quoted text unchanged.
    EXPECT_EQ(kivo::format::splitStrict(section[6], u';'),
              (QStringList{QStringLiteral("1"), QStringLiteral("20"), QStringLiteral("Nut;M8"),
                           QStringLiteral("say \"hi\""), QString()}));
    // The line break inside the note comes back as a single space.
    EXPECT_EQ(section[7], QStringLiteral("2;10;Über;line one line two;"));
}

TEST_F(SqlRun, LongValuesComeWholeWhateverTheirCharacters)
{
    const QString ascii = QString(300, u'x');
    const QString wide = QString(70, QChar(0x00FC)) + QString::fromUtf8("\xF0\x9F\x94\xA9"); // ü…ü🔩
    // Both rows must come back whole: 300 ASCII characters, 70 two-byte characters plus one
    // four-byte character, and a doubled copy of that text; null and '' both give empty fields.
    const QString reply =
        m_handler.execute(m_connection,
                          QStringLiteral("select '%1', '%2', null, '' union all select 'a', "
                                         "'%2%2', 'b', 'c'")
                              .arg(ascii, wide),
                          QStringLiteral(";"));
    EXPECT_EQ(resultSection(reply).mid(5),
              (QStringList{ascii + u';' + wide + QStringLiteral(";;;"),
                           QStringLiteral("a;") + wide + wide + QStringLiteral(";b;c;")}))
        << reply.toStdString();
}

TEST_F(SqlRun, OtherStatementsAnswerTheAffectedRows)
{
    // Order 1 has the rows at pos 10 and 20, so two rows are affected.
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
    // Every failure, whether driver diagnostic, statement refusal, empty statement, forbidden
    // driver or path outside the folder, answers only an Error line and never a result section.
    for (const auto &c : cases) {
        const QString reply = m_handler.execute(c.connection, c.statement, QStringLiteral(";"));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : "))) << reply.toStdString();
        EXPECT_TRUE(reply.contains(c.expected)) << reply.toStdString();
        EXPECT_FALSE(reply.contains(QStringLiteral("[RESULT]")));
    }
}

// The lines after the result section: where the reply says why a result is not complete.
QStringList cutLines(const QString &reply)
{
    // [RESULT-CUT] is searched only after [END-RESULT], and [END-RESULT-CUT] only after that.
    const QStringList lines = reply.split(kCrLf);
    const qsizetype end = lines.indexOf(QStringLiteral("[END-RESULT]"));
    const qsizetype open = lines.indexOf(QStringLiteral("[RESULT-CUT]"), end);
    const qsizetype close = lines.indexOf(QStringLiteral("[END-RESULT-CUT]"), open);
    if (end < 0 || open < 0 || close < 0)
        return {};
    return lines.mid(open + 1, close - open - 1);
}

TEST_F(SqlRun, CutResultsSayWhereAndWhyAfterTheResultSection)
{
    SqlLimits rows, bytes, cells;
    // With a limit of 3 the five-row table is cut after its third record.
    rows.result.rowLimit = 3;
    bytes.result.replyByteLimit = 150; // the header and one record
    // "Nut;M8" is longer than 3 bytes, so it comes back as "Nut".
    cells.result.cellByteLimit = 3;
    const struct
    {
        const char *what;
        SqlLimits limits;
        QString statement, status;
        QStringList cut;
        int records;
    } cases[] = {
        {"rows",
         rows,
         QStringLiteral("select * from items"),
         QStringLiteral("Success : 3 record(s), cut at the gateway's limit of 3 records"),
         {QStringLiteral("ROWS~3~")},
         3},
        {"exactly at the row limit",
         rows,
         QStringLiteral("select * from items limit 3"),
         QStringLiteral("Success : 3 record(s)"),
         {},
         3},
        {"reply size",
         bytes,
         QStringLiteral("select * from items"),
         QStringLiteral("Success : 1 record(s), cut at the gateway's reply size limit of 150 bytes"),
         {QStringLiteral("BYTES~150~")},
         1},
        {"long values",
         cells,
         QStringLiteral("select name from items where pos = 20"),
         QStringLiteral("Success : 1 record(s), values longer than 3 bytes cut"),
         {QStringLiteral("CELLS~3~")},
         1},
    };
    for (const auto &c : cases) {
        // "~" is the separator here, so the cut lines read like ROWS~3~.
        const QString reply =
            SqlHandler(sqlFolder(), {}, c.limits).execute(m_connection, c.statement, QStringLiteral("~"));
        EXPECT_EQ(reply.section(kCrLf, 0, 0), c.status) << c.what;
        // Five header lines plus the records the case expects.
        EXPECT_EQ(resultSection(reply).size(), 5 + c.records) << c.what << "\n" << reply.toStdString();
        EXPECT_EQ(cutLines(reply), c.cut) << c.what << "\n" << reply.toStdString();
        // The reply ends with whichever section comes last: the cut section when there is one.
        EXPECT_TRUE(reply.endsWith(c.cut.isEmpty() ? QStringLiteral("[END-RESULT]\r\n")
                                                   : QStringLiteral("[END-RESULT-CUT]\r\n")))
            << c.what;
    }
    // With ';' as separator, the cut value "Nut" is followed by the separator: "Nut;".
    EXPECT_EQ(
        resultSection(SqlHandler(sqlFolder(), {}, cells)
                          .execute(m_connection, QStringLiteral("select name from items where pos = 20"),
                                   QStringLiteral(";")))
            .value(5),
        QStringLiteral("Nut;"));
}

// Keeps how a reply arrived: in how many pieces, and the largest.
class PieceRecorder final : public ReplyStream
{
public:
    // Always returns true, so the writer keeps sending; every piece is counted and joined in text.
    bool write(QByteArray bytes) override
    {
        ++pieces;
        largest = std::max(largest, bytes.size());
        text += QString::fromUtf8(bytes);
        return true;
    }
    int pieces = 0;
    qsizetype largest = 0;
    QString text;
};

TEST_F(SqlRun, LongRepliesGoOutInPiecesWithTheSameResultAndTheCountAtTheEnd)
{
    SqlLimits held;
    held.result.rowLimit = 4;
    SqlLimits streamed = held;
    // Once more than 140 bytes are waiting, the reply starts going out in pieces of about 40 bytes
    // instead of being held whole.
    streamed.result.holdBytes = 140; // beyond the header and the first record
    streamed.result.pieceBytes = 40;
    const QString statement = QStringLiteral("select * from items order by order_id, pos");
    const QString whole =
        SqlHandler(sqlFolder(), {}, held).execute(m_connection, statement, QStringLiteral(";"));
    PieceRecorder recorder;
    SqlHandler(sqlFolder(), {}, streamed).execute(m_connection, statement, QStringLiteral(";"), recorder);

    EXPECT_GT(recorder.pieces, 3);
    EXPECT_LT(recorder.largest, 400); // never the whole result at once
    const QStringList lines = recorder.text.split(kCrLf);
    // A streamed reply cannot know the count when it starts, so its first line says "at least";
    // the real count follows the result.
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("Success : at least ")))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(QStringLiteral(" record(s), the count follows the result")));
    // Both replies must carry the same result and the same ROWS~4~ cut line.
    EXPECT_EQ(resultSection(recorder.text), resultSection(whole));
    EXPECT_EQ(cutLines(recorder.text), QStringList{QStringLiteral("ROWS~4~")});
    // The last line is the status the held reply starts with.
    EXPECT_EQ(lines.value(lines.size() - 2), whole.section(kCrLf, 0, 0));
    EXPECT_EQ(lines.last(), QString());
}

TEST_F(SqlRun, AStatementCancelledWhileItsRecordsGoOutEndsTheReplyWithTheError)
{
    SqlLimits quick;
    quick.queryTimeoutSeconds = 1;
    quick.result.holdBytes = 1000;
    // A row limit of 2^40 cannot be reached within the one-second timeout, so only the timeout
    // stops the endless recursive query.
    quick.result.rowLimit = 1LL << 40;
    // Only the start and the end of this reply are of interest; it runs for a second.
    class Ends final : public ReplyStream
    {
    public:
        bool write(QByteArray bytes) override
        {
            // head keeps growing until it passes 1000 bytes and tail keeps the last 1000 bytes;
            // nothing else of the long reply is kept.
            if (head.size() < 1000)
                head += bytes.left(1000);
            tail = (tail + bytes).right(1000);
            return true;
        }
        QByteArray head, tail;
    } ends;
    SqlHandler(sqlFolder(), {}, quick)
        .execute(
            m_connection,
            QStringLiteral("with recursive n(i) as (select 1 union all select i + 1 from n) select i from n"),
            QStringLiteral(";"), ends);
    EXPECT_TRUE(ends.head.startsWith("Success : at least ")) << ends.head.left(100).constData();
    const QStringList tail = QString::fromUtf8(ends.tail).split(kCrLf);
    ASSERT_GE(tail.size(), 6) << ends.tail.constData();
    // From the end: [END-RESULT], [RESULT-CUT], an ERROR~ line, [END-RESULT-CUT], the Error status
    // and the empty piece after the last CRLF.
    EXPECT_EQ(
        tail.mid(tail.size() - 6, 3),
        (QStringList{QStringLiteral("[END-RESULT]"), QStringLiteral("[RESULT-CUT]"), tail[tail.size() - 4]}));
    EXPECT_TRUE(tail[tail.size() - 4].startsWith(QStringLiteral("ERROR~"))) << ends.tail.constData();
    EXPECT_EQ(tail[tail.size() - 3], QStringLiteral("[END-RESULT-CUT]"));
    EXPECT_TRUE(
        tail[tail.size() - 2].startsWith(QStringLiteral("Error : the statement ran longer than 1 seconds")))
        << ends.tail.constData();
}

TEST(ResultReplyTest, StopsFetchingOnceNobodyReadsAndWritesNothingMore)
{
    class Gone final : public ReplyStream
    {
    public:
        bool write(QByteArray) override
        {
            ++writes;
            // Returning false tells the reply that nobody reads any more.
            return false;
        }
        int writes = 0;
    } gone;
    ResultLimits limits;
    limits.holdBytes = 10;
    ResultReply reply(gone, u';', limits);
    reply.header({SqlColumn{QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("TEXT"), 5, false}});
    // The record pushes the held text past 10 bytes, so one write happens; it fails, and record
    // returns false to stop fetching.
    EXPECT_FALSE(reply.record({QByteArrayView("first value, past the held size")}));
    reply.finish(SqlExecution{});
    // finish writes nothing after the failed write, so only one write happens in all.
    EXPECT_EQ(gone.writes, 1);
}

TEST_F(SqlRun, RunawayStatementsAreCancelledAtTheTimeLimit)
{
    SqlLimits quick;
    quick.queryTimeoutSeconds = 1;
    // count(*) delivers no row before the timeout, so a held reply has nothing to show but the
    // Error status.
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
    // Payload lines: the connection with a trailing CRLF, encoded with argument 1, the statement
    // with argument 0, then the separator.
    request.payloadLines = {encodeSixBit(m_connection + kCrLf, 1),
                            encodeSixBit(QStringLiteral("select name from items where pos = 20"), 0),
                            QStringLiteral("|")};
    ASSERT_TRUE(m_handler.handles(request.operation));
    const QString reply = m_handler.handle(request);
    // With '|' as separator the semicolon in Nut;M8 is plain text.
    EXPECT_EQ(resultSection(reply).value(5), QStringLiteral("Nut;M8|"));

    request.operation = QStringLiteral("sql_logon");
    request.payloadLines = {encodeSixBit(m_connection, 1)};
    // A successful logon answers with the SQLite version.
    EXPECT_TRUE(m_handler.handle(request).startsWith(QStringLiteral("Logon successful : SQLite 3.")));
    request.payloadLines = {encodeSixBit(QStringLiteral("Driver={SQLite3};Database=gone.db;"), 1)};
    EXPECT_TRUE(m_handler.handle(request).startsWith(QStringLiteral("Error : ")));

    // All three handled requests are counted for DEMO, the refused logon included.
    EXPECT_EQ(m_counted,
              (QStringList{QStringLiteral("DEMO"), QStringLiteral("DEMO"), QStringLiteral("DEMO")}));
    EXPECT_FALSE(m_handler.handles(QStringLiteral("sap_logon")));
}

TEST_F(SqlRun, ParameterRowsAreBoundAndWrittenAsOneTransaction)
{
    using kivo::format::encodeSixBit;
    const auto row = [](const QStringList &values) {
        QString line;
        // Each value becomes UTF-8 and then Base64, followed by '~', so every row ends with '~'.
        for (const QString &v : values)
            line += QString::fromLatin1(v.toUtf8().toBase64()) + u'~';
        return line;
    };
    OperationRequest request;
    request.operation = QStringLiteral("sql_exe");
    request.payloadLines = {
        encodeSixBit(m_connection, 1),
        encodeSixBit(QStringLiteral("insert into items (order_id, pos, name) values (?, ?, ?)"), 0),
        QStringLiteral(";"),
        // A value that looks like SQL stays a value; extra values are not used.
        row({QStringLiteral("7"), QStringLiteral("10"), QStringLiteral("x'); drop table items; --"),
             QStringLiteral("unused")}),
        QString(), row({QStringLiteral("7"), QStringLiteral("20"), QStringLiteral("Ümlaut ~ tilde")})};
    EXPECT_EQ(m_handler.handle(request), QStringLiteral("Success : 2 row(s) affected\r\n"));
    // The SQL-looking text is stored as an ordinary value, and the non-ASCII text with its tilde
    // comes back unchanged.
    EXPECT_EQ(resultSection(
                  m_handler.execute(m_connection,
                                    QStringLiteral("select name from items where order_id = 7 order by pos"),
                                    QStringLiteral("|")))
                  .mid(5),
              (QStringList{QStringLiteral("x'); drop table items; --|"), QStringLiteral("Ümlaut ~ tilde|")}));

    // A failing row (a duplicate key here) keeps nothing of the request.
    const struct
    {
        QString statement;
        QStringList rows;
        QString expected;
    } failures[] = {
        {QStringLiteral("insert into items (order_id, pos) values (?, ?)"),
         {row({QStringLiteral("8"), QStringLiteral("10")}), row({QStringLiteral("1"), QStringLiteral("10")})},
         QStringLiteral("Error : row 2 of 2: ")},
        {QStringLiteral("insert into items (order_id, pos) values (?, ?)"),
         {row({QStringLiteral("8"), QStringLiteral("10")}), row({QStringLiteral("9")})},
         QStringLiteral("Error : row 2 of 2: 1 value(s) for 2 parameter marker(s)")},
        {QStringLiteral("delete from items"),
         {row({QStringLiteral("1")})},
         QStringLiteral("Error : the statement has no parameter markers")},
        {QStringLiteral("insert into items (order_id, pos) values (?, ?)"),
         {QStringLiteral("OA==~MTA=")},
         QStringLiteral("Error : parameter row 1 does not end with \"~\"")},
        {QStringLiteral("insert into items (order_id, pos) values (?, ?)"),
         {QStringLiteral("OA==~*~")},
         QStringLiteral("Error : parameter row 1 holds a value that is not Base64")},
        {QStringLiteral("attach ? as x"),
         {row({QStringLiteral("x.db")})},
         QStringLiteral("Error : ATTACH is not allowed")},
    };
    for (const auto &f : failures) {
        request.payloadLines =
            QStringList{encodeSixBit(m_connection, 1), encodeSixBit(f.statement, 0), QStringLiteral(";")} +
            f.rows;
        const QString reply = m_handler.handle(request);
        EXPECT_TRUE(reply.startsWith(f.expected)) << reply.toStdString();
    }
    // 5 rows from setup plus 2 inserted above make 7, so none of the failing requests, not even
    // their first rows, was kept.
    EXPECT_EQ(resultSection(m_handler.execute(m_connection, QStringLiteral("select count(*) from items"),
                                              QStringLiteral(";")))
                  .value(5),
              QStringLiteral("7;"));
}

} // namespace
