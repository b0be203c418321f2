/*
 * Checks how SqlReply::read splits a gateway reply into its first line, a tagged result section,
 * an optional cut section and a closing status, and how the result tools and the grid model read
 * the parsed reply. Each test builds a reply from text, parses it with ";" as the separator and
 * queries it through gridCell, field, searchResult, writeCsv, tabSeparated, selectedLines or
 * ResultGridModel. In the grid they share, the five header lines fill rows 0 to 4, records start
 * on row 5, and column 0 holds labels and record numbers.
 */
#include "src/sql/ResultGrid.h"
#include "src/sql/ResultTools.h"
#include "src/sql/SqlResult.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::sql;

namespace {

// Five header lines: names, the "X;;" line the model labels Key, labels, types and sizes; with
// them the first record lands on grid row 5.
const QByteArray header = "ID;NAME;\r\nX;;\r\nId;Name;\r\nINTEGER;VARCHAR;\r\n10;40;\r\n";

// The reply as the gateway sends it: first line, [RESULT], header, records, [END-RESULT], then
// whatever follows, such as a cut section or a status.
QByteArray reply(const QByteArray &first, const QByteArray &records, const QByteArray &after = {})
{
    return first + "\r\n[RESULT]\r\n" + header + records + "[END-RESULT]\r\n" + after;
}

} // namespace

TEST(SqlReply, ReadsTheResultSectionByOffsetAsTheGridLaysItOut)
{
    const SqlReply r = SqlReply::read(
        reply("Success : 3 record(s)", "1;Pump;\r\n2;\"Valve; 2\"\" brass\";\r\n3;Über 🔩;\r\n"),
        QStringLiteral(";"));
    EXPECT_EQ(r.firstLine(), QStringLiteral("Success : 3 record(s)"));
    EXPECT_EQ(r.status(), r.firstLine());
    EXPECT_FALSE(r.isError());
    // Eight lines: the five header lines and three records.
    EXPECT_EQ(r.lineCount(), 8);
    EXPECT_EQ(r.recordCount(), 3);
    EXPECT_EQ(r.columnCount(), 3); // the leading column and two fields
    EXPECT_TRUE(r.cuts().isEmpty());
    // Row 0 the names, column 0 the labels and then the record number.
    EXPECT_EQ(gridCell(r, 0, 0), QStringLiteral("Fieldname"));
    EXPECT_EQ(gridCell(r, 4, 0), QStringLiteral("Size"));
    EXPECT_EQ(gridCell(r, 5, 0), QStringLiteral("1"));
    EXPECT_EQ(gridCell(r, 0, 2), QStringLiteral("NAME"));
    EXPECT_EQ(gridCell(r, 6, 2), QStringLiteral("Valve; 2\" brass")); // quoted the strict way
    EXPECT_EQ(gridCell(r, 7, 2), QStringLiteral("Über 🔩"));
    // field leaves out the label column, so field column 1 is grid column 2.
    EXPECT_EQ(r.field(7, 1), QStringLiteral("Über 🔩"));
    EXPECT_EQ(gridCell(r, 8, 1), QString()); // beyond the last line
    EXPECT_EQ(gridCell(r, 5, 3), QString()); // beyond the last column
}

TEST(SqlReply, TheSectionFollowsTheTaggedRules)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        int lines;
    };
    // No [RESULT] tag, or one only after [END-RESULT], gives no lines; a missing closing tag keeps
    // every line to the end; LF line ends read as CRLF ones do.
    const Case cases[] = {
        {"no result section", "Success : 4 row(s) affected", 0},
        {"closing before opening", "x\r\n[END-RESULT]\r\n[RESULT]\r\na;\r\n", 0},
        {"missing closing line runs to the end", "Success\r\n[RESULT]\r\na;\r\nb;\r\n", 2},
        {"LF line ends", "Success\n[RESULT]\na;\nb;\n[END-RESULT]\n", 2},
        {"leading control characters", "\r\n \tSuccess\r\n[RESULT]\r\na;\r\n[END-RESULT]", 1},
    };
    for (const Case &c : cases) {
        const SqlReply r = SqlReply::read(c.body, QStringLiteral(";"));
        EXPECT_EQ(r.lineCount(), c.lines) << c.name;
        // Leading CR, LF, space and tab are skipped, so the last case's first line still starts
        // with "Success".
        EXPECT_TRUE(r.firstLine().startsWith(QStringLiteral("Success")) ||
                    r.firstLine() == QStringLiteral("x"))
            << c.name;
    }
}

