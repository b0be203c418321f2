/*
 * Stores a text grid in packed form: each row is one QString that rebuildRow builds from
 * cumulative end offsets followed by the cell texts, and RowLayout reads back. Every text write
 * (setText, setRow, setColumnCount) goes through rebuildRow, which drops the sorted search hits;
 * clearRow, removeRow and setRowCount drop them too. Check flags live in a separate row-major byte
 * array that stays empty until a nonzero flag is first written, and an empty array reads as all
 * zero.
 */
#include "src/util/TextTable.h"

#include <QVarLengthArray>

#include <algorithm>

namespace kivo {

namespace {

// Bits of a cell's flag byte; setChecked and setCheckEnabled change Ticked and Disabled only on
// cells whose HasBox bit is set.
enum : quint8 { HasBox = 1, Ticked = 2, Disabled = 4 };

// Rough per-allocation cost (array header plus allocator bookkeeping).
constexpr qsizetype AllocationOverhead = 32;

// Counts the buffer by capacity, not size: a flag list with room for 100 bytes costs 32 + 100 =
// 132; a list without a buffer costs nothing.
template <typename T> qsizetype listBytes(const QList<T> &list)
{
    return list.capacity() == 0 ? 0 : AllocationOverhead + list.capacity() * qsizetype(sizeof(T));
}

// A row's layout: `columns` end offsets (relative to the first text character), then the
// texts. Offsets take one unit while the text fits 16 bits and two (high, low) beyond; the
// string's length tells which, since a narrow row is never longer than columns + 0xFFFF.
struct RowLayout
{
    QStringView row;
    int columns;

    // Example with 3 columns: a narrow row is at most 3 + 65 535 characters long, while a wide one
    // needs 6 offset units plus more than 65 535 text characters.
    bool wide() const { return row.size() > qsizetype(columns) + 0xFFFF; }
    qsizetype base() const { return wide() ? 2 * qsizetype(columns) : columns; }
    quint32 end(int column) const
    {
        if (!wide())
            return row[column].unicode();
        return quint32(row[2 * column].unicode()) << 16 | row[2 * column + 1].unicode();
    }
    QStringView text(int column) const
    {
        if (row.isEmpty())
            return {};
        // Offsets are running ends: texts "ab" and "c" give offsets 2 and 3 then "abc", and column
        // 1 is mid(2 + 2, 3 - 2), which is "c".
        const quint32 start = column == 0 ? 0 : end(column - 1);
        return row.mid(base() + start, end(column) - start);
    }
};

} // namespace

TextTable::TextTable(int rows, int columns)
{
    // Columns are set first, while there are no rows to rebuild; the rows then arrive empty.
    setColumnCount(columns);
    setRowCount(rows);
}

// A jump to a known size (a bulk load) allocates exactly that; step-by-step growth (rows
// appended one at a time) still grows geometrically.
template <typename T> void TextTable::growTo(QList<T> &list, qsizetype size)
{
    // Example: growing one row at a time from 10 rows at full capacity reserves 15, while a jump
    // from 0 to 1000 reserves exactly 1000.
    if (size > list.capacity())
        list.reserve(std::max(size, list.size() + list.size() / 2));
    list.resize(size);
}

void TextTable::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == rowCount())
        return;
    m_hits.clear();
    growTo(m_rows, rows);
    if (!m_flags.isEmpty())
        growTo(m_flags, qsizetype(rows) * m_columns);
}

void TextTable::setColumnCount(int columns)
{
    columns = std::max(columns, 0);
    if (columns == m_columns)
        return;
    m_hits.clear();
    const int oldColumns = m_columns;
    const int rows = rowCount();
    QList<quint8> flags;
    if (!m_flags.isEmpty())
        flags.resize(qsizetype(rows) * columns, 0);
    // m_columns must hold the new count before rebuildRow, which writes one offset per column;
    // each old row is read through a copy laid out with oldColumns.
    m_columns = columns;
    for (int r = 0; r < rows; ++r) {
        const QString old = m_rows[r];
        const RowLayout layout{old, oldColumns};
        // Columns added at the end read empty; columns past the new count are never asked for, so
        // their text is dropped.
        rebuildRow(r, [&](int c) { return c < oldColumns ? layout.text(c) : QStringView(); });
        // Flags of the columns both layouts share move from index r × oldColumns + c to r ×
        // columns + c.
        for (int c = 0; c < std::min(columns, oldColumns) && !flags.isEmpty(); ++c)
            flags[qsizetype(r) * columns + c] = m_flags[qsizetype(r) * oldColumns + c];
    }
    m_flags = std::move(flags);
    m_widths.resize(columns, DefaultColumnWidth);
}

QStringView TextTable::textView(int row, int column) const
{
    if (!contains(row, column))
        return {};
    return RowLayout{m_rows[row], m_columns}.text(column);
}

QString TextTable::text(int row, int column) const
{
    return textView(row, column).toString();
}

template <typename TextAt> void TextTable::rebuildRow(int row, TextAt textAt)
{
    // Collect every cell first: the old cells may be read from the row being replaced.
    QVarLengthArray<QStringView, 32> texts(m_columns);
    qsizetype total = 0;
    for (int c = 0; c < m_columns; ++c) {
        texts[c] = textAt(c);
        total += texts[c].size();
    }
    m_hits.clear();
    // A row whose cells are all empty keeps no offsets at all, which RowLayout::text answers with
    // empty views.
    if (total == 0) {
        m_rows[row] = QString();
        return;
    }
    const bool wide = total > 0xFFFF;
    QString built;
    built.reserve((wide ? 2 : 1) * qsizetype(m_columns) + total);
    quint32 end = 0;
    for (int c = 0; c < m_columns; ++c) {
        // Texts "ab", "" and "cde" give the offsets 2, 2 and 5; a wide row stores each as high
        // unit then low unit.
        end += quint32(texts[c].size());
        if (wide)
            built.append(QChar(char16_t(end >> 16)));
        built.append(QChar(char16_t(end & 0xFFFF)));
    }
    for (int c = 0; c < m_columns; ++c)
        built.append(texts[c]);
    m_rows[row] = std::move(built);
}

void TextTable::setText(int row, int column, const QString &text)
{
    if (!contains(row, column))
        return;
    // Even a one-cell change rebuilds the row's whole string from the current texts of the other
    // cells.
    rebuildRow(row, [&](int c) { return c == column ? QStringView(text) : textView(row, c); });
}

void TextTable::setRow(int row, const QList<QStringView> &fields, int firstColumn)
{
    if (row < 0 || row >= rowCount())
        return;
    rebuildRow(row, [&](int c) -> QStringView {
        // Field i lands in column firstColumn + i: with firstColumn 1 and two fields, columns 1
        // and 2 change while columns 0 and 3 keep their text.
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
    m_hits.clear();
}

void TextTable::removeRow(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    m_rows.removeAt(row);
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
    // Writing zero into an absent array changes nothing, so no storage is made; the first nonzero
    // write allocates a zero byte for every cell.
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
    // Out-of-order hits are inserted in place and duplicates skipped, keeping the list sorted and
    // unique for the binary search in isSearchHit.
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
        // Each row string counts its capacity plus one terminating unit: capacity 10 gives 32 + 11
        // × 2 = 54 bytes.
        if (r.capacity() > 0)
            bytes += AllocationOverhead + (r.capacity() + 1) * qsizetype(sizeof(QChar));
    }
    return bytes + listBytes(m_flags) + listBytes(m_widths) + listBytes(m_hits);
}

} // namespace kivo
