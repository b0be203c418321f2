#pragma once

#include "src/util/TextTableModel.h"

#include <QColor>
#include <QStyledItemDelegate>
#include <QTableView>

namespace kivo {

// Paints search hits sky-blue with a frame and the text 2 pixels in from the cell's edges,
// and the leading column 0 in the button colour of a fixed column.
class TextTableDelegate final : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static inline const QColor SkyBlue = QColor(0xA6, 0xCA, 0xF0);

    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
};

// The look every grid shares, for a table view over another model: the hit-painting delegate,
// one uniform row height, no row header, interactive column widths, Tab leaving the grid.
void applyGridLook(QTableView &view);

// The grid control of every screen. It shows a TextTableModel (its own unless another is set):
// table row 0 as the column headers, one uniform row height, and the column widths the
// table holds. Sized for large results: nothing is measured per row or per cell.
//
// Change the cells through table() and call refresh(), or load in bulk through
// tableModel()->reset(...). A width the user drags is written back to the table.
class TextTableView : public QTableView
{
    Q_OBJECT

public:
    explicit TextTableView(QWidget *parent = nullptr);

    TextTableModel *tableModel() const { return m_model; }
    // The view does not take ownership of a model set here.
    void setTableModel(TextTableModel *model);

    TextTable &table() { return m_model->table(); }
    const TextTable &table() const { return m_model->table(); }
    void refresh() { m_model->refresh(); }

    // The table row of the current cell (-1 when there is none) and moving to a table row.
    int currentTableRow() const;
    void setCurrentTableRow(int row, int column = 1);

private:
    void applyColumnWidths();

    TextTableModel *m_model = nullptr;
    bool m_applyingWidths = false;
};

} // namespace kivo
