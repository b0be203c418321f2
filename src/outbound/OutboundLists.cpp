#include "src/outbound/OutboundLists.h"

#include "src/format/Sections.h"
#include "src/format/StrictSplit.h"

namespace kivo::outbound {

namespace {

constexpr QChar kSeparator = u'~';

QString twoFieldLine(const QString &first, const QString &second)
{
    // The empty third field gives the closing "~" every list line ends with.
    return format::joinStrict({first, second, QString()}, kSeparator);
}

} // namespace

QString stepLine(const Step &step)
{
    return twoFieldLine(step.connection, step.logic);
}

Step readStep(const QString &line)
{
    const QStringList fields = format::splitStrict(line, kSeparator);
    return {fields.value(0), fields.value(1)};
}

QList<ListRow> rowsFromLines(const QStringList &lines)
{
    QList<ListRow> rows;
    rows.reserve(lines.size());
    for (const QString &line : lines) {
        const Step fields = readStep(line);
        rows << ListRow{fields.connection, fields.logic};
    }
    return rows;
}

QStringList linesFromRows(const QList<ListRow> &rows)
{
    QStringList lines;
    lines.reserve(rows.size());
    for (const ListRow &row : rows)
        lines << twoFieldLine(row.first, row.second);
    return lines;
}

ListRow mappingCells(const QString &line)
{
    const QStringList f = format::splitStrict(line, kSeparator);
    // Two picked step lines written side by side without quotes: seven fields, the closing
    // "~" of each step line leaving an empty one after it.
    if (f.size() == 7 && f.at(2).isEmpty() && f.at(5).isEmpty() && f.at(6).isEmpty())
        return {stepLine({f.at(0), f.at(1)}), stepLine({f.at(3), f.at(4)})};
    return {f.value(0), f.value(1)};
}

Mapping readMapping(const QString &line)
{
    const ListRow cells = mappingCells(line);
    return {readStep(cells.first), readStep(cells.second)};
}

QStringList structureLines(const QString &text)
{
    QStringList lines;
    for (const QString &line : format::splitLines(text))
        if (!line.isEmpty())
            lines << line;
    return lines;
}

QString structureText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace kivo::outbound
