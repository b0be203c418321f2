/*
 * Tests the free grid helpers in Utilities on TextTable. It covers clearing and deleting rows, and
 * loading delimited lines as a plain list, as a query result with header and size lines, and as a
 * field list with check boxes. It also covers searching cells or source lines into a grid, finding
 * the table name in SQL, selecting an editor line, and listing folders and files. Results are
 * checked cell by cell, along with widths, boxes, marks and progress reports.
 */
#include "src/util/Utilities.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utility>

namespace {

using namespace kivo;

// The column count comes from the first row, and an empty list gives a 0 × 0 table.
TextTable grid(const QList<QStringList> &rows)
{
    TextTable t(int(rows.size()), int(rows.value(0).size()));
    for (int r = 0; r < rows.size(); ++r)
        t.setRow(r, rows[r]);
    return t;
}

TEST(GridRows, ClearKeepsTheHeaderAndOneEmptyRow)
{
    TextTable t = grid({{QString(), QStringLiteral("Name")},
                        {QStringLiteral("1"), QStringLiteral("a")},
                        {QStringLiteral("2"), QStringLiteral("b")},
                        {QStringLiteral("3"), QStringLiteral("c")}});
    t.addCheckBox(1, 0);
    // Only the header and one blank row remain; the box in row 1 is kept.
    clearGrid(t);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.rowTexts(0), (QStringList{QString(), QStringLiteral("Name")}));
    EXPECT_EQ(t.rowTexts(1), (QStringList{QString(), QString()}));
    EXPECT_TRUE(t.hasCheckBox(1, 0));

    clearCheckGrid(t);
    EXPECT_FALSE(t.hasCheckBox(1, 0));

    // Even a table with no rows ends with the header and one blank row.
    TextTable empty;
    clearGrid(empty);
    EXPECT_EQ(empty.rowCount(), 2);
}

TEST(GridRows, DeleteMovesLaterRowsUpAndTheLastRowOnlyLowersTheCount)
{
    TextTable t =
        grid({{QStringLiteral("h")}, {QStringLiteral("a")}, {QStringLiteral("b")}, {QStringLiteral("c")}});
    deleteGridRow(t, 1);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.text(1, 0), QStringLiteral("b"));
    EXPECT_EQ(t.text(2, 0), QStringLiteral("c"));
    // Row 2 is now the last row, so only the count drops and row 1 keeps "b".
    deleteGridRow(t, 2);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.text(1, 0), QStringLiteral("b"));
    // A row past the end leaves the table unchanged.
    deleteGridRow(t, 9);
    EXPECT_EQ(t.rowCount(), 2);
}

TEST(GridLoad, FromListSplitsStrictlyBelowTheOffset)
{
    TextTable t = grid({{QStringLiteral("Folder"), QStringLiteral("Date"), QStringLiteral("Count")},
                        {QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("old")}});
    const QStringList lines{QStringLiteral("a~b~c~d"), QStringLiteral("\"x~y\"~z"), QString()};
    // With a start row of 1 the header stays. The fourth field "d" has no column and is dropped.
    // The quoted field keeps its delimiter and loses its quotes. The empty line gives an empty
    // row.
    loadGridFromList(1, 0, lines, t, QStringLiteral("~"));
    // The row count becomes the start row plus the number of lines: 1 + 3 = 4.
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.rowTexts(0),
              (QStringList{QStringLiteral("Folder"), QStringLiteral("Date"), QStringLiteral("Count")}));
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    EXPECT_EQ(t.rowTexts(2), (QStringList{QStringLiteral("x~y"), QStringLiteral("z"), QString()}));
    EXPECT_EQ(t.rowTexts(3), (QStringList{QString(), QString(), QString()}));

    // With a second argument of 1, field 0 is skipped and its cell left empty while "b" and "c"
    // keep their columns. The two-character delimiter still splits at each "~" here. The grid
    // shrinks to 1 + 1 rows.
    loadGridFromList(1, 1, {QStringLiteral("a~b~c")}, t, QStringLiteral("~x"));
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_EQ(t.rowTexts(1), (QStringList{QString(), QStringLiteral("b"), QStringLiteral("c")}));
}

