/*
 * Tests the field grid for a structure: setting it up, filling it from the semicolon-separated
 * lines the structure program writes, ticking fields and reading it back. setupFieldGrid must come
 * before loadFieldGrid, as loadedGrid does. FieldTable::fromGrid and tickedFieldNames then read
 * the cell texts and the Check column boxes. Row 0 holds the headers and each later row one field;
 * a grid with no fields keeps one empty row after the header.
 */
#include "src/abap/generator/FieldTable.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo;
using namespace kivo::generator;

// As the structure program writes it on SAP: values padded to their field widths, a blank
// line at the end.
const QStringList kResult = {
    QStringLiteral(
        "Pos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;Data Type;Ref Table;Ref Field;"),
    QStringLiteral("0001  ;X;MANDT     ;MANDT;Client;C;3;T000;CLNT;;;"),
    QStringLiteral("0002  ;X;VBELN     ;VBELN;Sales Document;C;10;;CHAR;;;"),
    QStringLiteral("0003  ; ;ERDAT     ;DATUM;Date on which it's created;D;8;;DATS;;;"),
    QStringLiteral("0004  ; ;NETWR     ;WERTV8;Net value;P;15;;CURR;VBAK;WAERK     ;"),
    QString(),
};

// Sets the grid up at the given scale and loads the lines into it, the order every test here
// depends on.
TextTable loadedGrid(const QStringList &lines, double scale = 1.0)
{
    TextTable grid;
    setupFieldGrid(grid, scale);
    loadFieldGrid(lines, grid);
    return grid;
}

TEST(FieldGrid, OpensWithHeadersAndScaledWidths)
{
    TextTable grid;
    setupFieldGrid(grid, 1.25);
    // A fresh grid holds the header row and one empty row. The first header cell is empty because
    // that column carries only the check box.
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(
        grid.rowTexts(0),
        (QStringList{QString(), QStringLiteral("Pos"), QStringLiteral("Key"), QStringLiteral("Field"),
                     QStringLiteral("Domain"), QStringLiteral("Description"), QStringLiteral("Data Type"),
                     QStringLiteral("Lenght"), QStringLiteral("Check Table"), QStringLiteral("Data Type"),
                     QStringLiteral("Ref Table"), QStringLiteral("Ref Field")}));
    // The widths are pinned after scaling by 1.25, so a change to any column width or to how the
    // scale is applied shows here.
    EXPECT_EQ(grid.columnWidths(), (QList<int>{37, 50, 37, 100, 100, 312, 87, 75, 100, 75, 150, 100}));
}

TEST(FieldGrid, LoadTicksKeysLocksTheClientAndKeepsDescriptionsLiteralSafe)
{
    const TextTable grid = loadedGrid(kResult);
    // The trailing empty line adds no row. Padding is trimmed from every value, so "0004  " reads
    // 0004 and "WAERK     " reads WAERK.
    ASSERT_EQ(grid.rowCount(), 5); // header + 4 fields; the blank line is no field
    EXPECT_EQ(grid.rowTexts(4),
              (QStringList{QString(), QStringLiteral("0004"), QString(), QStringLiteral("NETWR"),
                           QStringLiteral("WERTV8"), QStringLiteral("Net value"), QStringLiteral("P"),
                           QStringLiteral("15"), QString(), QStringLiteral("CURR"), QStringLiteral("VBAK"),
                           QStringLiteral("WAERK")}));
    struct Expected
    {
        int row;
        bool checked;
        bool enabled;
    };
    // MANDT, the client, is a key yet stays unticked and locked. VBELN, the other key, starts
    // ticked, and the non-key fields are unticked but open.
    for (const Expected e :
         {Expected{1, false, false}, {2, true, true}, {3, false, true}, {4, false, true}}) {
        ASSERT_TRUE(grid.hasCheckBox(e.row, FieldColumn::Check)) << e.row;
        EXPECT_EQ(grid.isChecked(e.row, FieldColumn::Check), e.checked) << e.row;
        EXPECT_EQ(grid.isCheckEnabled(e.row, FieldColumn::Check), e.enabled) << e.row;
    }
    // A single quote in a description becomes a double quote, so the text can sit inside a
    // generated ABAP literal quoted with single quotes.
    EXPECT_EQ(grid.text(3, FieldColumn::Description), QStringLiteral("Date on which it\"s created"));

    // fromGrid reads all four field rows, including the locked client, and keeps the key flag, the
    // currency data type and the reference field. Index 3 is NETWR, with CURR and WAERK.
    const FieldTable table = FieldTable::fromGrid(grid);
    ASSERT_EQ(table.fields().size(), 4);
    EXPECT_TRUE(table.fields()[1].isKey());
    EXPECT_TRUE(table.fields()[3].isCurrency());
    EXPECT_EQ(table.fields()[3].refField, QStringLiteral("WAERK"));
}

