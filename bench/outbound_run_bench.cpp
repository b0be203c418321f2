// kivo-cli outbound run on 100 000 rows: four extract programs of 25 000 rows each on the demo
// SAP system (the engine's output limit is one million characters per run), all mapped to one
// insert into a SQLite table, through a demo gateway of its own. Prints the wall time of the
// whole run, its extract and load parts (from the moments the progress lines arrive) and rows/s;
// beside it, when the sqlite3 shell is installed, the same rows imported from a CSV file by the
// shell, the floor of what any loader can do against that database file.
//
// usage: outbound_run_bench [ROWS_PER_REQUEST]   (default: kivo-cli's own)
#include "src/format/Encoders.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/OutboundDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "tests/support/GatewayProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

using namespace kivo;

namespace {

constexpr int kPrograms = 4;
constexpr int kRowsPerProgram = 25000;

void fail(const QString &why)
{
    std::fprintf(stderr, "outbound_run_bench: %s\n", qPrintable(why));
    std::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);

    test::GatewayProcess gateway(QStringLiteral("127.0.0.102"), true, 18102);
    gateway.setExtraArguments({QStringLiteral("--abap-timeout"), QStringLiteral("300"),
                               QStringLiteral("--sql-timeout"), QStringLiteral("600")});
    if (!gateway.start())
        fail(gateway.errorText());
    const test::GatewayAccount user = gateway.demoUser();
    gateway::CurlTransport transport;
    const auto endpoint = [&](const QString &url) {
        gateway::Endpoint e = gateway.endpointFor(user);
        e.url = url;
        return e;
    };
    const repository::SaveStamp stamp{user.email, QDateTime::currentDateTime(), {}, {}};
    const auto store = [&](repository::DocumentKindId id, const QString &name, const QString &document) {
        const repository::DocumentKind &kind = repository::documentKind(id);
        const QString reply =
            gateway::fileUpload(transport, endpoint(gateway.gatewayUrl()), QStringLiteral("private"),
                                kind.folder, name + kind.extension, document)
                .text;
        if (reply.startsWith(QStringLiteral("Error")))
            fail(reply);
    };

    const QRegularExpression logon(
        QStringLiteral("application server (\\S+), system number (\\d+), system ID (\\w+), "
                       "client (\\d+), user (\\w+), password (\\S+)"));
    const auto m = logon.match(gateway.output());
    if (!m.hasMatch())
        fail(QStringLiteral("no demo SAP logon in the gateway's output"));
    repository::SapConnection sap;
    sap.applicationServer = m.captured(1);
    sap.systemNumber = m.captured(2);
    sap.systemId = m.captured(3);
    sap.client = m.captured(4);
    sap.user = m.captured(5);
    sap.password = m.captured(6);
    store(repository::DocumentKindId::SapConnection, QStringLiteral("DEMO_SAP"),
          repository::SapConnectionDocument::prepareFile({}, stamp, sap));