// Query result in the result-table layout: five header lines, then records.
const QStringList resultLines{QStringLiteral("ID;NAME;NOTE;"), QStringLiteral("X;;;"),
                              QStringLiteral("X;X;;"),         QStringLiteral("INT4;CHAR;CHAR;"),
                              QStringLiteral("10;100;;"),      QStringLiteral("1;Anna;\"a;b\";"),
                              QStringLiteral("2;Bob;;")};

TEST(GridLoad, ResultLayoutLabelsNumbersAndWidths)
{
    TextTable t = grid({{QStringLiteral("old header"), QStringLiteral("x"), QStringLiteral("y"),
                         QStringLiteral("z"), QStringLiteral("w"), QStringLiteral("v")},
                        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"),
                         QStringLiteral("5"), QStringLiteral("6")}});
    QList<std::pair<int, int>> progress;
    const QString error =
        loadResultGrid(1.25, resultLines, t, QStringLiteral(";"), 7, [&](int position, int maximum) {
            progress << std::pair{position, maximum};
        });
    EXPECT_TRUE(error.isEmpty());
    ASSERT_EQ(t.rowCount(), 7);
    ASSERT_EQ(t.columnCount(), 4); // fields of the size line, closing delimiter included
    // Column 0 gets row labels; records instead get a running number there, as rows 5 and 6 show.
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("Fieldname"), QStringLiteral("ID"),
                                          QStringLiteral("NAME"), QStringLiteral("NOTE")}));
    EXPECT_EQ(t.rowTexts(4),
              (QStringList{QStringLiteral("Size"), QStringLiteral("10"), QStringLiteral("100"), QString()}));
    EXPECT_EQ(t.rowTexts(5), (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Anna"),
                                          QStringLiteral("a;b")}));
    EXPECT_EQ(t.rowTexts(6),
              (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("Bob"), QString()}));
    EXPECT_EQ(t.text(3, 0), QStringLiteral("Data Type"));

    // 106 = 1.25 × 85; 10 → 11 characters; 100 → capped at 61 characters, not 101.
    EXPECT_EQ(t.columnWidths(),
              (QList<int>{106, int(11 * 7 * 1.25), int(61 * 7 * 1.25), TextTable::DefaultColumnWidth}));
    ASSERT_FALSE(progress.isEmpty());
    // The last report equals the line count, so a bar ends full.
    EXPECT_EQ(progress.last(), (std::pair{7, 7}));
    EXPECT_EQ(progress.size(), 9);
}

TEST(GridLoad, ResultWithABadSizeReportsItAndStillEndsTheProgress)
{
    QStringList lines = resultLines;
    // The first size is the largest int and the second is not a number.
    lines[4] = QStringLiteral("2147483647;abc;;");
    TextTable t;
    int lastPosition = -1;
    const QString error = loadResultGrid(1.0, lines, t, QStringLiteral(";"), 8,
                                         [&](int position, int) { lastPosition = position; });
    // The error names the bad field but the load goes on, so Bob is still in row 6.
    EXPECT_EQ(error, QStringLiteral("'abc' is not a valid integer value"));
    EXPECT_EQ(lastPosition, 7);
    EXPECT_EQ(t.text(6, 2), QStringLiteral("Bob"));
    // The largest int is capped like any large size: 61 characters × width 8 = 488.
    EXPECT_EQ(t.columnWidth(1), 61 * 8);
    // A column whose size cannot be read keeps the default width.
    EXPECT_EQ(t.columnWidth(2), TextTable::DefaultColumnWidth);
}

TEST(GridLoad, ResultWithoutASizeLineKeepsEveryField)
{
    TextTable t;
    EXPECT_TRUE(
        loadResultGrid(1.0, {QStringLiteral("A;B;"), QStringLiteral("X;;")}, t, QStringLiteral(";"), 8)
            .isEmpty());
    // Without a size line the field line "A;B;" decides: three fields including the trailing empty
    // one, plus the label column.
    EXPECT_EQ(t.columnCount(), 4);
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("Fieldname"), QStringLiteral("A"),
                                          QStringLiteral("B"), QString()}));
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("Key"), QStringLiteral("X"), QString(), QString()}));
}

