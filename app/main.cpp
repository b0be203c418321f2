#include "src/gateway/CurlTransport.h"
#include "src/session/Session.h"
#include "src/shell/Settings.h"
#include "src/shell/TfrmMain1.h"
#include "src/tools/ToolRegistry.h"
#include "src/ui/QtPrompter.h"
#include "src/ui/TitleWidthGuard.h"

#include <QApplication>
#include <QTimer>
#include <curl/curl.h>

namespace {

// KIVO_SCREENSHOT=file.png: once the sign-in panel shows, save the window to that file and
// end. Smoke runs under a virtual display use it; it changes nothing else.
void screenshotWhenSignInShows(QWidget &window, const QString &path)
{
    auto *poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&window, path, poll] {
        QWidget *panel = window.findChild<QWidget *>(QStringLiteral("pcLogin"));
        if (!panel || !panel->isVisible())
            return;
        poll->stop();
        QTimer::singleShot(300, &window, [&window, path] {
            const bool saved = window.grab().save(path, "PNG");
            QCoreApplication::exit(saved ? 0 : 3);
        });
    });
    poll->start(100);
}

} // namespace

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        // The transport outlives the application object: the counters' workers use it.
        kivo::gateway::CurlTransport transport;
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("kivo"));
        // No display name: the platform would append it to every window's caption.

        // Dialogs and message boxes at least as wide as their title bars.
        kivo::TitleWidthGuard titleWidths;
        app.installEventFilter(&titleWidths);

        kivo::QtPrompter prompter;
        kivo::SystemClock clock;
        kivo::Session session(transport, prompter, clock);

        kivo::StartOptions options;
        options.applicationDir = QCoreApplication::applicationDirPath();
        options.settings = kivo::Settings::load(kivo::Settings::defaultIniPath(options.applicationDir));
        kivo::registerTools(options.commands);

        kivo::TfrmMain1 window(session, options);
        prompter.setParent(&window);
        // A newer version found by the start-up check ends the program after its message.
        QObject::connect(&window, &kivo::TfrmMain1::applicationEndRequested, &app, &QCoreApplication::quit,
                         Qt::QueuedConnection);
        window.show();
        if (const QString shot = qEnvironmentVariable("KIVO_SCREENSHOT"); !shot.isEmpty())
            screenshotWhenSignInShows(window, shot);
        rc = app.exec();
    }
    curl_global_cleanup();
    return rc;
}
