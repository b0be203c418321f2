/*
 * Tests TextTable, a grid of strings with per-column widths, optional check boxes per cell and
 * search-hit marks. Edits, row removal and resizing must keep every other cell, box and width in
 * place. Cells far longer than 0xFFFF characters must work. Reads outside the grid give empty
 * values and writes there are ignored. Any text or shape change clears all search marks, while box
 * and width changes leave them.
 */
#include "src/util/TextTable.h"

#include <gtest/gtest.h>

namespace {

using kivo::TextTable;

// Each cell holds its own coordinates, so any shifted or lost text shows up in the comparisons.
TextTable filled(int rows, int columns)
{
    TextTable t(rows, columns);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            t.setText(r, c, QStringLiteral("r%1c%2").arg(r).arg(c));
    return t;
}

TEST(TextTable, EditsLeaveNeighbouringCellsIntact)
{
    TextTable t = filled(2, 4);
    // A longer, an empty and a shorter text in one row must not disturb the neighbours or the
    // other row.
    t.setText(1, 1, QStringLiteral("a much longer text"));
    t.setText(1, 2, QString());
    t.setText(1, 0, QStringLiteral("x"));
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("x"), QStringLiteral("a much longer text"),
                                          QString(), QStringLiteral("r1c3")}));
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("r0c0"), QStringLiteral("r0c1"),
                                          QStringLiteral("r0c2"), QStringLiteral("r0c3")}));

    // The third argument is the start column, so "p" and "q" land in columns 2 and 3.
    t.setRow(0, QStringList{QStringLiteral("p"), QStringLiteral("q")}, 2);
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("r0c0"), QStringLiteral("r0c1"), QStringLiteral("p"),
                                          QStringLiteral("q")}));
    t.setRow(0, QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
             3); // only the first fits
    EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("r0c0"), QStringLiteral("r0c1"), QStringLiteral("p"),
                                          QStringLiteral("1")}));
}

TEST(TextTable, CellsBeyondSixtyFourThousandCharacters)
{
    TextTable t = filled(1, 3);
    // Sizes just under 0xFFFF, far above it, then small again, so growing and shrinking the same
    // cell are both checked.
    for (const qsizetype size :
         {qsizetype(0xFFFF) - 8, qsizetype(0xFFFF) - 7, qsizetype(200000), qsizetype(3)}) {
        const QString big(size, u'x');
        t.setText(0, 1, big);
        EXPECT_EQ(t.rowTexts(0), (QStringList{QStringLiteral("r0c0"), big, QStringLiteral("r0c2")})) << size;
    }
    t.setText(0, 2, QString(70000, u'y'));
    // Adding a column after a 70000-character cell must keep that cell and let the new one be
    // written.
    t.setColumnCount(4);
    t.setText(0, 3, QStringLiteral("z"));
    EXPECT_EQ(t.text(0, 2).size(), 70000);
    EXPECT_EQ(t.text(0, 3), QStringLiteral("z"));
    EXPECT_EQ(t.text(0, 0), QStringLiteral("r0c0"));
}

TEST(TextTable, OutOfRangeReadsAreEmptyAndWritesIgnored)
{
    TextTable t = filled(2, 2);
    // Row 2 does not exist in a 2-row table, and column -1 is before the first column.
    t.setText(2, 0, QStringLiteral("x"));
    t.setText(0, -1, QStringLiteral("x"));
    t.addCheckBox(5, 0);
    EXPECT_EQ(t.text(2, 0), QString());
    EXPECT_EQ(t.text(0, 2), QString());
    EXPECT_FALSE(t.hasCheckBox(5, 0));
    EXPECT_EQ(t.rowCount(), 2);
    // A width asked for past the last column reads 0.
    EXPECT_EQ(t.columnWidth(7), 0);
}

