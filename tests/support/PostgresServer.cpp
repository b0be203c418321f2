/*
 * Runs a disposable PostgreSQL cluster for tests. start() locates the server programs, creates a
 * cluster with initdb in a temporary folder, appends its own settings, launches postgres and polls
 * its log until it reports readiness. The superuser password is generated randomly at
 * construction; it is written to a file for initdb and passed to every tool through PGPASSWORD.
 * Under root, initdb and the server run as the postgres or nobody user, while psql always runs as
 * the caller. run() writes SQL to a script and feeds it to psql; createDatabase() and
 * startWithDatabase() build on it, and every failure leaves its reason in m_error.
 */
#include "tests/support/PostgresServer.h"

#include <QCollator>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <grp.h>
#include <optional>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kivo::test {

namespace {

// The programs of the newest PostgreSQL that Debian's packages installed.
QString programFolder()
{
    // Each subfolder is named after a version; a numeric collator sorted in descending order puts
    // "16" ahead of "9", where plain string order would put "9" first.
    const QDir versions(QStringLiteral("/usr/lib/postgresql"));
    QStringList names = versions.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator numeric;
    numeric.setNumericMode(true);
    std::sort(names.begin(), names.end(),
              [&numeric](const QString &a, const QString &b) { return numeric.compare(a, b) > 0; });
    for (const QString &version : std::as_const(names)) {
        const QString bin = versions.filePath(version + QStringLiteral("/bin"));
        // The newest version with an executable postgres wins.
        if (QFileInfo(bin + QStringLiteral("/postgres")).isExecutable())
            return bin;
    }
    // Falls back to PATH, resolving symlinks; runTool() expects initdb and psql in the same folder
    // as the postgres binary found here.
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("postgres"));
    return onPath.isEmpty() ? QString() : QFileInfo(onPath).canonicalPath();
}

// Who runs the server: the caller, or under root the packages' own system user.
struct ServerUser
{
    // When false, the tools run as the caller and uid and gid are ignored.
    bool switchTo = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

std::optional<ServerUser> serverUser()
{
    // A caller that is not root runs the server as itself.
    if (::geteuid() != 0)
        return ServerUser{};
    // PostgreSQL refuses to run as root, so a root caller switches to postgres, or to nobody if
    // postgres does not exist.
    for (const char *name : {"postgres", "nobody"}) {
        if (const passwd *pw = ::getpwnam(name))
            return ServerUser{true, pw->pw_uid, pw->pw_gid};
    }
    // Root with neither user present: unavailableReason() reports this, and start() refuses to
    // continue.
    return std::nullopt;
}

// Runs in the child between fork and exec: drop to the server user, then make sure the child
// ends with the test program (the death signal must be set after the identity changes).
void prepareChild(QProcess &process, const ServerUser &user)
{
    // Captures user by value because the lambda runs in the forked child; the SIGINT it arranges
    // matches the fast shutdown that stop() uses.
    process.setChildProcessModifier([user] {
        // The order matters: supplementary groups are dropped and the gid is set while still root,
        // because after setuid the process can no longer change them. Exiting with 126 keeps the
        // program from ever running with root's identity.
        if (user.switchTo &&
            (::setgroups(0, nullptr) != 0 || ::setgid(user.gid) != 0 || ::setuid(user.uid) != 0))
            ::_exit(126);
        ::prctl(PR_SET_PDEATHSIG, SIGINT);
    });
}

bool giveTo(const QString &path, const ServerUser &user)
{
    // Without a user switch, nothing needs a new owner and this reports success.
    return !user.switchTo || ::chown(QFile::encodeName(path).constData(), user.uid, user.gid) == 0;
}

bool appendTo(const QString &path, const QByteArray &text, QIODevice::OpenMode mode = QIODevice::Append)
{
    QFile file(path);
    // Appends by default, and Truncate replaces the file; the result is true only if every byte
    // was written.
    return file.open(QIODevice::WriteOnly | mode) && file.write(text) == text.size();
}

} // namespace

PostgresServer::PostgresServer(QString address, int port)
    : m_address(std::move(address))
    , m_port(port)
    , m_password(QString::number(QRandomGenerator::system()->generate64(), 36) +
                 QString::number(QRandomGenerator::system()->generate64(), 36))
{
}

PostgresServer::~PostgresServer()
{
    stop();
}

