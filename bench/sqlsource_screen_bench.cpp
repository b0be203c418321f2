// The SQL editor's Test Run from the click to the painted grid, for results of 100 000 x 20 and
// 1 000 000 x 10 records; scrolling to the end and searching the large one; the memory the
// shown result costs against its raw text.
//
// Without arguments it runs the Google Benchmark cases on generated gateway replies. With
// --sql-url (scripts/bench-sql) it runs one Test Run against a real gateway and prints one JSON
// line {"run_to_painted_ms": N, "peak_rss_kb": N, "rss_before_kb": N, "records": N}.
#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "src/sql/SqlResult.h"
#include "src/sql/TfrmSQLSource1.h"
#include "src/ui/CodeEditor.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using namespace kivo;

// A reply in the gateway's layout: five header lines, then records closed by ";".
QByteArray generatedReply(int records, int columns)
{
    static const char *words[] = {
        "4900001234", "Copper Cable 17 mm", "MAT-00042", "EUR", "2024-02-29", "350.500", "1139.13", "M",
        "1000",       "Stainless Valve"};
    QByteArray names, keys, display, types, sizes;
    for (int c = 0; c < columns; ++c) {
        names += "field_" + QByteArray::number(c) + ';';
        keys += c == 0 ? "X;" : ";";
        display += "Field " + QByteArray::number(c) + ';';
        types += "VARCHAR;";
        sizes += QByteArray::number(4 + (c * 7) % 36) + ';';
    }
    QByteArray body = "Success : " + QByteArray::number(records) + " record(s)\r\n[RESULT]\r\n" + names +
                      "\r\n" + keys + "\r\n" + display + "\r\n" + types + "\r\n" + sizes + "\r\n";
    body.reserve(body.size() + qsizetype(records) * columns * 11);
    for (int r = 0; r < records; ++r) {
        for (int c = 0; c < columns; ++c) {
            body += c == 0 ? QByteArray::number(4900000000LL + r) : QByteArray(words[(r + c * 3) % 10]);
            body += ';';
        }
        body += "\r\n";
    }
    return body + "[END-RESULT]\r\n";
}

long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// One screen on a session, ready for Test Run with a known connection string.
struct Workbench
{
    explicit Workbench(gateway::Transport &transport,
                       const QString &sqlUrl = QStringLiteral("http://gateway.test:9020"))
        : session(transport, prompter, clock)
    {
        SignedInAccount account;
        account.gvLoggedIn = true;
        account.gvClient = QStringLiteral("DEMO");
        account.gvEmail = QStringLiteral("me@example.com");
        account.gvPassword = QStringLiteral("pw");
        account.gvSQLURL = sqlUrl;
        session.setAccount(account);
        screen = std::make_unique<TfrmSQLSource1>(session);
        screen->connectionPicker = [](const QString &) { return QString(); };
        screen->gvConString = QStringLiteral("Driver={SQLite3};Database=bench.db;");
        screen->mEditor->setSourceText(QStringLiteral("select * from bench"));
        screen->eSeparator->setText(QStringLiteral(";"));
        screen->resize(1280, 800);
        screen->show();
    }