TEST(GridLoad, FieldListGetsFreshBoxesAndProgress)
{
    TextTable t(3, 4);
    t.addCheckBox(1, 0);
    t.setChecked(1, 0, true);
    const QStringList lines{QStringLiteral("FIELD;KEY;TYPE;"), QStringLiteral("MANDT;X;CLNT;"),
                            QStringLiteral("MATNR;X;CHAR;"), QStringLiteral("MAKTX;;CHAR;"),
                            QStringLiteral("EXTRA;;;")};
    QList<std::pair<int, int>> progress;
    loadFieldGridProgress(1, 3, lines, t, [&](int position, int maximum) {
        progress << std::pair{position, maximum};
    });
    EXPECT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.rowTexts(1),
              (QStringList{QString(), QStringLiteral("MANDT"), QStringLiteral("X"), QStringLiteral("CLNT")}));
    EXPECT_EQ(t.rowTexts(3),
              (QStringList{QString(), QStringLiteral("MAKTX"), QString(), QStringLiteral("CHAR")}));
    // Each loaded row gets a new, unticked box, so the tick set earlier on row 1 is gone.
    for (int r = 1; r <= 3; ++r) {
        EXPECT_TRUE(t.hasCheckBox(r, 0)) << r;
        EXPECT_FALSE(t.isChecked(r, 0)) << r;
    }
    // The header row is left without a box.
    EXPECT_FALSE(t.hasCheckBox(0, 0));
    // One report per loaded line, then a final report at the maximum.
    EXPECT_EQ(progress, (QList<std::pair<int, int>>{{1, 3}, {2, 3}, {3, 3}, {3, 3}}));

    // A last index past the list stops at the list's end.
    loadFieldGridProgress(1, 9, lines, t);
    EXPECT_EQ(t.text(4, 1), QStringLiteral("EXTRA"));
}

TEST(GridSearch, FindsDataCellsOnlyAndMarksThem)
{
    TextTable t = grid({{QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("name")},
                        {QStringLiteral("abc"), QStringLiteral("x"), QStringLiteral("xABCx")},
                        {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("no")}});
    t.markSearchHit(2, 2);
    // The search ignores case and skips header row 0 and label column 0. Each hit is returned as
    // "row;column;text;" plus CRLF, in row order. The earlier mark at (2, 2) is dropped, since
    // only two marks remain.
    EXPECT_EQ(searchGrid(t, QStringLiteral("aBc")), QStringLiteral("1;2;xABCx;\r\n2;1;abc;\r\n"));
    EXPECT_EQ(t.searchHitCount(), 2);
    EXPECT_TRUE(t.isSearchHit(1, 2));
    EXPECT_TRUE(t.isSearchHit(2, 1));
    EXPECT_FALSE(t.isSearchHit(0, 1));
    EXPECT_FALSE(t.isSearchHit(1, 0));

    // A search with no hits, or an empty term, returns nothing and leaves no marks.
    EXPECT_EQ(searchGrid(t, QStringLiteral("zzz")), QString());
    EXPECT_EQ(searchGrid(t, QString()), QString());
    EXPECT_EQ(t.searchHitCount(), 0);
}

TEST(GridSearch, ListSearchAppendsLineRows)
{
    TextTable t = grid(
        {{QStringLiteral("Line"), QStringLiteral("ID"), QStringLiteral("Object"), QStringLiteral("Text")}});
    const QStringList source{QStringLiteral("DATA x."), QString(), QStringLiteral("write x."),
                             QStringLiteral("data y.")};
    EXPECT_FALSE(searchListToGrid(QStringLiteral("Source Code"), QStringLiteral("ZPROG"),
                                  QStringLiteral("write"), source, t));
    EXPECT_TRUE(searchListToGrid(QStringLiteral("Flow Logic"), QStringLiteral("0100"), QStringLiteral("Data"),
                                 source, t));
    ASSERT_EQ(t.rowCount(), 4);
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("2"), QStringLiteral("Source Code"),
                                          QStringLiteral("ZPROG"), QStringLiteral("write x.")}));
    EXPECT_EQ(t.rowTexts(3), (QStringList{QStringLiteral("3"), QStringLiteral("Flow Logic"),
                                          QStringLiteral("0100"), QStringLiteral("data y.")}));
    // An empty term appends no rows.
    EXPECT_TRUE(searchListToGrid(QStringLiteral("Flow Logic"), QStringLiteral("0100"), QString(), source, t));
    EXPECT_EQ(t.rowCount(), 4);
}

