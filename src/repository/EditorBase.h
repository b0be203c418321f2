#pragma once

#include "src/repository/Document.h"
#include "src/repository/DocumentCodec.h"
#include "src/repository/DocumentKind.h"
#include "src/repository/RepositoryClient.h"

#include <QString>
#include <Qt>

#include <functional>

namespace kivo {

class BackgroundTasks;
class Session;

using repository::DocumentAttributes;

// What reading a stored document gave: its attributes, or why it cannot be read.
struct DocumentReading
{
    DocumentAttributes attributes;
    QString damage;
};

// What differs between the editors of the lifecycle: the kind's folder, extension and
// caption from the document-kind table, and the lifecycle's texts for the kind.
struct EditorKind
{
    QString caption;            // the screen's own caption, e.g. "SAP Connection"
    QString tag;                // the kind's document tag, e.g. "SAP-CONNECTION"
    QString folder;             // repository folder, e.g. "sap\connection"
    QString extension;          // as given to save and delete, upper case (".SAPC")
    QString resetQuestionStart; // "Erase connection \""
    QString viewLogEnding;      // " - View Locked SAP Connection"
    QString emptyFileMessage;   // "File is emty !!"
    bool openLocksLocation = false;
    bool openOwnObjectsOnly = true;
    // The FTP editor keeps objects without lock, object password, permanent deletion or keys;
    // a damaged object is reported but the screen stays open.
    bool reduced = false;
};

// The editor of a document kind, for all seven kinds.
EditorKind editorKind(repository::DocumentKindId id);

// Enabled/visible state of the common controls; the screen applies it to its widgets.
struct EditorUiState
{
    bool saveEnabled = false;
    bool reloadEnabled = false;
    bool deleteEnabled = false;
    bool nameEnabled = true;
    bool objectPasswordEnabled = true;  // ePassword and its "View Password" box
    bool passwordButtonVisible = false; // bPassword ("View")
    bool permanentDeleteVisible = false;
    bool contentShown = false; // the kind's content panel shown and its actions enabled
    bool passwordPanelVisible = false;
    QString info;     // lbInfo
    QString location; // lbLocation
};

enum class EditorTab { Attributes, Content };
enum class EditorCommand { None, MainAction, Reload, Save, Reset };

// The lifecycle every document editor repeats: load with the lock decision, open, reload,
// save, reset, the object-password panel (view / permanent deletion), keys and the name
// filter. A screen derives from it and supplies the widgets behind the view hooks and its
// kind's sections; the repository hooks default to the gateway through the session.
class EditorBase
{
public:
    EditorBase(Session &session, EditorKind kind);
    virtual ~EditorBase();

    EditorBase(const EditorBase &) = delete;
    EditorBase &operator=(const EditorBase &) = delete;

    // Public state other screens set or read.
    bool gvLock = true;
    QString gvCmdDesigner;
    QString gvFilenameLast;

    Session &session() const { return m_session; }
    const EditorKind &kind() const { return m_kind; }
    const EditorUiState &uiState() const { return m_ui; }
    // The caption the workspace gave the screen; log lines and tab captions start with it.
    virtual QString screenCaption() const { return m_kind.caption; }

    // Fills the screen from the stored object; `then(loaded)` runs once it is shown: false when
    // the document was damaged (the message has been shown and, unless the kind is reduced, the
    // screen closed). With repositoryTasks() the download runs off the user-interface thread.
    void loadData(const QString &objectName, bool all, std::function<void(bool loaded)> then);
    // The same, answering at once for a screen without repositoryTasks() (true while a load in
    // the background is still on its way).
    bool loadData(const QString &objectName, bool all);
    // The same for a document text read from elsewhere (a local copy).
    bool loadDocumentText(const QString &objectName, const QString &documentText, bool all);
    // The screens' loadData: with `localPC` the document is `localData` (a local copy), otherwise
    // the stored object `objectName`.
    bool loadData(const QString &objectName, const QString &localData, bool all, bool localPC);
    // Shows object `name` of `location` whole, as another screen opens one it names.
    void loadObject(const QString &location, const QString &name, std::function<void(bool loaded)> then);
    bool loadObject(const QString &location, const QString &name);

    void bOpenClick();
    void bReloadClick();
    void bSaveClick();
    void bDeleteClick();
    void bPasswordClick();
    void bPDeleteClick();
    void bOkClick();
    void bCancelClick();

    // The object browser and save-location dialog the repository flows show.
    void setRepositoryDialogs(repository::RepositoryDialogs *dialogs) { m_dialogs = dialogs; }

    // Runs the command a key stands for; true when the key was one of the editor's.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers);

