#include "src/abap/generator/FieldTable.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo;
using namespace kivo::generator;

// As the structure program writes it on SAP: values padded to their field widths, a blank
// line at the end.
const QStringList kResult = {
    "Pos;Key;Field;Domain;Description;Data Type;Lenght;Check Table;Data Type;Ref Table;Ref Field;",
    "0001  ;X;MANDT     ;MANDT;Client;C;3;T000;CLNT;;;",
    "0002  ;X;VBELN     ;VBELN;Sales Document;C;10;;CHAR;;;",
    "0003  ; ;ERDAT     ;DATUM;Date on which it's created;D;8;;DATS;;;",
    "0004  ; ;NETWR     ;WERTV8;Net value;P;15;;CURR;VBAK;WAERK     ;",
    "",
};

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
    EXPECT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.rowTexts(0),
              (QStringList{"", "Pos", "Key", "Field", "Domain", "Description", "Data Type", "Lenght",
                           "Check Table", "Data Type", "Ref Table", "Ref Field"}));
    EXPECT_EQ(grid.columnWidths(), (QList<int>{37, 50, 37, 100, 100, 312, 87, 75, 100, 75, 150, 100}));
}

TEST(FieldGrid, LoadTicksKeysLocksTheClientAndKeepsDescriptionsLiteralSafe)
{
    const TextTable grid = loadedGrid(kResult);
    ASSERT_EQ(grid.rowCount(), 5); // header + 4 fields; the blank line is no field
    EXPECT_EQ(grid.rowTexts(4), (QStringList{"", "0004", "", "NETWR", "WERTV8", "Net value", "P", "15", "",
                                             "CURR", "VBAK", "WAERK"}));
    struct Expected
    {
        int row;
        bool checked;
        bool enabled;
    };
    for (const Expected e :
         {Expected{1, false, false}, {2, true, true}, {3, false, true}, {4, false, true}}) {
        ASSERT_TRUE(grid.hasCheckBox(e.row, FieldColumn::Check)) << e.row;
        EXPECT_EQ(grid.isChecked(e.row, FieldColumn::Check), e.checked) << e.row;
        EXPECT_EQ(grid.isCheckEnabled(e.row, FieldColumn::Check), e.enabled) << e.row;
    }
    EXPECT_EQ(grid.text(3, FieldColumn::Description), "Date on which it\"s created");

    const FieldTable table = FieldTable::fromGrid(grid);
    ASSERT_EQ(table.fields().size(), 4);
    EXPECT_TRUE(table.fields()[1].isKey());
    EXPECT_TRUE(table.fields()[3].isCurrency());
    EXPECT_EQ(table.fields()[3].refField, "WAERK");
}

TEST(FieldGrid, NoFieldLinesLeaveTheHeaderAndOneEmptyRow)
{
    for (const QStringList &lines :
         {QStringList{}, QStringList{kResult.first()}, QStringList{kResult.first(), ""}}) {
        TextTable grid = loadedGrid(kResult);
        loadFieldGrid(lines, grid);
        EXPECT_EQ(grid.rowCount(), 2);
        EXPECT_EQ(grid.text(0, FieldColumn::Field), "Field");
        EXPECT_FALSE(grid.hasCheckBox(1, FieldColumn::Check));
        EXPECT_TRUE(FieldTable::fromGrid(grid).isEmpty());
        EXPECT_TRUE(tickedFieldNames(grid, OutputFieldsLimit).isEmpty());
    }
}

TEST(FieldGrid, SelectAllNeverTicksTheClientAndDeselectKeepsItLocked)
{
    TextTable grid = loadedGrid(kResult);
    selectAllFields(grid);
    EXPECT_EQ(tickedFieldNames(grid, OutputFieldsLimit), (QStringList{"VBELN", "ERDAT", "NETWR"}));
    EXPECT_FALSE(grid.isCheckEnabled(1, FieldColumn::Check));
    deselectAllFields(grid);
    EXPECT_TRUE(tickedFieldNames(grid, OutputFieldsLimit).isEmpty());
    EXPECT_FALSE(grid.isCheckEnabled(1, FieldColumn::Check));
    EXPECT_TRUE(grid.isCheckEnabled(2, FieldColumn::Check));
}

TEST(FieldGrid, TickedNamesStopAtTheListLimitInGridOrder)
{
    QStringList lines = {kResult.first()};
    for (int i = 1; i <= 12; ++i)
        lines << QStringLiteral("%1;;F%1;;;C;1;;CHAR;;;").arg(i);
    TextTable grid = loadedGrid(lines);
    selectAllFields(grid);
    grid.setChecked(2, FieldColumn::Check, false);
    const QStringList first = tickedFieldNames(grid, SelectOptionsLimit);
    EXPECT_EQ(first, (QStringList{"F1", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"}));
    EXPECT_EQ(tickedFieldNames(grid, SelectOptionsLimit), first); // a second press appends them again
}

TEST(StructureProgram, PlaceholderFilledAndReplyRead)
{
    EXPECT_EQ(structureProgram("A '[TABLENAME]'. B [TABLENAME].", "VBAK"), "A 'VBAK'. B VBAK.");

    const StructureReply ok = readStructureReply("[RESULT]\r\nPos;Key;\r\n1;X;\r\n[END-RESULT]\r\n");
    EXPECT_FALSE(ok.failed);
    EXPECT_EQ(ok.resultLines, (QStringList{"Pos;Key;", "1;X;"}));

    const StructureReply failed = readStructureReply("[RESULT]\r\nError Code : structure X not found\r\n");
    EXPECT_TRUE(failed.failed);
    EXPECT_TRUE(failed.resultLines.isEmpty());
    EXPECT_TRUE(readStructureReply("").resultLines.isEmpty());
}

} // namespace
