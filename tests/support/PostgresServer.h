#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kivo::test {

// A throw-away PostgreSQL server from Debian's packages for one test program: a new cluster in
// a temporary folder, listening only on its own loopback address and port (no Unix socket),
// with one password-protected superuser. The server refuses to run as root, so under root its
// programs run as the "postgres" system user (or "nobody"); it ends with the test program even
// when that crashes. Pick an address no other test uses (grep the tests for 127.0.0.).
//
//     PostgresServer pg(QStringLiteral("127.0.0.82"));
//     ASSERT_TRUE(pg.start()) << pg.errorText().toStdString();
//     ASSERT_TRUE(pg.createDatabase(QStringLiteral("erp")));
//     ASSERT_TRUE(pg.run(QStringLiteral("erp"), QStringLiteral("create table t (a int)")));
//     sqlExe(..., pg.odbcConnectionString(QStringLiteral("erp")), ...);
class PostgresServer final
{
public:
    explicit PostgresServer(QString address, int port = 5432);
    ~PostgresServer();
    PostgresServer(const PostgresServer &) = delete;
    PostgresServer &operator=(const PostgresServer &) = delete;

    // Why no server can be started on this machine (no PostgreSQL programs found, no user to run
    // them as); empty when one can. Tests skip with this text.
    static QString unavailableReason();

    // Creates the cluster and starts the server; waits until it takes connections (at most 60 s).
    // On failure errorText() says why, with the server's log.
    bool start();
    // Fast shutdown; the folder goes with the object.
    void stop();
    bool isRunning() const;
    QString errorText() const { return m_error; }
    QString log() const;

    QString address() const { return m_address; }
    int port() const { return m_port; }
    QString user() const { return QStringLiteral("kivo"); }
    QString password() const { return m_password; }

    bool createDatabase(const QString &name);
    // A server for a test suite, started, with `database` created and `sql` run in it. A step
    // that fails is a test failure saying why; the server is returned all the same.
    static std::unique_ptr<PostgresServer> startWithDatabase(const QString &address, const QString &database,
                                                             const QString &sql);
    // Runs SQL (several statements allowed) through psql as the superuser; stops at the first
    // error, which errorText() then holds. *output gets what psql printed (unaligned, tuples only).
    bool run(const QString &database, const QString &sql, QString *output = nullptr);

    // What the gateway's PostgreSQL ODBC driver connects with.
    QString odbcConnectionString(const QString &database,
                                 const QString &driver = QStringLiteral("PostgreSQL Unicode")) const;

private:
    bool runTool(const QString &program, const QStringList &arguments, bool asServerUser, QString *output);

    QString m_address;
    int m_port;
    QTemporaryDir m_dir;
    QString m_password;
    std::unique_ptr<QProcess> m_server;
    QString m_error;
};

} // namespace kivo::test
