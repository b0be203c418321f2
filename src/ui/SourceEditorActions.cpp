/*
 * Gathers the editing actions shared by source screens: commenting and uncommenting the selection,
 * text search, Ctrl shortcuts, and saving or loading a local copy through LocalCopy's name,
 * document, log and load members. buildSourceActions must run before any other method, because the
 * others use the editor and the find dialog it sets. FSelPos carries the 1-based position of the
 * last hit from one search call to the next.
 */
#include "src/ui/SourceEditorActions.h"

#include "src/ui/CodeEditor.h"
#include "src/ui/SourceFindDialog.h"
#include "src/util/EditorText.h"
#include "src/util/LocalTextFile.h"
#include "src/util/Prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>

#include <algorithm>

namespace kivo {

SourceEditorActions::SourceEditorActions(Prompter &prompter)
    : m_prompter(prompter)
{
}

SourceEditorActions::~SourceEditorActions() = default;

void SourceEditorActions::buildSourceActions(QWidget *owner, CodeEditor *editor, LocalCopy localCopy)
{
    m_editor = editor;
    m_localCopy = std::move(localCopy);
    // The dialog's Find Next runs the same find step on its own position; FindDialog1Find keeps
    // the screens' FSelPos for callers that hand in the text.
    m_findDialog = new SourceFindDialog(m_prompter, owner);
    FindDialog1 = m_findDialog;
    eFindText = m_findDialog->eFindText;
}

void SourceEditorActions::Comment()
{
    // An empty optional leaves the selection as it is.
    if (const std::optional<QString> lines = commentLines(m_editor->selectedText()))
        m_editor->replaceSelectedText(*lines);
}

void SourceEditorActions::UnComment()
{
    if (const std::optional<QString> lines = uncommentLines(m_editor->selectedText()))
        m_editor->replaceSelectedText(*lines);
}

void SourceEditorActions::FindDialog1Find(const QString &searchText)
{
    const FindOutcome outcome = findInSource(m_editor->sourceText(), searchText, FSelPos);
    // A miss stores 0, so the next search starts over from the top.
    FSelPos = outcome.hit;
    if (outcome.hit == 0) {
        m_prompter.error(outcome.missMessage);
        return;
    }
    // The hit is 1-based, and selectCharacters takes a 0-based offset.
    m_editor->selectCharacters(outcome.hit - 1, searchText.size());
    m_editor->setFocus();
}

bool SourceEditorActions::handleSourceKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Only plain Ctrl counts, with the keypad flag ignored; Ctrl+Shift or Ctrl+Alt leaves the key
    // to others.
    if ((modifiers & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    switch (key) {
    case Qt::Key_Comma:
        Comment();
        return true;
    case Qt::Key_Period:
        UnComment();
        return true;
    case Qt::Key_F:
        // A fresh find starts from the top, not after the last hit.
        FSelPos = 0;
        m_findDialog->openFor(m_editor);
        return true;
    default:
        return false;
    }
}

bool SourceEditorActions::screenKeyWins(const QKeyEvent &key, std::initializer_list<int> more)
{
    // True for plain Ctrl with S, D, F, comma or period, or any key in `more`, so a screen can
    // give these keys priority over the editor.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier)
        return false;
    static const int ours[] = {Qt::Key_S, Qt::Key_D, Qt::Key_F, Qt::Key_Comma, Qt::Key_Period};
    return std::find(std::begin(ours), std::end(ours), key.key()) != std::end(ours) ||
           std::find(more.begin(), more.end(), key.key()) != more.end();
}

void SourceEditorActions::bSaveToLocalClick()
{
    QString path =
        m_prompter.chooseSaveFile(QStringLiteral("SAP ABAP"), m_localCopy.name(), m_localCopy.filter);
    if (path.isEmpty())
        return;
    // The extension is added only when it appears nowhere in the chosen path.
    if (!path.contains(m_localCopy.extension))
        path += m_localCopy.extension;
    QFile file(path);
    // A failed open and a failed write both give the same error, and nothing is logged.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(encodeLocalText(m_localCopy.document())) < 0) {
        m_prompter.error(QStringLiteral("File could not be written: ") + path);
        return;
    }
    m_localCopy.log(QStringLiteral("Saved to ") + path);
}

void SourceEditorActions::bLoadFromLocalClick()
{
    const QString path = m_prompter.chooseOpenFile(QStringLiteral("SAP ABAP"), QString(), m_localCopy.filter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_prompter.error(QStringLiteral("File could not be read: ") + path);
        return;
    }
    const QString text = decodeLocalText(file.readAll());
    // The file name without the extension becomes the copy's name.
    m_localCopy.load(QFileInfo(path).fileName().remove(m_localCopy.extension), text);
}

} // namespace kivo
