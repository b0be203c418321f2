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

// Each line of the selection rewritten, every one followed by CR LF.
template <typename Rewrite> std::optional<QString> rewriteLines(const QString &selection, Rewrite rewrite)
{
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

WordSpan wordSpanAt(const QString &lineText, qsizetype column)
{
    column = std::clamp<qsizetype>(column, 0, lineText.size());
    const qsizetype blankBefore = column > 0 ? lineText.lastIndexOf(u' ', column - 1) : -1;
    const qsizetype blankAfter = lineText.indexOf(u' ', column);
    WordSpan span{blankBefore + 1, blankAfter < 0 ? lineText.size() : blankAfter};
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

std::optional<QString> commentLines(const QString &selection)
{
    return rewriteLines(selection, [](const QString &line) { return u'"' + line; });
}

std::optional<QString> uncommentLines(const QString &selection)
{
    return rewriteLines(selection, [](const QString &line) {
        const bool marked =
            !line.isEmpty() && (line.front() == u'*' || line.front() == u'"' || line.front() == u' ');
        return marked ? line.mid(1) : line;
    });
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

FindOutcome findInSource(const QString &text, const QString &searchText, int lastHit)
{
    const bool findNext = lastHit > 0;
    const qsizetype from = findNext ? lastHit - 1 + searchText.size() : 0;
    const qsizetype found =
        searchText.isEmpty() || from > text.size() ? -1 : text.indexOf(searchText, from, Qt::CaseInsensitive);
    if (found >= 0)
        return {int(found + 1), {}};
    const QString quoted = u'"' + searchText + u'"';
    return {0, findNext ? QStringLiteral("There are no further occurences of ") + quoted +
                              QStringLiteral(" in Memo1.")
                        : QStringLiteral("Could not find ") + quoted + QStringLiteral(" in Text.")};
}

std::optional<int> errorLineNumber(const QString &reply, int lineCount)
{
    if (!reply.contains(QStringLiteral("Line = ")))
        return std::nullopt;
    const QString text = reply.trimmed();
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
    const QString rule = u'*' + QString(69, u'-');
    return QStringList{rule, QStringLiteral("\" Hidden SourceCode."),
                       QStringLiteral("\" Please contact '") + creator + QStringLiteral("' "),
                       QStringLiteral("\" Then press 'View' button for display SourceCode."), rule}
        .join(crlf);
}

} // namespace kivo::abap
