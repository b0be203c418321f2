#include "server/GatewayServer.h"

#include "server/core/Framing.h"
#include "server/core/HttpFront.h"
#include "server/sap/SapHandler.h"
#include "server/sql/SqlHandler.h"

namespace kivo::server {

GatewayServer::GatewayServer(GatewayConfig config)
    : m_config(std::move(config))
    , m_accounts(m_config.dataFolder + QStringLiteral("/accounts.txt"))
    , m_repository(m_config.dataFolder + QStringLiteral("/repo"))
    , m_outbox(m_config.dataFolder + QStringLiteral("/outbox"))
    , m_main(m_accounts, m_repository, m_counters, m_outbox, m_config.dataFolder + QStringLiteral("/lib"))
    , m_site(SiteSettings{m_config.shareFolder, m_config.dataFolder, m_config.bindAddress, m_config.defaultClient})
{
    registerHandlers();
}

GatewayServer::~GatewayServer()
{
    stop();
}

// The services behind the SAP (9010) and SQL (9020) ports. Every handler is registered here.
void GatewayServer::registerHandlers()
{
    const QString data = m_config.dataFolder;
    addHandler(GatewayPort::Sap,
               std::make_unique<SapHandler>(data + QStringLiteral("/sap/systems"), std::make_shared<SapTokenRegistry>(),
                                            [this](const QString &client) { m_counters.increment(client, CounterKind::Sap); }));
    addHandler(GatewayPort::Sql, std::make_unique<SqlHandler>(data + QStringLiteral("/sql"), [this](const QString &client) {
                   m_counters.increment(client, CounterKind::Sql);
               }));
}

void GatewayServer::addHandler(GatewayPort port, std::unique_ptr<OperationHandler> handler)
{
    (port == GatewayPort::Sql ? m_sqlHandlers : m_sapHandlers).push_back(std::move(handler));
}

QString GatewayServer::dispatchToHandlers(GatewayPort port, const OperationRequest &request)
{
    const auto &handlers = port == GatewayPort::Sql ? m_sqlHandlers : m_sapHandlers;
    for (const auto &handler : handlers) {
        if (handler->handles(request.operation))
            return handler->handle(request);
    }
    const QString side = port == GatewayPort::Sql ? QStringLiteral("SQL") : QStringLiteral("SAP");
    if (handlers.empty())
        return errorText(QStringLiteral("the %1 service is not available on this gateway yet").arg(side));
    return errorText(QStringLiteral("unknown %1 operation %2").arg(side, request.operation));
}

GatewayReply GatewayServer::handleRequest(GatewayPort port, const QByteArray &body, const QByteArray &authorization)
{
    const FramingResult framing = parseFraming(body);
    if (!framing.request)
        return {400, framing.error};
    const FramedRequest &request = *framing.request;

    const auto credentials = parseBasicAuthorization(authorization);
    if (!credentials)
        return {401, errorText(QStringLiteral("sign-in required (Basic authorization)"))};
    const auto account = m_accounts.authenticate(credentials->user, credentials->password);
    if (!account)
        return {401, errorText(QStringLiteral("wrong e-mail address or password"))};

    QString refusal;
    if (port == GatewayPort::Main) {
        if (!MainOperations::mayCall(request, *account, &refusal))
            return {403, refusal};
        return {200, m_main.handle(request, *account, credentials->user)};
    }
    if (account->role == AccountRole::PublicReader)
        return {403, errorText(QStringLiteral("this account may only read the public location"))};
    if (request.argument.toUpper() != account->client)
        return {403, errorText(QStringLiteral("the account does not belong to client %1").arg(request.argument.toUpper()))};

    OperationRequest forward;
    forward.operation = request.operation;
    forward.argument = request.argument;
    forward.accountEmail = account->email;
    forward.accountClient = account->client;
    forward.payloadText = request.payloadText;
    forward.payloadLines = request.payloadLines;
    return {200, dispatchToHandlers(port, forward)};
}

bool GatewayServer::start(QString *error)
{
    if (m_http)
        return true;
    auto http = std::make_unique<HttpFront>(*this);
    if (!http->start(error))
        return false;
    m_http = std::move(http);
    return true;
}

void GatewayServer::stop()
{
    if (m_http) {
        m_http->stop();
        m_http.reset();
    }
}

} // namespace kivo::server
