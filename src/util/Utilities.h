#pragma once

#include "src/util/TextTable.h"

#include <QString>
#include <QStringList>

#include <functional>

// The shared grid, file and text routines (unit uUtilities). None keeps state between calls.
//
// The grid routines keep the argument order the tool screens have always used (a column
// before a row, the grid in the middle of some lists), so a call reads the same here as in
// the screens. TextTable's own methods take (row, column).
//
// They change the table only; a screen showing it through a TextTableModel runs them inside
// TextTableModel::reset (bulk loads) or calls TextTableModel::refresh afterwards.
namespace kivo {

// Moves a progress bar: position out of maximum.
using GridProgress = std::function<void(int position, int maximum)>;

// Empties every cell of rows 1 to the last and leaves the header row plus one empty row.
// Check boxes of the rows that remain stay attached.
void clearGrid(TextTable &grid);
// As clearGrid, after removing the check box of column 0 in rows 1 to the last.
void clearCheckGrid(TextTable &grid);
// Moves every row after `row` up by one (texts and boxes) and lowers the row count by one.
// An index outside the grid changes nothing.
void deleteGridRow(TextTable &grid, int row);
// Attaches a fresh, unticked check box to the cell. The view draws it; there is nothing to
// place by hand.
void addGridCheckBox(int column, int row, TextTable &grid);

// Clears the grid and sets the row count to lines + firstRowOffset. Line n is split at the
// delimiter's first character (strict) and its field i, for i >= firstFieldIndex, goes into
// column i of row n + firstRowOffset. An empty delimiter leaves each line whole.
void loadGridFromList(int firstRowOffset, int firstFieldIndex, const QStringList &lines, TextTable &grid,
                      const QString &delimiter);

// Loads a query result: lines 0-4 are the header lines (field name, key, display, data type,
// size), every further line one record; each line's fields are closed by the delimiter.
// Field j of line i goes to column j + 1 of row i; column 0 holds the header labels and then
// the record number. Column widths come from the size line: min(size + 1, 61) characters of
// `charWidthA` pixels (the width of "A" in the grid's font) times `scale`, truncated; column 0
// is scale × 85. The column count is the size line's field count (when there is no size
// line, one more than the widest line).
// Returns an empty text, or the conversion error of a non-numeric size ("'x' is not a valid
// integer value"); the cells are loaded either way and the progress ends at the row count.
QString loadResultGrid(double scale, const QStringList &lines, TextTable &grid, const QString &delimiter,
                       int charWidthA, const GridProgress &progress = {});

// The result grid's column widths by the rule above, from the size line's fields: column 0
// and one per field; `error` as loadResultGrid returns it (the widths up to the bad field
// are set, the others keep TextTable::DefaultColumnWidth).
struct ResultColumnWidths
{
    QList<int> widths;
    QString error;
};
ResultColumnWidths resultColumnWidths(double scale, const QStringList &sizeFields, int charWidthA);

// Loads a field list (fields closed by ";") into rows firstLine..lastLine: every row gets an
// unticked check box in column 0 and field f in column f + 1, except the empty field after
// the closing ";". The row count becomes lastLine - firstLine + 2; set the column count
// first. Progress runs up to lastLine.
void loadFieldGridProgress(int firstLine, int lastLine, const QStringList &lines, TextTable &grid,
                           const GridProgress &progress = {});

// Finds `searchText` (case-insensitive, contained) in the data cells (rows and columns from 1),
// marks each hit in the grid and returns one line per hit: row;column;text; and CR LF.
// An empty search text finds nothing. Previous marks are dropped.
QString searchGrid(TextTable &grid, const QString &searchText);

// Names of the files in `directory` whose extension is `extension` (any letter case), hidden
// ones included, sorted by name regardless of case. Folders are never listed.
QStringList listFiles(const QString &directory, const QString &extension);
// Names of the plain sub-folders of `directory`, sorted by name regardless of case. Hidden
// and read-only folders, links and any name containing "~" are left out.
QStringList listDirectories(const QString &directory);

// The word after the first "FROM" (any case, also inside a longer word) of the trimmed
// statement, in its own letter case, up to the first blank or line break; empty when there
// is no FROM.
QString getTableFromSQL(const QString &sql);

// Appends one row (line number, kind label, item name, line text) to the grid for every
// non-empty line containing `searchText` (any case); an empty search text appends nothing.
// Returns whether the grid's last row index is 2 or more afterwards. The grid needs 4 columns.
bool searchListToGrid(const QString &kindLabel, const QString &itemName, const QString &searchText,
                      const QStringList &lines, TextTable &grid);

// Where the editor selects a given line: the first occurrence, compared in any letter case, of
// that line's text in the whole text (so of two equal lines the first is selected). Positions
// are characters of `editorText`; not found when the line is out of range or empty.
struct TextSelection
{
    qsizetype start = -1;
    qsizetype length = 0;
    bool found() const { return start >= 0; }
};
TextSelection selectEditorLine(int lineIndex, const QString &editorText);

} // namespace kivo