    // F8, F5, Ctrl+S, Ctrl+D — Ctrl must be the only modifier held.
    static EditorCommand keyCommand(int key, Qt::KeyboardModifiers modifiers);
    // The object-name filter: outside the administrative client only letters, digits,
    // "-", "." and "_" (and Backspace) may be typed.
    static bool acceptsNameCharacter(QChar c, const QString &client);

protected:
    // True while a local copy is read: its password, protect flag and people are not taken.
    bool readingLocalCopy() const { return m_readingLocalCopy; }

    // --- the kind ---------------------------------------------------------------------
    virtual QString prepareFile() = 0;
    // Reads a stored document; with `all` it also fills the kind's content fields.
    virtual DocumentReading readDocument(const QString &documentText, bool all) = 0;
    virtual void clearContent() = 0;
    // What a load empties before it reads anything; by default the content when `all` is asked.
    virtual void prepareLoad(bool all)
    {
        if (all)
            clearContent();
    }
    virtual void runMainAction() {}
    // The content values the kind stores through the Windows-1252 code page, by field; a save
    // is refused while one of them holds a character the code page lacks.
    virtual QList<repository::DescribedField> codePageValues() const { return {}; }

    // Reads a stored document with the kind's codec and hands its content to `show` when
    // `all` is asked for and the content could be read: the body of a kind's readDocument.
    template <typename Codec, typename Show>
    static DocumentReading readWith(const QString &documentText, bool all, Show show)
    {
        const auto loaded = Codec::loadData(documentText, all);
        if (!loaded.damaged() && loaded.content)
            show(*loaded.content);
        return {loaded.attributes, loaded.damage};
    }

    // --- the view ---------------------------------------------------------------------
    // The repository location of the object (the screen's gvLocation), which the workspace
    // and other screens set before a load.
    virtual QString location() const = 0;
    virtual void setLocation(const QString &location) = 0;
    virtual QString fileName() const = 0;
    virtual void setFileName(const QString &name) = 0;
    virtual DocumentAttributes attributes() const = 0;
    virtual void setAttributes(const DocumentAttributes &attributes) = 0;
    virtual QString enteredPassword() const = 0; // ePassword2
    virtual void clearEnteredPassword() = 0;
    virtual void uiStateChanged() = 0;
    virtual void bringTabToFront(EditorTab tab) = 0;
    virtual void setTabCaption(const QString &caption) = 0;
    virtual void focusFileName() = 0;
    virtual void closeScreen() = 0;

    // --- the repository -----------------------------------------------------------------
    // Where the repository requests run. Without a helper (the default) they run here through
    // the hooks below while the screen waits. A screen that returns its tasks() has the download
    // and the save and delete flows run off the user-interface thread (the hooks below are then
    // not asked), with their questions, windows and log lines here in their order.
    virtual BackgroundTasks *repositoryTasks() { return nullptr; }
    virtual QString downloadObject(const QString &location, const QString &folder, const QString &fileName);
    // Lets the user pick an object and its location; no name when nothing was chosen.
    virtual repository::ObjectChoice chooseObject(const QString &location, const QString &folder,
                                                  bool lockLocation, bool ownObjectsOnly);
    // Called as a save starts, before the save flow asks anything (a kind's log line).
    virtual void saveStarting() {}
    virtual repository::SaveOutcome storeObject(const QString &location, const QString &folder,
                                                const QString &extension, const QString &objectName,
                                                const QString &documentText);
    virtual QString removeObject(const QString &location, const QString &folder, const QString &extension,
                                 const QString &objectName);

    void log(const QString &text) const;
    // Who saves now, for the attribute section's stamps.
    repository::SaveStamp saveStamp() const;
    void setContentShown(bool shown);
    void publishUiState();

private:
    void resetForLoad(bool all);
    bool showDocument(const QString &text, bool all);
    // The repository requests, on repositoryTasks() or through the hooks.
    void fetchObject(const QString &location, const QString &folder, const QString &fileName,
                     std::function<void(const QString &)> done);
    void saveObject(const QString &location, const QString &objectName, const QString &documentText,
                    std::function<void(const repository::SaveOutcome &)> done);
    void deleteObject(const QString &location, const QString &objectName,
                      std::function<void(const QString &)> done);
    template <typename Flow, typename Done>
    void runRepositoryFlow(BackgroundTasks &tasks, const QString &purpose, Flow flow, Done done);
    void applyAccess(const DocumentAttributes &loaded);
    void openPasswordPanel(const QString &command);

    Session &m_session;
    EditorKind m_kind;
    EditorUiState m_ui;
    repository::RepositoryDialogs *m_dialogs = nullptr;
    bool m_readingLocalCopy = false;
};

} // namespace kivo
