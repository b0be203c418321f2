// The connection screens, the launcher and the object browser against a gateway that takes the
// request and never answers (127.0.0.71): each screen paints, shows its log line and its
// disabled controls, and the wait can be stopped.
#include "src/connections/TfrmSAPConnection1.h"
#include "src/connections/TfrmSGL1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/repository/TfrmFileBrowser1.h"
#include "tests/repository/SampleConnections.h"
#include "tests/support/Responsiveness.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SilentGateway.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kivo;

namespace {

// The silent gateway for every case listens on this host; it accepts requests but never answers
// them.
const QString kSilentHost = QStringLiteral("127.0.0.71");

// One row of the table below: a label for the trace, the silent gateway's port, a builder that
// starts the request, the control that must be disabled meanwhile, and the expected log line.
struct Case
{
    const char *screen;
    // The two list cases share one port. Each loop pass creates its own SilentGatewaySession and
    // lets it go before the next pass.
    quint16 port;
    // Builds the screen, shows it and starts its request.
    std::function<std::unique_ptr<QWidget>(Session &)> start;
    const char *control; // disabled while the request runs
    QString logLine;     // written before the request; empty when none
};

// Builds the screen and shows it, so that repaint responsiveness can be measured. The returned
// pointer owns the widget.
template <typename Screen> std::unique_ptr<Screen> shown(Session &session)
{
    auto screen = std::make_unique<Screen>(session);
    screen->show();
    return screen;
}

TEST(NeverFrozen, ScreensOnASilentGateway)
{
    const Case cases[] = {
        {"SAP Connection test", 9010,
         [](Session &s) {
             auto screen = shown<TfrmSAPConnection1>(s);
             screen->eFileName->setText(QStringLiteral("ERP"));
             screen->setConnection(test::sampleSapConnection());
             screen->bTestConClick();
             return std::unique_ptr<QWidget>(std::move(screen));
         },
         "bOpen", QStringLiteral("[SAP Connection] : Login to SAP")},
        {"SQL Connection test", 9020,
         [](Session &s) {
             auto screen = shown<TfrmSQLConnection1>(s);
             // The connection string field is reached by its object name.
             screen->findChild<QPlainTextEdit *>(QStringLiteral("mConString"))
                 ->setPlainText(QStringLiteral("DSN=x"));
             screen->bTestConClick();
             return std::unique_ptr<QWidget>(std::move(screen));
         },
         "bOpen", QStringLiteral("[SQL Connection] : Login to Database")},
        {"launcher list",
         9900,
         [](Session &s) {
             auto screen = shown<TfrmSGL1>(s);
             screen->showConnections(QStringLiteral("SAP"));
             return std::unique_ptr<QWidget>(std::move(screen));
         },
         "bRefresh",
         {}},
        {"object browser list",
         9900,
         [](Session &s) {
             auto browser = shown<repository::TfrmFileBrowser1>(s);
             browser->setView({QStringLiteral("private"), QStringLiteral("sap\\connection")});
             return std::unique_ptr<QWidget>(std::move(browser));
         },
         "bReload",
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.screen);
        // Holds this case's silent gateway and session, and both are destroyed at the end of the
        // pass.
        test::SilentGatewaySession f(kSilentHost, c.port);
        ASSERT_TRUE(f.gateway.listening());
        f.session.setAccount(
            test::signedInAccount(kSilentHost, QStringLiteral("DEMO"), test::kMe, QStringLiteral("pw")));
        QStringList log;
        QObject::connect(&f.session, &Session::logAppended, [&log](const QString &line) { log << line; });

        const std::unique_ptr<QWidget> screen = c.start(f.session);
        // Only cases with a log line wait for it, for up to 100 ms. The line must appear while the
        // request is still hanging, not after an answer.
        if (!c.logLine.isEmpty()) {
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return !log.isEmpty() && log.last().endsWith(c.logLine); }, 100))
                << "the log line shows while the request waits";
        }
        // Confirms the request reached the gateway and is still unanswered, so the checks below
        // measure a screen that is really waiting.
        ASSERT_TRUE(f.requestHangs());
        auto *control = screen->findChild<QWidget *>(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isEnabled()) << "one request at a time";
        // The screen must answer a repaint within 100 ms while its request hangs, which shows the
        // wait does not block the event loop.
        EXPECT_TRUE(test::answersRepaintWithin(screen.get(), 100));

        // After the wait is stopped, the same control must be enabled again.
        f.stopWaiting(screen.get());
        EXPECT_TRUE(control->isEnabled());
    }
}

} // namespace
