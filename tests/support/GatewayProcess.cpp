/*
 * Launches the gateway program as a child process in a temporary folder and reads back what it
 * printed and wrote there. start() builds the command line from the bind address, site port, demo
 * flag and extra arguments, sends both output streams to one file, then polls that file until the
 * gateway reports that it listens or exits. The account and SAP logon lookups read the data folder
 * or parse that output file, so they give meaningful values only once start() has succeeded.
 * start() and the destructor both call stop() first, so one object never runs two gateways at
 * once.
 */
#include "tests/support/GatewayProcess.h"

#include "server/DemoAccounts.h"
#include "server/auth/Outbox.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/prctl.h>

namespace kivo::test {

GatewayProcess::GatewayProcess(QString bindAddress, bool demo, int sitePort)
    : m_bind(std::move(bindAddress))
    , m_demo(demo)
    , m_sitePort(sitePort)
{
}

GatewayProcess::~GatewayProcess()
{
    // Stopping here keeps the child from outliving the object, since it binds fixed ports on this
    // address.
    stop();
}

QString GatewayProcess::dataDir() const
{
    // Handed to the gateway as --data; the demo accounts and the outbox are read back from inside
    // it.
    return m_dir.path() + QStringLiteral("/data");
}

QString GatewayProcess::output() const
{
    QFile file(m_dir.path() + QStringLiteral("/gateway.out"));
    // Rereads the whole file on each call; before the first start() the file does not exist and
    // the result is empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool GatewayProcess::start()
{
    // A second start() replaces a running gateway instead of racing it for the same ports.
    stop();
    m_error.clear();
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProgram(QStringLiteral(KIVO_GATEWAY_BIN));
    QStringList args{QStringLiteral("--data"),      dataDir(),
                     QStringLiteral("--bind"),      m_bind,
                     QStringLiteral("--site-port"), QString::number(m_sitePort)};
    if (m_demo)
        args << QStringLiteral("--demo");
    // Extra arguments come last, after the fixed ones, on the gateway's command line.
    args << m_extraArguments;
    m_process->setArguments(args);
    // A file, not a pipe: nobody drains a pipe between tests, and a full one would block it.
    m_process->setStandardOutputFile(m_dir.path() + QStringLiteral("/gateway.out"));
    // Standard error is opened in append mode so it does not truncate what standard output writes
    // to the same file.
    m_process->setStandardErrorFile(m_dir.path() + QStringLiteral("/gateway.out"), QIODevice::Append);
    // A test that crashes must not leave its gateway holding the address.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start();
    // Ten seconds for the operating system to launch the program; this does not mean it is ready.
    if (!m_process->waitForStarted(10000)) {
        m_error = QStringLiteral("kivo-gateway did not start: ") + m_process->errorString();
        return false;
    }
    // Allows thirty seconds for the "listening on" line; each pass rereads the whole output file.
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (output().contains(QLatin1String("listening on")))
            return true;
        // Waiting for the exit doubles as the poll interval and notices an early end.
        if (m_process->waitForFinished(25)) {
            m_error = QStringLiteral("kivo-gateway ended:\n") + output();
            return false;
        }
    }
    m_error = QStringLiteral("kivo-gateway did not say it listens:\n") + output();
    // Only the timeout path stops the process; in the other failures it never started or has
    // already ended.
    stop();
    return false;
}

void GatewayProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        // SIGTERM first, giving ten seconds for a clean exit before the hard kill.
        m_process->terminate();
        if (!m_process->waitForFinished(10000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Dropping the process makes isRunning() false and a later stop() a no-op.
    m_process.reset();
}

bool GatewayProcess::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

QString GatewayProcess::gatewayUrl() const
{
    return QStringLiteral("http://%1:9900").arg(m_bind);
}

QString GatewayProcess::sapUrl() const
{
    return QStringLiteral("http://%1:9010").arg(m_bind);
}

QString GatewayProcess::sqlUrl() const
{
    return QStringLiteral("http://%1:9020").arg(m_bind);
}

QString GatewayProcess::siteUrl() const
{
    return QStringLiteral("http://%1:%2/").arg(m_bind).arg(m_sitePort);
}

GatewayAccount GatewayProcess::account(const QString &role) const
{
    // The first account with a matching role wins; an unknown role, or no accounts at all, yields
    // empty values.
    for (const server::DemoAccount &a : server::readDemoAccounts(dataDir())) {
        if (a.role == role)
            return {a.client, a.email, a.password};
    }
    return {};
}

GatewayAccount GatewayProcess::demoUser() const
{
    return account(QStringLiteral("user"));
}

gateway::SapLogonValues GatewayProcess::demoSapLogon() const
{
    // Compiled once for all calls; the six groups are application server, system number, system
    // ID, client, user and password.
    static const QRegularExpression re(
        QStringLiteral("application server (\\S+), system number (\\d+), system ID (\\w+), "
                       "client (\\d+), user (\\w+), password (\\S+)"));
    const QRegularExpressionMatch m = re.match(output());
    if (!m.hasMatch())
        return {};
    // The fourth member of SapLogonValues stays empty because the pattern captures nothing for it.
    return {m.captured(1), m.captured(2), m.captured(3), QString(),
            m.captured(4), m.captured(5), m.captured(6)};
}

QStringList sqlLimitArguments(int timeoutSeconds, int rowLimit)
{
    return {QStringLiteral("--sql-timeout"), QString::number(timeoutSeconds),
            QStringLiteral("--sql-row-limit"), QString::number(rowLimit)};
}

std::unique_ptr<GatewayProcess> startSuiteGateway(const QString &bindAddress, int sitePort,
                                                  const QStringList &extraArguments)
{
    // Suite gateways always start with --demo, so the demo accounts exist.
    auto gateway = std::make_unique<GatewayProcess>(bindAddress, true, sitePort);
    gateway->setExtraArguments(extraArguments);
    // ADD_FAILURE records the failure without aborting, so the caller still receives the object
    // and can check isRunning().
    if (!gateway->start())
        ADD_FAILURE() << gateway->errorText().toStdString();
    return gateway;
}

GatewayAccount GatewayProcess::publisher() const
{
    return account(QStringLiteral("publisher"));
}

GatewayAccount GatewayProcess::publicReader() const
{
    return account(QStringLiteral("public-reader"));
}

gateway::Endpoint GatewayProcess::endpointFor(const GatewayAccount &account) const
{
    return {gatewayUrl(), account.client, account.email, account.password};
}

QString GatewayProcess::latestCodeFor(const QString &email) const
{
    // The gateway writes its "sent" e-mails into the outbox subfolder of its data folder.
    return server::Outbox::latestCodeFor(dataDir() + QStringLiteral("/outbox"), email);
}

} // namespace kivo::test
