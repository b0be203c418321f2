// The sign-in panel and the settings window against a gateway that takes the request and never
// answers (127.0.0.70): the window paints, shows the log line and the disabled control, and the
// wait can be stopped.
#include "src/session/BackgroundTasks.h"
#include "src/shell/TfrmConfig1.h"
#include "src/shell/TfrmMain1.h"
#include "tests/support/Responsiveness.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/SilentGateway.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace kivo;

namespace {

// The fixture's gateway binds this address, and the web URLs below point at it so their requests
// hang too.
const QString kSilentHost = QStringLiteral("127.0.0.70");

struct SilentFixture : test::SilentGatewaySession
{
    // Port 9900 matches the gateway port used in the second test's web URL.
    SilentFixture()
        : SilentGatewaySession(kSilentHost, 9900)
    {
    }
};

TEST(NeverFrozen, GetCodeOnASilentGateway)
{
    SilentFixture f;
    ASSERT_TRUE(f.gateway.listening());
    QTemporaryDir appDir;
    StartOptions options;
    // This lets the start-up fetch fail quickly, so only the Get Code request is left waiting.
    options.settings.webUrl = QStringLiteral("http://127.0.0.70:1/"); // no web site: refused at once
    options.applicationDir = appDir.path();
    // A no-op, so nothing outside the test is started.
    options.runProgram = [](const QString &) {};
    TfrmMain1 window(f.session, options);
    // Site tasks must end before the clicks, or their requests would be mixed up with the one
    // under test.
    window.siteTasks().waitForDone();
    window.show();
    // The timer handler is called directly, so the test does not wait on a real timer interval.
    window.Timer1Timer();
    auto edit = [&](const char *name) { return window.findChild<QLineEdit *>(QString::fromLatin1(name)); };
    edit("eGateway")->setText(kSilentHost);
    edit("eClient")->setText(QStringLiteral("DEMO"));
    edit("eEmail")->setText(test::kMe);
    edit("ePassword")->setText(QStringLiteral("pw"));
    auto *getCode = window.findChild<QPushButton *>(QStringLiteral("bGetCode"));
    auto *log = window.findChild<QPlainTextEdit *>(QStringLiteral("mLog"));
    // This counts paints of the log viewport, so the test can tell whether the new log line was
    // actually drawn.
    test::PaintCounter logPaints(log->viewport());

    window.bGetCodeClick();
    // The log line is added before the request goes out, so it is present even though no reply
    // ever comes.
    EXPECT_TRUE(log->toPlainText().endsWith(QStringLiteral("[KIVO rOvud 8] : Get Verification Code")));
    // The button stays disabled while the request is out, which keeps a second request from
    // starting.
    EXPECT_FALSE(getCode->isEnabled());
    EXPECT_TRUE(logPaints.paintedWithin(100)) << "the log line shows while the request waits";
    // The responsiveness checks that follow only mean something once the request is known to be
    // held open.
    ASSERT_TRUE(f.requestHangs());
    EXPECT_TRUE(test::answersRepaintWithin(&window, 100));
    EXPECT_EQ(window.findChild<QWidget *>(QStringLiteral("pcLogin"))->cursor().shape(), Qt::BusyCursor);

    // Ending the wait must restore the button and the normal cursor.
    f.stopWaiting(&window);
    EXPECT_TRUE(getCode->isEnabled()) << "Get Code may be asked for again";
    EXPECT_NE(window.findChild<QWidget *>(QStringLiteral("pcLogin"))->cursor().shape(), Qt::BusyCursor);
    window.close();
}

// The web site takes the request for the defaults file and never answers: the window is built
// and answers at once, "Loading parameters" shows, and start-up goes on once the file comes.
TEST(NeverFrozen, StartUpOnASilentWebSite)
{
    SilentFixture f;
    ASSERT_TRUE(f.gateway.listening());
    QTemporaryDir appDir;
    StartOptions options;
    // The defaults file is fetched from the silent host, so start-up blocks on a request that
    // never gets a reply.
    options.settings.webUrl = QStringLiteral("http://%1:9900/").arg(kSilentHost);
    options.applicationDir = appDir.path();
    options.runProgram = [](const QString &) {};
    TfrmMain1 window(f.session, options);
    // There is no waitForDone here, since the site task would never finish.
    window.show();
    ASSERT_TRUE(f.requestHangs());
    EXPECT_TRUE(test::answersRepaintWithin(&window, 100));
    const QString log = window.findChild<QPlainTextEdit *>(QStringLiteral("mLog"))->toPlainText();
    EXPECT_TRUE(log.endsWith(QStringLiteral("[KIVO rOvud 8] : Loading parameters"))) << log.toStdString();
    // The hanging fetch is cancelled, then the session's task pool is given up to 10000 ms to go
    // idle.
    window.siteTasks().cancelAll();
    EXPECT_TRUE(f.session.tasks().waitForIdle(10000)) << "the stopped request ends";
}

TEST(NeverFrozen, PasswordChangeOnASilentGateway)
{
    SilentFixture f;
    ASSERT_TRUE(f.gateway.listening());
    // A signed-in account on the silent host sends the password change to the gateway that never
    // answers.
    f.session.setAccount(
        test::signedInAccount(kSilentHost, QStringLiteral("DEMO"), test::kMe, QStringLiteral("pw")));
    TfrmConfig1 dialog(f.session);
    dialog.show();
    auto *change = dialog.findChild<QPushButton *>(QStringLiteral("bChangePass"));

    dialog.bChangePassClick();
    ASSERT_TRUE(f.requestHangs());
    EXPECT_FALSE(change->isEnabled()) << "one change at a time";
    EXPECT_TRUE(test::answersRepaintWithin(&dialog, 100));

    f.stopWaiting(&dialog);
    EXPECT_TRUE(change->isEnabled());
}

} // namespace