QString PostgresServer::unavailableReason()
{
    // This needs no running server, so callers can test it up front and skip.
    if (programFolder().isEmpty())
        return QStringLiteral("PostgreSQL is not installed (scripts/setup installs Debian's postgresql)");
    if (!serverUser())
        return QStringLiteral("running as root, and there is neither a postgres nor a nobody user to run the "
                              "server as");
    return {};
}

QString PostgresServer::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("server.log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool PostgresServer::isRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

bool PostgresServer::runTool(const QString &program, const QStringList &arguments, bool asServerUser,
                             QString *output)
{
    QProcess tool;
    // Every tool comes from the same folder as the server binary.
    tool.setProgram(programFolder() + u'/' + program);
    tool.setArguments(arguments);
    tool.setWorkingDirectory(m_dir.path());
    // PGPASSWORD lets psql authenticate without a prompt, connection attempts give up after ten
    // seconds, and the C.UTF-8 locale keeps messages and behaviour the same on every machine.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PGPASSWORD"), m_password);
    environment.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    tool.setProcessEnvironment(environment);
    // Dereferences serverUser() without checking it; start() has already confirmed it has a value
    // before initdb, the only tool run this way.
    if (asServerUser)
        prepareChild(tool, *serverUser());
    tool.start();
    // Ten seconds to launch and two minutes to finish; a tool that hangs is killed so it does not
    // outlive the call.
    if (!tool.waitForStarted(10000) || !tool.waitForFinished(120000)) {
        m_error = program + QStringLiteral(" did not run: ") + tool.errorString();
        tool.kill();
        tool.waitForFinished(5000);
        return false;
    }
    // Standard output reaches the caller even when the tool then fails.
    const QString printed = QString::fromUtf8(tool.readAllStandardOutput());
    if (output)
        *output = printed;
    // A crash or a nonzero exit puts the tool's error output, followed by its standard output,
    // into m_error.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        m_error =
            program + QStringLiteral(" failed: ") + QString::fromUtf8(tool.readAllStandardError()) + printed;
        return false;
    }
    return true;
}

bool PostgresServer::start()
{
    stop();
    m_error.clear();
    if (const QString reason = unavailableReason(); !reason.isEmpty()) {
        m_error = reason;
        return false;
    }
    // Safe to dereference because unavailableReason() has just confirmed that a server user
    // exists.
    const ServerUser user = *serverUser();
    const QString data = m_dir.filePath(QStringLiteral("data"));
    // The password file is truncated, restricted to its owner and then handed to the server user
    // so that initdb, running as that user, can read it.
    const QString passwordFile = m_dir.filePath(QStringLiteral("password"));
    // The server user only passes through the test's folder; its cluster is its own.
    if (!m_dir.isValid() ||
        !QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                 QFile::ExeGroup | QFile::ExeOther) ||
        !QDir().mkpath(data) || !appendTo(passwordFile, m_password.toUtf8() + '\n', QIODevice::Truncate) ||
        !QFile::setPermissions(passwordFile, QFile::ReadOwner | QFile::WriteOwner) || !giveTo(data, user) ||
        !giveTo(passwordFile, user)) {
        // The chained conditions stop at the first failed step; each failure produces this one
        // message.
        m_error = QStringLiteral("cannot prepare the folder ") + m_dir.path();
        return false;
    }
    // initdb runs as the server user and creates a superuser named by user(), with the password
    // from the file and SCRAM authentication. --no-sync skips flushing to disk, which a throwaway
    // cluster does not need.
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), data, QStringLiteral("-U"), this->user(),
                  QStringLiteral("--pwfile=") + passwordFile, QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync"), QStringLiteral("--no-instructions")},
                 true, nullptr))
        return false;
    // TCP on its own address only, nothing written for safety's sake: the cluster lives as long
    // as the test program.
    const QByteArray settings =
        QStringLiteral("\nlisten_addresses = '%1'\nport = %2\nunix_socket_directories = ''\n"
                       "fsync = off\nsynchronous_commit = off\nfull_page_writes = off\n"
                       "shared_buffers = 32MB\nmax_connections = 40\n"
                       "dynamic_shared_memory_type = mmap\n")
            .arg(m_address)
            .arg(m_port)
            .toUtf8();
    // Appending works because PostgreSQL takes the last value of a repeated setting. pg_hba.conf
    // is replaced outright: the only allowed connections are over TCP from loopback with SCRAM,
    // which fits the disabled Unix sockets.
    if (!appendTo(data + QStringLiteral("/postgresql.conf"), settings) ||
        !appendTo(data + QStringLiteral("/pg_hba.conf"), "host all all 127.0.0.0/8 scram-sha-256\n",
                  QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot configure the cluster in ") + data;
        return false;
    }

    // The server writes to server.log, which log() and the readiness poll below read.
    m_server = std::make_unique<QProcess>();
    m_server->setProgram(programFolder() + QStringLiteral("/postgres"));
    m_server->setArguments({QStringLiteral("-D"), data});
    m_server->setWorkingDirectory(m_dir.path());
    m_server->setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")));
    m_server->setStandardErrorFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // The server runs as the server user and receives SIGINT if the test program dies.
    prepareChild(*m_server, user);
    m_server->start();
    if (!m_server->waitForStarted(10000)) {
        m_error = QStringLiteral("postgres did not start: ") + m_server->errorString();
        return false;
    }
    // Allows sixty seconds for the readiness line, rereading the whole log on each pass.
    const QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired()) {
        if (log().contains(QLatin1String("database system is ready to accept connections")))
            return true;
        // Waiting for the exit doubles as the poll interval and notices an early end.
        if (m_server->waitForFinished(25)) {
            m_error = QStringLiteral("postgres ended:\n") + log();
            return false;
        }
    }
    m_error = QStringLiteral("postgres did not get ready:\n") + log();
    stop();
    return false;
}

