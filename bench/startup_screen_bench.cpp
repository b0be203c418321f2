// Start-up of the main window up to the sign-in panel shown, without the 500 ms timer: the
// window is built, the defaults and version files are read from an in-process site, the
// logon file is read, and the panel appears on the first paint.
#include "src/session/Session.h"
#include "src/shell/TfrmMain1.h"
#include "src/util/Prompter.h"

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// Answers every post in process with status Ok and code 200: a URL ending in the last-version file
// name gets a one-line version reply, and any other URL gets the defaults text with its SWF, MENU,
// MENU-DATA, QOR-ADMIN and INFO sections.
class SiteTransport final : public kivo::gateway::Transport
{
public:
    kivo::gateway::HttpReply post(const kivo::gateway::HttpRequest &request) override
    {
        kivo::gateway::HttpReply reply;
        reply.status = kivo::gateway::HttpStatus::Ok;
        reply.httpCode = 200;
        if (request.url.endsWith(QLatin1String("kivo_last_version.qor")))
            reply.body = "7;KIVO 7;http://127.0.0.1/";
        else
            reply.body = "[SWF]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n[END-SWF]\r\n[MENU]\r\nTools~"
                         "0\r\n[END-MENU]\r\n"
                         "[MENU-DATA]\r\n0~~~~~~0~HOME\r\n[END-MENU-DATA]\r\n[QOR-ADMIN]\r\npub\r\nx\r\n[END-"
                         "QOR-ADMIN]\r\n"
                         "[INFO]\r\nhttp://127.0.0.1:1/\r\n[END-INFO]\r\n";
        return reply;
    }
};

// Every confirmation and yes/no question is answered yes, and every file or folder chooser returns
// an empty string, so no dialog can stop the timed loop.
class SilentPrompter final : public kivo::Prompter
{
public:
    void info(const QString &) override {}
    void error(const QString &) override {}
    bool confirm(const QString &) override { return true; }
    bool askYesNo(const QString &) override { return true; }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    void pause(int) override {}
};

void BM_StartupToSignInPanel(benchmark::State &state)
{
    // One temporary folder serves as the application directory for all ten iterations.
    QTemporaryDir appDir;
    SiteTransport transport;
    SilentPrompter prompter;
    kivo::SystemClock clock;
    for (auto _ : state) {
        kivo::Session session(transport, prompter, clock);
        kivo::StartOptions options;
        options.applicationDir = appDir.path();
        // Starting another program does nothing here, so start-up never launches an outside
        // process.
        options.runProgram = [](const QString &) {};
        kivo::TfrmMain1 window(session, options);
        window.show();
        // Calling the timer slot directly starts the sign-in step at once.
        window.Timer1Timer();
        QWidget *panel = window.findChild<QWidget *>(QStringLiteral("pcLogin"));
        // Lets the events queued by show and the sign-in step run before the panel is grabbed.
        QApplication::processEvents();
        panel->grab(); // first paint of the panel
        benchmark::DoNotOptimize(panel->isVisible());
        // Closing and draining the window's events are left out of the time; the window and
        // session destructors at the end of the body run after timing resumes, so their cost is
        // counted.
        state.PauseTiming();
        window.close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToSignInPanel)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv)
{
    // A platform chosen by the caller is kept; otherwise the offscreen one lets the windows be
    // built without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any benchmark builds widgets.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
