// The backup browser over backup folders of our own (read, keyword and deep search with the
// four workers, Stop, View ABAP) and the restore dialog over a fake gateway.
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/BackupScreenParts.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/TfrmSAPRestore_ABAP_Program1.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/backup/TfrmSAPTools_ABAP_Restore1.h"
#include "src/session/BackgroundTasks.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/TextTableView.h"
#include "tests/support/SessionFixture.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

// Builds one backup text in the transfer layout: each section is wrapped in [NAME] and [END-NAME]
// markers, every line starts with the program name and a semicolon, and lines end in CRLF. The
// tests compare giABAPData against this text character for character.
QString programText(const QString &name, const QString &statement)
{
    return QStringLiteral("[SOURCE_CODE]\r\n%1;REPORT %1.\r\n%1;%2\r\n[END-SOURCE_CODE]\r\n"
                          "[SOURCE_ATTRIBUTE]\r\n%1;A\r\n[END-SOURCE_ATTRIBUTE]\r\n"
                          "[OBJECTTREE]\r\n%1;1;%1;01\r\n[END-OBJECTTREE]")
        .arg(name, statement);
}

// Writes `count` programs ZP000, ZP001 … into `subfolder` with their list file; every
// seventh one calls a screen.
void writeBackups(const QString &main, const QString &subfolder, int count, int first = 0)
{
    // A failed ASSERT_TRUE here returns only from this void helper, so the calling test goes on
    // and fails later at its own checks.
    const QString folder = backup::backupFolderPath(main, subfolder);
    ASSERT_TRUE(backup::makeBackupFolder(folder));
    QList<format::AbapListRecord> rows;
    for (int i = first; i < first + count; ++i) {
        // Pads the index to three digits, so i = 7 gives ZP007; names stay in this form up to i =
        // 999.
        const QString name = QStringLiteral("ZP%1").arg(i, 3, 10, QLatin1Char('0'));
        // The test i % 7 == 0 also holds for i = 0, so ZP000 calls a screen too; with 41 programs
        // the callers are ZP000, ZP007, ZP014, ZP021, ZP028 and ZP035.
        const QString statement =
            i % 7 == 0 ? QStringLiteral("CALL SCREEN 100.") : QStringLiteral("WRITE 'x'.");
        ASSERT_TRUE(backup::writeBackupFile(folder, name, programText(name, statement)).ok());
        // The description "Program i" is what the keyword search matches and what the grid sorts
        // by; the first field carries the running number as text.
        rows << format::AbapListRecord{QString::number(i),
                                       name,
                                       QStringLiteral("Program %1").arg(i),
                                       QStringLiteral("DEV"),
                                       QStringLiteral("20240101"),
                                       QStringLiteral("DEV"),
                                       QStringLiteral("20240102")};
    }
    // The list file is saved once, after all program files of the subfolder have been written.
    ASSERT_TRUE(backup::saveProgramList(main, subfolder, rows).ok());
}

// Each test gets an empty temporary root folder and a fresh screen that points at it.
class Browser : public ::testing::Test
{
protected:
    // Members are built in declaration order (root, fx, screen), so the session the screen takes
    // already exists and the root path is valid when it is typed into eFolder.
    Browser() { screen.eFolder->setText(root.path()); }

    void read()
    {
        screen.bDownload1Click();
        // Waiting for the background tasks ends a plain read; a deep-search read keeps loading
        // after this and needs finishLoading as well.
        screen.tasks().waitForDone();
    }
    // Lets the loading end and its queued news arrive.
    void finishLoading()
    {
        screen.loader().wait();
        // The loader reports through queued events, so they have to be delivered before labels,
        // progress bars and the button text can be checked.
        QCoreApplication::sendPostedEvents();
    }

    QTemporaryDir root;
    test::SessionFixture fx;
    TfrmSAPRestore_ABAP_Program1 screen{fx.session};
};

