#include "src/format/StrictSplit.h"

namespace kivo::format {

namespace {

// Reads a quoted field starting at the opening quote; returns the index just past the
// field's text (at the delimiter or the end). Text after the closing quote up to the next
// delimiter is kept, as a lenient reader would.
qsizetype readQuoted(const QString &line, qsizetype pos, QChar delimiter, QString &field)
{
    const qsizetype size = line.size();
    qsizetype i = pos + 1;
    while (i < size) {
        const QChar c = line.at(i);
        if (c == u'"') {
            if (i + 1 < size && line.at(i + 1) == u'"') {
                field += u'"';
                i += 2;
                continue;
            }
            ++i; // closing quote
            break;
        }
        field += c;
        ++i;
    }
    while (i < size && line.at(i) != delimiter)
        field += line.at(i++);
    return i;
}

} // namespace

QStringList splitStrict(const QString &line, QChar delimiter)
{
    QStringList fields;
    if (line.isEmpty())
        return fields;
    const qsizetype size = line.size();
    qsizetype pos = 0;
    while (true) {
        QString field;
        if (pos < size && line.at(pos) == u'"') {
            pos = readQuoted(line, pos, delimiter, field);
        } else {
            const qsizetype next = line.indexOf(delimiter, pos);
            const qsizetype end = next < 0 ? size : next;
            field = line.mid(pos, end - pos);
            pos = end;
        }
        fields << field;
        if (pos >= size)
            break;
        ++pos; // skip the delimiter
        if (pos == size) {
            fields << QString(); // trailing delimiter: an empty last field
            break;
        }
    }
    return fields;
}

} // namespace kivo::format
