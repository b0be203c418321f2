#pragma once

#include "src/gateway/WebServicesQOR.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

struct GatewayAccount
{
    QString client;
    QString email;
    QString password;
};

// A real kivo-gateway (KIVO_GATEWAY_BIN) on its own loopback address with a temporary data
// folder. Use one address per test program (127.0.0.2, 127.0.0.3 …) so suites run in
// parallel; the gateway ports are fixed (9900, 9010, 9020), the site port is given.
// Start it from the test's main thread: the gateway ends when that thread does.
class GatewayProcess final
{
public:
    explicit GatewayProcess(QString bindAddress, bool demo = true, int sitePort = 18080);
    ~GatewayProcess();
    GatewayProcess(const GatewayProcess &) = delete;
    GatewayProcess &operator=(const GatewayProcess &) = delete;

    // Settings beyond the address and data folder (e.g. "--sql-row-limit", "1000") for start().
    void setExtraArguments(QStringList arguments) { m_extraArguments = std::move(arguments); }
    // Starts the gateway and waits until it says it listens (at most 30 s). On failure
    // errorText() tells why, with the gateway's output.
    bool start();
    void stop();
    bool isRunning() const;
    QString errorText() const { return m_error; }
    QString output() const; // everything the gateway printed so far

    QString host() const { return m_bind; }
    QString gatewayUrl() const; // "http://127.0.0.x:9900"
    QString sapUrl() const;
    QString sqlUrl() const;
    QString siteUrl() const; // "http://127.0.0.x:<site port>/"
    QString dataDir() const;

    // The accounts --demo created (empty values without --demo).
    GatewayAccount demoUser() const;
    GatewayAccount publisher() const;
    GatewayAccount publicReader() const;
    // The demo SAP system's logon as the gateway printed it at start; empty values without it.
    gateway::SapLogonValues demoSapLogon() const;
    // Ready-made endpoint for an account: main gateway address, its client, e-mail, password.
    gateway::Endpoint endpointFor(const GatewayAccount &account) const;

    // The verification code most recently "e-mailed" to that address; empty when none.
    QString latestCodeFor(const QString &email) const;

private:
    GatewayAccount account(const QString &role) const;

    QString m_bind;
    bool m_demo;
    int m_sitePort;
    QStringList m_extraArguments;
    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_process;
    QString m_error;
};

// The gateway's time and row limits for SQL statements, as extra arguments.
QStringList sqlLimitArguments(int timeoutSeconds, int rowLimit);

// A gateway for a whole test suite, started; on failure a test failure says why and the
// gateway is returned all the same (its tests skip on isRunning()).
std::unique_ptr<GatewayProcess> startSuiteGateway(const QString &bindAddress, int sitePort,
                                                  const QStringList &extraArguments = {});

} // namespace kivo::test
