#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

namespace kivo::format {

// Splits one line at a delimiter the strict way: only the delimiter separates (blanks are
// data), empty fields count (a trailing delimiter gives an empty last field), a field that
// begins with a double quote is quoted (quotes dropped, a doubled quote stands for one, a
// delimiter inside the quotes is data), and an empty line gives no fields.
QStringList splitStrict(const QString &line, QChar delimiter);

} // namespace kivo::format
