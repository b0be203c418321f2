#pragma once

#include "server/sql/OdbcConnection.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo::server {

// The "RESULT" layout the SQL source editor reads: five header lines (field names, key
// flags, display texts, data types, sizes), then one line per record. Every field is
// followed by the separator, so every line ends with it.

// Appends one UTF-8 value and the separator as the workbench's strict splitting reads them
// back: a value holding the separator or starting with a double quote is quoted (inner quotes
// doubled); a line break inside a value, which would start a new record, becomes a blank.
void appendResultField(QByteArray &line, QByteArrayView value, QByteArrayView separator);

QString resultLine(const QStringList &values, QChar separator);
// The five header lines; "X" flags a key column; a size is never empty or zero, since the
// workbench sizes its columns from it.
QStringList resultHeader(const QList<SqlColumn> &columns, QChar separator);

} // namespace kivo::server
