/*
 * Fills and searches TextTable grids from delimited text lines and offers small file-system and
 * SQL and editor text helpers. Loaders split each line with splitFields, whose views point into
 * the line itself or, for lines with a quote, into the caller's reused `quoted` list, and write
 * the fields with TextTable::setRow. Grids keep row 0 as the header: clearGrid leaves it with one
 * empty row beneath, and searchGrid skips row 0 and column 0.
 */
#include "src/util/Utilities.h"

#include "src/format/StrictSplit.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace kivo {

namespace {

// Splits the strict way without one allocation per field: only lines holding a quote need
// the full reader (whose result `quoted` keeps alive for the returned views).
QList<QStringView> splitFields(const QString &line, QChar delimiter, QStringList &quoted)
{
    QList<QStringView> views;
    if (line.isEmpty())
        return views;
    if (!line.contains(u'"'))
        return QStringView(line).split(delimiter);
    // Each quoted line overwrites `quoted`, so its views are valid only until the next split with
    // the same list.
    quoted = format::splitStrict(line, delimiter);
    views.reserve(quoted.size());
    for (const QString &f : quoted)
        views << QStringView(f);
    return views;
}

QList<QStringView> splitFields(const QString &line, const QString &delimiter, QStringList &quoted)
{
    // Only the first character of the delimiter is used; an empty one makes the whole line a
    // single field.
    if (delimiter.isEmpty())
        return line.isEmpty() ? QList<QStringView>{} : QList<QStringView>{QStringView(line)};
    return splitFields(line, delimiter.at(0), quoted);
}

void report(const GridProgress &progress, int position, int maximum)
{
    if (progress)
        progress(position, maximum);
}

QStringList sortedNames(const QFileInfoList &entries)
{
    QStringList names;
    for (const QFileInfo &e : entries)
        names << e.fileName();
    // Case is ignored; the stable sort keeps names that differ only in case in the order the
    // listing gave.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace

void clearGrid(TextTable &grid)
{
    // Row 1's text is emptied and rows from 2 on are dropped, so the header stays above one empty
    // row; a shorter grid grows to two rows.
    grid.clearRow(1);
    grid.setRowCount(2); // rows past 1 go, texts and boxes alike
}

void clearCheckGrid(TextTable &grid)
{
    // Boxes go first because clearRow keeps row 1's box.
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.removeCheckBox(r, 0);
    clearGrid(grid);
}

void deleteGridRow(TextTable &grid, int row)
{
    grid.removeRow(row);
}

void addGridCheckBox(int column, int row, TextTable &grid)
{
    grid.addCheckBox(row, column);
}

void loadGridFromList(int firstRowOffset, int firstFieldIndex, const QStringList &lines, TextTable &grid,
                      const QString &delimiter)
{
    clearGrid(grid);
    grid.setRowCount(int(lines.size()) + firstRowOffset);
    // Fields before `first` are skipped and each kept field lands in the column of its index: with
    // `first` 2, field 2 goes to column 2.
    const int first = std::max(firstFieldIndex, 0);
    QStringList quoted;
    for (int n = 0; n < lines.size(); ++n) {
        const QList<QStringView> fields = splitFields(lines[n], delimiter, quoted);
        if (fields.size() > first)
            grid.setRow(n + firstRowOffset, fields.mid(first), first);
    }
}

QString loadResultGrid(double scale, const QStringList &lines, TextTable &grid, const QString &delimiter,
                       int charWidthA, const GridProgress &progress)
{
    static const QString labels[] = {QStringLiteral("Fieldname"), QStringLiteral("Key"),
                                     QStringLiteral("Display"), QStringLiteral("Data Type"),
                                     QStringLiteral("Size")};
    const int rows = int(lines.size());
    QStringList quoted;
    QStringList sizes;
    // lines[4] holds the sizes; they are copied to strings because the next split may reuse
    // `quoted`.
    if (rows > 4) {
        for (QStringView f : splitFields(lines[4], delimiter, quoted))
            sizes << f.toString();
    }
    int columns = int(sizes.size());
    if (columns == 0) {
        // Without a size line the widest line decides, so no field is lost.
        for (const QString &line : lines)
            columns = std::max(columns, int(splitFields(line, delimiter, quoted).size()) + 1);
    }

    // Every cell is rewritten, the header row included: start from an empty grid.
    grid.setRowCount(0);
    // With no rows left, changing the column count rebuilds nothing, and the rows added next start
    // empty.
    grid.setColumnCount(columns);
    grid.setRowCount(rows);
    report(progress, 0, rows);

    QList<QStringView> cells;
    for (int i = 0; i < rows; ++i) {
        // The first five rows get the labels; data rows are numbered from 1, so table row 5 is
        // labelled 1.
        const QString leading = i < 5 ? labels[i] : QString::number(i - 4);
        cells = splitFields(lines[i], delimiter, quoted);
        cells.prepend(QStringView(leading));
        grid.setRow(i, cells);
        report(progress, i, rows);
    }

    const ResultColumnWidths widths = resultColumnWidths(scale, sizes, charWidthA);
    for (qsizetype c = 0; c < widths.widths.size(); ++c)
        grid.setColumnWidth(int(c), widths.widths[c]);
    report(progress, rows, rows);
    return widths.error;
}

ResultColumnWidths resultColumnWidths(double scale, const QStringList &sizeFields, int charWidthA)
{
    ResultColumnWidths result;
    // One width per size field, at least one; column 0 gets 85 × scale, e.g. 127 at scale 1.5.
    result.widths.fill(TextTable::DefaultColumnWidth, std::max<qsizetype>(sizeFields.size(), 1));
    result.widths[0] = int(std::trunc(scale * 85));
    for (qsizetype k = 0; k < sizeFields.size(); ++k) {
        const QString field = sizeFields[k].trimmed();
        if (field.isEmpty())
            continue;
        bool ok = false;
        const int size = field.toInt(&ok);
        // The first non-integer field stops the loop with an error text; widths already set are
        // kept.
        if (!ok) {
            result.error = QStringLiteral("'%1' is not a valid integer value").arg(sizeFields[k]);
            break;
        }
        // Size field k sets column k + 1: size plus one characters, capped at 61, times charWidthA
        // and scale; size 9 with width 7 at scale 1 gives 70.
        const qint64 characters = std::min(qint64(size) + 1, qint64(61));
        if (k + 1 < result.widths.size())
            result.widths[k + 1] = int(std::trunc(double(characters) * charWidthA * scale));
    }
    return result;
}

void loadFieldGridProgress(int firstLine, int lastLine, const QStringList &lines, TextTable &grid,
                           const GridProgress &progress)
{
    clearCheckGrid(grid);
    grid.setRowCount(lastLine - firstLine + 2);
    const int last = std::min(lastLine, int(lines.size()) - 1);
    QStringList quoted;
    for (int i = std::max(firstLine, 0); i <= last; ++i) {
        report(progress, i, lastLine);
        QList<QStringView> fields = splitFields(lines[i], u';', quoted);
        addGridCheckBox(0, i, grid);
        if (!fields.isEmpty())
            fields.removeLast(); // the empty field after the closing ";"
        grid.setRow(i, fields, 1);
    }
    report(progress, lastLine, lastLine);
}

QString searchGrid(TextTable &grid, const QString &searchText)
{
    grid.clearSearchHits();
    QString found;
    if (searchText.isEmpty())
        return found;
    for (int r = 1; r < grid.rowCount(); ++r) {
        for (int c = 1; c < grid.columnCount(); ++c) {
            const QStringView cell = grid.textView(r, c);
            if (!cell.contains(searchText, Qt::CaseInsensitive))
                continue;
            // Each hit adds "row;column;text;" and CR LF, e.g. "2;3;abc;" for cell (2, 3).
            found += QString::number(r) + u';' + QString::number(c) + u';';
            found += cell;
            found += u";\r\n";
            grid.markSearchHit(r, c);
        }
    }
    return found;
}

QStringList listFiles(const QString &directory, const QString &extension)
{
    const QDir dir(directory);
    return sortedNames(dir.entryInfoList({QStringLiteral("*.") + extension}, QDir::Files | QDir::Hidden));
}

QStringList listDirectories(const QString &directory)
{
    const QDir dir(directory);
    QFileInfoList plain;
    for (const QFileInfo &e : dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString name = e.fileName();
        // Hidden folders are already left out; read-only ones count as not plain either.
        if (name.contains(u'~') || name == u"\r\n" || !(e.permissions() & QFileDevice::WriteOwner))
            continue;
        plain << e;
    }
    return sortedNames(plain);
}

QString getTableFromSQL(const QString &sql)
{
    const QString trimmed = sql.trimmed();
    // The first FROM anywhere in the text counts, ignoring case: "select a from t1 where b = 1"
    // gives "t1".
    const qsizetype from = trimmed.indexOf(u"FROM", 0, Qt::CaseInsensitive);
    if (from < 0)
        return {};
    const QStringView rest = QStringView(trimmed).mid(from + 4).trimmed();
    // The name runs to the first blank or the end of the text.
    const auto blank = std::find_if(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); });
    return rest.first(blank - rest.begin()).toString();
}