    repository::OutboundDefinition d;
    d.target = {QStringLiteral("DEMO_DB~INSERT_BENCH~")};
    for (int p = 0; p < kPrograms; ++p) {
        const QString name = QStringLiteral("ZBENCH_%1").arg(p + 1);
        repository::AbapSource source;
        source.source = QStringLiteral("REPORT zbench.\r\n"
                                       "DATA lv_id TYPE i.\r\n"
                                       "DO %1 TIMES.\r\n"
                                       "  lv_id = sy-index + %2.\r\n"
                                       "  WRITE: / |{ lv_id }~Customer { lv_id }~{ lv_id }.50~|.\r\n"
                                       "ENDDO.\r\n")
                            .arg(kRowsPerProgram)
                            .arg(p * kRowsPerProgram);
        store(repository::DocumentKindId::SapSource, name,
              repository::AbapSourceDocument::prepareFile({}, stamp, source));
        d.source << QStringLiteral("DEMO_SAP~%1~").arg(name);
        d.mapping << QStringLiteral("\"DEMO_SAP~%1~\"~\"DEMO_DB~INSERT_BENCH~\"~").arg(name);
    }
    store(repository::DocumentKindId::SqlSource, QStringLiteral("INSERT_BENCH"),
          repository::composeDocument(
              QStringLiteral("SQL-SOURCE"), {QStringLiteral("bench_rows"), QStringLiteral(";")},
              repository::writeAttributeLines({}, stamp),
              {{QStringLiteral("CONNECTION"), {QStringLiteral("DEMO_DB"), QString()}},
               {QStringLiteral("SOURCE"),
                {format::encodeSixBit(QStringLiteral("insert into bench_rows values (?, ?, ?)"), 0)}}}));
    store(repository::DocumentKindId::Outbound, QStringLiteral("BENCH_100K"),
          repository::OutboundDocument::prepareFile({}, stamp, d));
    const QString created =
        gateway::sqlExe(
            transport, endpoint(gateway.sqlUrl()), QStringLiteral("Driver={SQLite3};Database=demo.db;"),
            QStringLiteral("create table bench_rows (id integer primary key, name text, amount numeric)"),
            QStringLiteral(";"))
            .text;
    if (!created.startsWith(QStringLiteral("Success")))
        fail(created);

    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KIVO_PASSWORD"), user.password);
    cli.setProcessEnvironment(env);
    QStringList cliArgs = {QStringLiteral("outbound"),
                           QStringLiteral("run"),
                           QStringLiteral("BENCH_100K"),
                           QStringLiteral("--gateway"),
                           gateway.host(),
                           QStringLiteral("--client"),
                           user.client,
                           QStringLiteral("--email"),
                           user.email};
    if (!args.isEmpty())
        cliArgs << QStringLiteral("--rows-per-request") << args.first();
    QElapsedTimer clock;
    clock.start();
    cli.start(QStringLiteral(KIVO_CLI_BIN), cliArgs);
    qint64 extractDone = 0;
    QString output;
    while (cli.state() != QProcess::NotRunning || cli.canReadLine()) {
        cli.waitForReadyRead(100);
        while (cli.canReadLine()) {
            const QString line = QString::fromUtf8(cli.readLine()).trimmed();
            output += line + u'\n';
            if (line.startsWith(QStringLiteral("Extract %1/").arg(kPrograms)))
                extractDone = clock.elapsed();
        }
    }
    const qint64 total = clock.elapsed();
    if (cli.exitCode() != 0)
        fail(output + QString::fromUtf8(cli.readAllStandardError()));
    const qint64 rows = qint64(kPrograms) * kRowsPerProgram;
    std::printf("%s", qPrintable(output));
    std::printf("kivo-cli outbound run, %lld rows: %.2f s (extract %.2f s, load %.2f s), %.0f rows/s\n",
                static_cast<long long>(rows), total / 1000.0, extractDone / 1000.0,
                (total - extractDone) / 1000.0, rows * 1000.0 / double(qMax<qint64>(total, 1)));

    // The peer: the sqlite3 shell importing the same rows into the same kind of table.
    const QString sqlite3 = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (sqlite3.isEmpty()) {
        std::printf("sqlite3 shell not installed (scripts/setup --bench): no peer figure\n");
        return 0;
    }
    QTemporaryDir dir;
    QFile csv(dir.filePath(QStringLiteral("rows.csv")));
    if (!csv.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write the CSV file"));
    for (qint64 id = 1; id <= rows; ++id)
        csv.write(QStringLiteral("%1,Customer %1,%1.50\n").arg(id).toUtf8());
    csv.close();
    QProcess shell;
    clock.restart();
    shell.start(sqlite3, {dir.filePath(QStringLiteral("peer.db"))});
    shell.write(
        QStringLiteral("create table bench_rows (id integer primary key, name text, amount numeric);\n"
                       ".mode csv\n.import %1 bench_rows\nselect count(*) from bench_rows;\n")
            .arg(csv.fileName())
            .toUtf8());
    shell.closeWriteChannel();
    shell.waitForFinished(600000);
    const qint64 peer = clock.elapsed();
    std::printf("sqlite3 .import of the same rows: %.2f s, %.0f rows/s (%s)\n", peer / 1000.0,
                rows * 1000.0 / double(qMax<qint64>(peer, 1)),
                shell.readAllStandardOutput().trimmed().constData());
    return 0;
}