TEST(SqlReply, ALongReplyCarriesItsStatusAndCutsAfterTheResult)
{
    const SqlReply cut = SqlReply::read(
        reply(
            "Success : at least 2 record(s), the count follows the result", "1;a;\r\n2;b;\r\n",
            "[RESULT-CUT]\r\nROWS~2~\r\nCELLS~100~\r\n[END-RESULT-CUT]\r\nSuccess : 2 record(s), cut at the "
            "gateway's limit of 2 records\r\n"),
        QStringLiteral(";"));
    // With a cut section the status is the text after [END-RESULT-CUT], not the first line.
    EXPECT_EQ(cut.status(), QStringLiteral("Success : 2 record(s), cut at the gateway's limit of 2 records"));
    ASSERT_EQ(cut.cuts().size(), 2);
    // ROWS~2~ and CELLS~100~ become one cut each, in reply order, and describeCuts joins one
    // sentence per cut.
    EXPECT_EQ(cut.cuts().at(0).kind, ResultCut::Kind::Rows);
    EXPECT_EQ(cut.cuts().at(0).limit, 2);
    EXPECT_EQ(cut.cuts().at(1).kind, ResultCut::Kind::Cells);
    EXPECT_EQ(describeCuts(cut.cuts()),
              QStringLiteral(
                  "Partial result: the gateway stops at 2 records. Values longer than 100 bytes were cut."));

    const SqlReply failed =
        SqlReply::read(reply("Success : at least 1 record(s), the count follows the result", "1;a;\r\n",
                             "[RESULT-CUT]\r\nERROR~1~\r\n[END-RESULT-CUT]\r\nError : [22012] ERROR: "
                             "division by zero;\r\nError "
                             "while fetching the next result\r\n"),
                       QStringLiteral(";"));
    // isError follows the status, not the first line, which still says Success; the inner line
    // break is kept, only the trailing one dropped, and the record read before the failure still
    // counts.
    EXPECT_TRUE(failed.isError());
    EXPECT_EQ(
        failed.status(),
        QStringLiteral("Error : [22012] ERROR: division by zero;\r\nError while fetching the next result"));
    EXPECT_EQ(failed.recordCount(), 1);

    // Without a cut section the status follows the result directly.
    const SqlReply whole =
        SqlReply::read(reply("Success : at least 1 record(s), the count follows the result", "1;a;\r\n",
                             "Success : 1 record(s)\r\n"),
                       QStringLiteral(";"));
    EXPECT_EQ(whole.status(), QStringLiteral("Success : 1 record(s)"));
    EXPECT_TRUE(whole.cuts().isEmpty());
}

TEST(SqlReply, TheRawOutputKeepsHeadAndTailOfALongReply)
{
    QByteArray records;
    for (int i = 0; i < 2000; ++i)
        records += QByteArray::number(i) + ";some text to fill the reply;\r\n";
    const SqlReply r = SqlReply::read(reply("Success : 2000 record(s)", records,
                                            "[RESULT-CUT]\r\nROWS~2000~\r\n"
                                            "[END-RESULT-CUT]\r\n"),
                                      QStringLiteral(";"));
    // 1 << 20 is far above this reply of about 70 KB, so the whole trimmed reply comes back; 4000
    // keeps head and tail around a note and stays under 4200 characters.
    EXPECT_EQ(r.outputText(1 << 20), QString::fromUtf8(r.bytes()).trimmed());
    const QString shown = r.outputText(4000);
    EXPECT_LT(shown.size(), 4200);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Success : 2000 record(s)\r\n[RESULT]")));
    EXPECT_TRUE(shown.contains(QStringLiteral("bytes of the reply are not shown here")));
    EXPECT_TRUE(
        shown.endsWith(QStringLiteral("[END-RESULT]\r\n[RESULT-CUT]\r\nROWS~2000~\r\n[END-RESULT-CUT]")));
}

TEST(ResultTools, SearchListsHitsInRowOrderUpToTheCap)
{
    const SqlReply r = SqlReply::read(reply("Success", "1;Pump;\r\n2;pumpe;\r\n3;Valve;\r\n4;PUMP;\r\n"),
                                      QStringLiteral(";"));
    const GridSearch all = searchResult(r, QStringLiteral("pump"), 100);
    // Matching ignores case; each hit is listed as grid row, grid column and cell text, e.g.
    // "5;2;Pump;" for record 1's NAME.
    EXPECT_EQ(all.lines, (QStringList{QStringLiteral("5;2;Pump;"), QStringLiteral("6;2;pumpe;"),
                                      QStringLiteral("8;2;PUMP;")}));
    EXPECT_FALSE(all.capped());
    // Header rows 1-4 are searched as well; a text across a separator is no hit.
    EXPECT_EQ(searchResult(r, QStringLiteral("INTEGER"), 10).lines,
              QStringList{QStringLiteral("3;1;INTEGER;")});
    // Search goes cell by cell, so "1;P", found only across a separator of a raw line, gives no
    // hit; an empty text gives none either.
    EXPECT_TRUE(searchResult(r, QStringLiteral("1;P"), 10).lines.isEmpty());
    EXPECT_TRUE(searchResult(r, QString(), 10).lines.isEmpty());

    // With a cap of 2, lines and cells hold two hits while total still counts all three.
    const GridSearch capped = searchResult(r, QStringLiteral("pump"), 2);
    EXPECT_EQ(capped.lines.size(), 2);
    EXPECT_EQ(capped.cells.size(), 2);
    EXPECT_EQ(capped.total, 3);
    EXPECT_TRUE(capped.capped());
    EXPECT_EQ(cappedHitsNote(capped),
              QStringLiteral("3 hits, the first 2 are listed: search for a longer text to see the others."));
}