TEST_F(Browser, ReadDataListsEveryProgramOfEverySubfolder)
{
    writeBackups(root.path(), QStringLiteral("20240101"), 2);
    writeBackups(root.path(), QStringLiteral("20240202"), 1);
    read();
    const TextTable &grid = screen.sg0->table();
    // Four rows are the header plus three backups: ZP000 and ZP001 from 20240101, and ZP000 from
    // 20240202.
    ASSERT_EQ(grid.rowCount(), 4);
    EXPECT_EQ(grid.columnCount(), 14);
    // Two backups of ZP000: ordered by description, then folder.
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("ZP000"));
    EXPECT_EQ(grid.text(1, 3), QStringLiteral("20240101"));
    EXPECT_EQ(grid.text(2, 1), QStringLiteral("ZP000"));
    EXPECT_EQ(grid.text(2, 3), QStringLiteral("20240202"));
    // Column 0 holds the running position, so the third backup row reads "3".
    EXPECT_EQ(grid.text(3, 0), QStringLiteral("3"));
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 3 rows"));
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Read Data"));
    EXPECT_TRUE(fx.logLines.contains(
        QStringLiteral("[Tools - Restore ABAP Program] : Read Backup Folder - ") + root.path()));

    // Row 3 is ZP001, because both ZP000 rows ("Program 0") sort before "Program 1".
    screen.sg0Click(3);
    EXPECT_EQ(screen.gvProgramName, QStringLiteral("ZP001"));
    EXPECT_TRUE(screen.eABAPProgramName->text().endsWith(QStringLiteral("ZP001.abap")));

    // Another folder empties the grid; a folder without sub-folders is "not found".
    screen.eFolder->setText(root.path() + QStringLiteral("/20240101"));
    // Only editing the folder field empties the grid down to its header row; no read is needed for
    // that.
    EXPECT_EQ(screen.sg0->table().rowCount(), 1);
    read();
    // 20240101 holds program files but no subfolders, so the read finds nothing to list.
    EXPECT_EQ(fx.prompter.infos, QStringList{QStringLiteral("Folder not found !!")});
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 0 rows"));
}

TEST_F(Browser, KeywordSearchOverTheList)
{
    // Twelve programs give the descriptions "Program 0" through "Program 11".
    writeBackups(root.path(), QStringLiteral("20240101"), 12);
    QTest::keyClicks(screen.eFind, QStringLiteral("program 1"));
    // eFind turns typed text into upper case, and the match against the mixed-case descriptions
    // still succeeds, so the search ignores case.
    EXPECT_EQ(screen.eFind->text(), QStringLiteral("PROGRAM 1"));
    screen.bFindClick(); // no lines yet: Read Data first, then the search
    screen.tasks().waitForDone();
    const TextTable &grid = screen.sg0->table();
    // "PROGRAM 1" is contained in "Program 1", "Program 10" and "Program 11", which gives three
    // hits plus the header row.
    ASSERT_EQ(grid.rowCount(), 4); // Program 1, 10, 11
    EXPECT_EQ(grid.text(1, 1), QStringLiteral("ZP001"));
    // ZP001 keeps the position 2 it had in the full list, where ZP000 is 1, and is not renumbered
    // to 1.
    EXPECT_EQ(grid.text(1, 0), QStringLiteral("2")); // positions of the full list stay
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 3 rows"));

    screen.eFind->setText(QStringLiteral("NOTHING"));
    screen.bFindClick();
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 0 rows"));
    // Refresh brings back all twelve rows after a search that found nothing.
    screen.bRefreshClick();
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 12 rows"));
    EXPECT_TRUE(fx.logLines.last().startsWith(
        QStringLiteral("[Tools - Restore ABAP Program] : Execute Time = 00:00:")));
}

