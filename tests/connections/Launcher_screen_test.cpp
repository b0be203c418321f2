/*
 * Tests the connection launcher screen against a scripted transport, using list replies built
 * here. The tests check the grid rows, request bodies, button visibility, prompts and log lines.
 * Starting a program and opening a page are replaced by lambdas that only record into started and
 * opened, so nothing is actually run. Each queued reply answers the next request, so replyWith
 * calls must come before the action that sends that request. The modal picker from
 * selectConnection is driven from zero-delay timers that fire inside its event loop.
 */
#include "src/connections/TfrmSGL1.h"
#include "src/repository/SapConnectionDocument.h"
#include "tests/connections/ScreenFixture.h"

#include "src/ui/TextTableView.h"
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

using namespace kivo;
using namespace kivo::test;

namespace {

QByteArray listReply(const QString &tag, const QString &extension)
{
    // Builds a list reply: a "Files~" header line, then three rows joined by CR LF. Row 2 belongs
    // to kOther, so a launcher that keeps only the user's rows shows ERP and BW, numbered 1 and 2
    // in the grid.
    return QStringList{
        QStringLiteral("Files~"),
        listRow(1, QStringLiteral("ERP") + extension, tag, QStringLiteral("ERP dev"), kMe),
        listRow(2, QStringLiteral("THEIRS") + extension, tag, QStringLiteral("someone else's"), kOther),
        listRow(3, QStringLiteral("BW") + extension, tag, QStringLiteral("BW"), kMe)}
        .join(QStringLiteral("\r\n"))
        .toUtf8();
}

class Launcher : public ScreenFixture
{
protected:
    Launcher()
    {
        // Reports success, so the launcher carries on as if the program had started.
        launcher.processStarter = [this](const QString &program, const QStringList &arguments) {
            started << program << arguments;
            return true;
        };
        // Records which browser was asked for as "IE " or "Edge ", followed by the address.
        launcher.pageOpener = [this](bool internetExplorer, const QString &url) {
            opened << (internetExplorer ? QStringLiteral("IE ") : QStringLiteral("Edge ")) + url;
        };
    }

    // Row 0 is the header, so rows start at 1. Columns 0 to 2 (number, name, description) are
    // joined with spaces, giving for example "1 ERP ERP dev".
    QStringList gridNames() const
    {
        QStringList names;
        for (int row = 1; row < launcher.StringGrid1->table().rowCount(); ++row)
            names << launcher.StringGrid1->table().text(row, 0) + QLatin1Char(' ') +
                         launcher.StringGrid1->table().text(row, 1) + QLatin1Char(' ') +
                         launcher.StringGrid1->table().text(row, 2);
        return names;
    }

    // Queues a stored SAP connection owned by kMe as the next reply, ready for the download that
    // follows picking a row.
    void replyWithConnection()
    {
        transport.replyWith(
            repository::SapConnectionDocument::prepareFile(attributes(), stampBy(kMe), sampleSapConnection())
                .toUtf8());
    }

    TfrmSGL1 launcher{session};
    QStringList started;
    QStringList opened;
};

TEST_F(Launcher, ListsOnlyTheUsersOwnSapConnections)
{
    transport.replyWith(listReply(QStringLiteral("SAP-CONNECTION"), QStringLiteral(".sapc")));
    launcher.bRefreshClick();
    launcher.tasks().waitForDone();
    // The escaped literal is a single backslash, so the body names the folder sap\connection.
    EXPECT_TRUE(lastBody().contains(QStringLiteral("sap\\connection")));
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("1 ERP ERP dev"), QStringLiteral("2 BW BW")}));
    EXPECT_EQ(launcher.StringGrid1->table().text(0, 1), QStringLiteral("Connection"));
    EXPECT_FALSE(launcher.ProgressBar1->isVisibleTo(&launcher));
    EXPECT_TRUE(launcher.bOpen1->isVisibleTo(&launcher));

    // Nothing is selected yet, so each of the three actions only shows "Select first !!". That
    // gives three identical infos, and no program is started.
    launcher.bOpen1Click();
    launcher.tasks().waitForDone();
    launcher.bOpen2Click();
    launcher.tasks().waitForDone();
    launcher.bInfoClick();
    EXPECT_EQ(prompter.infos, QStringList(3, QStringLiteral("Select first !!")));
    EXPECT_TRUE(started.isEmpty());
}

TEST_F(Launcher, SqlViewHidesTheGuiButtons)
{
    transport.replyWith(listReply(QStringLiteral("SQL-CONNECTION"), QStringLiteral(".odbc")));
    launcher.showConnections(QStringLiteral("SQL"));
    launcher.tasks().waitForDone();
    EXPECT_TRUE(lastBody().contains(QStringLiteral("sql\\connection")));
    EXPECT_EQ(gridNames(), (QStringList{QStringLiteral("1 ERP ERP dev"), QStringLiteral("2 BW BW")}));
    // In the SQL view both open buttons are hidden.
    EXPECT_FALSE(launcher.bOpen1->isVisibleTo(&launcher));
    EXPECT_FALSE(launcher.bOpen2->isVisibleTo(&launcher));
}

