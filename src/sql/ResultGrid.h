#pragma once

#include "src/sql/SqlResult.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSet>

#include <memory>

namespace kivo::sql {

// The result grid's cells over a reply, laid out as the string grid of a query result: table
// row i is line i of the result section (row 0 the field names), column 0 the labels
// "Fieldname", "Key", "Display", "Data Type", "Size" and then the record number, column j the
// line's field j - 1.
QString gridCell(const SqlReply &reply, int row, int column);

// Shows a reply in the result grid. Nothing is copied: every visible cell is cut out of the
// reply's bytes when the view asks for it, so a grid of a million records costs the reply's
// text and one offset per line. Table row 0 is the horizontal header; model row m shows table
// row m + 1. Search hits answer the grid's hit role (TextTableModel::SearchHitRole).
class ResultGridModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    // Shows another reply (one model reset); the hits go.
    void setReply(std::shared_ptr<const SqlReply> reply, QList<int> columnWidths);
    const SqlReply *reply() const { return m_reply.get(); }
    std::shared_ptr<const SqlReply> sharedReply() const { return m_reply; }
    const QList<int> &columnWidths() const { return m_widths; }

    // Cells to paint as search hits, as (table row, column) pairs; replaces the previous ones.
    void setHits(const QList<QPair<int, int>> &cells);
    bool isHit(int tableRow, int column) const;

    int tableRow(const QModelIndex &index) const { return index.isValid() ? index.row() + 1 : -1; }
    QModelIndex cellIndex(int tableRow, int column) const { return index(tableRow - 1, column); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void columnWidthsChanged();

private:
    static qint64 key(int row, int column) { return qint64(row) << 20 | column; }

    std::shared_ptr<const SqlReply> m_reply;
    QList<int> m_widths;
    QSet<qint64> m_hits;
    // The last line asked for, split: a view paints a row's cells one after another.
    mutable int m_cachedLine = -1;
    mutable QStringList m_cachedFields;
};

} // namespace kivo::sql
