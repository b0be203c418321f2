#pragma once

#include <QString>
#include <QStringList>

namespace kivo::format {

// Tagged sections: section N is the lines after the first line that contains "[N]" and
// before the first line that contains "[END-N]" ("contains" anywhere, case-sensitive).
// The result is those lines, each followed by CR LF; empty when there are none. A closing
// tag before the opening one ends the search empty; a missing closing tag runs to the end.
QString readSection(const QString &name, const QStringList &lines);

// The same on one text split into lines at CR LF only (a lone CR or LF stays in its line).
QString readSectionText(const QString &name, const QString &text);

// Lines of a reply, split at CR LF, CR or LF. A final line break does not start another
// (empty) line, so "a\r\nb\r\n" gives "a", "b"; empty text gives no lines.
QStringList splitLines(const QString &text);

} // namespace kivo::format
