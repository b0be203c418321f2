#pragma once

#include "src/util/EditorText.h"

#include <QString>
#include <QStringList>
#include <optional>

// Editing aids of the source editors, free of widgets: the screens hand in the editor's
// text and caret and apply what comes back.
namespace kivo::abap {

// The source editors' shared text routines.
using kivo::caretPositionText;
using kivo::commentLines;
using kivo::findInSource;
using kivo::FindOutcome;
using kivo::uncommentLines;

// The span of the word at the caret within one line: from just after the last blank before
// the caret up to the first blank at or after it. Only the blank delimits a word (periods,
// commas and brackets belong to it); line breaks and tabs at the edges are not part of it.
struct WordSpan
{
    qsizetype start = 0;
    qsizetype end = 0; // one past the last character

    qsizetype length() const { return end - start; }
};
WordSpan wordSpanAt(const QString &lineText, qsizetype column);
QString wordAt(const QString &lineText, qsizetype column);

// --- keyword completion -------------------------------------------------------------------

// The entries whose first characters equal the word, ignoring case, in list order. A word
// of one character or none matches nothing.
QStringList keywordCandidates(const QStringList &keywords, const QString &word);
// What Tab puts in place of the word: the first candidate, or the second when the first is
// the word itself. When the word is the only candidate it stays as typed. No value when
// there is no candidate.
std::optional<QString> tabCompletion(const QStringList &candidates, const QString &word);
// A chosen entry as it is inserted: accelerator marks ("&") removed, one blank after it.
QString completionInsertText(const QString &entry);

// --- gateway replies ----------------------------------------------------------------------

// The 1-based source line a gateway reply names ("Line = " and the number at its end); no
// value when it names none or a line outside 1..lineCount, so the reply is shown as it is.
std::optional<int> errorLineNumber(const QString &reply, int lineCount);

// The five lines both editors show instead of a protected source.
QString hiddenSourceText(const QString &creator);

} // namespace kivo::abap
