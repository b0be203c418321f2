#include "util/TextTable.h"

#include <QVarLengthArray>

#include <algorithm>

namespace kivo {

namespace {

enum : quint8 { HasBox = 1, Ticked = 2, Disabled = 4 };

// Rough per-allocation cost (array header plus allocator bookkeeping).
constexpr qsizetype AllocationOverhead = 32;

template <typename T>
qsizetype listBytes(const QList<T> &list)
{
    return list.capacity() == 0 ? 0 : AllocationOverhead + list.capacity() * qsizetype(sizeof(T));
}

} // namespace

TextTable::TextTable(int rows, int columns)
{
    setColumnCount(columns);
    setRowCount(rows);
}

void TextTable::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == rowCount())
        return;
    m_hits.clear();
    m_rows.resize(rows);
    m_ends.resize(qsizetype(rows) * m_columns, 0);
    if (!m_flags.isEmpty())
        m_flags.resize(qsizetype(rows) * m_columns, 0);
}

void TextTable::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    m_hits.clear();
    const int rows = rowCount();
    const int kept = std::min(columns, m_columns);
    QList<quint32> ends(qsizetype(rows) * columns, 0);
    QList<quint8> flags;
    if (!m_flags.isEmpty())
        flags.resize(qsizetype(rows) * columns, 0);
    for (int r = 0; r < rows; ++r) {
        const quint32 keptEnd = kept == 0 ? 0 : m_ends[cellIndex(r, kept - 1)];
        for (int c = 0; c < columns; ++c) {
            const qsizetype to = qsizetype(r) * columns + c;
            ends[to] = c < kept ? m_ends[cellIndex(r, c)] : keptEnd;
            if (!flags.isEmpty() && c < kept)
                flags[to] = m_flags[cellIndex(r, c)];
        }
        if (qsizetype(keptEnd) < m_rows[r].size())
            m_rows[r].truncate(keptEnd);
    }
    m_ends = std::move(ends);
    m_flags = std::move(flags);
    m_widths.resize(columns, DefaultColumnWidth);
    m_columns = columns;
}

QStringView TextTable::textView(int row, int column) const
{
    if (!contains(row, column))
        return {};
    const quint32 start = cellStart(row, column);
    const quint32 end = m_ends[cellIndex(row, column)];
    return QStringView(m_rows[row]).mid(start, end - start);
}

QString TextTable::text(int row, int column) const
{
    return textView(row, column).toString();
}

template <typename TextAt>
void TextTable::rebuildRow(int row, TextAt textAt)
{
    // Collect every cell first: the old cells are read from the row being replaced.
    QVarLengthArray<QStringView, 32> texts(m_columns);
    qsizetype total = 0;
    for (int c = 0; c < m_columns; ++c) {
        texts[c] = textAt(c);
        total += texts[c].size();
    }
    QString built;
    built.reserve(total);
    for (int c = 0; c < m_columns; ++c) {
        built.append(texts[c]);
        m_ends[cellIndex(row, c)] = quint32(built.size());
    }
    m_rows[row] = std::move(built);
    m_hits.clear();
}

void TextTable::setText(int row, int column, const QString &text)
{
    if (!contains(row, column))
        return;
    const quint32 start = cellStart(row, column);
    const quint32 end = m_ends[cellIndex(row, column)];
    m_rows[row].replace(start, end - start, text);
    const qint64 delta = qint64(text.size()) - qint64(end - start);
    for (int c = column; c < m_columns; ++c)
        m_ends[cellIndex(row, c)] = quint32(qint64(m_ends[cellIndex(row, c)]) + delta);
    m_hits.clear();
}

void TextTable::setRow(int row, const QList<QStringView> &fields, int firstColumn)
{
    if (row < 0 || row >= rowCount())
        return;
    rebuildRow(row, [&](int c) -> QStringView {
        const qsizetype i = qsizetype(c) - firstColumn;
        return i >= 0 && i < fields.size() ? fields[i] : textView(row, c);
    });
}

