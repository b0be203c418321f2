// The ABAP source editor against a real kivo-gateway (127.0.0.13): upload into the demo SAP
// system, a test run and a check on its engine, and the report page in a real web view.
#include "src/abap/TfrmSAPSource1.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/WebPageView.h"
#include "tests/support/DemoSapConnection.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <gtest/gtest.h>

using namespace kivo;
using kivo::test::GatewayProcess;

namespace {

// The name the connection is stored under during suite setup and the answer to every picker call.
const QString kConnection = QStringLiteral("DEMO_SAP");

class SapSourceGateway : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_gateway = test::startSuiteGateway(QStringLiteral("127.0.0.13"), 18113);
        // The demo SAP system's logon, as the gateway printed it, stored as the user's connection.
        const QString stored = test::storeDemoSapConnection(*s_gateway, kConnection);
        // An empty string from storeDemoSapConnection means the connection was stored; any other
        // text is printed as the failure.
        ASSERT_TRUE(stored.isEmpty()) << stored.toStdString();
    }
    static void TearDownTestSuite() { s_gateway.reset(); }

    // The constructor runs before SetUp's skip check, so it guards on s_gateway; the screen is
    // built in either case, and the report URL points under the gateway's own site.
    SapSourceGateway()
    {
        if (s_gateway) {
            session.setAccount(test::demoUserAccount(*s_gateway));
            DefaultsValues defaults;
            defaults.gvReportURL = s_gateway->siteUrl() + QStringLiteral("report/");
            session.setDefaults(defaults);
        }
        LocalValues local;
        local.gvPath = tmp.path() + u'/';
        session.setLocal(local);
        session.setMachine({QStringLiteral("127.0.0.1"), QStringLiteral("pc7")});
        screen = std::make_unique<TfrmSAPSource1>(session);
        // Waits for the library downloads started at construction, so giABAPKeyword is filled
        // before the test reads it.
        screen->tasks().waitForDone(); // the library files
        // Every connection choice returns kConnection without a dialog.
        screen->connectionPicker = [](const QString &) { return kConnection; };
        screen->resize(1000, 700);
        screen->show();
    }
    void SetUp() override
    {
        if (!s_gateway || !s_gateway->isRunning())
            GTEST_SKIP() << "the gateway did not start";
    }

    static inline std::unique_ptr<GatewayProcess> s_gateway;
    QTemporaryDir tmp;
    gateway::CurlTransport transport;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    Session session{transport, prompter, clock};
    // Declared last so it is destroyed first, before the session it was built with.
    std::unique_ptr<TfrmSAPSource1> screen;
};

TEST_F(SapSourceGateway, UploadCreatesTheProgramAndTheEngineRunsAndChecksTheSource)
{
    EXPECT_GT(screen->giABAPKeyword.size(), 100) << "the keyword file comes from the gateway";

    screen->eFileName->setText(QStringLiteral("ZE2E"));
    screen->mEditor->setSourceText(QStringLiteral("REPORT zqor_ze2e.\r\nWRITE / 'Hello from the engine'."));
    screen->bSelectConnectionClick();
    screen->tasks().waitForDone();
    ASSERT_FALSE(screen->lbToken->text().isEmpty()) << prompter.messages.join(u'\n').toStdString();
    // A real token, not the placeholder default that a run without a connection uses.
    EXPECT_NE(screen->lbToken->text(), QStringLiteral("default"));

    screen->bUploadProgramClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(prompter.messages.last(), QStringLiteral("Program Created !!"));
    // The program is there: a second upload replaces it.
    const QString again =
        gateway::sapAbapExe(transport, session.sapEndpoint(), screen->lbToken->text(),
                            QStringLiteral("ZQOR_CORE"), QStringLiteral("VIEW"), QStringLiteral("ZE2E"),
                            QStringLiteral("ZQORTMP"), QString(), screen->mEditor->sourceText())
            .text;
    // A second VIEW call with the same name reports the program replaced, which shows the upload
    // created it.
    EXPECT_TRUE(again.startsWith(QStringLiteral("Program ZQOR_ZE2E replaced"))) << again.toStdString();

    // Outbound runs on the engine and writes a local page to gvURLOutput, whose text holds what
    // WRITE printed.
    screen->cbProgramType->setCurrentText(QStringLiteral("Outbound"));
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    QFile page(screen->gvURLOutput);
    ASSERT_TRUE(page.open(QIODevice::ReadOnly)) << prompter.messages.join(u'\n').toStdString();
    EXPECT_TRUE(page.readAll().contains("Hello from the engine"));

    // lv_b is never declared, so the check selects the WRITE line and adds at least one marker.
    screen->mEditor->setSourceText(QStringLiteral("REPORT zqor_ze2e.\r\nDATA lv_a TYPE i.\r\nWRITE lv_b."));
    screen->bCheckSourceClick();
    screen->tasks().waitForDone();
    EXPECT_EQ(screen->mEditor->selectedText(), QStringLiteral("WRITE lv_b."))
        << prompter.messages.join(u'\n').toStdString();
    EXPECT_GE(screen->mEditor->markers().size(), 1);
}