TEST_F(Launcher, HeaderOnlyReplyLogsFileNotFound)
{
    // A reply with only the header leaves the grid with just its header row and writes one log
    // line.
    transport.replyWith("Files~");
    launcher.bRefreshClick();
    launcher.tasks().waitForDone();
    EXPECT_EQ(launcher.StringGrid1->table().rowCount(), 1);
    EXPECT_EQ(logLines, QStringList{QStringLiteral("[FILE - Get List] : File not found !")});
}

TEST_F(Launcher, DoubleClickStartsSapGuiFromTheStoredConnection)
{
    transport.replyWith(listReply(QStringLiteral("SAP-CONNECTION"), QStringLiteral(".sapc")));
    launcher.bRefreshClick();
    launcher.tasks().waitForDone();
    replyWithConnection();
    // Double-clicking row 1 (ERP) downloads ERP.sapc using the second queued reply and starts SAP
    // GUI from it.
    launcher.StringGrid1DblClick(1);
    launcher.tasks().waitForDone();
    EXPECT_EQ(launcher.lbConnection->text(), QStringLiteral("ERP"));
    EXPECT_TRUE(lastBody().contains(QStringLiteral("ERP.sapc")));
    // The program, its seven logon arguments and the stored parameter text.
    ASSERT_EQ(started.size(), 10);
    // Index 3 follows the program and the "start" and "sapshcut" entries. The router string and
    // the host are joined with no space.
    EXPECT_EQ(started.at(3), QStringLiteral("-guiparm=/H/router/S/3299sap.example.org 00"));
    EXPECT_EQ(started.mid(8),
              (QStringList{QStringLiteral("-command=SE38"), QStringLiteral("-type=Transaction")}));
    EXPECT_EQ(logLines.last(), QStringLiteral("[SAP Connection] : Open SAP GUI"));
}

TEST_F(Launcher, WebGuiLogsTheAddressOnItsSecondLineWithThePasswordMasked)
{
    transport.replyWith(listReply(QStringLiteral("SAP-CONNECTION"), QStringLiteral(".sapc")));
    launcher.bRefreshClick();
    launcher.tasks().waitForDone();
    // A single click selects row 1 first, so bOpen2 has a row to use. The connection reply is
    // queued after the list reply has been consumed.
    launcher.StringGrid1Click(1);
    replyWithConnection();
    launcher.bOpen2Click();
    launcher.tasks().waitForDone();
    // The page opener gets the real password. The log line below carries the same address on its
    // second line, after CR LF, with the password replaced by asterisks.
    EXPECT_EQ(opened,
              QStringList{QStringLiteral("Edge https://sap.example.org/sap/bc/gui/sap/its/webgui??"
                                         "&sap-client=100&sap-user=DEVELOPER&sap-password=pa~ss\"wörd")});
    EXPECT_EQ(logLines.last(),
              QStringLiteral(
                  "[SAP GUI Launcher] : Open WEB GUI\r\nhttps://sap.example.org/sap/bc/gui/sap/its/webgui??"
                  "&sap-client=100&sap-user=DEVELOPER&sap-password=********"));
}

TEST_F(Launcher, PickerReturnsTheDoubleClickedNameOrNothing)
{
    transport.replyWith(listReply(QStringLiteral("SQL-CONNECTION"), QStringLiteral(".odbc")));
    // selectConnection runs a modal loop, so this timer fires inside it. It finds the visible
    // TfrmSGL1 window and waits for its list. It checks that the top panel is hidden in picker
    // mode, then double-clicks row 2, which is BW.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *picker = qobject_cast<TfrmSGL1 *>(w); picker && picker->isVisible()) {
                picker->tasks().waitForDone();
                EXPECT_FALSE(picker->pTop->isVisibleTo(picker));
                picker->StringGrid1DblClick(2);
            }
    });
    EXPECT_EQ(TfrmSGL1::selectConnection(session, nullptr, QStringLiteral("private"), QStringLiteral("SQL")),
              QStringLiteral("BW"));

    // Closed without a double click: no name.
    transport.replyWith(listReply(QStringLiteral("SQL-CONNECTION"), QStringLiteral(".odbc")));
    // The picker is closed with no double click, so selectConnection returns an empty name.
    QTimer::singleShot(0, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *picker = qobject_cast<TfrmSGL1 *>(w); picker && picker->isVisible())
                picker->close();
    });
    EXPECT_TRUE(TfrmSGL1::selectConnection(session, nullptr, QStringLiteral("private"), QStringLiteral("SQL"))
                    .isEmpty());
}

TEST_F(Launcher, LiteDisplayAsksForTheNarrowWindow)
{
    QSize asked;
    // The lite button does not resize anything itself. It emits liteDisplayRequested, and the size
    // it carries is captured here.
    QObject::connect(&launcher, &ToolScreen::liteDisplayRequested, [&](const QSize &size) { asked = size; });
    launcher.bLite->click();
    EXPECT_EQ(asked, QSize(400, 720));
}

} // namespace
