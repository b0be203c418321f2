/*
 * Drives the backup and restore logic end to end in one test against a freshly started demo
 * gateway. Programs matching Z* are listed and then downloaded by ListDownload into a dated folder
 * under a temporary directory. That folder is read back as a BackupCatalog, loaded by
 * DeepSearchLoader and searched for one statement. The single match names a backup file, whose
 * program is uploaded again with its Z names swapped to Y. The downloaded copy is then compared
 * with the original section by section. Each step feeds the next, so an early ASSERT stops
 * everything after it.
 */
#include "src/backup/BackupCatalog.h"
#include "src/backup/BackupDownload.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/RestorePlan.h"
#include "src/backup/SourceSearch.h"
#include "src/format/StrictSplit.h"
#include "src/format/TransferText.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "tests/support/DemoSapConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::backup;
using namespace kivo::gateway;
using kivo::format::TransferSection;
using kivo::format::TransferText;
using kivo::test::GatewayProcess;

// Caption passed with every list and download call in this test.
const QString kCaption = QStringLiteral("Tools - Backup ABAP Program");
const QString kCore = QStringLiteral("ZQOR_CORE");

// Back up the demo system, browse and deep-search the backups, restore one program under new
// names, download it again and compare: the workbench's logic against a real gateway.
TEST(BackupRestore, DemoSystemRoundTrip)
{
    GatewayProcess gateway(QStringLiteral("127.0.0.49"), true, 18149);
    ASSERT_TRUE(gateway.start()) << gateway.errorText().toStdString();
    const Endpoint sap = kivo::test::demoSapEndpoint(gateway);
    CurlTransport transport;
    const QString token = kivo::test::demoSapToken(gateway, transport);
    ASSERT_FALSE(token.isEmpty()) << gateway.output().toStdString();
    kivo::NullLogSink log;

    // Back up every Z program into a dated folder, as the backup screen does with "Everything".
    const QList<AbapListRecord> rows = readAbapList(
        getABAPList(transport, log, kCaption, sap, kCore, token, QStringLiteral("RUN"), QStringLiteral("Z*"))
            .text);
    // At least five programs, so the download, catalog and search below work on more than one
    // file.
    ASSERT_GE(rows.size(), 5);
    QTemporaryDir dir;
    const QString main = connectionBackupFolder(dir.path(), QStringLiteral("DEMO"));
    const QString day = dateSubfolder(QDate::currentDate());
    const QString folder = backupFolderPath(main, day);
    ASSERT_TRUE(makeBackupFolder(folder));
    // The program list is saved under the main folder for this day before any program is
    // downloaded.
    ASSERT_TRUE(saveProgramList(main, day, rows).ok());
    QStringList names;
    for (const AbapListRecord &row : rows)
        names << row.name;
    ListDownload download;
    int saved = 0;
    // DirectConnection runs the counting slot on whichever thread emits programSaved, because this
    // test runs no event loop to deliver queued signals.
    QObject::connect(
        &download, &ListDownload::programSaved, &download,
        [&saved](int, const QString &, const QString &) { ++saved; }, Qt::DirectConnection);
    // ListDownload hands each program name to this callback and saves the text it returns into the
    // folder.
    download.start(names, folder, [&](const QString &program) {
        CurlTransport own; // one transfer per worker call, as the screen's worker would
        return downloadABAP(own, log, kCaption, sap, kCore, token, QStringLiteral("RUN"), program).text;
    });
    // Blocks until the download has finished, so the saved count and the folder are complete
    // before they are checked.
    download.wait();
    EXPECT_EQ(saved, rows.size());

    // Browse and deep-search the backups.
    const BackupCatalog catalog = readBackupCatalog(main);
    // Exactly one catalog file per listed program, and none of them could not be read.
    ASSERT_EQ(catalog.files.size(), rows.size());
    EXPECT_TRUE(catalog.problems.isEmpty());
    DeepSearchLoader loader;
    loader.start(catalog.files);
    loader.wait();
    // The matcher options {false, true} are passed as they stand; across all the loaded sources,
    // only one program contains 'call screen'.
    const QList<qsizetype> found =
        searchSourceFiles(*loader.sources(), SourceMatcher(QStringLiteral("call screen"), {false, true}));
    // Maps the indexes of the matching files to their program lines, which are '~'-separated rows
    // that carry a Path column.
    const QStringList lines = programLinesOfFiles(catalog.programLines, found);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().contains(QStringLiteral("~ZKIVO_MATERIAL_DIALOG~")));

    // Restore the dialog program as Y..., then download it again.
    const QString path = kivo::format::splitStrict(lines.first(), u'~').value(ProgramColumn::Path);
    const TransferText original = TransferText::fromText(readBackupFile(path).text);
    RestoreOptions options;
    options.program = QStringLiteral("ZKIVO_MATERIAL_DIALOG");
    // swapZY turns the program's rename rows from Z to Y, so ZKIVO_MATERIAL_DIALOG is uploaded as
    // YKIVO_MATERIAL_DIALOG.
    const QList<SourceRename> renames = swapZY(renameRows(original));
    const QString upload = restoreUploadText(original, options, renames);
    const QString reply = uploadDataToSAP(transport, log, QStringLiteral("ABAP-Restore"), sap, kCore, token,
                                          restoreFileName(options.program), upload)
                              .text;
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Program YKIVO_MATERIAL_DIALOG created")))
        << reply.toStdString();
    // The same upload a second time is answered with 'exists already' instead of creating the
    // program again.
    EXPECT_TRUE(uploadDataToSAP(transport, log, QStringLiteral("ABAP-Restore"), sap, kCore, token,
                                restoreFileName(options.program), upload)
                    .text.contains(QStringLiteral("exists already")));

    const TransferText restored =
        TransferText::fromText(downloadABAP(transport, log, kCaption, sap, kCore, token,
                                            QStringLiteral("RUN"), QStringLiteral("YKIVO_MATERIAL_DIALOG"))
                                   .text);
    // Every section of every upload group must match the original. The only change allowed is on
    // lines that start with the old program name, whose first character becomes Y: for example
    // 'ZKIVO_MATERIAL_DIALOG...' is expected as 'YKIVO_MATERIAL_DIALOG...'.
    for (int g = 0; g < kivo::format::kUploadGroupCount; ++g) {
        for (const TransferSection s : kivo::format::uploadGroupSections(kivo::format::UploadGroup(g))) {
            QStringList expected;
            for (const QString &line : original.lines(s))
                expected << (line.startsWith(u"ZKIVO_MATERIAL_DIALOG") ? u'Y' + line.mid(1) : line);
            EXPECT_EQ(restored.lines(s), expected) << qPrintable(kivo::format::transferSectionName(s));
        }
    }
}

} // namespace
