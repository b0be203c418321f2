// The backup screens against a real kivo-gateway (127.0.0.91) and the demo SAP system's
// program store: back up every Z program, browse and deep-search the backups, restore one
// program under Y names through the restore dialog, and download it again under its new name.
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/BackupScreenParts.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/TfrmSAPBackup_ABAP_Program1.h"
#include "src/backup/TfrmSAPRestore_ABAP_Program1.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/backup/TfrmSAPTools_ABAP_Restore1.h"
#include "src/format/TransferText.h"
#include "src/gateway/CurlTransport.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "tests/support/DemoSapConnection.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kivo;
using format::TransferSection;

namespace {

// The connection name both connection pickers return, so the backup screen and the restore dialog
// use the connection stored in the gateway below.
const QString kConnection = QStringLiteral("DEMO_SAP");

// Each step feeds the next: the files the backup writes are what the browser loads and searches,
// and the Y program the restore creates is what the last Find must list.
TEST(BackupGateway, BackUpBrowseDeepSearchAndRestoreUnderNewNames)
{
    test::GatewayProcess gateway(QStringLiteral("127.0.0.91"), true, 18191);
    // Nothing after this can work without the gateway, so the test stops here with the gateway's
    // own error text.
    ASSERT_TRUE(gateway.start()) << gateway.errorText().toStdString();
    const QString stored = test::storeDemoSapConnection(gateway, kConnection);
    // An empty string means the connection was stored; anything else is the error text.
    ASSERT_TRUE(stored.isEmpty()) << stored.toStdString();

    gateway::CurlTransport transport;
    test::ScriptedPrompter prompter;
    test::FixedClock clock;
    Session session{transport, prompter, clock};
    session.setAccount(test::demoUserAccount(gateway));
    LocalValues local;
    local.gvCoreName = QStringLiteral("ZQOR_CORE");
    session.setLocal(local);
    // The backup folders are made under this temporary directory, so every run starts empty.
    QTemporaryDir root;

    // Back up: the connection's token, the Z programs, the whole list.
    TfrmSAPBackup_ABAP_Program1 backupScreen(session);
    // Replaces the interactive choice: whatever the argument, the connection is kConnection.
    backupScreen.pConnection->connectionPicker = [](const QString &) { return kConnection; };
    backupScreen.bSelectConnectionClick();
    // The click only starts background work; the token label is filled once the tasks are done.
    backupScreen.tasks().waitForDone();
    ASSERT_FALSE(backupScreen.lbToken->text().isEmpty()) << prompter.messages.join(u'\n').toStdString();
    backupScreen.eFolder->setText(backup::connectionBackupFolder(root.path(), kConnection));
    backupScreen.bFindClick();
    backupScreen.tasks().waitForDone();
    // This count is checked twice later: once against the number of .abap files written, and once
    // against the browser's count label.
    const int programs = int(backupScreen.programs().size());
    ASSERT_GE(programs, 5);
    backupScreen.cbAll1->setChecked(true);
    backupScreen.bDownload1Click();
    backupScreen.tasks().waitForDone();
    EXPECT_EQ(backupScreen.bDownload1->text(), QStringLiteral("Download"));
    // The whole-list download must write one .abap file for each listed program.
    EXPECT_EQ(QDir(backupScreen.targetFolder()).entryList({QStringLiteral("*.abap")}, QDir::Files).size(),
              programs);

    // Browse, and deep-search the sources.
    TfrmSAPRestore_ABAP_Program1 browser(session);
    browser.eFolder->setText(backupScreen.eFolder->text());
    browser.cbAll1->setChecked(true);
    browser.bDownload1Click();
    browser.tasks().waitForDone();
    // The deep-search load runs on its own workers. Waiting for it, then delivering the posted
    // events, lets lbInfo show the final count before the check.
    browser.loader().wait();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(browser.lbInfo->text(), QStringLiteral("%1 / %1").arg(programs));
    browser.eFind->setText(QStringLiteral("CALL SCREEN"));
    browser.bFindClick();
    // Row 0 is the header row, so two rows mean exactly one backup file holds the text.
    ASSERT_EQ(browser.sg0->table().rowCount(), 2);
    EXPECT_EQ(browser.sg0->table().text(1, 1), QStringLiteral("ZKIVO_MATERIAL_DIALOG"));

    // View it, then restore it under Y names.
    browser.sg0DblClick(1);
    ASSERT_FALSE(browser.giABAPData.isEmpty());
    EXPECT_EQ(browser.fSAPTools_ABAP_Editor1->trObjectTree->topLevelItem(0)->text(0),
              QStringLiteral("ZKIVO_MATERIAL_DIALOG"));
    browser.connectionPicker = [](const QString &) { return kConnection; };
    QString reply;
    // The hook drives the dialog in place of a user. If the grid check fails, the lambda returns
    // early, reply stays empty, and the check after bRestoreClick fails too.
    browser.runRestoreDialog = [&](TfrmSAPTools_ABAP_Restore1 &dialog) {
        dialog.tasks().waitForDone(); // the token, then the names
        ASSERT_GT(dialog.StringGrid1->table().rowCount(), 1);
        // Renames the Z names to Y names, so the upload creates YKIVO_MATERIAL_DIALOG next to the
        // original.
        dialog.bReplaceZYClick();
        dialog.bUploadClick();
        dialog.tasks().waitForDone();
        reply = prompter.messages.last();
    };
    browser.bRestoreClick();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Program YKIVO_MATERIAL_DIALOG created")))
        << reply.toStdString();

    // The restored program downloads under its new name with the same source.
    backupScreen.cbAll1->setChecked(false);
    // Type Y together with the name without its prefix should match only the restored program.
    backupScreen.cbType->setCurrentText(QStringLiteral("Y"));
    backupScreen.eFind->setText(QStringLiteral("KIVO_MATERIAL_DIALOG"));
    backupScreen.bFindClick();
    backupScreen.tasks().waitForDone();
    ASSERT_EQ(backupScreen.programs().size(), 1);
    // Selecting and clicking row 1 puts its name into eABAPProgramName, which bGetABAPClick
    // downloads.
    backupScreen.sg0->setCurrentTableRow(1);
    backupScreen.sg0Click(1);
    backupScreen.bGetABAPClick();
    backupScreen.tasks().waitForDone();
    // Keeps only field 1 of each SOURCE_CODE record and drops the include name in field 0, which
    // the restore changed. For example, "ZA;REPORT ZA." gives "REPORT ZA.".
    const auto sourceLines = [](const QString &text) {
        QStringList lines;
        const format::TransferText transfer = format::TransferText::fromText(text);
        for (const QString &record : transfer.lines(TransferSection::SourceCode))
            lines << format::transferField(format::transferFields(record), 1);
        return lines;
    };
    EXPECT_EQ(sourceLines(backupScreen.gvABAPSource), sourceLines(browser.giABAPData));
    // The editor takes the program name from the downloaded text, which must now be the Y name.
    EXPECT_EQ(backupScreen.fSAPTools_ABAP_Editor1->gvProgname(), QStringLiteral("YKIVO_MATERIAL_DIALOG"));
}

} // namespace
