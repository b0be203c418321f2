// The workbench without the mouse: where the focus starts, what Enter does on the sign-in
// panel and in the menu, and that Tab walks every screen in reading order.
#include "src/outbound/TfrmETLData_Structure1.h"
#include "src/outbound/TfrmETLList.h"
#include "src/outbound/TfrmETLMapping1.h"
#include "src/repository/TfrmFileBrowser1.h"
#include "src/repository/TfrmFileSaveDialog1.h"
#include "src/shell/TfrmConfig1.h"
#include "src/tools/ToolRegistry.h"
#include "src/ui/TextTableView.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/FocusOrder.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace kivo;
using kivo::test::MainFixture;

namespace {

// Writes the logon file that the window reads at start. It must be called before start(). The tmp
// folder is made first because opening the file creates no missing folders. A failed ASSERT here
// returns only from this helper, not from the calling test.
void writeLogonFile(const MainFixture &f, const QByteArray &content)
{
    QDir(f.appDir.path()).mkpath(QStringLiteral("tmp"));
    QFile file(QDir(f.appDir.path()).filePath(QStringLiteral("tmp/default.cfg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(SignInKeyboard, FocusStartsInTheFirstEmptyField)
{
    // One start-up situation: what the logon file holds, whether the settings carry a developer
    // account, and the object name that must end up with the focus.
    struct Case
    {
        const char *what;
        QByteArray logonFile;
        bool developerAccount;
        const char *focused;
    };
    // An empty file leaves every field blank, so the gateway field comes first. Three remembered
    // lines fill gateway, client and e-mail, so the password is the first empty field. With the
    // developer account everything is filled, so the focus lands on the Get Code button.
    const Case cases[] = {
        {"first start", "", false, "eGateway"},
        {"remembered host, client and e-mail", "127.0.0.1\r\ndemo\r\na@b\r\n", false, "ePassword"},
        {"everything pre-filled", "", true, "bGetCode"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh fixture with its own temporary application directory, so one
        // case's logon file and window never reach the next.
        MainFixture f;
        writeLogonFile(f, c.logonFile);
        if (c.developerAccount) {
            f.settings.devGateway = QStringLiteral("127.0.0.1");
            f.settings.devClient = QStringLiteral("DEMO");
            f.settings.devEmail = QStringLiteral("a@b");
            f.settings.devPassword = QStringLiteral("secret");
        }
        f.start();
        // The sign-in panel only appears once the timer slot has run, so the slot is called by
        // hand before the focus is read.
        f.window->Timer1Timer();
        ASSERT_NE(f.window->focusWidget(), nullptr);
        EXPECT_EQ(f.window->focusWidget()->objectName(), QString::fromLatin1(c.focused));
    }
}

TEST(SignInKeyboard, EnterInAnyFieldPressesGetCode)
{
    // The view-password check box is in the list too: Enter on it must press Get Code just as it
    // does in a text field.
    for (const char *name : {"eGateway", "eClient", "eEmail", "ePassword", "cbViewPassword"}) {
        SCOPED_TRACE(name);
        MainFixture f;
        f.start();
        f.type("eGateway", QStringLiteral("127.0.0.1"));
        f.type("eEmail", QStringLiteral("a@b"));
        // Encoded the same way as in the fixture's getCode, so the window reads it as a successful
        // code answer and prompts to check the e-mail.
        f.transport.replyWith(format::encodeSixBit(QStringLiteral("123456~a@b~DEMO~"), 1).toUtf8());
        // Counted from the current size because start() has already sent the defaults and version
        // requests.
        const qsizetype before = f.transport.requests.size();
        QTest::keyClick(f.w<QWidget>(name), Qt::Key_Return);
        // Get Code sends its request as a background task; the count is only reliable after
        // waiting for it.
        f.window->signInTasks().waitForDone();
        ASSERT_EQ(f.transport.requests.size(), before + 1);
        EXPECT_TRUE(f.transport.requests.last().body.startsWith("qor_data/qor_logon/"));
        EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Check your email !"));
        // Each iteration closes its window before the fixture is destroyed and the next one is
        // built.
        f.window->close();
    }
}

TEST(SignInKeyboard, EnterInTheCodeFieldLogsInOnceACodeIsTyped)
{
    MainFixture f;
    f.start();
    f.getCode();
    auto *code = f.w<QLineEdit>("eCode");
    EXPECT_EQ(f.window->focusWidget(), code);
    // Once a code has been sent, Logon becomes the default button, so Enter in the code field
    // signs in; Get Code gives up that role.
    EXPECT_TRUE(f.w<QPushButton>("bLogon")->isDefault());
    EXPECT_FALSE(f.w<QPushButton>("bGetCode")->isDefault());

    const qsizetype requests = f.transport.requests.size();
    QTest::keyClick(code, Qt::Key_Return); // nothing typed yet: nothing happens
    EXPECT_EQ(f.transport.requests.size(), requests);
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Check your email !"));

    QTest::keyClicks(code, QStringLiteral("123456"));
    // Only the defaults file is scripted for this logon, unlike the fixture's signIn, which also
    // answers the counters request.
    f.transport.replyWith(test::defaultsFile(test::kMenu, test::kMenuData));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_TRUE(f.session.account().gvLoggedIn);
    EXPECT_EQ(f.session.account().gvClient, QStringLiteral("DEMO"));
    EXPECT_TRUE(f.w<QPushButton>("bGetCode")->isDefault())
        << "Get Code is the default again for the next sign-in";
    // The hit counters are fetched in the background after sign-in; waiting lets that task finish
    // before the window closes.
    f.window->hits().waitForDone();
    f.window->close();
}

TEST(MenuKeyboard, TypingFindsAnEntryAndEnterOrDoubleClickOpensIt)
{
    MainFixture f;
    f.start();
    f.signIn();
    f.window->show();
    auto *tree = f.w<QTreeWidget>("trMenu");
    auto *tabs = f.w<QTabWidget>("pcMain");
    // With the focus on the first item, the typed letters move the selection to the first visible
    // entry that starts with them: Note, under Tools.
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClicks(tree, QStringLiteral("No"));
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("Note"));
    QTest::keyClick(tree, Qt::Key_Return);
    // Tab 0 is the home workspace, so the tool opens as tab 1, captioned with its parent entry and
    // its own name joined by a hyphen.
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Tools-Note"));

    QTreeWidgetItem *soon =
        tree->findItems(QStringLiteral("Soon"), Qt::MatchExactly | Qt::MatchRecursive).value(0);
    ASSERT_NE(soon, nullptr);
    // A double-click as the mouse makes it: a click, then a second press that is the double-click.
    const QPoint at = tree->visualItemRect(soon).center();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(f.prompter.messages.last(), QStringLiteral("Under Developement"));
    EXPECT_EQ(f.prompter.messages.count(QStringLiteral("Under Developement")), 1)
        << "one double-click, one message";
    f.window->close();
}

// Every screen built so far, walked with Tab: reading order, nothing stuck, nothing left out.
void expectReadingOrder(QWidget *first, const QWidget *screen)
{
    // Three independent checks, each printing the visited list when it fails: the Tab walk
    // reported no fault, the visited widgets follow reading order, and no widget of the screen was
    // left unreached.
    const test::TabWalk walk = test::walkWithTab(first);
    EXPECT_TRUE(walk.fault.isEmpty()) << walk.fault.toStdString() << "\n"
                                      << test::describe(walk.visited).toStdString();
    const QString order = test::readingOrderFault(walk.visited);
    EXPECT_TRUE(order.isEmpty()) << order.toStdString() << "\n" << test::describe(walk.visited).toStdString();
    const QStringList missing = test::unreachedWidgets(screen, walk.visited);
    EXPECT_TRUE(missing.isEmpty()) << "never reached: " << missing.join(QStringLiteral(", ")).toStdString();
}

TEST(FocusOrder, SignInPanelFollowsItsLayout)
{
    MainFixture f;
    f.start();
    // The timer slot shows the sign-in panel; before that, the panel's widgets are hidden and Tab
    // would skip them.
    f.window->Timer1Timer();
    const test::TabWalk walk = test::walkWithTab(f.w<QWidget>("eGateway"));
    QStringList names;
    for (const QWidget *w : walk.visited)
        names << w->objectName();
    // bLogon is absent because it stays disabled until a code has been sent, and Tab passes over
    // disabled buttons.
    EXPECT_EQ(
        names,
        QStringList({QStringLiteral("eGateway"), QStringLiteral("eClient"), QStringLiteral("eEmail"),
                     QStringLiteral("ePassword"), QStringLiteral("cbViewPassword"), QStringLiteral("eCode"),
                     QStringLiteral("bGetCode"), QStringLiteral("bCancel"), QStringLiteral("mLog")}))
        << walk.fault.toStdString();
    f.window->close();
}

TEST(FocusOrder, WorkspaceAndEveryToolTabInReadingOrder)
{
    MainFixture f;
    f.start();
    // Registers the real tools so that every command below can be found; on its own, the fixture
    // only adds NOTE.
    registerTools(f.window->commands());
    f.signIn();
    // A fixed size makes the layouts, and so the reading order, the same on every run.
    f.window->resize(1280, 800);
    {
        SCOPED_TRACE("home tab");
        expectReadingOrder(f.w<QWidget>("bMenu"), f.window.get());
    }
    for (const char *command : {"SAP_CONNECTION", "DB_CONNECTION", "FTP_CONNECTION", "SAP_GUI_LAUNCHER",
                                "SAP_RESTORE_ABAP_PROGRAM", "ETL_SAP_TO_DB", "SWF_DESIGNER"}) {
        const ToolEntry *entry = f.window->commands().find(QString::fromLatin1(command));
        ASSERT_NE(entry, nullptr) << command;
        // openTool returns null when it cannot place the screen, hence the assert before the
        // screen is used.
        ToolScreen *screen = f.window->openTool(*entry, QString::fromLatin1(command));
        ASSERT_NE(screen, nullptr) << command;
        QWidget *focused = f.window->focusWidget();
        ASSERT_NE(focused, nullptr) << command;
        EXPECT_TRUE(screen->pMain()->isAncestorOf(focused))
            << command << ": the opened screen takes the focus";
        // A screen without a PageControl1 tab widget is walked once. A screen with one is walked
        // once per page, each page made current first so that its controls are visible to Tab.
        auto *pages = screen->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int page = 0; page < (pages ? pages->count() : 1); ++page) {
            SCOPED_TRACE(
                QStringLiteral("%1, page %2").arg(QString::fromLatin1(command)).arg(page).toStdString());
            if (pages)
                pages->setCurrentIndex(page);
            // The walk always starts at the workspace's bMenu, but only the tool's pMain is
            // checked for unreached widgets, so Tab must lead from the workspace into the tool.
            expectReadingOrder(f.w<QWidget>("bMenu"), screen->pMain());
        }
    }
    f.window->close();
}

TEST(FocusOrder, DialogsTabInReadingOrder)
{
    test::SessionFixture f;
    f.signIn(QStringLiteral("gw"), QStringLiteral("DEMO"), QStringLiteral("a@b"), QStringLiteral("pw>?~"));
    {
        SCOPED_TRACE("Config");
        TfrmConfig1 dialog(f.session);
        expectReadingOrder(dialog.findChild<QWidget *>(QStringLiteral("eUser")), &dialog);
    }
    {
        SCOPED_TRACE("Object Browser");
        repository::TfrmFileBrowser1 dialog(f.session);
        // Resized so that all its panes are laid out before the walk.
        dialog.resize(1100, 560);
        // This dialog has no named first field, so the walk starts at the first widget after the
        // dialog in its focus chain that accepts Tab focus and would be visible in it.
        QWidget *first = dialog.nextInFocusChain();
        while (!(first->focusPolicy() & Qt::TabFocus) || !first->isVisibleTo(&dialog))
            first = first->nextInFocusChain();
        expectReadingOrder(first, &dialog);
    }
    {
        SCOPED_TRACE("Save Object Location");
        repository::TfrmFileSaveDialog1 dialog(f.session);
        expectReadingOrder(dialog.findChild<QWidget *>(QStringLiteral("rb1")), &dialog);
    }
    {
        SCOPED_TRACE("SAP ABAP List");
        TfrmETLList_SAP1 dialog(f.session);
        // One row of data so the list has something for Tab to land on.
        dialog.loadData({QStringLiteral("SAPDEV~ZEXTRACT~")});
        expectReadingOrder(dialog.bAdd, &dialog);
    }
    {
        SCOPED_TRACE("SQL Statement List as a picker");
        TfrmETLList_SQL1 dialog(f.session);
        dialog.gvMode = QStringLiteral("select");
        dialog.loadData({QStringLiteral("DWH~INSERT~")});
        dialog.show();
        expectReadingOrder(dialog.sg0, &dialog);
    }
    {
        SCOPED_TRACE("Mapping");
        TfrmETLMapping1 dialog(f.session);
        expectReadingOrder(dialog.bAdd, &dialog);
    }
    {
        SCOPED_TRACE("Data Structure");
        // This dialog is built without a session.
        TfrmETLData_Structure1 dialog;
        expectReadingOrder(dialog.mStructure, &dialog);
    }
}

} // namespace
