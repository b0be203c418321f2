/*
 * Screen tests for the main window: start-up and the version check, the rules of the sign-in
 * fields, Get Code and Logon with their failure paths and countdown, and the workspace after
 * sign-in. They also cover tabs opened from the menu, the tab limit, the lite display, the menu
 * collapse and the developer prefill. A last test covers the browser page screen on its own. Each
 * test builds its own fixture, so no window, file or reply carries over between tests.
 */
#include "src/format/Encoders.h"
#include "src/pages/TfrmBrowser1.h"
#include "src/pages/TfrmBrowser2.h"
#include "src/shell/TfrmMain1.h"
#include "src/tools/ToolRegistry.h"
#include "src/ui/WebPageView.h"
#include "tests/shell/MainWindowFixture.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace kivo;
using kivo::test::MainFixture;
using kivo::test::TfrmNote1;

namespace {

TEST(MainWindowScreen, StartUpLogsAndShowsTheSignInPanelAfterTheTimer)
{
    MainFixture f;
    f.start();
    EXPECT_EQ(f.window->windowTitle(), QStringLiteral("KIVO rOvud 8"));
    // Start-up writes two log lines, before and after loading the parameters, both tagged with the
    // window title.
    EXPECT_EQ(f.logText(), QStringLiteral("20260307 09:05:01 : [KIVO rOvud 8] : Loading parameters\n"
                                          "20260307 09:05:01 : [KIVO rOvud 8] : Finished"));
    // Start-up writes the logon file even when none existed before.
    EXPECT_TRUE(QFile::exists(QDir(f.appDir.path()).filePath(QStringLiteral("tmp/default.cfg"))));
    EXPECT_TRUE(f.w<QWidget>("pcLogin")->isHidden());
    EXPECT_TRUE(f.w<QWidget>("pcMain")->isHidden());
    // Both panels stay hidden until the timer slot runs; the test calls the slot directly instead
    // of waiting for the timer.
    f.window->Timer1Timer();
    EXPECT_FALSE(f.w<QWidget>("pcLogin")->isHidden());
    EXPECT_TRUE(f.window->isMaximized());
    EXPECT_TRUE(f.opened.isEmpty()) << "an equal version opens nothing";
    EXPECT_FALSE(f.window->endRequested());
    f.window->close();
}

TEST(MainWindowScreen, NewerVersionOpensItsTargetAndEnds)
{
    MainFixture f;
    // The version line's first field is compared with the running version: 9 against the default 7
    // is newer. The window then opens the third field through runProgram, tells the user with an
    // info message and asks to end.
    f.start("9;KIVO 9;http://x/kivo9");
    EXPECT_EQ(f.opened, QStringList{QStringLiteral("http://x/kivo9")});
    EXPECT_TRUE(f.window->endRequested());
    EXPECT_TRUE(f.prompter.infos.contains(QStringLiteral("New version \"KIVO 9\" is available !!")));
}

TEST(MainWindowScreen, FieldRules)
{
    MainFixture f;
    f.start();
    auto *client = f.w<QLineEdit>("eClient");
    client->setFocus();
    client->insert(QStringLiteral("demo"));
    EXPECT_EQ(client->text(), QStringLiteral("DEMO"));
    auto *code = f.w<QLineEdit>("eCode");
    // The code field takes digits only, six at most. The insert of "12a3" is refused whole,
    // leaving the field empty. The insert of "4567890" is cut to its first six characters, 456789.
    code->insert(QStringLiteral("12a3"));
    code->insert(QStringLiteral("4567890"));
    EXPECT_EQ(code->text(), QStringLiteral("456789")) << "letters refused, six digits at most";
    auto *password = f.w<QLineEdit>("ePassword");
    EXPECT_EQ(password->maxLength(), 50);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    f.w<QCheckBox>("cbViewPassword")->setChecked(true);
    EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(f.w<QLineEdit>("eGateway")->maxLength(), 100);
    // Logon stays disabled until Get Code has succeeded.
    EXPECT_FALSE(f.w<QPushButton>("bLogon")->isEnabled());
}

TEST(MainWindowScreen, ClientFromTheLogonFileIsUpperCase)
{
    MainFixture f;
    QDir(f.appDir.path()).mkpath(QStringLiteral("tmp"));
    QFile logon(QDir(f.appDir.path()).filePath(QStringLiteral("tmp/default.cfg")));
    ASSERT_TRUE(logon.open(QIODevice::WriteOnly));
    logon.write("127.0.0.1\r\ndemo\r\na@b\r\n");
    // Closed before start() so that the bytes are on disk when the window reads the file.
    logon.close();
    f.start();
    // The client is stored in lower case in the file but shown in upper case.
    EXPECT_EQ(f.w<QLineEdit>("eClient")->text(), QStringLiteral("DEMO"));
    EXPECT_EQ(f.w<QLineEdit>("eEmail")->text(), QStringLiteral("a@b"));
}

TEST(MainWindowScreen, FailedGetCodeWaitsThenSaysSo)
{
    MainFixture f;
    f.start();
    // A reply with only two ~ fields is not a code answer. The window pauses 3000 ms through the
    // prompter, reports the failure and re-enables Get Code only.
    f.getCode(QStringLiteral("only~two"));
    EXPECT_EQ(f.prompter.pauses, QList<int>{3000});
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Failed !!"));
    EXPECT_TRUE(f.w<QPushButton>("bGetCode")->isEnabled());
    EXPECT_FALSE(f.w<QPushButton>("bLogon")->isEnabled());
}

TEST(MainWindowScreen, WrongCodeAndEmailMismatchNeverSignIn)
{
    MainFixture f;
    f.start();
    // The answer carries the right code but for a different e-mail. The window still asks the user
    // to check the mail and locks the e-mail field, but Logon refuses because the answer's e-mail
    // does not match the typed one.
    f.getCode(QStringLiteral("123456~other@b~DEMO~"));
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Check your email !"));
    EXPECT_FALSE(f.w<QLineEdit>("eEmail")->isEnabled());
    f.type("eCode", QStringLiteral("123456")); // right code, but sent for another address
    f.window->bLogonClick();
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Invalide Code !!"));
    EXPECT_FALSE(f.session.account().gvLoggedIn);
    EXPECT_TRUE(f.logText().endsWith(QStringLiteral("[KIVO rOvud 8] : Invalide Verification Code")));
    f.window->close();
}

TEST(MainWindowScreen, CountdownExpiryForgetsTheCode)
{
    MainFixture f;
    f.start();
    f.getCode();
    auto *counter = f.w<QLabel>("lbCounter");
    // Each tick of tCodeTimer takes one second off: 60 becomes 59, and 59 more ticks reach 0,
    // where the code is dropped.
    EXPECT_EQ(counter->text(), QStringLiteral("60 Seconds"));
    f.window->tCodeTimer();
    EXPECT_EQ(counter->text(), QStringLiteral("59 Seconds"));
    for (int i = 0; i < 59; ++i)
        f.window->tCodeTimer();
    EXPECT_EQ(counter->text(), QStringLiteral("0 Seconds"));
    // The code is forgotten: typed now, it does not sign in.
    f.type("eCode", QStringLiteral("123456"));
    f.window->bLogonClick();
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Invalide Code !!"));
    EXPECT_TRUE(f.w<QPushButton>("bGetCode")->isEnabled());
    EXPECT_FALSE(f.w<QPushButton>("bLogon")->isEnabled());
    EXPECT_FALSE(f.w<QLineEdit>("eGateway")->isEnabled()) << "fields stay disabled until Get Code";
    // A second Logon after expiry still fails: the refusal does not bring the code back.
    f.type("eCode", QStringLiteral("123456"));
    f.window->bLogonClick();
    EXPECT_FALSE(f.session.account().gvLoggedIn);
    f.window->close();
}

TEST(MainWindowScreen, SignInShowsTheWorkspaceAndCounters)
{
    MainFixture f;
    f.start();
    f.signIn();
    EXPECT_TRUE(f.session.account().gvLoggedIn);
    // Both URLs are built from the host typed in eGateway.
    EXPECT_EQ(f.session.account().gvGatewayURL, QStringLiteral("http://127.0.0.1:9900"));
    EXPECT_EQ(f.session.account().gvCollectionsURL, QStringLiteral("http://127.0.0.1:9090/collections"));
    EXPECT_EQ(f.session.account().gvClient, QStringLiteral("DEMO"));
    EXPECT_TRUE(f.w<QWidget>("pcLogin")->isHidden());
    EXPECT_FALSE(f.w<QWidget>("pcMain")->isHidden());
    // The password field is cleared once the sign-in succeeds.
    EXPECT_TRUE(f.w<QLineEdit>("ePassword")->text().isEmpty());
    EXPECT_EQ(f.w<QLabel>("lbInfo1")->text(), QStringLiteral("Welcome : DEMO/a@b"));
    EXPECT_EQ(f.w<QLabel>("lbCounter")->text(), QStringLiteral("60 Seconds"));
    // The SAP counter shows the 4 from the scripted SAP-TOTAL section; no SQL section was
    // scripted, so that counter stays 0.
    EXPECT_EQ(f.w<QLabel>("lbHitsSAP")->text(), QStringLiteral("4"));
    EXPECT_EQ(f.w<QLabel>("lbHitsSQL")->text(), QStringLiteral("0"));
    // The four depth-1 entries of kMenu hang under Tools.
    EXPECT_EQ(f.w<QTreeWidget>("trMenu")->topLevelItem(0)->childCount(), 4);
    QFile logon(QDir(f.appDir.path()).filePath(QStringLiteral("tmp/default.cfg")));
    ASSERT_TRUE(logon.open(QIODevice::ReadOnly));
    // The logon file is rewritten with the client in upper case and without the password.
    EXPECT_EQ(logon.readAll(), QByteArray("127.0.0.1\r\nDEMO\r\na@b\r\n"));
    EXPECT_TRUE(f.logText().contains(QStringLiteral("[KIVO rOvud 8] : Login succeed")));
    // The typed password never reaches the log.
    EXPECT_FALSE(f.logText().contains(QStringLiteral("secret")));
    f.window->close();
}

TEST(MainWindowScreen, MenuEntriesOpenToolsPagesAndMessages)
{
    MainFixture f;
    f.start();
    f.signIn();
    auto *tabs = f.w<QTabWidget>("pcMain");

    f.openMenu(QStringLiteral("Soon"));
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Under Developement"));
    f.openMenu(QStringLiteral("Empty")); // a page without a template opens nothing
    // Still only the home tab.
    EXPECT_EQ(tabs->count(), 1);

    f.openMenu(QStringLiteral("Note"));
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tools-Note"));
    auto *note = tabs->widget(1)->findChild<ToolScreen *>();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->gvLocation, QStringLiteral("private"));
    // The tool's pMain is reparented into the tab page, so the tab shows the tool's content.
    EXPECT_EQ(note->pMain()->parentWidget(), tabs->widget(1));

