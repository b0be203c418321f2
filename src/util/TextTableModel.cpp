/*
 * Presents an owned TextTable to Qt views, hiding table row 0 as the horizontal header while
 * m_headerRows is 1. m_rows and m_columns hold the shape last announced to views: reset() rereads
 * them inside a model reset, refresh() announces the difference as column and row inserts or
 * removals, and rowCount and columnCount answer only these stored values. Data, flags and edits
 * turn a model row into a table row with tableRow before asking the table.
 */
#include "src/util/TextTableModel.h"

namespace kivo {

TextTableModel::TextTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void TextTableModel::finishReset()
{
    // The new shape is read before endResetModel so that views querying during the reset already
    // see the changed table.
    m_rows = tableRows();
    m_columns = m_table.columnCount();
    endResetModel();
    emit columnWidthsChanged();
}

void TextTableModel::reset(TextTable table)
{
    reset([&](TextTable &t) { t = std::move(table); });
}

void TextTableModel::setHeaderRow(bool shown)
{
    const int headerRows = shown ? 1 : 0;
    if (headerRows == m_headerRows)
        return;
    // The header switch shifts every row's mapping, so it runs as a full reset that leaves the
    // table as it is.
    reset([&](TextTable &) { m_headerRows = headerRows; });
}

void TextTableModel::refresh()
{
    const int columns = m_table.columnCount();
    // Only the difference is announced: 3 announced columns against 5 in the table insert columns
    // 3 to 4.
    if (columns > m_columns) {
        beginInsertColumns({}, m_columns, columns - 1);
        m_columns = columns;
        endInsertColumns();
    } else if (columns < m_columns) {
        beginRemoveColumns({}, columns, m_columns - 1);
        m_columns = columns;
        endRemoveColumns();
    }
    const int rows = tableRows();
    if (rows > m_rows) {
        beginInsertRows({}, m_rows, rows - 1);
        m_rows = rows;
        endInsertRows();
    } else if (rows < m_rows) {
        beginRemoveRows({}, rows, m_rows - 1);
        m_rows = rows;
        endRemoveRows();
    }
    // Texts may have changed in place without any notice, so every cell is repainted.
    repaintAll();
    if (m_columns > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    emit columnWidthsChanged();
}

void TextTableModel::repaintAll()
{
    if (m_rows > 0 && m_columns > 0)
        emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
}

int TextTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TextTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant TextTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int row = tableRow(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return m_table.text(row, column);
    case Qt::CheckStateRole:
        if (!m_table.hasCheckBox(row, column))
            return {};
        return m_table.isChecked(row, column) ? Qt::Checked : Qt::Unchecked;
    case SearchHitRole:
        return m_table.isSearchHit(row, column);
    default:
        return {};
    }
}

bool TextTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    const int row = tableRow(index);
    const int column = index.column();
    if (role == Qt::CheckStateRole) {
        // A disabled box refuses the tick, so a click in the view changes nothing.
        if (!m_table.isCheckEnabled(row, column))
            return false;
        m_table.setChecked(row, column, value.value<Qt::CheckState>() == Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        return true;
    }
    if (role != Qt::EditRole || !m_editable)
        return false;
    // setText drops every search mark, so when marks existed all formerly marked cells need
    // repainting, not just this one.
    const bool hadHits = m_table.searchHitCount() > 0;
    m_table.setText(row, column, value.toString());
    if (hadHits)
        repaintAll(); // the edit dropped every search mark
    else
        emit dataChanged(index, index);
    return true;
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const int row = tableRow(index);
    const int column = index.column();
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (m_editable)
        f |= Qt::ItemIsEditable;
    if (m_table.hasCheckBox(row, column)) {
        if (m_table.isCheckEnabled(row, column))
            f |= Qt::ItemIsUserCheckable;
        else
            f &= ~Qt::ItemIsEnabled; // shows the box greyed out
    }
    return f;
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headerRows == 1 ? m_table.text(0, section) : QString::number(section);
    return QString::number(section + m_headerRows);
}

} // namespace kivo
