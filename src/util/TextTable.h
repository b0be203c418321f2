#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kivo {

// The string grid behind almost every list of the workbench: cells of text addressed by
// (row, column), both counted from 0. Row 0 holds the headers and column 0 is the narrow
// leading column; the grid routines of util/Utilities.h keep that layout.
//
// A cell may carry a check box: a flag (present, ticked, enabled) that a screen reads and
// the view shows as a tick box. Cells found by a search may be marked as hits; the marks
// last until the next change of text or shape (setText, setRow, clearRow, removeRow,
// setRowCount, setColumnCount) or the next search.
//
// Out-of-range reads give an empty text / no box; out-of-range writes are ignored.
//
// Storage is compact for large query results: each row is one string that starts with the
// end offset of every cell (one 16-bit unit each, two when the row's text is longer than
// 65 535 characters) followed by the cells' texts back to back; an all-empty row holds
// nothing. Check flags cost one byte per cell and are only allocated once a box is added.
//
// A TextTable emits nothing. A TextTableModel shows it; changes reach views through the
// model (TextTableModel::refresh / reset).
class TextTable
{
public:
    static constexpr int DefaultColumnWidth = 64;

    TextTable() = default;
    TextTable(int rows, int columns);

    int rowCount() const { return int(m_rows.size()); }
    int columnCount() const { return m_columns; }
    // Growing adds empty cells; shrinking drops the cells (and boxes) beyond the new size.
    void setRowCount(int rows);
    void setColumnCount(int columns);

    QString text(int row, int column) const;
    // Valid until the next change of the table.
    QStringView textView(int row, int column) const;
    void setText(int row, int column, const QString &text);

    // Writes fields[i] into column firstColumn + i; fields beyond the last column are
    // dropped and the row's other cells keep their text.
    void setRow(int row, const QList<QStringView> &fields, int firstColumn = 0);
    void setRow(int row, const QStringList &fields, int firstColumn = 0);
    QStringList rowTexts(int row) const;
    // Empties the row's texts; its boxes stay.
    void clearRow(int row);
    // Every later row (texts and boxes) moves up by one; the row count drops by one.
    void removeRow(int row);

    bool hasCheckBox(int row, int column) const;
    // A fresh box is unticked and enabled; adding over an existing box resets it.
    void addCheckBox(int row, int column);
    void removeCheckBox(int row, int column);
    bool isChecked(int row, int column) const;
    void setChecked(int row, int column, bool checked); // ignored where there is no box
    bool isCheckEnabled(int row, int column) const;
    void setCheckEnabled(int row, int column, bool enabled);

    // Pixels, as the view shows them.
    int columnWidth(int column) const;
    void setColumnWidth(int column, int pixels);
    const QList<int> &columnWidths() const { return m_widths; }

    void markSearchHit(int row, int column);
    bool isSearchHit(int row, int column) const;
    int searchHitCount() const { return int(m_hits.size()); }
    void clearSearchHits() { m_hits.clear(); }

    // Heap bytes held by the table (text, offsets, flags, widths), for memory budgets.
    qsizetype byteSize() const;

private:
    qsizetype cellIndex(int row, int column) const { return qsizetype(row) * m_columns + column; }
    bool contains(int row, int column) const
    {
        return row >= 0 && row < rowCount() && column >= 0 && column < m_columns;
    }
    quint8 flags(int row, int column) const;
    void setFlags(int row, int column, quint8 flags);
    template <typename TextAt> void rebuildRow(int row, TextAt textAt);
    template <typename T> void growTo(QList<T> &list, qsizetype size);

    QList<QString> m_rows; // offsets + texts per row, see above
    QList<quint8> m_flags; // rowCount × columnCount check flags, or empty when no box exists
    QList<int> m_widths;   // columnCount widths
    QList<qint64> m_hits;  // sorted cell indices of search hits
    int m_columns = 0;
};

} // namespace kivo
