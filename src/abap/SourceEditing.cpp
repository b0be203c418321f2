/*
 * Provides widget-free helpers for the source editors: finding the word at the caret, offering and
 * choosing keyword completions, reading a line number from a gateway reply, and the placeholder
 * text shown for protected source.
 */
#include "src/abap/SourceEditing.h"

#include "src/format/Sections.h"

#include <algorithm>

namespace kivo::abap {

namespace {

const QString crlf = QStringLiteral("\r\n");

bool isEdgeSpace(QChar c)
{
    return c.isSpace();
}

} // namespace

WordSpan wordSpanAt(const QString &lineText, qsizetype column)
{
    // A caret on a blank belongs to the word before it: in "SELECT * FROM" at column 6,
    // blankBefore is -1 and blankAfter is 6, which gives "SELECT".
    column = std::clamp<qsizetype>(column, 0, lineText.size());
    const qsizetype blankBefore = column > 0 ? lineText.lastIndexOf(u' ', column - 1) : -1;
    const qsizetype blankAfter = lineText.indexOf(u' ', column);
    WordSpan span{blankBefore + 1, blankAfter < 0 ? lineText.size() : blankAfter};
    // Only blanks delimit a word, so tabs and line breaks are trimmed from its edges here.
    while (span.start < span.end && isEdgeSpace(lineText.at(span.start)))
        ++span.start;
    while (span.end > span.start && isEdgeSpace(lineText.at(span.end - 1)))
        --span.end;
    return span;
}

QString wordAt(const QString &lineText, qsizetype column)
{
    const WordSpan span = wordSpanAt(lineText, column);
    return lineText.mid(span.start, span.length());
}

QStringList keywordCandidates(const QStringList &keywords, const QString &word)
{
    QStringList matches;
    if (word.size() <= 1)
        return matches;
    for (const QString &entry : keywords)
        if (entry.startsWith(word, Qt::CaseInsensitive))
            matches << entry;
    return matches;
}

std::optional<QString> tabCompletion(const QStringList &candidates, const QString &word)
{
    if (candidates.isEmpty())
        return std::nullopt;
    // The comparison is exact. With the candidates SELECT and SELECTION, the word "SELECT" gets
    // "SELECTION" and "sel" gets "SELECT".
    if (candidates.first() != word)
        return candidates.first();
    // The word is complete already: the next longer entry, or the word itself.
    return candidates.size() > 1 ? candidates.at(1) : word;
}

QString completionInsertText(const QString &entry)
{
    QString text = entry;
    return text.remove(u'&') + u' ';
}

std::optional<int> errorLineNumber(const QString &reply, int lineCount)
{
    if (!reply.contains(QStringLiteral("Line = ")))
        return std::nullopt;
    const QString text = reply.trimmed();
    // The scan moves back over digits at the very end. "Line = 12" gives 12, while "Line = 12."
    // has no trailing digits, so toInt fails and there is no value.
    qsizetype first = text.size();
    while (first > 0 && text.at(first - 1) >= u'0' && text.at(first - 1) <= u'9')
        --first;
    bool ok = false;
    const int line = text.mid(first).toInt(&ok);
    if (!ok || line < 1 || line > lineCount)
        return std::nullopt;
    return line;
}

QString hiddenSourceText(const QString &creator)
{
    // A star followed by 69 dashes, 70 characters in all.
    const QString rule = u'*' + QString(69, u'-');
    return QStringList{rule, QStringLiteral("\" Hidden SourceCode."),
                       QStringLiteral("\" Please contact '") + creator + QStringLiteral("' "),
                       QStringLiteral("\" Then press 'View' button for display SourceCode."), rule}
        .join(crlf);
}

} // namespace kivo::abap
