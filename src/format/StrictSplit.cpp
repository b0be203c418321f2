#include "src/format/StrictSplit.h"

namespace kivo::format {

namespace {

// Reads a quoted field starting at the opening quote; returns the index just past its
// closing quote (or the end of a line that never closes it). Text between the closing quote
// and the next delimiter is not part of this field: the caller reads it as one more field.
qsizetype readQuoted(const QString &line, qsizetype pos, QString &field)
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
            return i + 1; // past the closing quote
        }
        field += c;
        ++i;
    }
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
            pos = readQuoted(line, pos, field);
            if (pos < size && line.at(pos) != delimiter) {
                fields << field;
                continue; // the text after the closing quote starts the next field
            }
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

QString joinStrict(const QStringList &fields, QChar delimiter)
{
    // One empty field written as nothing would read back as no field at all.
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");
    QString line;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            line += delimiter;
        const QString &field = fields.at(i);
        if (field.contains(delimiter) || field.startsWith(u'"')) {
            QString quoted = field;
            quoted.replace(QStringLiteral("\""), QStringLiteral("\"\""));
            line += u'"' + quoted + u'"';
        } else {
            line += field;
        }
    }
    return line;
}

} // namespace kivo::format
