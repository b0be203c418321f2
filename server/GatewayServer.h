#pragma once

#include "server/auth/AccountStore.h"
#include "server/auth/Outbox.h"
#include "server/auth/SignInThrottle.h"
#include "server/core/Counters.h"
#include "server/core/HttpMessage.h"
#include "server/core/MainOperations.h"
#include "server/core/OperationHandler.h"
#include "server/sap/SapTokens.h"
#include "server/site/Site.h"
#include "server/sql/SqlHandler.h"
#include "server/store/Repository.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

namespace kivo::server {

struct GatewayConfig
{
    QString dataFolder;
    QString shareFolder; // the shipped data/ folder (site templates, library files)
    QString bindAddress = QStringLiteral("127.0.0.1");
    int gatewayPort = 9900;
    int sapPort = 9010;
    int sqlPort = 9020;
    int sitePort = 8080;
    HttpLimits http = {};
    QString defaultClient = QStringLiteral("DEMO"); // named in the defaults file's QOR-LOGON
    // The ABAP engine (server/abap-engine): its folder, and the limits of every run.
    QString engineFolder = QString();
    int engineTimeoutMs = 10000;
    int engineMemoryMb = 512;
    int engineWorkers = 2;
    // The SQL port: where results are cut and statements cancelled.
    SqlLimits sql = {};
};

enum class GatewayPort { Main, Sap, Sql };

struct GatewayReply
{
    int status = 200;
    QByteArray body;           // UTF-8
    ReplyProducer stream = {}; // set: the rest of the body, written piece by piece
    QString text() const { return QString::fromUtf8(body); }
};

class HttpFront;
class AbapEngine;

// The reference gateway: accounts, repository, counters, the three gateway ports and the
// site. handleRequest is the whole protocol; start() puts it behind HTTP.
class GatewayServer final
{
public:
    explicit GatewayServer(GatewayConfig config);
    ~GatewayServer();

    // peer: the sender's address, for the back-off after wrong passwords. The whole reply.
    GatewayReply handleRequest(GatewayPort port, QByteArray body, const QByteArray &authorization,
                               const QString &peer = QString());
    // The same as the HTTP side sends it: a large reply comes with a producer for its rest.
    GatewayReply respond(GatewayPort port, QByteArray body, const QByteArray &authorization,
                         const QString &peer = QString());

    // Binds every port, then serves. False (error filled) when a port cannot be bound;
    // nothing is served then.
    bool start(QString *error);
    void stop();

    const GatewayConfig &config() const { return m_config; }
    Counters &counters() { return m_counters; }
    AccountStore &accounts() { return m_accounts; }
    Site &site() { return m_site; }
    Repository &repository() { return m_repository; }
    void addHandler(GatewayPort port, std::unique_ptr<OperationHandler> handler);
    // The ABAP engine workers; null when the gateway has no engine folder configured.
    std::shared_ptr<AbapEngine> abapEngine() const { return m_engine; }

private:
    void registerHandlers();
    void connectReportPages();
    QString runReport(const ReportPageRequest &request, const QString &source);
    QString defaultSapSystem() const;
    OperationReply dispatchToHandlers(GatewayPort port, const OperationRequest &request);
    HttpResponse gatewayResponse(GatewayPort port, HttpRequest &&request);

    GatewayConfig m_config;
    SignInThrottle m_throttle;
    Counters m_counters;
    AccountStore m_accounts;
    Repository m_repository;
    Outbox m_outbox;
    MainOperations m_main;
    Site m_site;
    std::vector<std::unique_ptr<OperationHandler>> m_sapHandlers;
    std::vector<std::unique_ptr<OperationHandler>> m_sqlHandlers;
    std::unique_ptr<HttpFront> m_http;
    std::shared_ptr<AbapEngine> m_engine;
    std::shared_ptr<SapTokenRegistry> m_sapTokens = std::make_shared<SapTokenRegistry>();
};

} // namespace kivo::server