TEST_F(Browser, DeepSearchLoadsWithFourWorkersAndSearchesTheSources)
{
    // With cbAll1 checked, 41 files take the four-worker path; the 40-file test below stays on a
    // single worker.
    writeBackups(root.path(), QStringLiteral("20240101"), 41);
    screen.cbAll1->setChecked(true);
    read();
    // While the loader runs, the same button reads "Stop".
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Stop"));
    finishLoading();
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Read Data"));
    EXPECT_TRUE(screen.gvStopDownload);
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("41 / 41"));
    // Each of the four bars ends with value equal to maximum, so every bar is full once loading is
    // over.
    const int maxima[] = {10, 9, 9, 9};
    for (int worker = 1; worker <= 4; ++worker) {
        EXPECT_EQ(screen.progressBar(worker)->maximum(), maxima[worker - 1]) << worker;
        EXPECT_EQ(screen.progressBar(worker)->value(), maxima[worker - 1]) << worker;
    }
    EXPECT_TRUE(fx.logLines.contains(QStringLiteral("[Tools - Restore ABAP Program] : Part 1 0 / 10")));
    EXPECT_TRUE(fx.logLines.contains(QStringLiteral("[Tools - Restore ABAP Program] : Part 4 31 / 40")));
    // The four-worker path leaves Timer1 stopped, unlike the single-worker path in the next test.
    EXPECT_FALSE(screen.Timer1->isActive());

    screen.eFind->setText(QStringLiteral("CALL SCREEN"));
    // After a deep load the search looks inside the program sources, not only the descriptions.
    screen.bFindClick();
    const TextTable &grid = screen.sg0->table();
    // The six callers from writeBackups plus the header give seven rows.
    ASSERT_EQ(grid.rowCount(), 7); // ZP000, ZP007 … ZP035
    for (int row = 1; row < grid.rowCount(); ++row)
        EXPECT_EQ(grid.text(row, 1).mid(2).toInt() % 7, 0) << grid.text(row, 1).toStdString();
}

TEST_F(Browser, FortyFilesLoadOnOneWorkerAndTheTimerRefillsTheGrid)
{
    writeBackups(root.path(), QStringLiteral("20240101"), 40);
    screen.cbAll1->setChecked(true);
    read();
    finishLoading();
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("40 / 40"));
    // ProgressBar2 keeps its default maximum of 100, which shows the second worker was never set
    // up for 40 files.
    EXPECT_EQ(screen.ProgressBar2->maximum(), 100); // untouched
    EXPECT_TRUE(screen.Timer1->isActive());
    // Calling the timer slot directly refills the grid, and the timer stops itself in that slot.
    screen.Timer1Timer();
    EXPECT_FALSE(screen.Timer1->isActive());
    EXPECT_EQ(screen.lbRowCount->text(), QStringLiteral(" Total : 40 rows"));
}

TEST_F(Browser, StopEndsTheLoading)
{
    // Sixty files keep the loader busy long enough for the second click below to land while it is
    // still running.
    writeBackups(root.path(), QStringLiteral("20240101"), 60);
    screen.cbAll1->setChecked(true);
    read();
    // A click during loading acts as Stop and puts the button text back at once.
    screen.bDownload1Click(); // "Stop"
    EXPECT_EQ(fx.prompter.infos, QStringList{QStringLiteral("Read Data stoped !")});
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Read Data"));
    EXPECT_TRUE(screen.gvStopDownload);
    finishLoading();
    EXPECT_EQ(screen.bDownload1->text(), QStringLiteral("Read Data"));

    // A new read loads everything again.
    read();
    finishLoading();
    EXPECT_EQ(screen.lbInfo->text(), QStringLiteral("60 / 60"));
}

TEST_F(Browser, ViewABAPShowsTheBackupAndOpensTheKeywordsFirstHit)
{
    writeBackups(root.path(), QStringLiteral("20240101"), 8);
    // With nothing selected yet, View ABAP only prompts and opens nothing.
    screen.bGetABAPClick();
    EXPECT_EQ(fx.prompter.infos, QStringList{QStringLiteral("Please select one program !!")});

    read();
    screen.eFind->setText(QStringLiteral("CALL SCREEN"));
    // Rows 1 to 8 are ZP000 to ZP007 in description order, so row 8 is ZP007.
    screen.sg0DblClick(8); // ZP007
    EXPECT_EQ(screen.gvProgramName, QStringLiteral("ZP007"));
    // The whole backup file is loaded unchanged, CRLFs and section markers included.
    EXPECT_EQ(screen.giABAPData, programText(QStringLiteral("ZP007"), QStringLiteral("CALL SCREEN 100.")));
    TfrmSAPTools_ABAP_Editor1 &bench = *screen.fSAPTools_ABAP_Editor1;
    EXPECT_EQ(bench.eFind->text(), QStringLiteral("CALL SCREEN"));
    // The keyword from eFind is handed to the editor, which selects the source line of its first
    // hit without the "ZP007;" prefix.
    EXPECT_EQ(bench.mEditor->selectedText(), QStringLiteral("CALL SCREEN 100."));
    EXPECT_TRUE(fx.logLines.last().startsWith(
        QStringLiteral("[Tools - Restore ABAP Program] : Loading ABAP Program - ")));
}

