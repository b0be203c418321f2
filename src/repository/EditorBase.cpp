/*
 * Implements the lifecycle shared by the document editors: editorKind builds a screen's per-kind
 * settings from the kind table and a text table, and EditorBase drives load, open, reload, save,
 * reset, the object-password panel and keys through virtual hooks the screen supplies. A load
 * resets the controls to locked, fetches the document on repositoryTasks() or synchronously
 * through downloadObject, reads it through readDocument and then applies the access decision.
 * Control state lives in m_ui and reaches the widgets only through publishUiState, so each change
 * publishes afterwards. gvCmdDesigner and gvFilenameLast carry state from one click to the next.
 */
#include "src/repository/EditorBase.h"

#include "src/gateway/WebServicesQOR.h"
#include "src/repository/AccessRules.h"
#include "src/repository/RepositoryClient.h"
#include "src/session/Session.h"
#include "src/session/SessionFlow.h"

namespace kivo {

// Takes caption, tag and folder from the kind table as they are. The three lifecycle texts come
// from the table below by id, and a kind with no row there keeps them empty.
EditorKind editorKind(repository::DocumentKindId id)
{
    using repository::DocumentKindId;
    struct Texts
    {
        DocumentKindId id;
        const char16_t *resetQuestionStart;
        const char16_t *viewLogEnding;
        const char16_t *emptyFileMessage;
    };
    // The lifecycle's texts per kind, as the editors have always shown them (typos included).
    static const Texts texts[] = {
        {DocumentKindId::SapConnection, u"Erase connection \"", u" - View Locked SAP Connection",
         u"File is emty !!"},
        {DocumentKindId::SqlConnection, u"Erase connection \"", u" - View Locked ODBC Connection String",
         u"File is emty !!"},
        {DocumentKindId::FtpConnection, u"Erase connection \"", u"", u"File is empty !!"},
        {DocumentKindId::SapSource, u"Erase source \"", u" - View Locked Source Code", u"File is empty !!"},
        {DocumentKindId::SqlSource, u"Erase SQL Statement \"", u" - View Locked SQL Statement",
         u"File is empty !!"},
        {DocumentKindId::Outbound, u"Erase connection \"", u"", u"File is emty !!"},
        {DocumentKindId::SwfDesigner, u"Erase source \"", u"", u"File is empty !!"},
    };
    const repository::DocumentKind &document = repository::documentKind(id);
    EditorKind kind;
    kind.caption = document.caption;
    kind.tag = document.tag;
    kind.folder = document.folder;
    // Upper-cased here, so ".sapc" becomes ".SAPC"; repositoryFileName lower-cases it again when
    // the stored file name is built.
    kind.extension = document.extension.toUpper();
    for (const Texts &t : texts) {
        if (t.id == id) {
            kind.resetQuestionStart = QString::fromUtf16(t.resetQuestionStart);
            kind.viewLogEnding = QString::fromUtf16(t.viewLogEnding);
            kind.emptyFileMessage = QString::fromUtf16(t.emptyFileMessage);
        }
    }
    if (id == DocumentKindId::FtpConnection) {
        // Every user's FTP connections are listed at first; the editor keeps objects without
        // lock, object password, permanent deletion or keys.
        kind.openOwnObjectsOnly = false;
        // Only this kind is reduced; resetForLoad, showDocument, bOpenClick, bSaveClick,
        // bDeleteClick and handleKey all branch on the flag.
        kind.reduced = true;
    }
    return kind;
}

EditorBase::EditorBase(Session &session, EditorKind kind)
    : m_session(session)
    , m_kind(std::move(kind))
{
}

EditorBase::~EditorBase() = default;

void EditorBase::log(const QString &text) const
{
    m_session.log(screenCaption(), text);
}

// The fields in order are the account's e-mail, the clock's current time, and the machine's IP
// address and host name.
repository::SaveStamp EditorBase::saveStamp() const
{
    return {m_session.account().gvEmail, m_session.clock().now(), m_session.machine().gvIPAddress,
            m_session.machine().gvHostName};
}

void EditorBase::publishUiState()
{
    uiStateChanged();
}

void EditorBase::setContentShown(bool shown)
{
    m_ui.contentShown = shown;
    publishUiState();
}

// Every load starts locked, with the common controls disabled and the attributes at their
// defaults, before prepareLoad empties the content. Nothing from the previous object stays visible
// or editable while the new one is on its way.
void EditorBase::resetForLoad(bool all)
{
    gvLock = true;
    m_ui.location = location();
    m_ui.info.clear();
    m_ui.saveEnabled = m_ui.reloadEnabled = m_ui.deleteEnabled = false;
    m_ui.objectPasswordEnabled = true;
    m_ui.passwordButtonVisible = false;
    m_ui.permanentDeleteVisible = false;
    m_ui.nameEnabled = true;
    m_ui.contentShown = false;
    setAttributes(DocumentAttributes{});
    prepareLoad(all);
    if (m_kind.reduced) {
        // No lock on this kind: everything stays usable whatever is loaded.
        gvLock = false;
        m_ui.saveEnabled = m_ui.reloadEnabled = m_ui.deleteEnabled = true;
        m_ui.contentShown = true;
    }
    // One publish after all the changes, so the screen never sees a half-reset state.
    publishUiState();
}

void EditorBase::applyAccess(const DocumentAttributes &loaded)
{
    // The decision is based on the current user's e-mail and client, the creator stored in the
    // document, the screen's location and the stored protect flag.
    const repository::AccessDecision access =
        repository::decideAccess({m_session.account().gvEmail, loaded.createdBy, m_session.account().gvClient,
                                  location(), loaded.protect});
    gvLock = access.locked;
    const bool open = !access.locked;
    m_ui.saveEnabled = m_ui.reloadEnabled = m_ui.deleteEnabled = open;
    m_ui.objectPasswordEnabled = open;
    m_ui.passwordButtonVisible = access.lockedByProtect;
    m_ui.info = access.locked ? QStringLiteral("Protected") : QStringLiteral("Open");
    m_ui.permanentDeleteVisible = access.mayDeletePermanently;
    m_ui.contentShown = open;
    m_ui.nameEnabled = true;
    // A document created by someone else disables the name, save, reload, reset and
    // object-password controls even when it is not locked; only the content stays shown.
    if (access.foreignCreator) {
        m_ui.nameEnabled = false;
        m_ui.saveEnabled = m_ui.reloadEnabled = m_ui.deleteEnabled = false;
        m_ui.objectPasswordEnabled = false;
    }
    publishUiState();
    // The tab switch comes after publishing, so the View button, shown when the lock comes from
    // the protect flag, is already in place.
    if (access.locked)
        bringTabToFront(EditorTab::Attributes);
}

void EditorBase::loadData(const QString &objectName, bool all, std::function<void(bool)> then)
{
    resetForLoad(all);
    // An empty name leaves the freshly reset screen as it is and reports success at once, on the
    // calling thread.
    if (objectName.isEmpty()) {
        if (then)
            then(true);
        return;
    }
    // The callback may run later, so it captures `all` and `then` by value and the editor only by
    // pointer; the editor has to outlive the download.
    fetchObject(location(), m_kind.folder, repository::repositoryFileName(objectName, m_kind.extension),
                [this, all, then = std::move(then)](const QString &text) {
                    const bool shown = showDocument(text, all);
                    if (then)
                        then(shown);
                });
}

bool EditorBase::loadData(const QString &objectName, bool all)
{
    // The answer of a load that ended at once; a load in the background answers through `then`.
    auto shown = std::make_shared<bool>(true);
    // The flag sits in a shared pointer because the callback may run after this function has
    // returned. A plain local would then no longer exist when the callback writes to it.
    loadData(objectName, all, [shown](bool loaded) { *shown = loaded; });
    return *shown;
}

bool EditorBase::loadDocumentText(const QString &objectName, const QString &documentText, bool all)
{
    resetForLoad(all);
    if (objectName.isEmpty())
        return true;
    // The flag is raised only around showDocument, so the kind's readDocument sees it through
    // readingLocalCopy() and no other call does.
    m_readingLocalCopy = true;
    const bool shown = showDocument(documentText, all);
    m_readingLocalCopy = false;
    return shown;
}

bool EditorBase::loadData(const QString &objectName, const QString &localData, bool all, bool localPC)
{
    return localPC ? loadDocumentText(objectName, localData, all) : loadData(objectName, all);
}

bool EditorBase::showDocument(const QString &text, bool all)
{
    // No answer, or an answer that is no document of this kind (the gateway's error text):
    // the screen stays locked and empty, and the user reads what the gateway said.
    if (!repository::isDocumentOfKind(text, m_kind.tag)) {
        m_session.prompter().info(repository::noDocumentMessage(m_kind.emptyFileMessage, text));
        // Returning true keeps such an answer apart from damage: the screen stays locked from
        // resetForLoad and is not closed.
        return true;
    }

    const DocumentReading reading = readDocument(text, all);
    if (!reading.damage.isEmpty()) {
        // A damaged document relocks even a reduced kind, which resetForLoad had unlocked; only
        // non-reduced screens are closed.
        gvLock = true;
        m_session.prompter().error(repository::damagedDocumentMessage);
        if (!m_kind.reduced)
            closeScreen();
        return false;
    }
    // The attributes are set before the access decision is applied. A reduced kind skips that
    // decision and stays unlocked from resetForLoad.
    setAttributes(reading.attributes);
    if (!m_kind.reduced)
        applyAccess(reading.attributes);
    return true;
}

// Location and name are set before loading with all=true, so this load and any later Reload or
// Save use the object the other screen named.
void EditorBase::loadObject(const QString &location, const QString &name, std::function<void(bool)> then)
{
    setLocation(location);
    setFileName(name);
    loadData(name, true, std::move(then));
}

bool EditorBase::loadObject(const QString &location, const QString &name)
{
    setLocation(location);
    setFileName(name);
    return loadData(name, true);
}

void EditorBase::bOpenClick()
{
    const repository::ObjectChoice choice =
        chooseObject(location(), m_kind.folder, m_kind.openLocksLocation, m_kind.openOwnObjectsOnly);
    if (!choice.chosen())
        return;
    setLocation(choice.location);
    setFileName(choice.name);
    // Remembered as the last opened name; bDeleteClick keeps the attributes only while the typed
    // name still equals it.
    gvFilenameLast = choice.name;
    loadData(choice.name, true, [this, name = choice.name](bool loaded) {
        if (!loaded)
            return;
        // A locked object opens on Attributes, where the password panel is reached; an open one
        // opens on its content.
        if (!m_kind.reduced)
            bringTabToFront(gvLock ? EditorTab::Attributes : EditorTab::Content);
        setTabCaption(screenCaption() + QStringLiteral(" : ") + name);
    });
}

void EditorBase::bReloadClick()
{
    const QString name = fileName();
    loadData(name, true, [this, name](bool loaded) {
        if (loaded)
            setTabCaption(screenCaption() + QStringLiteral(" : ") + name);
    });
}

void EditorBase::bSaveClick()
{
    const QString name = fileName();
    if (name.isEmpty()) {
        if (m_kind.reduced) {
            // The repository flow refuses the empty name with its own message; reloading
            // nothing afterwards would only wipe what the user typed.
            saveObject(location(), name, prepareFile(), [](const repository::SaveOutcome &) {});
            return;
        }
        m_session.prompter().info(QStringLiteral("Please enter filename !!"));
        focusFileName();
        return;
    }
    // The code-page check comes after the name check and before anything is sent, so a refused
    // save leaves both the screen and the store untouched.
    const QString refusal = repository::codePageRefusal(codePageValues());
    if (!refusal.isEmpty()) {
        m_session.prompter().error(refusal);
        return;
    }
    saveObject(location(), name, prepareFile(), [this, name](const repository::SaveOutcome &saved) {
        setLocation(saved.location);
        // Nothing stored (cancelled, refused by the gateway, no answer): reading the attributes
        // back would only replace what the user typed with the stored values, or with nothing.
        if (!saved.stored())
            return;
        // Reloads with all=false, so readDocument fills only the attributes, such as the new
        // change stamps. The default prepareLoad leaves the typed content in place.
        loadData(name, false, [this, name](bool loaded) {
            if (loaded)
                setTabCaption(screenCaption() + QStringLiteral(" : ") + name);
        });
    });
}

void EditorBase::bDeleteClick()
{
    const QString name = fileName();
    // Reset only empties the screen, as "(Not File)" in the question says; nothing is sent to the
    // repository.
    if (!m_session.prompter().confirm(m_kind.resetQuestionStart + name + QStringLiteral("\" ? (Not File)")))
        return;
    DocumentAttributes values = attributes();
    // After opening "A" and typing "B" the attributes go back to their defaults, while resetting
    // "A" keeps them apart from the long text. A reduced kind always gets the defaults.
    if (m_kind.reduced || name != gvFilenameLast)
        values = DocumentAttributes{};
    values.longText.clear();
    setAttributes(values);
    clearContent();
}

void EditorBase::openPasswordPanel(const QString &command)
{
    clearEnteredPassword();
    // The command stays in gvCmdDesigner until OK, which then either shows the content ("view") or
    // deletes permanently ("delete").
    gvCmdDesigner = command;
    m_ui.passwordPanelVisible = true;
    publishUiState();
}

void EditorBase::bPasswordClick()
{
    openPasswordPanel(QStringLiteral("view"));
}

void EditorBase::bPDeleteClick()
{
    openPasswordPanel(QStringLiteral("delete"));
}

void EditorBase::bOkClick()
{
    // This is the object password of the attributes on screen, the one read at load; an object
    // without one cannot be opened through the panel.
    const QString password = attributes().objectPassword;
    if (password.isEmpty()) {
        m_session.prompter().info(QStringLiteral("Password is empty !!"));
        return;
    }
    if (enteredPassword() != password) {
        // On a wrong password the prompter pauses before the message and the panel closes, so each
        // new try goes through the button again.
        m_session.prompter().pause(1000);
        m_session.prompter().info(QStringLiteral("Wrong password !!"));
        m_ui.passwordPanelVisible = false;
        publishUiState();
        return;
    }
    m_ui.passwordPanelVisible = false;
    const QString name = fileName();
    if (gvCmdDesigner == QLatin1String("view")) {
        m_ui.contentShown = true;
        publishUiState();
        // Kinds without a view ending (the web design) log nothing when shown.
        if (!m_kind.viewLogEnding.isEmpty())
            log(name + QStringLiteral(" (") + location() + QStringLiteral(")") + m_kind.viewLogEnding);
    } else if (gvCmdDesigner == QLatin1String("delete")) {
        publishUiState();
        // Only the exact reply "succeed" clears the name and reloads with an empty name, which
        // resets the screen without a download.
        deleteObject(location(), name, [this](const QString &reply) {
            if (reply == QLatin1String("succeed")) {
                setFileName(QString());
                loadData(QString(), true);
            }
        });
    } else {
        publishUiState();
    }
}

void EditorBase::bCancelClick()
{
    m_ui.passwordPanelVisible = false;
    publishUiState();
}

EditorCommand EditorBase::keyCommand(int key, Qt::KeyboardModifiers modifiers)
{
    // The keypad flag says where a key sits, not what the user holds.
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    // Only an exact match counts: Ctrl+Shift+S gives None because Shift is held too, while F5
    // carrying the keypad flag still gives Reload.
    if (held == Qt::NoModifier) {
        if (key == Qt::Key_F8)
            return EditorCommand::MainAction;
        if (key == Qt::Key_F5)
            return EditorCommand::Reload;
    }
    if (held == Qt::ControlModifier) {
        if (key == Qt::Key_S)
            return EditorCommand::Save;
        if (key == Qt::Key_D)
            return EditorCommand::Reset;
    }
    return EditorCommand::None;
}

bool EditorBase::handleKey(int key, Qt::KeyboardModifiers modifiers)
{
    // A reduced kind handles no keys and reports each one as not its own.
    if (m_kind.reduced)
        return false;
    const EditorCommand command = keyCommand(key, modifiers);
    // A key may do what its button may; on a screen with nothing loaded yet (no creator
    // known) saving, reloading and resetting a typed name stay possible.
    const bool nothingLoaded = attributes().createdBy.isEmpty();
    // Every recognised command returns true even when the button state keeps it from running, so
    // such a key counts as the editor's either way.
    switch (command) {
    case EditorCommand::None:
        return false;
    case EditorCommand::MainAction:
        if (m_ui.contentShown)
            runMainAction();
        return true;
    case EditorCommand::Reload:
        if (m_ui.reloadEnabled || nothingLoaded)
            bReloadClick();
        return true;
    case EditorCommand::Save:
        if (m_ui.saveEnabled || nothingLoaded)
            bSaveClick();
        return true;
    case EditorCommand::Reset:
        if (m_ui.deleteEnabled || nothingLoaded)
            bDeleteClick();
        return true;
    }
    return false;
}

bool EditorBase::acceptsNameCharacter(QChar c, const QString &client)
{
    // In the client "qor" any character may be typed.
    if (client == QLatin1String("qor"))
        return true;
    const char16_t u = c.unicode();
    if (u == u'\b' || u == u'-' || u == u'.' || u == u'_')
        return true;
    // Only ASCII letters and digits pass here, so "ä" or a space is refused outside that client.
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

void EditorBase::fetchObject(const QString &location, const QString &folder, const QString &fileName,
                             std::function<void(const QString &)> done)
{
    BackgroundTasks *tasks = repositoryTasks();
    // Without tasks the download runs through the downloadObject hook on this thread, and `done`
    // is called before fetchObject returns.
    if (!tasks)
        return done(downloadObject(location, folder, fileName));
    // With tasks the gateway download runs on a worker and only its result text reaches `done`;
    // showDocument then decides whether that text is a document.
    tasks->runGateway(
        m_session.transport(), QStringLiteral("load"),
        [endpoint = m_session.gatewayEndpoint(), location, folder, fileName](gateway::Transport &t) {
            return gateway::fileDownload(t, endpoint, location, folder, fileName);
        },
        [done = std::move(done)](const gateway::GatewayResult &result) { done(result.text); });
}

// Runs `flow(session, dialogs)` (a repository flow) off the user-interface thread: its questions,
// windows and log lines come to this thread in their order while its requests run on a worker.
template <typename Flow, typename Done>
void EditorBase::runRepositoryFlow(BackgroundTasks &tasks, const QString &purpose, Flow flow, Done done)
{
    // The dialogs pointer is copied into the task, so the screen's RepositoryDialogs must stay
    // alive until the flow ends. Each run wraps them in OwnerThreadDialogs together with the
    // task's control.
    runSessionFlow(
        tasks, m_session, purpose,
        [flow = std::move(flow), dialogs = m_dialogs](Session &s, const TaskControl &control) {
            repository::OwnerThreadDialogs ownerDialogs(*dialogs, control);
            return flow(s, ownerDialogs);
        },
        std::move(done));
}

void EditorBase::saveObject(const QString &location, const QString &objectName, const QString &documentText,
                            std::function<void(const repository::SaveOutcome &)> done)
{
    saveStarting();
    BackgroundTasks *tasks = repositoryTasks();
    // The background flow needs both a helper and dialogs; if either is missing, the storeObject
    // hook runs on this thread and `done` is called at once.
    if (!tasks || !m_dialogs)
        return done(storeObject(location, m_kind.folder, m_kind.extension, objectName, documentText));
    runRepositoryFlow(
        *tasks, QStringLiteral("save"),
        [location, folder = m_kind.folder, extension = m_kind.extension, objectName,
         documentText](Session &s, repository::RepositoryDialogs &dialogs) {
            return repository::RepositoryClient(s, dialogs)
                .saveObject(location, folder, extension, objectName, documentText);
        },
        std::move(done));
}

void EditorBase::deleteObject(const QString &location, const QString &objectName,
                              std::function<void(const QString &)> done)
{
    BackgroundTasks *tasks = repositoryTasks();
    // As in saveObject, the background flow needs both; otherwise removeObject answers here and
    // its reply goes straight to `done`.
    if (!tasks || !m_dialogs)
        return done(removeObject(location, m_kind.folder, m_kind.extension, objectName));
    runRepositoryFlow(
        *tasks, QStringLiteral("delete"),
        [location, folder = m_kind.folder, extension = m_kind.extension,
         objectName](Session &s, repository::RepositoryDialogs &dialogs) {
            return repository::RepositoryClient(s, dialogs)
                .deleteObject(location, folder, extension, objectName);
        },
        std::move(done));
}

repository::ObjectChoice EditorBase::chooseObject(const QString &location, const QString &folder,
                                                  bool lockLocation, bool ownObjectsOnly)
{
    // Without dialogs no object can be picked, and the empty choice makes bOpenClick return
    // without loading.
    if (!m_dialogs)
        return {};
    return repository::RepositoryClient(m_session, *m_dialogs)
        .openObject({location, folder, lockLocation, ownObjectsOnly});
}

repository::SaveOutcome EditorBase::storeObject(const QString &location, const QString &folder,
                                                const QString &extension, const QString &objectName,
                                                const QString &documentText)
{
    // Without dialogs nothing is sent: the outcome carries only the location, which bSaveClick's
    // callback sets back on the screen.
    if (!m_dialogs)
        return {{}, location};
    return repository::RepositoryClient(m_session, *m_dialogs)
        .saveObject(location, folder, extension, objectName, documentText);
}

QString EditorBase::removeObject(const QString &location, const QString &folder, const QString &extension,
                                 const QString &objectName)
{
    // Without dialogs the reply is empty, never "succeed", so bOkClick leaves the screen as it is.
    if (!m_dialogs)
        return {};
    return repository::RepositoryClient(m_session, *m_dialogs)
        .deleteObject(location, folder, extension, objectName);
}

QString EditorBase::downloadObject(const QString &location, const QString &folder, const QString &fileName)
{
    // Blocks the calling thread until the gateway answers; fetchObject uses it only when
    // repositoryTasks() gives no helper.
    return gateway::fileDownload(m_session.transport(), m_session.gatewayEndpoint(), location, folder,
                                 fileName)
        .text;
}

} // namespace kivo