TEST_F(SapSourceGateway, ReportPageUploadStoresBothFilesAndTheWebViewShowsTheForm)
{
    screen->eFileName->setText(QStringLiteral("ZREP"));
    screen->eDescription->setText(QStringLiteral("Demo report"));
    screen->cbProgramType->setCurrentText(QStringLiteral("QOR Report"));
    screen->mEditor->setSourceText(QStringLiteral("REPORT ztext.\r\n"
                                                  "PARAMETERS p_maxr TYPE i DEFAULT 5. \"Max rows\r\n"
                                                  "P_MAXR = '[P_MAXR]'.\r\n"
                                                  "WRITE / p_maxr."));
    screen->bGenerateSelectionClick();

    QWebEngineView *view = nullptr;
    screen->bTestRunClick();
    screen->tasks().waitForDone();
    // The gateway stores both the source and the selection page under its data directory, in a
    // folder named after the client in upper case.
    const QString stored =
        s_gateway->dataDir() + QStringLiteral("/site/report/") + session.account().gvClient.toUpper();
    EXPECT_TRUE(QFile::exists(stored + QStringLiteral("/ZREP.abap")));
    EXPECT_TRUE(QFile::exists(stored + QStringLiteral("/ZREP.selection.html")));
    ASSERT_TRUE(screen->gvURLOutput.startsWith(session.defaults().gvReportURL))
        << prompter.messages.join(u'\n').toStdString();

    view = screen->EdgeBrowser1->view();
    ASSERT_NE(view, nullptr);
    // What the web view shows once the page has arrived.
    QString html;
    // toHtml answers asynchronously, so each poll waits up to five seconds for its callback, and
    // polling repeats for up to thirty seconds until the page shows the P_MAXR field.
    const bool shown = QTest::qWaitFor(
        [&] {
            bool done = false;
            view->page()->toHtml([&](const QString &text) {
                html = text;
                done = true;
            });
            if (!QTest::qWaitFor([&] { return done; }, 5000))
                return false;
            return html.contains(QStringLiteral("P_MAXR"));
        },
        30000);
    ASSERT_TRUE(shown) << html.toStdString();
    // The page title is the description, the field keeps DEFAULT 5, and no PHP source reaches the
    // browser.
    EXPECT_TRUE(html.contains(QStringLiteral("<title>Demo report</title>"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("name=\"P_MAXR\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("value=\"5\""))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<?php")));

    // The form's post runs the source with the posted value on the engine.
    const QString result =
        gateway::postForm(transport, screen->gvURLOutput, {{QStringLiteral("P_MAXR"), QStringLiteral("42")}})
            .text;
    // Posting P_MAXR=42 to the page runs the source with that value, and the answer's form shows
    // 42 as the field's new value.
    EXPECT_TRUE(result.contains(QStringLiteral("42"))) << result.toStdString();
    EXPECT_TRUE(result.contains(QStringLiteral("value=\"42\"")));
}

} // namespace