    // Test Run up to the painted grid.
    void runToPaint()
    {
        QEventLoop loop;
        QObject::connect(screen.get(), &TfrmSQLSource1::runFinished, &loop, &QEventLoop::quit);
        screen->bTestRunClick();
        if (screen->isRunning())
            loop.exec();
        paint();
    }
    void paint()
    {
        const QPixmap shot = screen->StringGrid1->grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
    void search(const QString &text)
    {
        QEventLoop loop;
        QObject::connect(screen.get(), &TfrmSQLSource1::searchFinished, &loop, &QEventLoop::quit);
        screen->eSearch->setText(text);
        screen->bSearchClick();
        loop.exec();
    }

    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    Session session;
    std::unique_ptr<TfrmSQLSource1> screen;
};

const QByteArray &wideReply()
{
    static const QByteArray reply = generatedReply(100000, 20);
    return reply;
}

const QByteArray &longReply()
{
    static const QByteArray reply = generatedReply(1000000, 10);
    return reply;
}

void runToPaint(benchmark::State &state, const QByteArray &reply)
{
    test::FakeTransport transport;
    transport.defaultBody = reply;
    Workbench bench(transport);
    for (auto _ : state) {
        bench.runToPaint();
        transport.requests.clear();
    }
    state.counters["records"] = double(bench.screen->lastReply()->recordCount());
    state.counters["reply_MB"] = double(reply.size()) / 1e6;
}

void BM_RunToPaint_100k_x_20(benchmark::State &state)
{
    runToPaint(state, wideReply());
}

void BM_RunToPaint_1M_x_10(benchmark::State &state)
{
    runToPaint(state, longReply());
}

void BM_ScrollToEnd_1M_x_10(benchmark::State &state)
{
    test::FakeTransport transport;
    transport.defaultBody = longReply();
    Workbench bench(transport);
    bench.runToPaint();
    for (auto _ : state) {
        bench.screen->StringGrid1->scrollToTop();
        bench.paint();
        bench.screen->StringGrid1->scrollToBottom();
        bench.paint();
    }
}

void BM_Search_1M_x_10(benchmark::State &state)
{
    test::FakeTransport transport;
    transport.defaultBody = longReply();
    Workbench bench(transport);
    bench.runToPaint();
    for (auto _ : state)
        bench.search(QStringLiteral("4900999999")); // one hit, in the last record
}

// Copy of the whole 1 000 000 x 10 grid (Ctrl+A, Copy): the time the window is held (ui_ms) and
// the time until the text is on the clipboard.
void BM_CopyAll_1M_x_10(benchmark::State &state)
{
    test::FakeTransport transport;
    transport.defaultBody = longReply();
    Workbench bench(transport);
    bench.runToPaint();
    bench.screen->StringGrid1->selectAll();
    double heldMs = 0;
    for (auto _ : state) {
        QEventLoop loop;
        QObject::connect(bench.screen.get(), &TfrmSQLSource1::copyFinished, &loop, &QEventLoop::quit);
        QElapsedTimer held;
        held.start();
        bench.screen->bCopyClick(false);
        heldMs = double(held.nsecsElapsed()) / 1e6;
        loop.exec();
        benchmark::DoNotOptimize(QApplication::clipboard()->text().size());
    }
    state.counters["ui_ms"] = heldMs;
}

// What the shown result costs: resident memory grown by a Test Run of 1 000 000 x 10 against
// the reply's size, with the reply itself handed over by the transport (as curl's would be).
void BM_Memory_1M_x_10(benchmark::State &state)
{
    for (auto _ : state) {
        const QByteArray reply = generatedReply(1000000, 10);
        const long before = statusKiB("VmRSS:");
        {
            test::FakeTransport transport;
            transport.defaultBody = reply;
            Workbench bench(transport);
            bench.runToPaint();
            bench.screen->StringGrid1->scrollToBottom();
            bench.paint();
            const long after = statusKiB("VmRSS:");
            // The reply's bytes are shared with the transport's copy: count them once.
            state.counters["raw_MB"] = double(reply.size()) / 1e6;
            state.counters["rss_delta_MB"] = double(after - before) * 1024 / 1e6;
            state.counters["rss_per_raw"] = double(after - before) * 1024 / double(reply.size());
        }
    }
}

BENCHMARK(BM_RunToPaint_100k_x_20)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_RunToPaint_1M_x_10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScrollToEnd_1M_x_10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_1M_x_10)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CopyAll_1M_x_10)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Memory_1M_x_10)->Unit(benchmark::kMillisecond)->Iterations(1);

// One Test Run against a real gateway, as scripts/bench-sql calls it.
int runAgainstGateway(const QCommandLineParser &args)
{
    gateway::CurlTransport transport;
    Workbench bench(transport, args.value(QStringLiteral("sql-url")));
    SignedInAccount account = bench.session.account();
    account.gvClient = args.value(QStringLiteral("client"));
    account.gvEmail = args.value(QStringLiteral("email"));
    account.gvPassword = args.value(QStringLiteral("password"));
    bench.session.setAccount(account);
    bench.screen->gvConString = args.value(QStringLiteral("connection"));
    bench.screen->mEditor->setSourceText(args.value(QStringLiteral("statement")));
    bench.screen->eSeparator->setText(args.value(QStringLiteral("separator")));
    QApplication::processEvents();
    // What the workbench holds before the run (Qt, fonts, the screen): the result's cost is the
    // peak above it.
    const long before = statusKiB("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    bench.runToPaint();
    const qint64 elapsed = clock.elapsed();
    const sql::SqlReply *reply = bench.screen->lastReply();
    if (!reply || !bench.prompter.messages.isEmpty()) {
        std::fprintf(stderr, "sqlsource_screen_bench: no result (%s)\n",
                     qPrintable(bench.prompter.messages.join(u' ')));
        return 1;
    }
    std::printf("{\"run_to_painted_ms\": %lld, \"peak_rss_kb\": %ld, \"rss_before_kb\": %ld, "
                "\"records\": %d}\n",
                elapsed, statusKiB("VmHWM:"), before, reply->recordCount());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool gatewayRun = false;
    for (int i = 1; i < argc; ++i)
        gatewayRun = gatewayRun || qstrcmp(argv[i], "--sql-url") == 0;
    if (gatewayRun) {
        QCommandLineParser args;
        for (const char *name :
             {"sql-url", "client", "email", "password", "connection", "statement", "separator"})
            args.addOption({QString::fromLatin1(name), QString(), QStringLiteral("value")});
        args.process(app);
        return runAgainstGateway(args);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