TEST(ResultTools, CsvQuotesTheRfcWayAndTsvCopiesTheSelection)
{
    const SqlReply r =
        SqlReply::read(reply("Success", "1;\"a, \"\"b\"\"\";\r\n2;plain;\r\n3;\"tab\there\";\r\n4;Ü;\r\n"),
                       QStringLiteral(";"));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(writeCsv(r, out));
    // Only the names line of the header, no label column, commas, quotes only around the value
    // holding a comma and quotes, the tab left bare, Ü as UTF-8.
    EXPECT_EQ(out.data(),
              QByteArray("ID,NAME\r\n1,\"a, \"\"b\"\"\"\r\n2,plain\r\n3,tab\there\r\n4,\xC3\x9C\r\n"));

    // Grid rows 6 and 7 are records 2 and 3, and the tab value is quoted for TSV; with the header
    // flag row 0 comes first, so label column 0 starts with Fieldname.
    EXPECT_EQ(tabSeparated(r, {6, 7}, {1, 2}, false), QStringLiteral("2\tplain\r\n3\t\"tab\there\"\r\n"));
    EXPECT_EQ(tabSeparated(r, {5}, {0, 2}, true),
              QStringLiteral("Fieldname\tNAME\r\n1\t\"a, \"\"b\"\"\"\r\n"));
}

// A selection made of several blocks (Ctrl+click, Shift+click) copies every row and column it
// touches once, in grid order, whatever order the blocks came in.
TEST(ResultTools, SelectedLinesCoverEveryBlockOnceInOrder)
{
    struct Case
    {
        QList<CellBlock> blocks;
        QList<int> rows, columns;
    } cases[] = {
        {{}, {}, {}},
        {{{6, 8, 2, 2}}, {6, 7, 8}, {2}},
        {{{9, 9, 3, 3}, {6, 7, 1, 1}}, {6, 7, 9}, {1, 3}},                // out of order
        {{{6, 9, 1, 2}, {8, 11, 2, 3}}, {6, 7, 8, 9, 10, 11}, {1, 2, 3}}, // overlapping
        {{{6, 6, 1, 1}, {6, 6, 1, 1}}, {6}, {1}},                         // the same cell twice
    };
    // Rows and columns are gathered separately, sorted and deduplicated: blocks at row 9 column 3
    // and rows 6-7 column 1 give rows 6, 7, 9 and columns 1, 3.
    for (const Case &c : cases) {
        const SelectedLines lines = selectedLines(c.blocks);
        EXPECT_EQ(lines.rows, c.rows);
        EXPECT_EQ(lines.columns, c.columns);
    }
}

TEST(ResultGridModel, ShowsTheReplyLazilyWithRowZeroAsHeader)
{
    auto r = std::make_shared<const SqlReply>(
        SqlReply::read(reply("Success", "1;Pump;\r\n2;Valve;\r\n"), QStringLiteral(";")));
    ResultGridModel model;
    // Grid row 0 becomes the horizontal header, so seven grid lines make six model rows and model
    // row r shows grid row r + 1: row 5 is grid row 6, Valve.
    model.setReply(r, {85, 77, 287});
    EXPECT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("Key"));
    EXPECT_EQ(model.data(model.index(5, 2)).toString(), QStringLiteral("Valve"));
    EXPECT_EQ(model.data(model.index(4, 2)).toString(), QStringLiteral("Pump"));
    // setHits and cellIndex take grid coordinates; a hit cell answers true for Qt::UserRole + 1.
    model.setHits({{6, 2}});
    EXPECT_TRUE(model.data(model.cellIndex(6, 2), Qt::UserRole + 1).toBool());
    EXPECT_FALSE(model.data(model.cellIndex(5, 2), Qt::UserRole + 1).toBool());
}
