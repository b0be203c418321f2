// The backup screen over a fake gateway: the program list, downloads of one program and of
// the whole list with Stop, the list file, the folders and the messages.
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/BackupScreenParts.h"
#include "src/backup/TfrmSAPBackup_ABAP_Program1.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/session/BackgroundTasks.h"
#include "src/ui/TextTableView.h"
#include "tests/support/SessionFixture.h"
#include "tests/support/TransferFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Builds a list reply as the gateway sends it: a header line with the count, then one record per
// name, numbered from 1. For ZB the description is left empty, so the tests can see how a blank
// field is written. For example, {"ZA","ZB"} gives "2 programs matching Z* in DEM" followed by
// records 1 and 2.
QByteArray listReply(const QStringList &names)
{
    QString reply = QStringLiteral("%1 programs matching Z* in DEM\r\n").arg(names.size());
    for (int i = 0; i < names.size(); ++i) {
        format::AbapListRecord r{QString::number(i + 1),
                                 names.at(i),
                                 names.at(i) == u"ZB" ? QString() : QStringLiteral("Program ") + names.at(i),
                                 QStringLiteral("DEVELOPER"),
                                 QStringLiteral("20240105"),
                                 QStringLiteral("CHANGER"),
                                 QStringLiteral("20240210")};
        reply += format::writeAbapListRecord(r) + QStringLiteral("\r\n");
    }
    return reply.toUtf8();
}

QString programText(const QString &name)
{
    // A minimal program: one source line and one object-tree entry, both keyed by the name. "ZA"
    // gives the source record "ZA;REPORT ZA.".
    return QStringLiteral(
               "[SOURCE_CODE]\r\n%1;REPORT %1.\r\n[END-SOURCE_CODE]\r\n[OBJECTTREE]\r\n%1;1;%1;01\r\n"
               "[END-OBJECTTREE]")
        .arg(name);
}

// Signs the session in and points eFolder at root/DEM. The connection picker returns
// pickedConnection, so a test sets that field before it clicks Select Connection.
class BackupScreen : public ::testing::Test
{
protected:
    BackupScreen()
    {
        fx.signIn();
        screen.eFolder->setText(QDir::toNativeSeparators(root.path() + QStringLiteral("/DEM")));
        screen.pConnection->connectionPicker = [this](const QString &) { return pickedConnection; };
    }

    // Button clicks only start background tasks; the effects of a reply can be checked only after
    // this returns.
    void settle() { screen.tasks().waitForDone(); }

    void listPrograms(const QStringList &names)
    {
        // Replies are queued and handed out in order, so this one answers the Find that follows.
        fx.transport.replyWith(listReply(names));
        screen.bFindClick();
        settle();
    }

