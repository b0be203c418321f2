/*
 * Turns a parsed gateway reply into what the result grid's tools need: a case-insensitive cell
 * search with a capped hit list, a CSV export streamed to a device in chunks, tab-separated text
 * for copying, and the rows and columns that a block selection covers. Each long loop checks a
 * CancelToken and calls the optional Progress callback only at intervals, so the work can run on a
 * worker and stop early. CSV and tab text share one quoting and joining helper. For export, each
 * line's fields are first fitted to the grid's column count, so every record has the same width.
 */
#include "src/sql/ResultTools.h"

#include "src/sql/ResultGrid.h"

#include <algorithm>
#include <limits>

namespace kivo::sql {

namespace {

// Quotes a field only when needed: a field holding the separator, a double quote, CR or LF is
// wrapped in double quotes with each inner quote doubled, so a"b with separator ; becomes "a""b".
QString quoted(const QString &field, QChar separator)
{
    const bool needsQuotes =
        field.contains(separator) || field.contains(u'"') || field.contains(u'\r') || field.contains(u'\n');
    if (!needsQuotes)
        return field;
    QString text = field;
    return u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

// The fields of a line that have a grid column (the empty one after the closing separator has
// none).
QStringList gridFields(const SqlReply &reply, int line)
{
    QStringList fields = reply.fields(line);
    // The size line's field count includes the empty field after the closing separator, so a
    // 3-column grid wants 2 fields: "a;b;" splits into "a", "b", "" and keeps "a", "b". A shorter
    // line is padded with empty fields and a longer one is cut; a column count of 0 gives no
    // fields.
    const int wanted = std::max(reply.columnCount() - 1, 0);
    while (fields.size() > wanted)
        fields.removeLast();
    while (fields.size() < wanted)
        fields << QString();
    return fields;
}

QString joined(const QStringList &fields, QChar separator)
{
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += separator;
        line += quoted(fields[i], separator);
    }
    // Every line, the last one included, ends in CR LF.
    return line + QStringLiteral("\r\n");
}

} // namespace

GridSearch searchResult(const SqlReply &reply, const QString &text, int maxHits, const CancelToken &cancel,
                        const SqlReply::Progress &progress)
{
    GridSearch search;
    // Empty search text gives no hits and no progress call.
    if (text.isEmpty())
        return search;
    const int lines = reply.lineCount();
    const int columns = reply.columnCount();
    for (int row = 1; row < lines; ++row) {
        // Every 16384 rows (low 14 bits zero) the token is checked; a cancel returns the hits
        // found so far, without the final progress call.
        if ((row & 0x3FFF) == 0) {
            if (cancel.isCancelled())
                return search;
            if (progress)
                progress(row, lines);
        }
        // Most lines hold no hit: one look at the whole line spares splitting it.
        if (!reply.lineText(row).contains(text, Qt::CaseInsensitive))
            continue;
        const QStringList fields = reply.fields(row);
        // Grid column c shows field c-1, so grid column 0 holds no field; the loop stops at
        // whichever ends first, the grid width or the line's fields, so a short line is never read
        // past its end.
        for (int column = 1; column < columns && column - 1 < fields.size(); ++column) {
            const QString &cell = fields[column - 1];
            if (!cell.contains(text, Qt::CaseInsensitive))
                continue;
            // total keeps counting past the cap: with maxHits 100 and 250 hits, 100 lines are
            // listed, total is 250 and capped() is true.
            ++search.total;
            if (search.lines.size() < maxHits) {
                search.lines << QString::number(row) + u';' + QString::number(column) + u';' + cell + u';';
                search.cells << qMakePair(row, column);
            }
        }
    }
    if (progress)
        progress(lines, lines);
    return search;
}

QString cappedHitsNote(const GridSearch &search)
{
    return QStringLiteral("%1 hits, the first %2 are listed: search for a longer text to see the others.")
        .arg(search.total)
        .arg(search.lines.size());
}

bool writeCsv(const SqlReply &reply, QIODevice &out, const CancelToken &cancel,
              const SqlReply::Progress &progress)
{
    // An empty reply writes an empty array and succeeds when that write reports zero bytes.
    if (reply.lineCount() == 0)
        return out.write(QByteArray()) == 0;
    const int lines = reply.lineCount();
    QByteArray chunk;
    const auto flush = [&] {
        const bool written = out.write(chunk) == chunk.size();
        chunk.clear();
        return written;
    };
    chunk += joined(gridFields(reply, 0), u',').toUtf8();
    for (int line = 5; line < lines; ++line) {
        chunk += joined(gridFields(reply, line), u',').toUtf8();
        // The buffer goes out once it passes 1 MiB (1 << 20 bytes), and only then are cancel and
        // progress checked; a smaller export is written whole by the final flush.
        if (chunk.size() > (1 << 20)) {
            if (cancel.isCancelled() || !flush())
                return false;
            if (progress)
                progress(line, lines);
        }
    }
    if (progress)
        progress(lines, lines);
    return flush();
}

QString tabSeparated(const SqlReply &reply, const QList<int> &rows, const QList<int> &columns, bool header,
                     const CancelToken &cancel, const SqlReply::Progress &progress)
{
    QString text;
    const auto addRow = [&](int row) {
        QStringList cells;
        for (int column : columns)
            cells << gridCell(reply, row, column);
        text += joined(cells, u'\t');
    };
    if (header)
        addRow(0);
    const qsizetype count = rows.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Checks run at i = 16383, 32767 and so on; a cancel returns an empty string. The header
        // row added before the loop is not counted in the progress.
        if ((i & 0x3FFF) == 0x3FFF) {
            if (cancel.isCancelled())
                return {};
            if (progress)
                progress(int(i), int(count));
        }
        addRow(rows[i]);
    }
    if (progress)
        progress(int(count), int(count));
    return text;
}

namespace {

// Every number of the spans (first, last), in order and once.
QList<int> covered(QList<QPair<int, int>> spans)
{
    // Sorting by first lets one pass merge overlaps: spans (3,5) and (1,4) become (1,4),(3,5),
    // giving 1 to 4 and then only 5.
    std::sort(spans.begin(), spans.end());
    QList<int> numbers;
    int next = std::numeric_limits<int>::min();
    for (const auto &[first, last] : spans) {
        for (int n = std::max(first, next); n <= last; ++n)
            numbers << n;
        // next is one past the highest number emitted, so an overlapping span adds nothing twice;
        // a span whose last is below its first, like a default CellBlock (0,-1), adds nothing.
        next = std::max(next, last + 1);
    }
    return numbers;
}

} // namespace

// Rows and columns are merged separately: blocks (rows 1-2, column 1) and (row 5, column 3) give
// rows 1, 2, 5 and columns 1, 3, so a copy of them covers all six row-column pairs.
SelectedLines selectedLines(const QList<CellBlock> &blocks)
{
    QList<QPair<int, int>> rows;
    QList<QPair<int, int>> columns;
    for (const CellBlock &b : blocks) {
        rows << qMakePair(b.top, b.bottom);
        columns << qMakePair(b.left, b.right);
    }
    return {covered(rows), covered(columns)};
}

} // namespace kivo::sql
