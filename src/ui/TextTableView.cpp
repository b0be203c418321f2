/*
 * Paints and wires the grid control. The delegate draws search hits itself and leaves other cells
 * to the standard painting, and applyGridLook sets the options every grid shares. TextTableView
 * keeps column widths in step with its table in both directions. m_applyingWidths stops widths the
 * view applies from the table from being written back as if the user had dragged them.
 */
#include "src/ui/TextTableView.h"

#include <QHeaderView>
#include <QPainter>

namespace kivo {

void TextTableDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const
{
    // Cells that are not search hits get the default painting, with column 0 first filled with the
    // palette's button brush.
    if (!index.data(TextTableModel::SearchHitRole).toBool()) {
        if (index.column() == 0)
            painter->fillRect(option.rect, option.palette.button());
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Saving and restoring keeps the pen change from reaching the next cell drawn with this
    // painter.
    painter->save();
    painter->fillRect(option.rect, SkyBlue);
    // The text box is inset 2 pixels on the left, top and right, and text too wide for it ends in
    // an ellipsis.
    const QRect textRect = option.rect.adjusted(2, 2, -2, 0);
    const QString text =
        option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width());
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    // Shrinking by one pixel on the right and bottom keeps the frame inside the cell.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void applyGridLook(QTableView &view)
{
    view.setItemDelegate(new TextTableDelegate(&view));
    view.setWordWrap(false);
    view.setSelectionBehavior(QAbstractItemView::SelectItems);
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the grid for the next control; the arrow keys move between cells.
    view.setTabKeyNavigation(false);

    QHeaderView *rows = view.verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Every row is fixed at the font height plus 8 pixels, so no row is measured.
    rows->setDefaultSectionSize(view.fontMetrics().height() + 8);
    QHeaderView *columns = view.horizontalHeader();
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setHighlightSections(false);
    columns->setDefaultSectionSize(TextTable::DefaultColumnWidth);
    // A minimum of zero lets a column be narrowed to no width at all.
    columns->setMinimumSectionSize(0);
}

TextTableView::TextTableView(QWidget *parent)
    : QTableView(parent)
{
    applyGridLook(*this);
    QHeaderView *columns = horizontalHeader();
    // Resizes made by applyColumnWidths are skipped; only other resizes, such as a drag, are
    // stored in the table.
    connect(columns, &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (!m_applyingWidths)
            m_model->table().setColumnWidth(column, size);
    });

    setTableModel(new TextTableModel(this));
}

void TextTableView::setTableModel(TextTableModel *model)
{
    // The old model's signals to this view are dropped so its width changes no longer resize this
    // view.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    connect(model, &TextTableModel::columnWidthsChanged, this, &TextTableView::applyColumnWidths);
    applyColumnWidths();
}

void TextTableView::applyColumnWidths()
{
    m_applyingWidths = true;
    const QList<int> &widths = m_model->table().columnWidths();
    QHeaderView *columns = horizontalHeader();
    // Only columns present in both the table's widths and the header are sized, and sizes already
    // equal are left alone.
    for (int c = 0; c < widths.size() && c < columns->count(); ++c) {
        if (columns->sectionSize(c) != widths[c])
            columns->resizeSection(c, widths[c]);
    }
    m_applyingWidths = false;
}

int TextTableView::currentTableRow() const
{
    return m_model->tableRow(currentIndex());
}

void TextTableView::setCurrentTableRow(int row, int column)
{
    const QModelIndex index = m_model->cellIndex(row, column);
    // When cellIndex gives an invalid index, the current cell and the scroll position stay as they
    // were.
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    scrollTo(index);
}

} // namespace kivo