TEST_F(Browser, RestoreHandsTheViewedBackupToTheDialog)
{
    writeBackups(root.path(), QStringLiteral("20240101"), 3);
    read();
    // Row 2 is ZP001, which becomes the viewed backup.
    screen.sg0DblClick(2);
    // Returning an empty name means no connection is chosen.
    screen.connectionPicker = [](const QString &) { return QString(); };
    QString program, original;
    int rows = -1;
    // Replacing the dialog runner lets the test read the dialog's state instead of showing it.
    screen.runRestoreDialog = [&](TfrmSAPTools_ABAP_Restore1 &dialog) {
        program = dialog.eProgram->text();
        original = dialog.giABAPDataOri;
        rows = dialog.StringGrid1->table().rowCount();
    };
    screen.bRestoreClick();
    EXPECT_EQ(program, QStringLiteral("ZP001"));
    EXPECT_EQ(original, screen.giABAPData);
    // Without a token the rename grid keeps only its header row.
    EXPECT_EQ(rows, 1); // no connection chosen, so no token and no names
    EXPECT_EQ(fx.prompter.infos.last(), QStringLiteral("Token not found !!"));
}

// --- the restore dialog --------------------------------------------------------------------

const QString kOriginal = QStringLiteral(
    "[SOURCE_CODE]\r\nZPROG;REPORT zprog.\r\n[END-SOURCE_CODE]\r\n"
    "[SOURCE_ATTRIBUTE]\r\nZPROG;A\r\nZPROG_TOP;A\r\nSAPLZFG;A\r\nYOTHER;A\r\n[END-SOURCE_ATTRIBUTE]\r\n"
    "[TEXT_ELEMENTS]\r\nZPROG;R;;Demo\r\n[END-TEXT_ELEMENTS]\r\n");

// Each test signs in, gives the dialog the original text and picks no connection.
class RestoreDialog : public ::testing::Test
{
protected:
    RestoreDialog()
    {
        fx.signIn();
        dialog.giABAPDataOri = kOriginal;
        dialog.pConnection->connectionPicker = [](const QString &) { return QString(); };
    }

    // Collects the new-name column of the rename rows in grid order.
    QStringList newNames() const
    {
        QStringList names;
        for (const backup::SourceRename &row : dialog.renameRows())
            names << row.newName;
        return names;
    }

    test::SessionFixture fx;
    TfrmSAPTools_ABAP_Restore1 dialog{fx.session};
};

TEST_F(RestoreDialog, StartsWithItsDefaults)
{
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ABAP-Restore"));
    EXPECT_EQ(dialog.eDevclass->text(), QStringLiteral("$TMP"));
    for (QCheckBox *box : {dialog.cbSourceCode1, dialog.cbScreen1, dialog.cbPFStatus1, dialog.cbTextElement1})
        EXPECT_TRUE(box->isChecked());
    EXPECT_FALSE(dialog.cbReplace->isChecked());
}

TEST_F(RestoreDialog, NoTokenNoNames)
{
    // Without a token, loading prompts and fills no names.
    dialog.loadFirst();
    EXPECT_EQ(fx.prompter.infos, QStringList{QStringLiteral("Token not found !!")});
    EXPECT_EQ(dialog.StringGrid1->table().rowCount(), 1);
    fx.prompter.infos.clear();
    dialog.bUploadClick();
    EXPECT_EQ(fx.prompter.infos, QStringList{QStringLiteral("Token not found !!")});
    // The refused upload sends no request at all.
    EXPECT_TRUE(fx.transport.requests.isEmpty());
}