// One SQL text and the table name getTableFromSQL must return for it.
struct TableCase
{
    const char *sql;
    const char *table;
};

class TableFromSql : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(TableFromSql, Finds)
{
    EXPECT_EQ(getTableFromSQL(QString::fromUtf8(GetParam().sql)), QString::fromUtf8(GetParam().table));
}

// The cases cover leading blank lines, line breaks around FROM, no FROM, and nothing after FROM.
// "from" is also found inside a word, so "fromage" yields "age".
INSTANTIATE_TEST_SUITE_P(Cases, TableFromSql,
                         ::testing::Values(TableCase{"select * from MARA where x = 1", "MARA"},
                                           TableCase{"SELECT a FROM t", "t"},
                                           TableCase{"  \r\n\r\n  SELECT a FROM t", "t"},
                                           TableCase{"select *\r\nfrom\r\n  MARA\r\nwhere x = 1", "MARA"},
                                           TableCase{"select fromage from t", "age"},
                                           TableCase{"select 1", ""}, TableCase{"select * from   ", ""},
                                           TableCase{"", ""}));

TEST(EditorLine, SelectsTheFirstOccurrenceOfTheLineText)
{
    const QString text = QStringLiteral("REPORT z.\r\nwrite x.\r\n\r\nWRITE X.\r\n");
    const TextSelection first = selectEditorLine(3, text);
    ASSERT_TRUE(first.found());
    EXPECT_EQ(first.start, 11);
    EXPECT_EQ(first.length, 8);
    EXPECT_EQ(selectEditorLine(0, text).start, 0);
    // An empty line has no text to look for.
    EXPECT_FALSE(selectEditorLine(2, text).found()); // empty line
    EXPECT_FALSE(selectEditorLine(9, text).found());
    EXPECT_FALSE(selectEditorLine(-1, text).found());
}

class Listing : public ::testing::Test
{
protected:
    // Builds folders, including a hidden one, one without write permission, one with a tilde and
    // one named like a source file. It also creates source files differing in case, a hidden one,
    // a different extension, a bare "abap" and a link to a folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QDir d(m_dir.path());
        for (const char *name : {"plain", "Beta", "alpha", "with~tilde", ".hidden", "readonly", "d.abap"})
            ASSERT_TRUE(d.mkdir(QString::fromLatin1(name)));
        ASSERT_TRUE(QFile::setPermissions(d.filePath(QStringLiteral("readonly")),
                                          QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        for (const char *name : {"a.abap", "B.ABAP", ".h.abap", "c.txt", "abap"}) {
            QFile f(d.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        ASSERT_TRUE(QFile::link(d.filePath(QStringLiteral("plain")), d.filePath(QStringLiteral("link"))));
    }
    // Write permission is given back so QTemporaryDir can delete the read-only folder.
    void TearDown() override
    {
        QFile::setPermissions(QDir(m_dir.path()).filePath(QStringLiteral("readonly")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    QTemporaryDir m_dir;
};

TEST_F(Listing, DirectoriesArePlainFoldersOnly)
{
    // Hidden, read-only, tilde-named and linked folders are left out. The rest sort without regard
    // to case, and the folder named d.abap still counts as a folder.
    EXPECT_EQ(listDirectories(m_dir.path()),
              (QStringList{QStringLiteral("alpha"), QStringLiteral("Beta"), QStringLiteral("d.abap"),
                           QStringLiteral("plain")}));
    // A path that does not exist gives an empty list.
    EXPECT_EQ(listDirectories(m_dir.path() + QStringLiteral("/missing")), QStringList());
}

TEST_F(Listing, FilesByExtensionWithoutFolders)
{
    // The extension matches regardless of case and hidden files are included. The folder d.abap,
    // the bare "abap" and c.txt are left out. The order ignores case.
    EXPECT_EQ(listFiles(m_dir.path(), QStringLiteral("abap")),
              (QStringList{QStringLiteral(".h.abap"), QStringLiteral("a.abap"), QStringLiteral("B.ABAP")}));
    EXPECT_EQ(listFiles(m_dir.path(), QStringLiteral("sql")), QStringList());
}

} // namespace