    QStringList listFileLines() const
    {
        // Reads 0_list.txt in the target folder as Latin-1 and splits it on CRLF, dropping empty
        // lines. A missing file gives an empty list.
        QFile file(screen.targetFolder() + QStringLiteral("/0_list.txt"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    QTemporaryDir root;
    test::SessionFixture fx;
    TfrmSAPBackup_ABAP_Program1 screen{fx.session};
    QString pickedConnection;
};

TEST_F(BackupScreen, StartsWithTheDefaultFolderPrefixAndPattern)
{
    TfrmSAPBackup_ABAP_Program1 fresh(fx.session);
    EXPECT_EQ(fresh.caption(), QStringLiteral("Tools - Backup ABAP Program"));
    EXPECT_EQ(fresh.eFolder->text(), backup::connectionBackupFolder(backup::defaultBackupRoot(), {}));
    EXPECT_TRUE(fresh.eFolder->text().endsWith(QStringLiteral("default")));
    // The subfolder is the fixture clock's date as yyyyMMdd. Setting the clock to 9 March gives
    // 20260309 in the next test.
    EXPECT_EQ(fresh.eSubfolder->text(), QStringLiteral("20260307"));
    EXPECT_EQ(fresh.cbType->currentText(), QStringLiteral("Z"));
    EXPECT_EQ(fresh.eFind->text(), QStringLiteral("*"));
    EXPECT_EQ(fresh.bDownload1->text(), QStringLiteral("Download"));
    // A true gvStopDownload means no download is running.
    EXPECT_TRUE(fresh.gvStopDownload);
}

TEST_F(BackupScreen, ChoosingAConnectionResetsFoldersAndList)
{
    listPrograms({QStringLiteral("ZA")});
    // The new date shows up in eSubfolder only when a connection is chosen.
    fx.clock.set(QDateTime(QDate(2026, 3, 9), QTime(8, 0)));
    pickedConnection = QStringLiteral("PRD");
    // An empty reply for the connection object leaves the token label empty.
    fx.transport.replyWith({}); // the connection object: empty, so no token
    screen.bSelectConnectionClick();
    settle();
    EXPECT_EQ(screen.eConnection->text(), QStringLiteral("PRD"));
    EXPECT_TRUE(screen.lbToken->text().isEmpty());
    EXPECT_EQ(screen.eFolder->text(),
              backup::connectionBackupFolder(backup::defaultBackupRoot(), QStringLiteral("PRD")));
    EXPECT_TRUE(screen.eFolder->text().endsWith(QStringLiteral("PRD")));
    EXPECT_EQ(screen.eSubfolder->text(), QStringLiteral("20260309"));
    // Only the header row is left: choosing a connection drops the old program list.
    EXPECT_EQ(screen.sg0->table().rowCount(), 1);
    EXPECT_TRUE(screen.programs().isEmpty());

    // Without a connection, Get Token gives "default".
    screen.bClearConnectionClick();
    // With no connection, the token comes back at once as "default", without waiting for
    // background tasks.
    screen.bGetTokenClick();
    EXPECT_EQ(screen.lbToken->text(), QStringLiteral("default"));
}

TEST_F(BackupScreen, FindListsTheMatchingPrograms)
{
    screen.cbType->setCurrentText(QStringLiteral("/"));
    listPrograms({QStringLiteral("ZA"), QStringLiteral("ZB")});
    const QString body = fx.lastBody();
    EXPECT_TRUE(body.startsWith(QStringLiteral("qor_data/sap_abap_list/"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("\r\n/*"))) << body.toStdString();
    const TextTable &grid = screen.sg0->table();
    ASSERT_EQ(grid.rowCount(), 3);
    // The grid has nine columns. The record's seven fields fill columns 0-2 and 4-7, while columns
    // 3 and 8 stay empty and hidden with width 0.
    EXPECT_EQ(grid.rowTexts(1), (QStringList{QStringLiteral("1"),
                                             QStringLiteral("ZA"),
                                             QStringLiteral("Program ZA"),
                                             {},
                                             QStringLiteral("DEVELOPER"),
                                             QStringLiteral("20240105"),
                                             QStringLiteral("CHANGER"),
                                             QStringLiteral("20240210"),
                                             {}}));
    EXPECT_EQ(grid.columnWidth(3), 0);
    EXPECT_EQ(grid.columnWidth(8), 0);
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 2 rows"));
    // With two programs the bar ends at 3, the grid's row count including the header.
    EXPECT_EQ(screen.ProgressBar1->value(), 3);
    EXPECT_TRUE(fx.logLines.contains(QStringLiteral("[Tools - Backup ABAP Program] : Get ABAP List")));

    // Clicking row 2 copies its program name into eABAPProgramName.
    screen.sg0Click(2);
    EXPECT_EQ(screen.eABAPProgramName->text(), QStringLiteral("ZB"));
}

TEST_F(BackupScreen, MessagesOfTheChecks)
{
    struct Case
    {
        const char *name;
        std::function<void(TfrmSAPBackup_ABAP_Program1 &)> act;
        QString message;
    };
    const QList<Case> cases = {
        {"empty pattern",
         [](auto &s) {
             s.eFind->clear();
             s.bFindClick();
         },
         QStringLiteral("Fill program name !")},
        {"refresh", [](auto &s) { s.bRefreshClick(); }, QStringLiteral("Fill program name !")},
        {"get ABAP without program", [](auto &s) { s.bGetABAPClick(); },
         QStringLiteral("Please select one program !!")},
        {"download without program", [](auto &s) { s.bDownload1Click(); },
         QStringLiteral("Please select/open any Program !")},
        {"download all of an empty list",
         [](auto &s) {
             s.cbAll1->setChecked(true);
             s.bDownload1Click();
         },
         QStringLiteral("Program not found !")},
    };
    // A fresh screen per case keeps state from leaking between cases. Each case must give exactly
    // one message and leave the button idle as "Download".
    for (const Case &c : cases) {
        TfrmSAPBackup_ABAP_Program1 s(fx.session);
        s.eFolder->setText(root.path());
        fx.prompter.messages.clear();
        c.act(s);
        EXPECT_EQ(fx.prompter.messages, QStringList{c.message}) << c.name;
        EXPECT_EQ(s.bDownload1->text(), QStringLiteral("Download")) << c.name;
    }

    // A folder that cannot be made: a file stands where a level should be.
    QFile blocker(root.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A regular file stands where a folder level should be, so the target folder cannot be
    // created.
    screen.eFolder->setText(blocker.fileName());
    fx.prompter.messages.clear();
    screen.bDownload1Click();
    EXPECT_EQ(fx.prompter.messages, QStringList{QStringLiteral("Failed create folder !")});
}

TEST_F(BackupScreen, DownloadOfOneProgramWritesItsFileAndAListLineForEveryRow)
{
    listPrograms({QStringLiteral("ZA"), QStringLiteral("ZB")});
    screen.sg0->setCurrentTableRow(1);
    screen.sg0Click(1);
    // Setting the token directly skips the token request. The download body then carries T1 on its
    // own line.
    screen.lbToken->setText(QStringLiteral("T1"));
    fx.transport.replyWith(programText(QStringLiteral("ZA")).toUtf8());
    screen.bDownload1Click();
    settle();

    const QString path = screen.targetFolder() + QStringLiteral("/ZA.abap");
    EXPECT_EQ(backup::readBackupFile(path).text, programText(QStringLiteral("ZA")));
    EXPECT_TRUE(fx.lastBody().startsWith(QStringLiteral("qor_data/sap_abap_download/")));
    EXPECT_TRUE(fx.lastBody().contains(QStringLiteral("\r\nT1\r\n")));
    EXPECT_EQ(fx.prompter.infos.last(),
              QStringLiteral("ZA downloaded to \r\n") + QDir::toNativeSeparators(path));
    const QStringList lines = listFileLines();
    // The list file gets one line per program row, not just for the downloaded program. Fields are
    // joined by "~" and ZB's empty description is written as a space.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("ZB~ ~ ~DEVELOPER~"))) << lines.at(1).toStdString();
    EXPECT_TRUE(fx.logLines.contains(QStringLiteral("[Tools - Backup ABAP Program] : Download ABAP - ZA")));

    // Saving the same grid again leaves the list file as it was; an empty reply writes nothing.
    fx.transport.replyWith({});
    screen.bDownload1Click();
    settle();
    EXPECT_EQ(listFileLines(), lines);
    EXPECT_EQ(backup::readBackupFile(path).text, programText(QStringLiteral("ZA")));
}

TEST_F(BackupScreen, GetABAPShowsTheProgramInTheWorkbench)
{
    listPrograms({QStringLiteral("ZA")});
    screen.sg0->setCurrentTableRow(1);
    fx.transport.replyWith(programText(QStringLiteral("ZA")).toUtf8());
    // Without a token, the double-click first asks for one. With no connection that gives
    // "default", and then the program is fetched with it.
    screen.sg0DblClick(1); // no token yet: Get Token without a connection gives "default"
    settle();
    EXPECT_EQ(screen.lbToken->text(), QStringLiteral("default"));
    EXPECT_EQ(screen.gvABAPSource, programText(QStringLiteral("ZA")));
    ASSERT_EQ(screen.fSAPTools_ABAP_Editor1->trObjectTree->topLevelItemCount(), 1);
    EXPECT_EQ(screen.fSAPTools_ABAP_Editor1->trObjectTree->topLevelItem(0)->text(0), QStringLiteral("ZA"));
    EXPECT_TRUE(
        fx.logLines.contains(QStringLiteral("[Tools - Backup ABAP Program] : Loading ABAP Program - ZA")));
}

TEST_F(BackupScreen, DownloadOfTheWholeListSkipsFailuresAndEndsIdle)
{
    listPrograms({QStringLiteral("ZA"), QStringLiteral("ZB"), QStringLiteral("ZC")});
    screen.lbToken->setText(QStringLiteral("T1"));
    screen.cbAll1->setChecked(true);
    // Each queued reply answers one program, in list order. The empty one for ZB writes no file,
    // but the loop goes on to ZC.
    fx.transport.replyWith(programText(QStringLiteral("ZA")).toUtf8());
    fx.transport.replyWith({}); // ZB: no answer
    fx.transport.replyWith(programText(QStringLiteral("ZC")).toUtf8());
    screen.bDownload1Click();
    // Checked before settle: while the download runs, the button reads Stop and the stop flag is
    // cleared.
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Stop"));
    EXPECT_FALSE(screen.gvStopDownload);
    settle();

    const QDir folder(screen.targetFolder());
    EXPECT_EQ(folder.entryList({QStringLiteral("*.abap")}, QDir::Files),
              (QStringList{QStringLiteral("ZA.abap"), QStringLiteral("ZC.abap")}));
    EXPECT_EQ(listFileLines().size(), 3);
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Download"));
    EXPECT_TRUE(screen.gvStopDownload);
    EXPECT_EQ(screen.ProgressBar1->value(), 3);
    // The name field follows the loop and is left on the last program.
    EXPECT_EQ(screen.eABAPProgramName->text(), QStringLiteral("ZC"));
    EXPECT_TRUE(fx.logLines.last().startsWith(
        QStringLiteral("[Tools - Backup ABAP Program] : Execute Time = 00:00:")))
        << fx.logLines.last().toStdString();
}

TEST_F(BackupScreen, StopEndsTheWholeListBeforeTheNextProgram)
{
    listPrograms({QStringLiteral("ZA"), QStringLiteral("ZB"), QStringLiteral("ZC")});
    screen.lbToken->setText(QStringLiteral("T1"));
    screen.cbAll1->setChecked(true);
    // Every request gets the ZX text. The file is named after the list row, so the content does
    // not decide whether ZA.abap appears.
    fx.transport.defaultBody = programText(QStringLiteral("ZX")).toUtf8();
    screen.bDownload1Click(); // ZA is under way
    // A click while a download is running acts as Stop. The message and the button reset happen at
    // once, before the background task ends. ZA, already under way, still finishes, and no later
    // program starts.
    screen.bDownload1Click(); // Stop
    EXPECT_EQ(fx.prompter.infos.last(), QStringLiteral("Download stoped !"));
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Download"));
    settle();
    EXPECT_EQ(QDir(screen.targetFolder()).entryList({QStringLiteral("*.abap")}, QDir::Files),
              QStringList{QStringLiteral("ZA.abap")});
    EXPECT_TRUE(fx.logLines.last().contains(QStringLiteral("Execute Time = ")));

    // Toggling "Everything on the program list" stops a running download, too.
    screen.bDownload1Click();
    // Toggling the checkbox during a download sets the stop flag at once, and the loop then ends
    // as it does with Stop.
    screen.cbAll1Click();
    EXPECT_TRUE(screen.gvStopDownload);
    settle();
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Download"));
}

} // namespace