TEST_F(RestoreDialog, ZYSwapAndReset)
{
    dialog.bGetTokenClick(); // without a connection: "default"
    // Loading fills one rename row per attribute line of kOriginal, with the new name equal to the
    // old.
    dialog.loadFirst();
    const QStringList old{QStringLiteral("ZPROG"), QStringLiteral("ZPROG_TOP"), QStringLiteral("SAPLZFG"),
                          QStringLiteral("YOTHER")};
    EXPECT_EQ(newNames(), old);
    // Row 3 is SAPLZFG's row; its new name is edited by hand.
    dialog.StringGrid1->table().setText(3, 1, QStringLiteral("SAPLYFG")); // a hand edit
    // Names whose old name starts with Z get a Y and those starting with Y get a Z; SAPLYFG keeps
    // the hand edit because SAPLZFG starts with neither.
    dialog.bReplaceZYClick();
    const QStringList swapped{QStringLiteral("YPROG"), QStringLiteral("YPROG_TOP"), QStringLiteral("SAPLYFG"),
                              QStringLiteral("ZOTHER")};
    EXPECT_EQ(newNames(), swapped);
    dialog.bReplaceZYClick();
    // A second swap changes nothing, since it works from the old names rather than toggling the
    // new ones.
    EXPECT_EQ(newNames(), swapped);
    dialog.bResetZYClick();
    // Reset copies every old name back into the new-name column.
    EXPECT_EQ(newNames(), old);
}

TEST_F(RestoreDialog, UploadSendsTheChosenPartsAndShowsTheReply)
{
    dialog.bGetTokenClick();
    dialog.loadFirst();
    dialog.eProgram->setText(QStringLiteral("ZPROG"));
    dialog.eDevclass->setText(QStringLiteral("zpkg"));
    // With all four parts unchecked, the upload text holds only the PARAMETER and SOURCE_NAME
    // sections.
    for (QCheckBox *box : {dialog.cbSourceCode1, dialog.cbScreen1, dialog.cbPFStatus1, dialog.cbTextElement1})
        box->setChecked(false);
    dialog.bReplaceZYClick();
    fx.transport.replyWith("Program YPROG created in DEM client 100, package zpkg");
    dialog.bUploadClick();
    dialog.tasks().waitForDone();

    // The third PARAMETER field is a space while cbReplace is unchecked, and the package is sent
    // in the case it was typed.
    EXPECT_EQ(
        dialog.giABAPDataUpload,
        QStringLiteral("[PARAMETER]\r\nZPROG;zpkg; \r\n[END-PARAMETER]\r\n[SOURCE_NAME]\r\nZPROG;YPROG\r\n"
                       "ZPROG_TOP;YPROG_TOP\r\nSAPLZFG;SAPLZFG\r\nYOTHER;ZOTHER\r\n[END-SOURCE_NAME]\r\n"));
    const QString body = fx.lastBody();
    // The request body names an inbound path and the file name from restoreFileName, i.e.
    // ZPROG.qor.
    EXPECT_TRUE(body.startsWith(QStringLiteral("qor_data/sap_inbound/"))) << body.toStdString();
    EXPECT_TRUE(body.contains(QStringLiteral("ZPROG.qor"))) << body.toStdString();
    // The gateway's reply is shown to the user unchanged.
    EXPECT_EQ(fx.prompter.infos.last(),
              QStringLiteral("Program YPROG created in DEM client 100, package zpkg"));
    EXPECT_TRUE(fx.logLines.contains(QStringLiteral("[ABAP-Restore] : Upload data to SAP Sytem")));

    // The dialog stays usable: the replace flag and the text elements go with the next upload.
    dialog.cbReplace->setChecked(true);
    dialog.cbTextElement1->setChecked(true);
    dialog.bUploadClick();
    dialog.tasks().waitForDone();
    // With cbReplace checked, the third PARAMETER field becomes X.
    EXPECT_TRUE(dialog.giABAPDataUpload.contains(QStringLiteral("ZPROG;zpkg;X\r\n")));
    // Rechecking the text elements adds kOriginal's TEXT_ELEMENTS line to the next upload.
    EXPECT_TRUE(dialog.giABAPDataUpload.contains(QStringLiteral("ZPROG;R;;Demo")));
    EXPECT_EQ(fx.prompter.infos.last(), QString()); // an empty answer is shown as it came
}

} // namespace
