#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace kivo::format {

// Splits one line at a delimiter the strict way: only the delimiter separates (blanks are
// data), empty fields count (a trailing delimiter gives an empty last field), a field that
// begins with a double quote is quoted (quotes dropped, a doubled quote stands for one, a
// delimiter inside the quotes is data; text after the closing quote up to the next delimiter
// is one more field), and an empty line gives no fields.
QStringList splitStrict(const QString &line, QChar delimiter);

// The line that splitStrict reads back as `fields`: a field that holds the delimiter or
// begins with a double quote is quoted (inner quotes doubled), every other one written as is;
// a single empty field is written quoted (""), since an empty line reads as no field.
QString joinStrict(const QStringList &fields, QChar delimiter);

} // namespace kivo::format
