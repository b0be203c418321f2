#include "gateway/CurlTransport.h"
#include "shell/Session.h"
#include "shell/Settings.h"
#include "shell/TfrmMain1.h"
#include "ui/QtPrompter.h"

#include <QApplication>
#include <curl/curl.h>

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    int rc = 0;
    {
        // The transport outlives the application object: the counters' workers use it.
        kivo::gateway::CurlTransport transport;
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("kivo"));
        QApplication::setApplicationDisplayName(QStringLiteral("KIVO"));

        kivo::QtPrompter prompter;
        kivo::SystemClock clock;
        kivo::Session session(transport, prompter, clock);

        kivo::StartOptions options;
        options.applicationDir = QCoreApplication::applicationDirPath();
        options.settings = kivo::Settings::load(kivo::Settings::defaultIniPath(options.applicationDir));

        kivo::TfrmMain1 window(session, options);
        prompter.setParent(&window);
        if (!window.endRequested()) {
            window.show();
            rc = app.exec();
        }
    }
    curl_global_cleanup();
    return rc;
}