    f.openMenu(QStringLiteral("Page"));
    ASSERT_EQ(tabs->count(), 3);
    auto *page = tabs->widget(2)->findChild<TfrmBrowser2 *>();
    ASSERT_NE(page, nullptr);
    // A page entry fills kPage's placeholders with the client and password, writes the result as
    // tmp/<command>.html under the local path, and points the browser at that file.
    const QString file =
        QDir(f.session.local().gvPath).filePath(QStringLiteral("tmp/COLLECTIONS_ITEMS.html"));
    EXPECT_EQ(QDir::cleanPath(page->gvURL), QDir::cleanPath(file));
    QFile html(file);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_EQ(html.readAll(), QByteArray("<p>DEMO secret</p>"));
    // The group and other read bits must be off because the file holds the password.
    EXPECT_EQ(html.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
    html.close();

    // Tools carries HOME, which switches back to tab 0 instead of opening a tab.
    f.openMenu(QStringLiteral("Tools")); // HOME
    EXPECT_EQ(tabs->currentIndex(), 0);

    // Closing the tool removes its tab and logs it. Its pool slot 0 is parked, not returned as
    // free.
    note->bCloseClick();
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_TRUE(f.logText().endsWith(QStringLiteral("Tools-Note Closed")));
    EXPECT_EQ(f.window->tabPool().state(0), TabPool::State::Parked);

    // bLoginClick signs out: it deletes page files, drops every tool tab, swaps the panels back
    // and leaves no pool slot open.
    f.window->bLoginClick();
    EXPECT_FALSE(QFile::exists(file)) << "pages with the password go at sign-out";
    EXPECT_EQ(tabs->count(), 1);
    EXPECT_TRUE(f.w<QWidget>("pcMain")->isHidden());
    EXPECT_FALSE(f.w<QWidget>("pcLogin")->isHidden());
    EXPECT_EQ(f.window->tabPool().openCount(), 0);
    f.window->close();
}

TEST(MainWindowScreen, FourHundredNinetyNineToolsThenNoFreeTab)
{
    MainFixture f;
    f.start();
    f.signIn();
    const ToolEntry entry = toolEntry<TfrmNote1>();
    // TabPool::kUsable tools fit; with the home tab that makes 500 tabs, so kUsable is 499.
    for (int i = 0; i < TabPool::kUsable; ++i)
        ASSERT_NE(f.window->openTool(entry, QStringLiteral("n")), nullptr) << i;
    EXPECT_EQ(f.w<QTabWidget>("pcMain")->count(), 500);
    EXPECT_EQ(f.window->openTool(entry, QStringLiteral("n")), nullptr);
    EXPECT_TRUE(f.prompter.messages.last().startsWith(QStringLiteral("No free tab left !!")));
    // Signing out and in again resets the pool, so opening works again.
    f.window->bLoginClick();
    f.signIn();
    EXPECT_NE(f.window->openTool(entry, QStringLiteral("n")), nullptr) << "a new sign-in has fresh sheets";
    f.window->close();
}

TEST(MainWindowScreen, LiteDisplayTwiceRestoresSizeThenMaximises)
{
    MainFixture f;
    f.start();
    f.signIn();
    f.window->show();
    // A known non-maximised geometry is recorded first so that the restore can be compared with
    // it.
    f.window->setGeometry(40, 30, 600, 400);
    const QSize before = f.window->frameGeometry().size();
    ToolScreen *note = f.window->openTool(toolEntry<TfrmNote1>(), QStringLiteral("n"));
    note->bLiteClick();
    // The window's outer size, frame included, as far as the screen allows; all of it on screen.
    const QRect available = f.window->screen()->availableGeometry();
    // Lite mode aims for an outer size of 1280 by 720, shrunk per side to the available area: a
    // 1024 by 768 area gives 1024 by 720.
    EXPECT_EQ(f.window->frameGeometry().size(), QSize(1280, 720).boundedTo(available.size()));
    EXPECT_TRUE(available.contains(f.window->frameGeometry())) << "lite display leaves the screen";
    EXPECT_TRUE(f.w<QWidget>("pcLeft")->isHidden());
    // The second click restores the earlier size and shows the menu panel again, then starts
    // Timer1; running its slot maximises the window as at start-up.
    note->bLiteClick();
    EXPECT_EQ(f.window->frameGeometry().size(), before);
    EXPECT_FALSE(f.w<QWidget>("pcLeft")->isHidden());
    EXPECT_TRUE(f.w<QTimer>("Timer1")->isActive());
    f.window->Timer1Timer();
    EXPECT_TRUE(f.window->isMaximized());
    f.window->close();
}

TEST(MainWindowScreen, MenuButtonCollapsesAndExpands)
{
    MainFixture f;
    f.start();
    f.signIn();
    f.window->bMenuClick();
    // Collapsed, the left panel is held to 34 pixels and its menu area is hidden.
    EXPECT_EQ(f.w<QWidget>("pcLeft")->maximumWidth(), 34);
    EXPECT_TRUE(f.w<QWidget>("pMenuArea")->isHidden());
    f.window->bMenuClick();
    EXPECT_FALSE(f.w<QWidget>("pMenuArea")->isHidden());
    f.window->close();
}

TEST(MainWindowScreen, DeveloperAccountPrefillsAndCopiesItsCode)
{
    MainFixture f;
    f.settings.devGateway = QStringLiteral("127.0.0.1");
    f.settings.devClient = QStringLiteral("DEMO");
    f.settings.devEmail = QStringLiteral("a@b");
    f.settings.devPassword = QStringLiteral("secret");
    f.start();
    EXPECT_EQ(f.w<QLineEdit>("eEmail")->text(), QStringLiteral("a@b"));
    EXPECT_EQ(f.w<QLineEdit>("ePassword")->text(), QStringLiteral("secret"));
    f.getCode();
    // The typed e-mail equals the developer e-mail, so the code from the answer is copied into
    // eCode.
    EXPECT_EQ(f.w<QLineEdit>("eCode")->text(), QStringLiteral("123456"));

    // Another account never gets its code copied.
    MainFixture other;
    other.settings = f.settings;
    // Same settings but a different developer e-mail, while getCode still types the usual one, so
    // the copy must not happen.
    other.settings.devEmail = QStringLiteral("dev@b");
    other.start();
    other.getCode();
    EXPECT_TRUE(other.w<QLineEdit>("eCode")->text().isEmpty());
}

TEST(PageScreen, SeparateWindowHidesItsClosePicture)
{
    test::SessionFixture f;
    TfrmBrowser2 page(f.session);
    EXPECT_EQ(page.caption(), QStringLiteral("Edge Browser"));
    EXPECT_EQ(TfrmBrowser1(f.session).caption(), QStringLiteral("Internet Explorer Browser"));
    QTemporaryDir dir;
    page.gvURL = dir.filePath(QStringLiteral("page.html"));
    page.showAsWindow();
    EXPECT_TRUE(page.isVisible());
    EXPECT_TRUE(page.findChild<QWidget *>(QStringLiteral("bClose"))->isHidden());
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("bRefresh"))->isHidden());
    // A local path is loaded as a file URL, and a view exists for it.
    EXPECT_EQ(page.browser()->url(), QUrl::fromLocalFile(page.gvURL));
    EXPECT_NE(page.browser()->view(), nullptr);
    page.gvURL = QStringLiteral("http://127.0.0.1:1/x");
    // Refresh reloads whatever gvURL holds at the time; a web address is used as given.
    page.bRefreshClick();
    EXPECT_EQ(page.browser()->url(), QUrl(QStringLiteral("http://127.0.0.1:1/x")));
    page.close();
}

} // namespace
