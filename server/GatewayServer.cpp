/*
 * Runs the reference gateway, which serves the main, SAP and SQL ports and the web site over HTTP.
 * Every gateway request goes through respond. It reads the framing, signs the caller in with Basic
 * credentials (with the sign-in throttle), and checks the account against the port. Main-port
 * calls then go to MainOperations, and SAP and SQL calls go to the first registered handler that
 * takes the operation. The constructor must run registerHandlers before connectReportPages,
 * because the report pages only get a run service once the ABAP engine exists.
 */
#include "server/GatewayServer.h"

#include "server/core/AtomicFile.h"
#include "server/core/Framing.h"
#include "server/core/HttpFront.h"
#include "server/sap/AbapEngine.h"
#include "server/sap/AbapExe.h"
#include "server/sap/SapHandler.h"
#include "server/site/SiteRoutes.h"
#include "server/sql/SqlHandler.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace kivo::server {

// Members are built in their declaration order in the class, so m_counters, m_accounts,
// m_repository and m_outbox exist before m_main takes references to them.
GatewayServer::GatewayServer(GatewayConfig config)
    : m_config(std::move(config))
    , m_accounts(m_config.dataFolder + QStringLiteral("/accounts.txt"))
    , m_repository(m_config.dataFolder + QStringLiteral("/repo"))
    , m_outbox(m_config.dataFolder + QStringLiteral("/outbox"))
    , m_main(m_accounts, m_repository, m_counters, m_outbox, m_config.dataFolder + QStringLiteral("/lib"))
    , m_site(SiteSettings{m_config.shareFolder, m_config.dataFolder, m_config.bindAddress,
                          m_config.defaultClient})
{
    // Left by a gateway that was killed while writing; a running write holds its file.
    if (const int swept = sweepTemporaryFiles(m_config.dataFolder); swept > 0)
        std::fprintf(stderr, "kivo-gateway: removed %d unfinished temporary file(s)\n", swept);
    // Accounts, SAP logons, databases and customers' objects: nobody else reads them.
    restrictToOwner(m_config.dataFolder);
    // This creates m_engine when an engine folder is set; connectReportPages on the next line
    // reads it.
    registerHandlers();
    connectReportPages();
}

// The site's report page signs the account in as the gateway does (with the same back-off
// after wrong passwords) and runs reports on the SAP system of the account's token.
void GatewayServer::connectReportPages()
{
    ReportPageServices services;
    // This mirrors respond's sign-in: a waiting period refuses without counting a failure, a wrong
    // password counts one, and a right one clears the count. It yields the account's client, or
    // nothing for a public reader.
    services.signIn = [this](const QString &email, const QString &password,
                             const QString &peer) -> std::optional<QString> {
        if (m_throttle.secondsToWait(email, peer) > 0)
            return std::nullopt;
        const std::optional<Account> account = m_accounts.authenticate(email, password);
        if (!account) {
            m_throttle.recordFailure(email, peer);
            return std::nullopt;
        }
        m_throttle.recordSuccess(email);
        if (account->role == AccountRole::PublicReader)
            return std::nullopt;
        return account->client;
    };
    // With no engine there is no run service, so runReport, which dereferences m_engine, is only
    // reached when an engine exists.
    if (m_engine)
        services.run = [this](const ReportPageRequest &request, const QString &source) {
            return runReport(request, source);
        };
    m_site.setReportPageServices(std::move(services));
}

// This picks a system only if its database file exists under sap/db. The ids are sorted and the
// first is taken, so systems B and A with databases give "A". With none, value(0) gives an empty
// string.
QString GatewayServer::defaultSapSystem() const
{
    QStringList ids;
    for (const SapSystem &system :
         SapSystemFolder(m_config.dataFolder + QStringLiteral("/sap/systems")).load())
        if (QFileInfo::exists(m_config.dataFolder + QStringLiteral("/sap/db/%1.db").arg(system.systemId)))
            ids << system.systemId;
    ids.sort();
    return ids.value(0);
}

