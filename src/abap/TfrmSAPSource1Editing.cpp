// The editing aids of the ABAP source editor: comment and uncomment, keyword assistance and
// completion, find.
#include "src/abap/SourceEditing.h"
#include "src/abap/TfrmSAPSource1.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>
#include <QToolTip>

namespace kivo {

// Replaces the text2.size() characters ending at caretX with the insert text for text1, then drops
// the pending word and its tooltip.
void TfrmSAPSource1::setKeyword(qsizetype caretX, const QString &text1, const QString &text2)
{
    mEditor->replaceCharacters(caretX - text2.size(), text2.size(), abap::completionInsertText(text1));
    gvKeywordSyntax.clear();
    QToolTip::hideText();
}

// The menu is rebuilt from the current candidates, and each action captures its own entry text by
// value.
void TfrmSAPSource1::AutoCompletePopup()
{
    AutoComplete->clear();
    for (const QString &entry : giABAPKeyword_Result) {
        QAction *item = AutoComplete->addAction(entry);
        connect(item, &QAction::triggered, this, [this, entry] { AutoCompleteClick(entry); });
    }
}

void TfrmSAPSource1::AutoCompleteClick(const QString &entry)
{
    // caretColumn() is 1-based, so the column passed on is 0-based.
    const QString line = mEditor->lineText(mEditor->caretLine());
    const abap::WordSpan span = abap::wordSpanAt(line, mEditor->caretColumn() - 1);
    gvKeywordSyntax = line.mid(span.start, span.length());
    // The offset where the caret's line begins. Adding the span end gives the word's end in the
    // document, and setKeyword steps back from there by the word's length.
    const qsizetype lineStart = mEditor->caretOffset() - (mEditor->caretColumn() - 1);
    setKeyword(lineStart + span.end, entry, gvKeywordSyntax);
}

void TfrmSAPSource1::mEditorKeyUp(int key)
{
    // The candidates are rebuilt on every key release. Tab, Space and Clear end the word and leave
    // the list empty.
    giABAPKeyword_Result.clear();
    lbHint->setText(gvKeywordSyntax);
    QToolTip::hideText();
    if (key == Qt::Key_Tab || key == Qt::Key_Space || key == Qt::Key_Clear) {
        gvKeywordSyntax.clear();
        return;
    }
    gvKeywordSyntax = abap::wordAt(mEditor->lineText(mEditor->caretLine()), mEditor->caretColumn() - 1);
    lbHint->setText(gvKeywordSyntax);
    giABAPKeyword_Result = abap::keywordCandidates(giABAPKeyword, gvKeywordSyntax);
    if (giABAPKeyword_Result.isEmpty())
        return;
    const QString first = giABAPKeyword_Result.first();
    const QList<QListWidgetItem *> shown =
        lbABAPKeyword->findItems(first, Qt::MatchFixedString | Qt::MatchCaseSensitive);
    if (!shown.isEmpty())
        lbABAPKeyword->setCurrentItem(shown.first());
    // The first candidate as a hint just right of the caret, for a second.
    if (mEditor->isVisible())
        QToolTip::showText(mEditor->caretGlobalPosition() + QPoint(10, 0), first, mEditor);
    // tHintTimer clears the hint when this timer fires.
    tHint->start();
    // The menu may be open (Ctrl+Space): its entries stay until it closes.
    if (!AutoComplete->isVisible())
        AutoCompletePopup();
}

void TfrmSAPSource1::tHintTimer()
{
    gvKeywordSyntax.clear();
    QToolTip::hideText();
    // Stopping the timer makes the hint clear once for each start.
    tHint->stop();
}

void TfrmSAPSource1::mEditorDblClick()
{
    int line = 0;
    int index = 0;
    mEditor->getCursorPosition(&line, &index);
    const QString word = mEditor->wordAtLineIndex(line, index);
    lbHint->setText(word);
    if (word.isEmpty())
        return;
    const QList<QListWidgetItem *> found = lbABAPKeyword->findItems(word, Qt::MatchFixedString);
    // A word that is not a keyword clears the list's selection.
    if (found.isEmpty())
        lbABAPKeyword->setCurrentItem(nullptr);
    else
        lbABAPKeyword->setCurrentItem(found.first());
}

void TfrmSAPSource1::lbABAPKeywordDblClick()
{
    if (QListWidgetItem *item = lbABAPKeyword->currentItem())
        mEditor->replaceSelectedText(item->text());
}

void TfrmSAPSource1::bRefreshKeywordClick()
{
    // Only the displayed copy is sorted, case-insensitively; giABAPKeyword keeps its order.
    QStringList sorted = giABAPKeyword;
    sorted.sort(Qt::CaseInsensitive);
    lbABAPKeyword->clear();
    lbABAPKeyword->addItems(sorted);
}

} // namespace kivo
