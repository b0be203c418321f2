#include "src/connections/ConnectionActions.h"

#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/EditorBase.h"
#include "src/repository/SqlConnectionDocument.h"
#include "src/session/Session.h"

namespace kivo::connections {

namespace {

template <typename Codec>
auto loadStored(Session &session, repository::DocumentKindId id, const QString &location, const QString &name)
{
    using Content = typename decltype(Codec::loadData(QString(), true).content)::value_type;
    StoredConnection<Content> stored;
    if (name.isEmpty())
        return stored;
    const EditorKind kind = editorKind(id);
    const QString text =
        gateway::fileDownload(session.transport(), session.gatewayEndpoint(), location, kind.folder,
                              repository::repositoryFileName(name, kind.extension))
            .text;
    if (!repository::isDocumentOfKind(text, kind.tag)) {
        session.prompter().info(repository::noDocumentMessage(kind.emptyFileMessage, text));
        return stored;
    }
    const auto loaded = Codec::loadData(text, true);
    if (loaded.damaged()) {
        session.prompter().error(repository::damagedDocumentMessage);
        return stored;
    }
    if (loaded.content)
        stored.connection = *loaded.content;
    stored.loaded = true;
    return stored;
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
    if (!logonReady(objectName, c))
        return {};
    session.log(caption, QStringLiteral("Login to SAP"));
    const gateway::SapLogonValues values{
        c.applicationServer, c.systemNumber, c.systemId, c.router, c.client, c.user, c.password};
    // The reply carries the token: the log gets it masked.
    TokenMaskingLog maskedLog(session, caption);
    const QString token = gateway::getSAPToken(session.transport(), maskedLog, session.prompter(), caption,
                                               session.sapEndpoint(), values);
    if (!token.isEmpty())
        session.setSapToken({token});
    return token;
}

QString connectionToken(Session &session, const QString &location, const QString &name)
{
    const StoredConnection<SapConnection> stored = loadSapConnection(session, location, name);
    return requestSapToken(session, sapConnectionCaption(), name, stored.connection);
}

bool startSapGui(Session &session, const ProcessStarter &starter, const QString &caption,
                 const SapConnection &c, const QString &parameter)
{
    if (!sapGuiReady(c))
        return false;
    session.log(caption, QStringLiteral("Open SAP GUI"));
    const QString program = session.local().gvSapGuiExecutable;
    if (starter && !starter(program, sapGuiArguments(c, parameter))) {
        session.prompter().error(QStringLiteral("SAP GUI could not be started: ") + program);
        return false;
    }
    return bool(starter);
}

} // namespace kivo::connections