QString GatewayServer::runReport(const ReportPageRequest &request, const QString &source)
{
    QString systemId;
    // A token grant must match the token, the e-mail and the client together. Only the literal
    // token "default" falls back to defaultSapSystem; any other unmatched token is refused.
    if (const std::optional<SapTokenGrant> grant =
            m_sapTokens->find(request.token, request.email, request.client))
        systemId = grant->systemId;
    else if (request.token == QLatin1String("default"))
        // A report without a named connection runs on the gateway's first system.
        systemId = defaultSapSystem();
    else
        return abapreply::error(
            QStringLiteral("the SAP token is not valid for this account (or has expired); "
                           "test the SAP connection again to get a new one"));
    // An empty id comes only from the default case when no system has a database.
    if (systemId.isEmpty())
        return abapreply::error(QStringLiteral("no SAP system is set up on this gateway"));
    const QString database = m_config.dataFolder + QStringLiteral("/sap/db/%1.db").arg(systemId);
    const QString programs = m_config.dataFolder + QStringLiteral("/sap/programs/%1.db").arg(systemId);
    return runOnEngine(*m_engine, database, programs, QStringLiteral("RUN"), source);
}

GatewayServer::~GatewayServer()
{
    stop();
}

// The services behind the SAP (9010) and SQL (9020) ports. Every handler is registered here.
void GatewayServer::registerHandlers()
{
    const QString data = m_config.dataFolder;
    // Without an engine folder m_engine stays null, and that null is what SapHandler receives
    // through AbapServices.
    if (!m_config.engineFolder.isEmpty()) {
        AbapEngineOptions engine;
        engine.engineFolder = m_config.engineFolder;
        engine.scratchFolder = data + QStringLiteral("/sap/scratch");
        // The program store's folder exists from the start, so the workers may read stores made later.
        QDir().mkpath(data + QStringLiteral("/sap/programs"));
        // These are the folders the workers may read. The programs folder is created first so it
        // exists even before any store is written there.
        engine.readableFolders = {data + QStringLiteral("/sap/db"), data + QStringLiteral("/sap/programs")};
        engine.timeout = std::chrono::milliseconds(m_config.engineTimeoutMs);
        engine.memoryMegabytes = m_config.engineMemoryMb;
        engine.workers = m_config.engineWorkers;
        m_engine = std::make_shared<AbapEngine>(engine);
    }
    // The two lambdas count each served request against the caller's client, under the SAP or the
    // SQL counter.
    addHandler(GatewayPort::Sap,
               std::make_unique<SapHandler>(
                   data + QStringLiteral("/sap/systems"), m_sapTokens,
                   [this](const QString &client) { m_counters.increment(client, CounterKind::Sap); },
                   AbapServices{m_engine, data + QStringLiteral("/sap")}));
    addHandler(GatewayPort::Sql,
               std::make_unique<SqlHandler>(
                   data + QStringLiteral("/sql"),
                   [this](const QString &client) { m_counters.increment(client, CounterKind::Sql); },
                   m_config.sql));
}

// Any port other than Sql, Main included, goes to the SAP list.
void GatewayServer::addHandler(GatewayPort port, std::unique_ptr<OperationHandler> handler)
{
    (port == GatewayPort::Sql ? m_sqlHandlers : m_sapHandlers).push_back(std::move(handler));
}

// Handlers are tried in registration order, and the first whose handles() accepts the operation
// replies. An empty list and an unmatched operation give different errors.
OperationReply GatewayServer::dispatchToHandlers(GatewayPort port, const OperationRequest &request)
{
    const auto &handlers = port == GatewayPort::Sql ? m_sqlHandlers : m_sapHandlers;
    for (const auto &handler : handlers) {
        if (handler->handles(request.operation))
            return handler->reply(request);
    }
    const QString side = port == GatewayPort::Sql ? QStringLiteral("SQL") : QStringLiteral("SAP");
    if (handlers.empty())
        return {errorText(QStringLiteral("the %1 service is not available on this gateway yet").arg(side))};
    return {errorText(QStringLiteral("unknown %1 operation %2").arg(side, request.operation))};
}

// This drains any producer into the body, so the reply comes back whole. std::exchange leaves the
// returned reply with no stream set.
GatewayReply GatewayServer::handleRequest(GatewayPort port, QByteArray body, const QByteArray &authorization,
                                          const QString &peer)
{
    GatewayReply reply = respond(port, std::move(body), authorization, peer);
    if (reply.stream) {
        ReplyBuffer rest;
        std::exchange(reply.stream, nullptr)(rest);
        reply.body += rest.take();
    }
    return reply;
}

