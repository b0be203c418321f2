/*
 * Writes result values in the separator-terminated line format. appendResultField decides for each
 * UTF-8 value whether it goes in as it is, needs its line breaks turned to blanks, or needs
 * quoting. resultLine applies it to a row of strings, and resultHeader turns column descriptions
 * into the five header lines.
 */
#include "server/sql/ResultText.h"

#include <string_view>

namespace kivo::server {

namespace {

std::string_view view(QByteArrayView bytes)
{
    return {bytes.data(), size_t(bytes.size())};
}

} // namespace

void appendResultField(QByteArray &line, QByteArrayView value, QByteArrayView separator)
{
    const std::string_view text = view(value);
    // Most values need nothing: one look at each byte decides (the separator's first byte
    // only raises the suspicion; the full check follows).
    const char lead = separator.isEmpty() ? '\r' : separator.front();
    bool plain = !text.starts_with('"');
    for (size_t i = 0; plain && i < text.size(); ++i)
        plain = text[i] != '\r' && text[i] != '\n' && text[i] != lead;
    const bool breaks = !plain && text.find_first_of("\r\n") != std::string_view::npos;
    // Values that merely share the lead byte still take this path: no line break, no leading quote
    // and no full separator means they go in unchanged.
    if (plain ||
        (!breaks && !text.starts_with('"') && text.find(view(separator)) == std::string_view::npos)) {
        line.append(value);
        line.append(separator);
        return;
    }
    std::string field;
    field.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Each CR, LF or CR LF pair becomes one blank: "a\r\nb" gives "a b", not "a  b".
        if (c == '\r' || c == '\n') {
            field += ' ';
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            field += c;
        }
    }
    // Blanks from line breaks may have made or undone neither condition, so decide again.
    if (std::string_view(field).starts_with('"') || field.find(view(separator)) != std::string::npos) {
        // For example, a"b;c with separator ; contains the separator and is written as "a""b;c".
        line.append('"');
        for (const char c : field) {
            if (c == '"')
                line.append('"');
            line.append(c);
        }
        line.append('"');
    } else {
        line.append(field.data(), qsizetype(field.size()));
    }
    line.append(separator);
}

QString resultLine(const QStringList &values, QChar separator)
{
    const QByteArray sep = QString(separator).toUtf8();
    QByteArray line;
    for (const QString &value : values)
        appendResultField(line, value.toUtf8(), sep);
    return QString::fromUtf8(line);
}

QStringList resultHeader(const QList<SqlColumn> &columns, QChar separator)
{
    QStringList names, keys, labels, types, sizes;
    for (const SqlColumn &c : columns) {
        names << c.name;
        keys << (c.key ? QStringLiteral("X") : QString());
        labels << c.label;
        types << c.typeName;
        // A driver size of zero or less falls back to the name's length, at least 1: column "id"
        // gets 2, an unnamed column 1.
        sizes << QString::number(c.size > 0 ? c.size : qMax<qsizetype>(c.name.size(), 1));
    }
    return {resultLine(names, separator), resultLine(keys, separator), resultLine(labels, separator),
            resultLine(types, separator), resultLine(sizes, separator)};
}

} // namespace kivo::server