TEST(FieldGrid, NoFieldLinesLeaveTheHeaderAndOneEmptyRow)
{
    // Each of these inputs resets an already loaded grid. Whether empty, a lone header line, or a
    // header with a blank line, the grid ends with the header and one row without a box. No field
    // and no ticked name remain.
    for (const QStringList &lines :
         {QStringList{}, QStringList{kResult.first()}, QStringList{kResult.first(), QString()}}) {
        TextTable grid = loadedGrid(kResult);
        loadFieldGrid(lines, grid);
        EXPECT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.text(0, FieldColumn::Field), QStringLiteral("Field"));
        EXPECT_FALSE(grid.hasCheckBox(1, FieldColumn::Check));
        EXPECT_TRUE(FieldTable::fromGrid(grid).isEmpty());
        EXPECT_TRUE(tickedFieldNames(grid, OutputFieldsLimit).isEmpty());
    }
}

TEST(FieldGrid, SelectAllNeverTicksTheClientAndDeselectKeepsItLocked)
{
    TextTable grid = loadedGrid(kResult);
    // Select-all ticks every open box but skips the locked client. Deselect clears them again, and
    // the client's lock survives both.
    selectAllFields(grid);
    EXPECT_EQ(tickedFieldNames(grid, OutputFieldsLimit),
              (QStringList{QStringLiteral("VBELN"), QStringLiteral("ERDAT"), QStringLiteral("NETWR")}));
    EXPECT_FALSE(grid.isCheckEnabled(1, FieldColumn::Check));
    deselectAllFields(grid);
    EXPECT_TRUE(tickedFieldNames(grid, OutputFieldsLimit).isEmpty());
    EXPECT_FALSE(grid.isCheckEnabled(1, FieldColumn::Check));
    EXPECT_TRUE(grid.isCheckEnabled(2, FieldColumn::Check));
}

TEST(FieldGrid, TickedNamesStopAtTheListLimitInGridOrder)
{
    QStringList lines = {kResult.first()};
    // Twelve fields F1 to F12 with no key flag, so every box is open and select-all ticks them
    // all.
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("%1;;F%1;;;C;1;;CHAR;;;").arg(i);
    TextTable grid = loadedGrid(lines);
    selectAllFields(grid);
    grid.setChecked(2, FieldColumn::Check, false);
    // With F2 unticked, eleven names stay ticked. SelectOptionsLimit stops the result after ten,
    // at F11, in grid order.
    const QStringList first = tickedFieldNames(grid, SelectOptionsLimit);
    EXPECT_EQ(first, (QStringList{QStringLiteral("F1"), QStringLiteral("F3"), QStringLiteral("F4"),
                                  QStringLiteral("F5"), QStringLiteral("F6"), QStringLiteral("F7"),
                                  QStringLiteral("F8"), QStringLiteral("F9"), QStringLiteral("F10"),
                                  QStringLiteral("F11")}));
    // Reading does not change the grid, so a second call returns the same list.
    EXPECT_EQ(tickedFieldNames(grid, SelectOptionsLimit), first); // a second press appends them again
}

TEST(StructureProgram, PlaceholderFilledAndReplyRead)
{
    // Every [TABLENAME] is replaced, whether it stands inside quotes or bare.
    EXPECT_EQ(structureProgram(QStringLiteral("A '[TABLENAME]'. B [TABLENAME]."), QStringLiteral("VBAK")),
              QStringLiteral("A 'VBAK'. B VBAK."));

    const StructureReply ok =
        readStructureReply(QStringLiteral("[RESULT]\r\nPos;Key;\r\n1;X;\r\n[END-RESULT]\r\n"));
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.resultLines, (QStringList{QStringLiteral("Pos;Key;"), QStringLiteral("1;X;")}));

    const StructureReply failed =
        readStructureReply(QStringLiteral("[RESULT]\r\nError Code : structure X not found\r\n"));
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.resultLines.isEmpty());
    EXPECT_TRUE(readStructureReply(QString()).resultLines.isEmpty());
}

} // namespace
