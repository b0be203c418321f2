#include "src/sql/ResultGrid.h"

#include "src/util/TextTableModel.h"

namespace kivo::sql {

namespace {

QString leadingCell(int row)
{
    static const QString labels[] = {QStringLiteral("Fieldname"), QStringLiteral("Key"),
                                     QStringLiteral("Display"), QStringLiteral("Data Type"),
                                     QStringLiteral("Size")};
    // Rows 0 to 4 get the fixed labels, and later rows get the record number counted from 1: row 5
    // gives "1" and row 7 gives "3".
    return row < 5 ? labels[row] : QString::number(row - 4);
}

} // namespace

QString gridCell(const SqlReply &reply, int row, int column)
{
    if (row < 0 || row >= reply.lineCount() || column < 0 || column >= reply.columnCount())
        return {};
    // Column 0 is the label column, so reply field j sits in grid column j + 1.
    return column == 0 ? leadingCell(row) : reply.field(row, column - 1);
}

void ResultGridModel::setReply(std::shared_ptr<const SqlReply> reply, QList<int> columnWidths)
{
    beginResetModel();
    m_reply = std::move(reply);
    m_widths = std::move(columnWidths);
    m_hits.clear();
    m_cachedLine = -1;
    m_cachedFields.clear();
    endResetModel();
    emit columnWidthsChanged();
}

void ResultGridModel::setHits(const QList<QPair<int, int>> &cells)
{
    // Repaints only when hits existed before or exist now.
    const bool repaint = !m_hits.isEmpty() || !cells.isEmpty();
    m_hits.clear();
    m_hits.reserve(cells.size());
    for (const auto &[row, column] : cells)
        m_hits.insert(key(row, column));
    if (repaint && rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1),
                         {TextTableModel::SearchHitRole});
}

bool ResultGridModel::isHit(int tableRow, int column) const
{
    // Keys pack the row into the high bits: row 3, column 2 gives 3·2^20 + 2.
    return m_hits.contains(key(tableRow, column));
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_reply ? 0 : std::max(m_reply->lineCount() - 1, 0);
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_reply ? 0 : m_reply->columnCount();
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_reply)
        return {};
    const int row = tableRow(index);
    const int column = index.column();
    if (role == TextTableModel::SearchHitRole)
        return isHit(row, column);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (column == 0)
        return gridCell(*m_reply, row, 0);
    // The view paints a row's cells in turn, so each line is split once rather than once per cell.
    if (row != m_cachedLine) {
        m_cachedLine = row;
        m_cachedFields = m_reply->fields(row);
    }
    // value() gives an empty cell where a line has fewer fields than columns.
    return m_cachedFields.value(column - 1);
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || !m_reply)
        return {};
    if (orientation == Qt::Horizontal)
        return gridCell(*m_reply, 0, section);
    // Row numbers count from 1: model row 0, which shows table row 1, is labelled "1".
    return QString::number(section + 1);
}

} // namespace kivo::sql