void PostgresServer::stop()
{
    if (!m_server)
        return;
    if (m_server->state() != QProcess::NotRunning) {
        ::kill(pid_t(m_server->processId()), SIGINT); // fast shutdown: clients are cut off
        // Waits thirty seconds for the fast shutdown before a hard kill.
        if (!m_server->waitForFinished(30000)) {
            m_server->kill();
            m_server->waitForFinished(5000);
        }
    }
    m_server.reset();
}

bool PostgresServer::run(const QString &database, const QString &sql, QString *output)
{
    // The script file is overwritten on every call.
    const QString script = m_dir.filePath(QStringLiteral("script.sql"));
    if (!appendTo(script, sql.toUtf8(), QIODevice::Truncate)) {
        m_error = QStringLiteral("cannot write ") + script;
        return false;
    }
    // -X ignores psqlrc files, -q -A -t print bare unaligned rows with no headers, and
    // ON_ERROR_STOP makes the first SQL error end psql with a nonzero status, so run() returns
    // false. psql runs as the caller.
    return runTool(QStringLiteral("psql"),
                   {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
                    QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"), QStringLiteral("-h"), m_address,
                    QStringLiteral("-p"), QString::number(m_port), QStringLiteral("-U"), user(),
                    QStringLiteral("-d"), database, QStringLiteral("-f"), script},
                   false, output);
}

std::unique_ptr<PostgresServer> PostgresServer::startWithDatabase(const QString &address,
                                                                  const QString &database, const QString &sql)
{
    // The chain stops at the first failing step; ADD_FAILURE does not abort, so the server is
    // returned either way.
    auto server = std::make_unique<PostgresServer>(address);
    if (!server->start() || !server->createDatabase(database) || !server->run(database, sql))
        ADD_FAILURE() << server->errorText().toStdString();
    return server;
}

bool PostgresServer::createDatabase(const QString &name)
{
    // Doubling quotes makes the name a valid quoted identifier: a"b becomes "a""b". The statement
    // runs in the postgres database, which initdb creates.
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return run(QStringLiteral("postgres"),
               QStringLiteral("CREATE DATABASE \"%1\" ENCODING 'UTF8' TEMPLATE template0;").arg(quoted));
}

QString PostgresServer::odbcConnectionString(const QString &database, const QString &driver) const
{
    // The first arg() fills %1 and %2, the second %3, and the last %4 to %6; none of the values
    // are escaped.
    return QStringLiteral("Driver={%1};Server=%2;Port=%3;Database=%4;UID=%5;PWD=%6;")
        .arg(driver, m_address)
        .arg(m_port)
        .arg(database, user(), m_password);
}

} // namespace kivo::test