void TextTable::setRow(int row, const QStringList &fields, int firstColumn)
{
    QList<QStringView> views;
    views.reserve(fields.size());
    for (const QString &f : fields)
        views << QStringView(f);
    setRow(row, views, firstColumn);
}

QStringList TextTable::rowTexts(int row) const
{
    QStringList texts;
    if (row < 0 || row >= rowCount())
        return texts;
    texts.reserve(m_columns);
    for (int c = 0; c < m_columns; ++c)
        texts << text(row, c);
    return texts;
}

void TextTable::clearRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows[row] = QString();
    std::fill_n(m_ends.begin() + cellIndex(row, 0), m_columns, 0);
    m_hits.clear();
}

void TextTable::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows.removeAt(row);
    m_ends.remove(cellIndex(row, 0), m_columns);
    if (!m_flags.isEmpty())
        m_flags.remove(cellIndex(row, 0), m_columns);
    m_hits.clear();
}

quint8 TextTable::flags(int row, int column) const
{
    if (m_flags.isEmpty() || !contains(row, column))
        return 0;
    return m_flags[cellIndex(row, column)];
}

void TextTable::setFlags(int row, int column, quint8 flags)
{
    if (!contains(row, column))
        return;
    if (m_flags.isEmpty()) {
        if (flags == 0)
            return;
        m_flags.resize(qsizetype(rowCount()) * m_columns, 0);
    }
    m_flags[cellIndex(row, column)] = flags;
}

bool TextTable::hasCheckBox(int row, int column) const
{
    return flags(row, column) & HasBox;
}

void TextTable::addCheckBox(int row, int column)
{
    setFlags(row, column, HasBox);
}

void TextTable::removeCheckBox(int row, int column)
{
    setFlags(row, column, 0);
}

bool TextTable::isChecked(int row, int column) const
{
    return flags(row, column) & Ticked;
}

void TextTable::setChecked(int row, int column, bool checked)
{
    const quint8 f = flags(row, column);
    if (f & HasBox)
        setFlags(row, column, checked ? (f | Ticked) : (f & ~Ticked));
}

bool TextTable::isCheckEnabled(int row, int column) const
{
    const quint8 f = flags(row, column);
    return (f & HasBox) && !(f & Disabled);
}

void TextTable::setCheckEnabled(int row, int column, bool enabled)
{
    const quint8 f = flags(row, column);
    if (f & HasBox)
        setFlags(row, column, enabled ? (f & ~Disabled) : (f | Disabled));
}

int TextTable::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_widths[column] : 0;
}

void TextTable::setColumnWidth(int column, int pixels)
{
    if (column >= 0 && column < m_columns)
        m_widths[column] = std::max(pixels, 0);
}

void TextTable::markSearchHit(int row, int column)
{
    if (!contains(row, column))
        return;
    const qint64 key = cellIndex(row, column);
    if (m_hits.isEmpty() || m_hits.last() < key) {
        m_hits.append(key); // searches walk in row order: the usual case
        return;
    }
    const auto at = std::lower_bound(m_hits.begin(), m_hits.end(), key);
    if (at == m_hits.end() || *at != key)
        m_hits.insert(at, key);
}

bool TextTable::isSearchHit(int row, int column) const
{
    return contains(row, column) && std::binary_search(m_hits.begin(), m_hits.end(), cellIndex(row, column));
}

qsizetype TextTable::byteSize() const
{
    qsizetype bytes = listBytes(m_rows);
    for (const QString &r : m_rows) {
        if (r.capacity() > 0)
            bytes += AllocationOverhead + (r.capacity() + 1) * qsizetype(sizeof(QChar));
    }
    return bytes + listBytes(m_ends) + listBytes(m_flags) + listBytes(m_widths) + listBytes(m_hits);
}

} // namespace kivo
