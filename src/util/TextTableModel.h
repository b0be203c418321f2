#pragma once

#include "src/util/TextTable.h"

#include <QAbstractTableModel>

#include <algorithm>
#include <utility>

namespace kivo {

// Shows a TextTable it owns. Row 0 of the table is the horizontal header (unless
// setHeaderRow(false)), so model row m is table row m + 1; tableRow() and cellIndex() map
// between the two. Column 0 is an ordinary column; cells with a check box answer
// Qt::CheckStateRole and can be ticked by the user while their box is enabled.
//
// Changing the table:
//   - bulk loads: reset([](TextTable &t) { loadResultGrid(..., t, ...); }) or reset(loaded)
//     with a table filled elsewhere (e.g. on a worker thread);
//   - small changes through table(), then refresh(): the view keeps its selection and scroll
//     position, new rows and columns are announced, every cell is repainted.
// Until refresh() the view keeps the old shape; cells that no longer exist read empty.
//
// Search hits (TextTable::markSearchHit, searchGrid) answer SearchHitRole with true; they
// last until the table's text or shape changes or the next search, then every repaint drops
// them.
class TextTableModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role { SearchHitRole = Qt::UserRole + 1 };

    explicit TextTableModel(QObject *parent = nullptr);

    const TextTable &table() const { return m_table; }
    TextTable &table() { return m_table; }

    template <typename Change> void reset(Change &&change)
    {
        beginResetModel();
        std::forward<Change>(change)(m_table);
        finishReset();
    }
    void reset(TextTable table);
    void refresh();

    bool headerRow() const { return m_headerRows == 1; }
    void setHeaderRow(bool shown);
    // Cells answer Qt::EditRole writes (text) when editable; off by default.
    void setEditable(bool editable) { m_editable = editable; }

    int tableRow(const QModelIndex &index) const { return index.isValid() ? index.row() + m_headerRows : -1; }
    QModelIndex cellIndex(int tableRow, int column) const { return index(tableRow - m_headerRows, column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // The table's column widths may have changed: views apply TextTable::columnWidths().
    void columnWidthsChanged();

private:
    void finishReset();
    int tableRows() const { return std::max(m_table.rowCount() - m_headerRows, 0); }
    void repaintAll();

    TextTable m_table;
    int m_rows = 0; // the shape last announced to views
    int m_columns = 0;
    int m_headerRows = 1;
    bool m_editable = false;
};

} // namespace kivo
