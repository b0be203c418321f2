/*
 * Text rules behind the source editor: the caret position label, commenting and uncommenting
 * selected lines, and a case-insensitive search with its miss messages.
 */
#include "src/util/EditorText.h"

#include "src/format/Sections.h"

namespace kivo {

namespace {

const QString crlf = QStringLiteral("\r\n");

// Each line of the selection rewritten, every one followed by CR LF.
template <typename Rewrite> std::optional<QString> rewriteLines(const QString &selection, Rewrite rewrite)
{
    // An empty selection yields no text at all, not an empty one.
    if (selection.isEmpty())
        return std::nullopt;
    QString out;
    for (const QString &line : format::splitLines(selection))
        out += rewrite(line) + crlf;
    return out;
}

} // namespace

QString caretPositionText(int line, int column)
{
    return QString::asprintf("Line: %3d   Col: %3d", line, column);
}

std::optional<QString> commentLines(const QString &selection)
{
    return rewriteLines(selection, [](const QString &line) { return u'"' + line; });
}

std::optional<QString> uncommentLines(const QString &selection)
{
    return rewriteLines(selection, [](const QString &line) {
        // One leading asterisk, double quote or space is removed from each line, so '"  x' becomes
        // '  x'.
        const bool marked =
            !line.isEmpty() && (line.front() == u'*' || line.front() == u'"' || line.front() == u' ');
        return marked ? line.mid(1) : line;
    });
}

FindOutcome findInSource(const QString &text, const QString &searchText, int lastHit)
{
    const bool findNext = lastHit > 0;
    // A repeat search starts just past the previous hit: a hit at 5 with a 3-character text starts
    // at index 7.
    const qsizetype from = findNext ? lastHit - 1 + searchText.size() : 0;
    // An empty search text, or a start past the end, counts as a miss.
    const qsizetype found =
        searchText.isEmpty() || from > text.size() ? -1 : text.indexOf(searchText, from, Qt::CaseInsensitive);
    if (found >= 0)
        return {int(found + 1), {}};
    const QString quoted = u'"' + searchText + u'"';
    // The message depends on whether this was a first search or a repeat after a hit.
    return {0, findNext ? QStringLiteral("There are no further occurences of ") + quoted +
                              QStringLiteral(" in Memo1.")
                        : QStringLiteral("Could not find ") + quoted + QStringLiteral(" in Text.")};
}

} // namespace kivo