GatewayReply GatewayServer::respond(GatewayPort port, QByteArray body, const QByteArray &authorization,
                                    const QString &peer)
{
    // Refusals carry a status other than 200 and never a stream.
    const auto refuse = [](int status, const QString &text) { return GatewayReply{status, text.toUtf8()}; };
    FramingResult framing = parseFraming(body);
    // Clearing the local copy leaves the framed request as the only holder of the bytes.
    body = QByteArray(); // the framed request shares it
    if (!framing.request)
        return refuse(400, framing.error);
    FramedRequest &request = *framing.request;

    // The checks run in a fixed order: missing credentials give 401, an active back-off gives 429
    // before the password is checked, and a wrong password gives 401 and counts a failure for this
    // user and peer. Only after the password is accepted are the failures for the user cleared.
    const auto credentials = parseBasicAuthorization(authorization);
    if (!credentials)
        return refuse(401, errorText(QStringLiteral("sign-in required (Basic authorization)")));
    if (const int wait = m_throttle.secondsToWait(credentials->user, peer); wait > 0)
        return refuse(429, errorText(QStringLiteral("too many attempts, retry in %1 s").arg(wait)));
    const auto account = m_accounts.authenticate(credentials->user, credentials->password);
    if (!account) {
        m_throttle.recordFailure(credentials->user, peer);
        return refuse(401, errorText(QStringLiteral("wrong e-mail address or password")));
    }
    m_throttle.recordSuccess(credentials->user);

    QString refusal;
    // On the main port, MainOperations alone decides what the account may call; the client check
    // below does not apply there.
    if (port == GatewayPort::Main) {
        if (!MainOperations::mayCall(request, *account, &refusal))
            return refuse(403, refusal);
        return {200, m_main.handle(request, *account, credentials->user)};
    }
    if (account->role == AccountRole::PublicReader)
        return refuse(403, errorText(QStringLiteral("this account may only read the public location")));
    // The argument is upper-cased before the comparison, so an argument "demo" matches an account
    // of client "DEMO".
    if (request.argument.toUpper() != account->client)
        return refuse(
            403,
            errorText(
                QStringLiteral("the account does not belong to client %1").arg(request.argument.toUpper())));

    OperationRequest forward;
    forward.operation = request.operation;
    forward.argument = request.argument;
    forward.accountEmail = account->email;
    forward.accountClient = account->client;
    forward.payloadText = request.payloadText();
    request.body = QByteArray(); // the handlers read text; the bytes are not needed any more
    // The handlers get both the payload text and its CR LF lines. A payload without CR LF gives
    // one line.
    forward.payloadLines = forward.payloadText.split(QStringLiteral("\r\n"));
    OperationReply reply = dispatchToHandlers(port, forward);
    return {200, reply.text.toUtf8(), std::move(reply.stream)};
}

// Unlike handleRequest, this passes the stream on to the HTTP side instead of draining it.
HttpResponse GatewayServer::gatewayResponse(GatewayPort port, HttpRequest &&request)
{
    if (request.method != "POST")
        return {405, "text/plain; charset=utf-8",
                errorText(QStringLiteral("the gateway takes POST requests")).toUtf8()};
    GatewayReply reply = respond(port, std::move(request.body), request.authorization, request.peer);
    return {reply.status, "text/plain; charset=utf-8", std::move(reply.body), std::move(reply.stream)};
}

bool GatewayServer::start(QString *error)
{
    // A second start while running does nothing and reports success.
    if (m_http)
        return true;
    const QString fallbackHost = QStringLiteral("%1:%2").arg(m_config.bindAddress).arg(m_config.sitePort);
    std::vector<HttpEndpoint> endpoints;
    const std::pair<int, GatewayPort> gatewayPorts[] = {{m_config.gatewayPort, GatewayPort::Main},
                                                        {m_config.sapPort, GatewayPort::Sap},
                                                        {m_config.sqlPort, GatewayPort::Sql}};
    for (const auto &[number, port] : gatewayPorts)
        endpoints.push_back({number, [this, port](HttpRequest &&request) {
                                 return gatewayResponse(port, std::move(request));
                             }});
    endpoints.push_back({m_config.sitePort, [this, fallbackHost](HttpRequest &&request) {
                             return siteResponse(m_site, m_config.shareFolder, fallbackHost, request);
                         }});
    auto http = std::make_unique<HttpFront>(m_config.bindAddress, std::move(endpoints), m_config.http);
    // m_http is kept only after every port is bound, so after a failure it stays null and start
    // can be called again.
    if (!http->start(error))
        return false;
    m_http = std::move(http);
    return true;
}

void GatewayServer::stop()
{
    // The front is stopped before it is destroyed. With nothing running, the call does nothing, so
    // the destructor may call it after an earlier stop.
    if (m_http) {
        m_http->stop();
        m_http.reset();
    }
}

} // namespace kivo::server
