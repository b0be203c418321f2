#pragma once

#include <QString>
#include <Qt>

#include <functional>

class QDialog;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace kivo {

class CodeEditor;
class Prompter;
class SourceFindDialog;

// What the source editors (ABAP, SQL) do alike around their CodeEditor, under the names their
// screens have always had: comment and uncomment the selected lines (Ctrl+, and Ctrl+.), the
// find dialog and its step (Ctrl+F), and a local copy of the document in a file of the kind's
// extension. A screen derives from it beside its editor base and wires it once its editor is
// built.
class SourceEditorActions
{
public:
    QDialog *FindDialog1 = nullptr;
    QLineEdit *eFindText = nullptr;
    int FSelPos = 0; // 1-based position of the last find hit; 0 starts from the top

    void Comment();
    void UnComment();
    void FindDialog1Find(const QString &searchText);
    void bSaveToLocalClick();
    void bLoadFromLocalClick();

protected:
    // The kind's local copy: its file filter ("SQL (*.sql)") and extension (".sql"), the
    // object name it is offered under, the document to write, what to do with a document read
    // back (name without the extension, text), and where "Saved to PATH" is logged.
    struct LocalCopy
    {
        QString filter;
        QString extension;
        std::function<QString()> name;
        std::function<QString()> document;
        std::function<void(const QString &name, const QString &text)> load;
        std::function<void(const QString &line)> log;
    };

    explicit SourceEditorActions(Prompter &prompter);
    virtual ~SourceEditorActions();
    SourceEditorActions(const SourceEditorActions &) = delete;
    SourceEditorActions &operator=(const SourceEditorActions &) = delete;

    // Makes the find dialog (a SourceFindDialog, child of `owner`) and wires everything to
    // `editor`.
    void buildSourceActions(QWidget *owner, CodeEditor *editor, LocalCopy localCopy);
    // Ctrl+, Ctrl+. and Ctrl+F in the editor; true when the key was one of them.
    bool handleSourceKey(int key, Qt::KeyboardModifiers modifiers);
    // Whether the screen's Ctrl key wins over the editor's own binding (Ctrl+D duplicates a line
    // there): Ctrl+S, Ctrl+D, Ctrl+F, Ctrl+, and Ctrl+. and the kind's `more` keys.
    static bool screenKeyWins(const QKeyEvent &key, std::initializer_list<int> more = {});

private:
    Prompter &m_prompter;
    CodeEditor *m_editor = nullptr;
    SourceFindDialog *m_findDialog = nullptr;
    LocalCopy m_localCopy;
};

} // namespace kivo
