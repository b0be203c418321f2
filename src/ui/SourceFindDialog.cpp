/*
 * Builds the find dialog of a source editor and runs its searches. openFor binds the dialog to one
 * editor and resets the last hit. Each Find Next passes the editor's text, the typed text and that
 * hit to findInSource, then selects the hit in the editor or reports the miss through the
 * prompter. The last hit is the only state kept between searches.
 */
#include "src/ui/SourceFindDialog.h"

#include "src/ui/CodeEditor.h"
#include "src/ui/Widgets.h"
#include "src/util/EditorText.h"
#include "src/util/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>

namespace kivo {

SourceFindDialog::SourceFindDialog(Prompter &prompter, QWidget *parent)
    : QDialog(parent)
    , m_prompter(prompter)
{
    setObjectName(QStringLiteral("FindDialog1"));
    setWindowTitle(QStringLiteral("Find"));
    auto *layout = new QHBoxLayout(this);
    eFindText = lineEdit(this, "eFindText");
    bFindNext = button(this, "bFindNext", QStringLiteral("Find Next"));
    bFindNext->setDefault(true);
    bFindCancel = button(this, "bFindCancel", QStringLiteral("Cancel"));
    layout->addWidget(new QLabel(QStringLiteral("Find what:"), this));
    layout->addWidget(eFindText, 1);
    layout->addWidget(bFindNext);
    layout->addWidget(bFindCancel);
    connect(bFindNext, &QPushButton::clicked, this, [this] { findNext(); });
    connect(bFindCancel, &QPushButton::clicked, this, &QDialog::hide);
}

void SourceFindDialog::openFor(CodeEditor *editor)
{
    m_editor = editor;
    // Zero makes the next search start at the top, not after a hit found in another editor's text.
    m_lastHit = 0;
    show();
    raise();
    activateWindow();
    eFindText->setFocus();
}

void SourceFindDialog::findNext()
{
    if (!m_editor)
        return;
    const QString searchText = eFindText->text();
    const FindOutcome outcome = findInSource(m_editor->sourceText(), searchText, m_lastHit);
    // A miss stores zero, so the search after a miss begins again at the top.
    m_lastHit = outcome.hit;
    if (outcome.hit == 0) {
        m_prompter.error(outcome.missMessage);
        return;
    }
    // The hit is 1-based, so a hit at 5 selects from character 4 for the length of the search
    // text.
    m_editor->selectCharacters(outcome.hit - 1, searchText.size());
    m_editor->setFocus();
}

void installFindShortcut(CodeEditor *editor, SourceFindDialog *dialog)
{
    auto *find = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), editor);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QShortcut::activated, dialog, [editor, dialog] { dialog->openFor(editor); });
}

} // namespace kivo
