/*
 * Loads stored SAP and SQL connections by name and turns an SAP connection into a token.
 * storedObject derives the folder, file name, tag and message from the editor kind, and readStored
 * checks the downloaded text and decodes it with the kind's codec. prepareLogon and acceptToken
 * wrap the sap_logon call on either side. The plain functions download and log on on the calling
 * thread. The fetch variants run the same steps as BackgroundTasks gateway jobs and hand the
 * result to `done`; fetchConnectionToken queues its logon task from the download task's
 * completion.
 */
#include "src/connections/ConnectionActions.h"

#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/EditorBase.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"

#include <optional>

namespace kivo::connections {

namespace {

// The value type of the `content` member that Codec::loadData returns, so StoredConnection holds
// the codec's own connection type.
template <typename Codec>
using ContentOf = typename decltype(Codec::loadData(QString(), true).content)::value_type;

// What one download needs, plus the tag and message readStored checks against; it is copied by
// value into the background lambdas.
struct StoredObject
{
    gateway::Endpoint gateway;
    QString location, folder, file;
    QString tag, emptyFileMessage;

    // The transport is a parameter so the same object works with the session's transport or a
    // task's.
    gateway::GatewayResult download(gateway::Transport &transport) const
    {
        return gateway::fileDownload(transport, gateway, location, folder, file);
    }
};

StoredObject storedObject(Session &session, repository::DocumentKindId id, const QString &location,
                          const QString &name)
{
    const EditorKind kind = editorKind(id);
    return {session.gatewayEndpoint(),
            location,
            kind.folder,
            repository::repositoryFileName(name, kind.extension),
            kind.tag,
            kind.emptyFileMessage};
}

// The downloaded text as the connection editor reads it, with its messages.
template <typename Codec>
StoredConnection<ContentOf<Codec>> readStored(Session &session, const StoredObject &object,
                                              const QString &text)
{
    StoredConnection<ContentOf<Codec>> stored;
    // Text without the kind's tag, whether empty or the gateway's error, gets the empty-file
    // message and leaves `loaded` false.
    if (!repository::isDocumentOfKind(text, object.tag)) {
        session.prompter().info(repository::noDocumentMessage(object.emptyFileMessage, text));
        return stored;
    }
    const auto loaded = Codec::loadData(text, true);
    if (loaded.damaged()) {
        session.prompter().error(repository::damagedDocumentMessage);
        return stored;
    }
    // A document that decodes with no content still counts as loaded, with the connection's fields
    // left empty.
    if (loaded.content)
        stored.connection = *loaded.content;
    stored.loaded = true;
    return stored;
}

template <typename Codec>
StoredConnection<ContentOf<Codec>> loadStored(Session &session, repository::DocumentKindId id,
                                              const QString &location, const QString &name)
{
    // An empty name returns a default StoredConnection without a download or a message.
    if (name.isEmpty())
        return {};
    const StoredObject object = storedObject(session, id, location, name);
    return readStored<Codec>(session, object, object.download(session.transport()).text);
}

// The logon values when a logon can go out, after its log line; nothing otherwise.
std::optional<gateway::SapLogonValues> prepareLogon(Session &session, const QString &caption,
                                                    const QString &objectName, const SapConnection &c)
{
    // Nothing is logged when the object name or a logon value is missing.
    if (!logonReady(objectName, c))
        return std::nullopt;
    session.log(caption, QStringLiteral("Login to SAP"));
    const gateway::SapLogonValues values{
        c.applicationServer, c.systemNumber, c.systemId, c.router, c.client, c.user, c.password};
    // The log line is written before this check, so a refusal here still leaves "Login to SAP" in
    // the log.
    if (!gateway::canRequestSapToken(session.sapEndpoint(), values))
        return std::nullopt;
    return values;
}

// The logon reply: shown, logged with the token masked, and the token kept as the current one.
QString acceptToken(Session &session, const QString &caption, const gateway::GatewayResult &result)
{
    // Log lines written while the reply is accepted pass through TokenMaskingLog under the same
    // caption.
    TokenMaskingLog maskedLog(session, caption);
    const QString token = gateway::acceptSapTokenReply(maskedLog, session.prompter(), caption, result);
    // An empty token leaves the session's current token unchanged.
    if (!token.isEmpty())
        session.setSapToken({token});
    return token;
}

} // namespace

StoredConnection<SapConnection> loadSapConnection(Session &session, const QString &location,
                                                  const QString &name)
{
    return loadStored<repository::SapConnectionDocument>(session, repository::DocumentKindId::SapConnection,
                                                         location, name);
}

StoredConnection<QString> loadSqlConnection(Session &session, const QString &location, const QString &name)
{
    return loadStored<repository::SqlConnectionDocument>(session, repository::DocumentKindId::SqlConnection,
                                                         location, name);
}

QString sapConnectionCaption()
{
    return repository::documentKind(repository::DocumentKindId::SapConnection).caption;
}

QString requestSapToken(Session &session, const QString &caption, const QString &objectName,
                        const SapConnection &c)
{
    const std::optional<gateway::SapLogonValues> values = prepareLogon(session, caption, objectName, c);
    if (!values)
        return {};
    return acceptToken(session, caption,
                       gateway::sapLogon(session.transport(), session.sapEndpoint(), *values));
}

QString connectionToken(Session &session, const QString &location, const QString &name)
{
    const StoredConnection<SapConnection> stored = loadSapConnection(session, location, name);
    // A failed load leaves empty fields, so logonReady fails and the result is empty.
    return requestSapToken(session, sapConnectionCaption(), name, stored.connection);
}

namespace {

template <typename Codec>
void fetchStored(Session &session, BackgroundTasks &tasks, const QString &purpose,
                 repository::DocumentKindId id, const QString &location, const QString &name,
                 std::function<void(const StoredConnection<ContentOf<Codec>> &stored)> done)
{
    if (name.isEmpty()) {
        // Called synchronously, before any task is queued.
        done({});
        return;
    }
    const StoredObject object = storedObject(session, id, location, name);
    // The download lambda touches only its copied object and the task's transport; the completion
    // holds `session` by reference, so the session must outlive the task.
    tasks.runGateway(
        session.transport(), purpose, [object](gateway::Transport &t) { return object.download(t); },
        [&session, object, done](const gateway::GatewayResult &result) {
            done(readStored<Codec>(session, object, result.text));
        });
}

} // namespace

void fetchSapConnection(Session &session, BackgroundTasks &tasks, const QString &purpose,
                        const QString &location, const QString &name,
                        std::function<void(const StoredConnection<SapConnection> &stored)> done)
{
    fetchStored<repository::SapConnectionDocument>(
        session, tasks, purpose, repository::DocumentKindId::SapConnection, location, name, std::move(done));
}

void fetchSqlConnection(Session &session, BackgroundTasks &tasks, const QString &purpose,
                        const QString &location, const QString &name,
                        std::function<void(const StoredConnection<QString> &stored)> done)
{
    fetchStored<repository::SqlConnectionDocument>(
        session, tasks, purpose, repository::DocumentKindId::SqlConnection, location, name, std::move(done));
}

void fetchConnectionToken(Session &session, BackgroundTasks &tasks, const QString &purpose,
                          const QString &location, const QString &name,
                          std::function<void(const QString &token)> done)
{
    fetchSapConnection(
        session, tasks, purpose, location, name,
        [&session, &tasks, purpose, name, done](const StoredConnection<SapConnection> &stored) {
            const QString caption = sapConnectionCaption();
            const std::optional<gateway::SapLogonValues> values =
                prepareLogon(session, caption, name, stored.connection);
            if (!values) {
                done({});
                return;
            }
            tasks.runGateway(
                session.transport(), purpose,
                [sap = session.sapEndpoint(), values = *values](gateway::Transport &t) {
                    return gateway::sapLogon(t, sap, values);
                },
                [&session, caption, done](const gateway::GatewayResult &result) {
                    done(acceptToken(session, caption, result));
                });
        });
}

bool startSapGui(Session &session, const ProcessStarter &starter, const QString &caption,
                 const SapConnection &c, const QString &parameter)
{
    if (!sapGuiReady(c))
        return false;
    session.log(caption, QStringLiteral("Open SAP GUI"));
    const QString program = session.local().gvSapGuiExecutable;
    // With a null starter the log line is still written but nothing starts and the result is
    // false; the error is shown only when a starter returns false.
    if (starter && !starter(program, sapGuiArguments(c, parameter))) {
        session.prompter().error(QStringLiteral("SAP GUI could not be started: ") + program);
        return false;
    }
    return bool(starter);
}

} // namespace kivo::connections