TEST(TextTable, ResizingKeepsWhatStillFits)
{
    TextTable t = filled(3, 3);
    t.addCheckBox(1, 0);
    t.setColumnWidth(1, 120);
    // Shrinking to two columns drops column 2; growing again brings it back empty with the default
    // width, while column 1 keeps 120.
    t.setColumnCount(2);
    EXPECT_EQ(t.rowTexts(1), (QStringList{QStringLiteral("r1c0"), QStringLiteral("r1c1")}));
    t.setColumnCount(4);
    EXPECT_EQ(t.rowTexts(2),
              (QStringList{QStringLiteral("r2c0"), QStringLiteral("r2c1"), QString(), QString()}));
    // The box in column 0 survives column changes.
    EXPECT_TRUE(t.hasCheckBox(1, 0));
    EXPECT_EQ(t.columnWidths(), (QList<int>{TextTable::DefaultColumnWidth, 120, TextTable::DefaultColumnWidth,
                                            TextTable::DefaultColumnWidth}));

    // Shrinking to one row drops rows 1 and 2 with their texts and box; growing again brings them
    // back empty.
    t.setRowCount(1);
    t.setRowCount(3);
    EXPECT_EQ(t.rowTexts(2), (QStringList{QString(), QString(), QString(), QString()}));
    EXPECT_FALSE(t.hasCheckBox(1, 0));
    EXPECT_EQ(t.text(0, 1), QStringLiteral("r0c1"));
}

TEST(TextTable, RemovingARowMovesLaterRowsWithTheirBoxes)
{
    TextTable t = filled(4, 2);
    t.addCheckBox(2, 0);
    t.setChecked(2, 0, true);
    // Rows 2 and 3 move up one place, and the ticked box moves from row 2 to row 1.
    t.removeRow(1);
    ASSERT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.text(1, 1), QStringLiteral("r2c1"));
    EXPECT_TRUE(t.isChecked(1, 0));
    EXPECT_FALSE(t.hasCheckBox(2, 0));
    t.removeRow(3); // past the end: nothing
    EXPECT_EQ(t.rowCount(), 3);
}

TEST(TextTable, CheckBoxStates)
{
    TextTable t(2, 2);
    // Setting a state where there is no box is ignored.
    t.setChecked(1, 0, true); // no box yet: nothing to tick
    EXPECT_FALSE(t.isChecked(1, 0));
    t.addCheckBox(1, 0);
    EXPECT_TRUE(t.hasCheckBox(1, 0));
    EXPECT_FALSE(t.isChecked(1, 0));
    EXPECT_TRUE(t.isCheckEnabled(1, 0));
    t.setChecked(1, 0, true);
    t.setCheckEnabled(1, 0, false);
    EXPECT_TRUE(t.isChecked(1, 0));
    EXPECT_FALSE(t.isCheckEnabled(1, 0));
    // Adding a box where one exists replaces it with an unticked, enabled box.
    t.addCheckBox(1, 0); // a fresh box again
    EXPECT_FALSE(t.isChecked(1, 0));
    EXPECT_TRUE(t.isCheckEnabled(1, 0));
    t.removeCheckBox(1, 0);
    EXPECT_FALSE(t.hasCheckBox(1, 0));
    // Without a box a cell also reads as not enabled.
    EXPECT_FALSE(t.isCheckEnabled(1, 0));
}

TEST(TextTable, SearchMarksLastUntilTheTextOrShapeChanges)
{
    TextTable t = filled(3, 3);
    t.markSearchHit(2, 1);
    t.markSearchHit(1, 2); // out of order still found
    // Marking the same cell twice counts once, so the count is 2.
    t.markSearchHit(1, 2);
    EXPECT_EQ(t.searchHitCount(), 2);
    EXPECT_TRUE(t.isSearchHit(1, 2));
    EXPECT_TRUE(t.isSearchHit(2, 1));
    EXPECT_FALSE(t.isSearchHit(1, 1));

    // Ticks and widths leave the marks, but a text edit anywhere clears them all.
    t.setChecked(1, 0, true);
    t.setColumnWidth(1, 10);
    EXPECT_EQ(t.searchHitCount(), 2);
    t.setText(0, 0, QStringLiteral("x"));
    EXPECT_EQ(t.searchHitCount(), 0);
}

} // namespace
