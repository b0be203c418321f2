/*
 * Entry point of the gateway. main tightens the file mode mask, raises the open-file limit, then
 * hands off to userAdd or to serve. userAdd writes one account into DATA/accounts.txt from its
 * options and a password read on standard input. serve parses options into a GatewayConfig, blocks
 * SIGINT and SIGTERM, prepares the data folder, optionally seeds the demo, starts the
 * GatewayServer, warms the ABAP engine on a detached thread and then sleeps in sigwait until a
 * stop signal arrives. The exit code is 0 on success, 1 on a runtime failure and 2 on bad usage.
 */
#include "server/GatewayServer.h"
#include "server/Seeding.h"
#include "server/core/AtomicFile.h"
#include "server/sap/AbapEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

using namespace kivo::server;

namespace {

// Every parse failure in userAdd and serve ends with "return usage()", so bad arguments always
// print this synopsis to standard error and exit with 2.
int usage()
{
    std::fputs(
        "usage: kivo-gateway --data DIR [--bind ADDR] [--site-port N] [--demo] [--share DIR]\n"
        "                    [--engine DIR] [--abap-timeout SECONDS] [--abap-memory MB]\n"
        "                    [--sql-row-limit RECORDS] [--sql-reply-limit MB] [--sql-timeout SECONDS]\n"
        "       kivo-gateway user add --data DIR --client C --email E [--publisher | --public-reader]\n"
        "                  (the password is read from the first line of standard input)\n",
        stderr);
    return 2;
}

QString defaultShareFolder(const char *argv0)
{
    // A relative argv0 is made absolute against the current directory, so the default share folder
    // is "data" beside the path the program was started by.
    const QString exeFolder = QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath();
    return exeFolder + QStringLiteral("/data");
}

int userAdd(const QStringList &args)
{
    QString data;
    QString client;
    QString email;
    AccountRole role = AccountRole::User;
    // Options may come in any order. An unknown word, or a value-taking option given last without
    // its value, falls through to usage; for example "--data /srv --email" ends in usage because
    // --email has nothing after it.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        // hasValue guards args[++i], so reading the value never runs past the end of the list.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--data") && hasValue)
            data = args[++i];
        else if (a == QLatin1String("--client") && hasValue)
            client = args[++i];
        else if (a == QLatin1String("--email") && hasValue)
            email = args[++i];
        else if (a == QLatin1String("--publisher"))
            role = AccountRole::Publisher;
        else if (a == QLatin1String("--public-reader"))
            role = AccountRole::PublicReader;
        else
            return usage();
    }
    if (data.isEmpty() || client.isEmpty() || email.isEmpty())
        return usage();
    // Only the first line of standard input is the password. Trailing CR and LF are stripped, so a
    // password piped from a CRLF file carries no "\r". An empty line gives an empty password,
    // which is passed on as is.
    std::string line;
    std::getline(std::cin, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    const QString password = QString::fromStdString(line);
    QString error;
    // The data folder must exist before the account store can write accounts.txt into it.
    if (!ensureFolder(data, &error)) {
        std::fprintf(stderr, "kivo-gateway: %s\n", qPrintable(error));
        return 1;
    }
    AccountStore accounts(data + QStringLiteral("/accounts.txt"));
    if (!accounts.addOrReplace(role, client, email, password, &error)) {
        std::fprintf(stderr, "kivo-gateway: %s\n", qPrintable(error));
        return 1;
    }
    // The defaults file publishes the public reader's password, so the site must know it.
    if (role == AccountRole::PublicReader && !writePublicReaderCredentials(data, {email, password}, &error)) {
        std::fprintf(stderr, "kivo-gateway: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("kivo-gateway: account %s (%s, client %s) saved\n", qPrintable(email),
                qPrintable(roleName(role)), qPrintable(client.toUpper()));
    return 0;
}

int serve(const QStringList &args, const char *argv0)
{
    GatewayConfig config;
    // The share and engine folders default to siblings of the executable; --share and --engine
    // override them.
    config.shareFolder = defaultShareFolder(argv0);
    config.engineFolder =
        QFileInfo(QString::fromLocal8Bit(argv0)).absolutePath() + QStringLiteral("/abap-engine");
    bool demo = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        const bool hasValue = i + 1 < args.size();
        // ok starts true, so options without a number pass. Each numeric branch clears it on a
        // parse failure or an out-of-range value.
        bool ok = true;
        if (a == QLatin1String("--data") && hasValue)
            config.dataFolder = args[++i];
        else if (a == QLatin1String("--bind") && hasValue)
            config.bindAddress = args[++i];
        else if (a == QLatin1String("--site-port") && hasValue)
            config.sitePort = args[++i].toInt(&ok);
        else if (a == QLatin1String("--share") && hasValue)
            config.shareFolder = args[++i];
        else if (a == QLatin1String("--demo"))
            demo = true;
        else if (a == QLatin1String("--engine") && hasValue)
            config.engineFolder = args[++i];
        else if (a == QLatin1String("--abap-timeout") && hasValue) {
            // Accepted range is (0, 3600] seconds, converted to milliseconds; for example "2.5"
            // becomes 2500.
            const double seconds = args[++i].toDouble(&ok);
            ok = ok && seconds > 0 && seconds <= 3600;
            config.engineTimeoutMs = int(seconds * 1000);
        } else if (a == QLatin1String("--abap-memory") && hasValue) {
            config.engineMemoryMb = args[++i].toInt(&ok);
            ok = ok && config.engineMemoryMb >= 64;
        } else if (a == QLatin1String("--sql-row-limit") && hasValue) {
            config.sql.result.rowLimit = args[++i].toLongLong(&ok);
            ok = ok && config.sql.result.rowLimit >= 1;
        } else if (a == QLatin1String("--sql-reply-limit") && hasValue) {
            // Accepted range is 1 to 65536 MB, stored in bytes; for example 8 becomes 8 * 1024 *
            // 1024 = 8388608.
            const qint64 megabytes = args[++i].toLongLong(&ok);
            ok = ok && megabytes >= 1 && megabytes <= 64 * 1024;
            config.sql.result.replyByteLimit = megabytes * 1024 * 1024;
        } else if (a == QLatin1String("--sql-timeout") && hasValue) {
            config.sql.queryTimeoutSeconds = args[++i].toInt(&ok);
            ok = ok && config.sql.queryTimeoutSeconds >= 1 && config.sql.queryTimeoutSeconds <= 86400;
        } else
            return usage();
        // The site port is checked after every option, whether it was set or is still the default.
        if (!ok || config.sitePort <= 0 || config.sitePort > 65535)
            return usage();
    }
    // --data is the only required option.
    if (config.dataFolder.isEmpty())
        return usage();
    // Made absolute so that every later path built from it is independent of the working
    // directory.
    config.dataFolder = QDir(config.dataFolder).absolutePath();

    // Signals are taken by sigwait below, never by a worker thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // This must happen before GatewayServer creates any thread. New threads inherit this mask, so
    // SIGINT and SIGTERM stay pending until the sigwait below takes them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // With SIGPIPE ignored, a write to a closed socket or to a dead engine's pipe returns an error
    // instead of ending the gateway.
    std::signal(SIGPIPE, SIG_IGN);

    QString error;
    // Both steps must succeed before the server is built; the first failure's message is printed.
    if (!ensureFolder(config.dataFolder, &error) ||
        !installLibraryFiles(config.shareFolder, config.dataFolder, &error)) {
        std::fprintf(stderr, "kivo-gateway: %s\n", qPrintable(error));
        return 1;
    }
    GatewayServer gateway(config);
    QStringList demoLines;
    // Seeding runs before the account check and before start, so demo accounts count as existing
    // and are there for the first connection.
    if (demo && !seedDemo(gateway, &demoLines, &error)) {
        std::fprintf(stderr, "kivo-gateway: demo seeding failed: %s\n", qPrintable(error));
        return 1;
    }
    // This is only a warning; the gateway still starts with no accounts.
    if (gateway.accounts().accounts().isEmpty())
        std::fputs(
            "kivo-gateway: no accounts yet; add one with \"kivo-gateway user add\" or start with --demo\n",
            stderr);
    if (!gateway.start(&error)) {
        std::fprintf(stderr, "kivo-gateway: %s\n", qPrintable(error));
        return 1;
    }
    // Both engine workers load every system before the first request needs them.
    if (const std::shared_ptr<AbapEngine> engine = gateway.abapEngine()) {
        QStringList databases;
        const QDir db(config.dataFolder + QStringLiteral("/sap/db"));
        // Every *.db file in DATA/sap/db is passed to warmUp by its canonical path.
        for (const QFileInfo &file : db.entryInfoList({QStringLiteral("*.db")}, QDir::Files))
            databases << file.canonicalFilePath();
        // An availability problem is reported but does not stop the gateway. warmUp runs on a
        // detached thread so listening starts without waiting. The lambda copies the shared_ptr,
        // which keeps the engine alive for as long as the thread runs.
        if (const QString problem = AbapEngine::availabilityProblem(engine->options()); !problem.isEmpty())
            std::fprintf(stderr, "kivo-gateway: ABAP engine: %s\n", qPrintable(problem));
        else if (!databases.isEmpty())
            std::thread([engine, databases] { engine->warmUp(databases); }).detach();
    }
    // Demo instructions are printed only after a successful start, followed by the lines that
    // seeding returned.
    if (demo) {
        std::fputs(qPrintable(demoInstructions(config)), stdout);
        for (const QString &line : std::as_const(demoLines))
            std::printf("kivo-gateway: %s\n", qPrintable(line));
    }
    std::printf("kivo-gateway: listening on %s (gateway %d, SAP %d, SQL %d, site %d)\n",
                qPrintable(config.bindAddress), config.gatewayPort, config.sapPort, config.sqlPort,
                config.sitePort);
    // Flushed so the output reaches a pipe or log before the thread blocks in sigwait.
    std::fflush(stdout);

    int received = 0;
    // Blocks until SIGINT or SIGTERM arrives.
    sigwait(&stopSignals, &received);
    std::printf("kivo-gateway: stopping\n");
    std::fflush(stdout);
    gateway.stop();
    return 0;
}

// Every connection holds a descriptor; the soft limit is often far below what is allowed.
void raiseOpenFileLimit()
{
    // The soft limit is raised to the hard limit. If either call fails, the current limit simply
    // stays.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
}

} // namespace

int main(int argc, char **argv)
{
    // What the gateway and its databases create holds accounts, logons and customer data.
    ::umask(077);
    raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    // "user add" must be the first two words; everything else is treated as serve options.
    if (args.size() >= 2 && args[0] == QLatin1String("user") && args[1] == QLatin1String("add"))
        return userAdd(args.mid(2));
    return serve(args, argv[0]);
}