bool searchListToGrid(const QString &kindLabel, const QString &itemName, const QString &searchText,
                      const QStringList &lines, TextTable &grid)
{
    if (!searchText.isEmpty()) {
        for (int i = 0; i < lines.size(); ++i) {
            const QString &line = lines[i];
            if (line.isEmpty() || !line.contains(searchText, Qt::CaseInsensitive))
                continue;
            // Each matching line appends a row: its 0-based index, the kind, the item name and the
            // line itself.
            const int row = grid.rowCount();
            grid.setRowCount(row + 1);
            grid.setRow(row, QStringList{QString::number(i), kindLabel, itemName, line});
        }
    }
    // True when the grid has at least three rows, counting the header and any rows present before
    // the call.
    return grid.rowCount() - 1 >= 2;
}

TextSelection selectEditorLine(int lineIndex, const QString &editorText)
{
    const QList<QStringView> lines = QStringView(editorText).split(u'\n');
    if (lineIndex < 0 || lineIndex >= lines.size())
        return {};
    QStringView line = lines[lineIndex];
    // Lines are split at LF; a trailing CR is dropped, and an empty line selects nothing.
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.isEmpty())
        return {};
    // The start is the first case-insensitive occurrence of the line's text in the whole editor
    // text, which may lie in an earlier line.
    const qsizetype at = editorText.indexOf(line, 0, Qt::CaseInsensitive);
    return at < 0 ? TextSelection{} : TextSelection{at, line.size()};
}

} // namespace kivo
