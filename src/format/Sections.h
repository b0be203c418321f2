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

// Where section N of a document sits when its tags stand on lines of their own, as every
// document this system writes has them: from the first line that is "[N]" alone (blanks
// around it allowed) to the last line after it that is "[END-N]" alone. A value that holds a
// tag among other text neither opens nor ends a section; neither does a value that is a tag
// alone inside the section (a description "[END-ATTRIBUTES]") or before its closing line.
// Lines strictly inside `values` (a section known to hold values only, one per line) are
// never tags of N, so a description "[CONNECTION]" does not open that section early.
// Both -1 when there is no such pair.
struct SectionBounds
{
    qsizetype opening = -1;
    qsizetype closing = -1;

    bool found() const { return opening >= 0; }
};
SectionBounds findWholeLineSection(const QString &name, const QStringList &lines, SectionBounds values = {});

// Section N of a document: the lines between its whole-line tags, each followed by CR LF;
// a text without them (tags inside longer lines) is read as readSection reads it.
QString readDocumentSection(const QString &name, const QStringList &lines, SectionBounds values = {});

// Lines of a reply, split at CR LF, CR or LF. A final line break does not start another
// (empty) line, so "a\r\nb\r\n" gives "a", "b"; empty text gives no lines.
QStringList splitLines(const QString &text);

} // namespace kivo::format
