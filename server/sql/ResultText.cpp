#include "server/sql/ResultText.h"

namespace kivo::server {

QString resultField(const QString &value, QChar separator)
{
    QString field = value;
    if (field.contains(u'\r') || field.contains(u'\n')) {
        field.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        field.replace(u'\r', u' ');
        field.replace(u'\n', u' ');
    }
    if (field.contains(separator) || field.startsWith(u'"')) {
        field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
        field = u'"' + field + u'"';
    }
    return field;
}

QString resultLine(const QStringList &values, QChar separator)
{
    QString line;
    for (const QString &value : values)
        line += resultField(value, separator) + separator;
    return line;
}

QStringList resultHeader(const QList<SqlColumn> &columns, QChar separator)
{
    QStringList names, keys, labels, types, sizes;
    for (const SqlColumn &c : columns) {
        names << c.name;
        keys << (c.key ? QStringLiteral("X") : QString());
        labels << c.label;
        types << c.typeName;
        sizes << QString::number(c.size > 0 ? c.size : qMax<qsizetype>(c.name.size(), 1));
    }
    return {resultLine(names, separator), resultLine(keys, separator), resultLine(labels, separator),
            resultLine(types, separator), resultLine(sizes, separator)};
}

} // namespace kivo::server
