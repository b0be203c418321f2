#pragma once

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace kivo {

class CodeEditor;
class Prompter;

// The find dialog of a source view ("Find what:", Find Next, Cancel). It searches the text of
// the editor it was last opened for, without regard to case: from the top, then just after the
// previous hit. A miss is told through the prompter. The dialog stays open beside the editor.
class SourceFindDialog final : public QDialog
{
    Q_OBJECT

public:
    SourceFindDialog(Prompter &prompter, QWidget *parent);

    QLineEdit *eFindText = nullptr;
    QPushButton *bFindNext = nullptr;
    QPushButton *bFindCancel = nullptr;

    // Shows the dialog for `editor`; the next search starts at its top.
    void openFor(CodeEditor *editor);
    // One search with the typed text; a hit is selected in the editor, which takes the focus.
    void findNext();
    CodeEditor *editor() const { return m_editor; }

private:
    Prompter &m_prompter;
    QPointer<CodeEditor> m_editor;
    int m_lastHit = 0; // 1-based position of the previous hit, 0 to start from the top
};

// Ctrl+F in `editor` opens `dialog` for it.
void installFindShortcut(CodeEditor *editor, SourceFindDialog *dialog);

} // namespace kivo
