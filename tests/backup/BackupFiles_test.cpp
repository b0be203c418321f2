/*
 * Checks the backup library directly: how program names map to file names and back, the
 * single-line file encoding, atomic writes, the folder layout, the tilde-separated list file, the
 * catalog built over all dated folders, and the download of a list of programs. Most tests work
 * inside a QTemporaryDir and compare exact strings, so the expected values fix the on-disk
 * formats. The download signals are connected with Qt::DirectConnection so the lambdas run on
 * whatever thread emits, without an event loop. Results are read only after wait().
 */
#include "src/backup/BackupCatalog.h"
#include "src/backup/BackupDownload.h"
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/format/Encoders.h"

#include "tests/support/TransferFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::backup;

// Returns an empty array for a file that cannot be opened, so a missing output fails the
// comparison.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every case must encode to the listed file name and decode back to the same program. The cases
// show percent escapes with upper-case hex for "/", ".", characters Windows forbids in names,
// space, "%", and non-ASCII letters as their UTF-8 bytes. Reserved device names such as CON and
// com1 get their first letter escaped, while CONX is left alone.
TEST(BackupFile, SafeNamesMapBackAndStayInTheFolder)
{
    struct Case
    {
        QString program;
        QString fileName;
    };
    const Case cases[] = {
        {QStringLiteral("ZPROG"), QStringLiteral("ZPROG.abap")},
        {QStringLiteral("/ABC/ZPROG_TOP"), QStringLiteral("%2FABC%2FZPROG_TOP.abap")},
        {QStringLiteral("LZFG$01"), QStringLiteral("LZFG$01.abap")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E.abap")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("%2E%2E%2F%2E%2E%2Fetc%2Fpasswd.abap")},
        {QStringLiteral("A:B*C?\"<>|\\"), QStringLiteral("A%3AB%2AC%3F%22%3C%3E%7C%5C.abap")},
        {QStringLiteral("CON"), QStringLiteral("%43ON.abap")},
        {QStringLiteral("com1"), QStringLiteral("%63om1.abap")},
        {QStringLiteral("CONX"), QStringLiteral("CONX.abap")},
        {QStringLiteral("Z 100%"), QStringLiteral("Z%20100%25.abap")},
        {QStringLiteral("ZÄ"), QStringLiteral("Z%C3%84.abap")},
    };
    QTemporaryDir dir;
    for (const Case &c : cases) {
        EXPECT_EQ(backupFileName(c.program), c.fileName) << qPrintable(c.program);
        EXPECT_EQ(programNameFromBackupFile(c.fileName), c.program) << qPrintable(c.program);
        const FileResult written = writeBackupFile(dir.path(), c.program, QStringLiteral("[SOURCE_CODE]"));
        ASSERT_TRUE(written.ok()) << qPrintable(written.error);
        // The written file's folder equals the temporary folder, so ".." or "/" inside a name
        // cannot place it elsewhere.
        EXPECT_EQ(QFileInfo(written.path).absolutePath(), QDir(dir.path()).absolutePath());
    }
    // Exactly one entry per case proves no two names collided on one file and no extra file was
    // left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(),
              qsizetype(std::size(cases)));
    // Files of older tools have no escapes and keep their names; a stray "%" stays as it is.
    EXPECT_EQ(programNameFromBackupFile(QStringLiteral("ZOLD.ABAP")), QStringLiteral("ZOLD"));
    EXPECT_EQ(programNameFromBackupFile(QStringLiteral("Z%G1.abap")), QStringLiteral("Z%G1"));
    // A character outside the basic plane and a non-ASCII letter pass through unchanged when
    // decoding; only the escape becomes "/".
    EXPECT_EQ(programNameFromBackupFile(QStringLiteral("Z\U0001F600Ä%2F.abap")),
              QStringLiteral("Z\U0001F600Ä/"));
    EXPECT_TRUE(backupFileName(QString()).isEmpty());
    // Two hundred slashes escape to 600 characters plus ".abap", 605 in all, and the write must
    // report failure.
    EXPECT_FALSE(writeBackupFile(dir.path(), QString(200, u'/'), QStringLiteral("x")).ok());
}

TEST(BackupFile, EncodingIsOneSixBitLineAndRoundTrips)
{
    const QString text = transferFixture();
    // The encoder trims the surrounding whitespace first, so the result equals encodeSixBit of the
    // trimmed text (called with 0 as its second argument) as Latin-1, followed by one CR LF.
    const QByteArray file = encodeBackupFile(QStringLiteral("  \r\n") + text + QStringLiteral("\r\n "));
    ASSERT_TRUE(file.endsWith("\r\n"));
    EXPECT_EQ(file.count('\n'), 1);
    EXPECT_EQ(file.chopped(2), kivo::format::encodeSixBit(text.trimmed(), 0).toLatin1());
    EXPECT_EQ(decodeBackupFile(file), text.trimmed());
    // Decoding and encoding again gives the same single line; the line end does not matter.
    EXPECT_EQ(encodeBackupFile(decodeBackupFile(file)), file);
    // Two bare LFs in place of CR LF decode to the same text.
    EXPECT_EQ(decodeBackupFile(file.chopped(2) + "\n\n"), text.trimmed());
    // Characters the host code page lacks become "?"; an empty file is no text.
    EXPECT_EQ(decodeBackupFile(encodeBackupFile(QStringLiteral("Grüße € Ω"))), QStringLiteral("Grüße € ?"));
    // Whitespace-only text encodes to an empty file, not to a lone CR LF.
    EXPECT_TRUE(encodeBackupFile(QStringLiteral(" \r\n")).isEmpty());
    EXPECT_TRUE(decodeBackupFile(QByteArray()).isEmpty());
}

TEST(BackupFile, AtomicWriteReplacesWholeFilesAndLeavesNoTemporaryFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZPROG.abap"));
    // The second write replaces the whole content, and only the target file remains, with no
    // hidden temporary file beside it.
    ASSERT_TRUE(writeFileAtomically(path, "first\r\n").ok());
    ASSERT_TRUE(writeFileAtomically(path, "second\r\n").ok());
    EXPECT_EQ(readAll(path), "second\r\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("ZPROG.abap")});
    // A write into a folder that does not exist fails rather than creating it; reading a missing
    // backup file reports not ok.
    EXPECT_FALSE(writeFileAtomically(dir.filePath(QStringLiteral("missing/ZPROG.abap")), "x").ok());
    const ReadResult missing = readBackupFile(dir.filePath(QStringLiteral("none.abap")));
    EXPECT_FALSE(missing.ok());
}

TEST(BackupFolders, LayoutUnderTheHomeFolder)
{
    // The expected ABAPS-under-home path is checked only outside Windows.
    const QString root = defaultBackupRoot();
#ifndef Q_OS_WIN
    EXPECT_EQ(root, QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/ABAPS")));
#endif
    // The connection folder is the connection name escaped like a file name, "default" for an
    // empty name. The dated subfolder is the date as yyyyMMdd, so 7 March 2024 gives 20240307.
    const QString main = connectionBackupFolder(root, QStringLiteral("PRD"));
    EXPECT_EQ(main, root + QDir::separator() + QStringLiteral("PRD"));
    EXPECT_EQ(backupFolderPath(main, dateSubfolder(QDate(2024, 3, 7))),
              root + QDir::separator() + QStringLiteral("PRD") + QDir::separator() +
                  QStringLiteral("20240307"));
    EXPECT_EQ(connectionBackupFolder(root, QString()), root + QDir::separator() + QStringLiteral("default"));
    EXPECT_EQ(connectionBackupFolder(root, QStringLiteral("..")),
              root + QDir::separator() + QStringLiteral("%2E%2E"));
    EXPECT_TRUE(programNamePrefixes().contains(kDefaultProgramNamePrefix));
}

TEST(BackupFolders, ListFileIsASortedSetWrittenWhole)
{
    QTemporaryDir dir;
    const QString main = dir.path();
    ASSERT_TRUE(makeBackupFolder(backupFolderPath(main, QStringLiteral("20240105"))));
    // The header line still yields a record, which is why later steps use rows.mid(1). The line
    // without any tilde yields none, so four lines give three records.
    const QList<AbapListRecord> rows =
        readAbapList(QStringLiteral("Pos~Name~header line has tildes too~\r\n"
                                    "1~zlow~1~2~3~4~5~6~7~8~9~10~11~DEV~20240101~CHG~20240102~17~18~19~20~21~"
                                    "22~23~24~25~26~27~28~29~Lower~\r\n"
                                    "2~ZPROG~~~~~~~~~~~~DEV~20240101~CHG~20240102~\r\n"
                                    "no record here\r\n"));
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows.at(1).description, QStringLiteral("Lower"));
    const QString sep = QDir::separator();
    const QString folder = QDir::toNativeSeparators(main) + sep + QStringLiteral("20240105");
    // Empty fields are written as a single space, and the line ends with the native path of the
    // program's backup file in that dated folder.
    EXPECT_EQ(listFileLine(rows.at(2), main, QStringLiteral("20240105")),
              QStringLiteral("ZPROG~ ~ ~DEV~20240101~CHG~20240102~ ~~") + folder + sep +
                  QStringLiteral("ZPROG.abap~"));

    // Saving the same rows twice leaves identical bytes, so the list file is rewritten whole
    // rather than appended to.
    ASSERT_TRUE(saveProgramList(main, QStringLiteral("20240105"), rows.mid(1)).ok());
    const QString listPath = folder + sep + kListFileName;
    const QByteArray once = readAll(listPath);
    ASSERT_TRUE(saveProgramList(main, QStringLiteral("20240105"), rows.mid(1)).ok());
    EXPECT_EQ(readAll(listPath), once);
    const QList<QByteArray> lines = once.split('\n');
    ASSERT_EQ(lines.size(), 3);                         // two lines and the empty rest after the last CR LF
    EXPECT_TRUE(lines.at(0).startsWith("zlow~Lower~")); // sorted without regard to case
    EXPECT_TRUE(lines.at(1).startsWith("ZPROG~ ~"));
    EXPECT_TRUE(lines.at(0).endsWith("\r"));

    // Both lists are joined, empty lines dropped, and entries differing only by case kept once
    // with the first spelling. They are then sorted without regard to case, so "A~" from the first
    // list wins over "a~".
    EXPECT_EQ(mergeListLines({QStringLiteral("b~"), QStringLiteral("A~")},
                             {QStringLiteral("a~"), QString(), QStringLiteral("C~")}),
              (QStringList{QStringLiteral("A~"), QStringLiteral("b~"), QStringLiteral("C~")}));
}

TEST(BackupCatalog, ProgramLinesFromEveryDatedFolder)
{
    QTemporaryDir dir;
    const QString main = dir.path();
    const QString day1 = QStringLiteral("20240105"), day2 = QStringLiteral("20240210");
    // Two dated folders: the first gets a list file and three program files, the second only a
    // program file.
    for (const QString &day : {day1, day2})
        ASSERT_TRUE(makeBackupFolder(backupFolderPath(main, day)));
    const QList<AbapListRecord> rows = {
        {QStringLiteral("1"), QStringLiteral("YZPROG"), QStringLiteral("Other program"), QStringLiteral("A"),
         QStringLiteral("c1"), QStringLiteral("B"), QStringLiteral("u1")},
        {QStringLiteral("2"), QStringLiteral("ZPROG"), QStringLiteral("The program"), QStringLiteral("DEV"),
         QStringLiteral("c2"), QStringLiteral("CHG"), QStringLiteral("u2")},
        {QStringLiteral("3"), QStringLiteral("/NS/ZPROG"), QStringLiteral("Namespaced"),
         QStringLiteral("DEV"), QStringLiteral("c3"), QStringLiteral("CHG"), QStringLiteral("u3")}};
    ASSERT_TRUE(saveProgramList(main, day1, rows).ok());
    for (const AbapListRecord &row : rows)
        ASSERT_TRUE(
            writeBackupFile(backupFolderPath(main, day1), row.name, QStringLiteral("[SOURCE_CODE]")).ok());
    // A list line with fewer than 7 fields counts as none.
    {
        QFile list(backupFolderPath(main, day1) + QDir::separator() + kListFileName);
        ASSERT_TRUE(list.open(QIODevice::Append));
        // Only four fields, so the catalog treats ZSHORT as having no list row.
        list.write("ZSHORT~Too short~ ~DEV~\r\n");
    }
    ASSERT_TRUE(
        writeBackupFile(backupFolderPath(main, day1), QStringLiteral("ZSHORT"), QStringLiteral("x")).ok());
    // The second day has no list file: its program is listed with "-" and the gap is reported.
    ASSERT_TRUE(
        writeBackupFile(backupFolderPath(main, day2), QStringLiteral("ZPROG"), QStringLiteral("x")).ok());
    // This folder must not appear among the catalog's dated folders.
    ASSERT_TRUE(QDir(main).mkdir(QStringLiteral("skip~me")));

    const BackupCatalog c = readBackupCatalog(main);
    EXPECT_EQ(c.folders, (QStringList{day1, day2}));
    // Five files: four in the first day and one in the second. The only problem reported names the
    // second day, which lacks a list file.
    ASSERT_EQ(c.files.size(), 5);
    ASSERT_EQ(c.problems.size(), 1);
    EXPECT_TRUE(c.problems.first().contains(day2));
    const QString sep = QDir::separator();
    const QString file1 = QDir::toNativeSeparators(main) + sep + day1 + sep + QStringLiteral("ZPROG.abap");
    const qsizetype index1 = c.files.indexOf(file1);
    const qsizetype index2 = c.files.size() - 1;
    ASSERT_GE(index1, 0);
    // Lines are numbered from 1 and give name, description, day and list fields. A program without
    // a list row gets "-" in those fields. Where shown, the backup file's path and its index into
    // files follow.
    const QStringList expected = {
        QStringLiteral("1~/NS/ZPROG~Namespaced~%1~DEV~c3~CHG~u3~").arg(day1),
        QStringLiteral("2~YZPROG~Other program~%1~A~c1~B~u1~").arg(day1),
        QStringLiteral("3~ZPROG~-~%1~-~-~-~-~%2~%3~").arg(day2, c.files.at(index2)).arg(index2),
        QStringLiteral("4~ZPROG~The program~%1~DEV~c2~CHG~u2~%2~%3~~%1~%3~").arg(day1, file1).arg(index1),
        QStringLiteral("5~ZSHORT~-~%1~-~-~-~-~").arg(day1),
    };
    ASSERT_EQ(c.programLines.size(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(c.programLines.at(i).startsWith(expected.at(i))) << qPrintable(c.programLines.at(i));

    // The search matches "the prog" against "The program" regardless of case, and an empty query
    // returns every line.
    EXPECT_EQ(findProgramLines(c.programLines, QStringLiteral("the prog")),
              QStringList{c.programLines.at(3)});
    EXPECT_EQ(findProgramLines(c.programLines, QString()), c.programLines);
    // File indexes select the lines naming those files; 99 matches no file and adds nothing.
    EXPECT_EQ(programLinesOfFiles(c.programLines, {index2, index1, 99}),
              (QStringList{c.programLines.at(2), c.programLines.at(3)}));
}

TEST(BackupDownload, WholeListSkipsFailuresAndStops)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(writeBackupFile(folder, QStringLiteral("ZGONE"), QStringLiteral("earlier backup")).ok());
    // An empty reply stands for ZGONE's failed fetch; every other program gets a small report
    // text.
    const FetchProgram fetch = [](const QString &program) {
        return program == u"ZGONE" ? QString() : QStringLiteral("[SOURCE_CODE]\r\n%1;REPORT.").arg(program);
    };
    ListDownload download;
    QStringList saved, failed;
    QList<bool> finished;
    QObject::connect(
        &download, &ListDownload::programSaved, &download,
        [&saved](int, const QString &program, const QString &) { saved << program; }, Qt::DirectConnection);
    QObject::connect(
        &download, &ListDownload::programFailed, &download,
        [&failed](int, const QString &program, const QString &) { failed << program; }, Qt::DirectConnection);
    QObject::connect(
        &download, &ListDownload::finished, &download,
        [&finished](bool complete, qint64) { finished << complete; }, Qt::DirectConnection);
    ASSERT_TRUE(download.start({QStringLiteral("ZA"), QStringLiteral("ZGONE"), QStringLiteral("/NS/ZB")},
                               folder, fetch));
    download.wait();
    EXPECT_EQ(saved, (QStringList{QStringLiteral("ZA"), QStringLiteral("/NS/ZB")}));
    EXPECT_EQ(failed, QStringList{QStringLiteral("ZGONE")});
    // finished reports true once, even though one program failed, because the run reached the end
    // of the list.
    EXPECT_EQ(finished, QList<bool>{true});
    // The empty reply left the earlier backup as it was.
    EXPECT_EQ(readBackupFile(QDir(folder).filePath(QStringLiteral("ZGONE.abap"))).text,
              QStringLiteral("earlier backup"));
    EXPECT_EQ(readBackupFile(QDir(folder).filePath(QStringLiteral("%2FNS%2FZB.abap"))).text,
              QStringLiteral("[SOURCE_CODE]\r\n/NS/ZB;REPORT."));

    // The stop flag is read before each program.
    ListDownload stopping;
    QObject::connect(
        &stopping, &ListDownload::programStarted, &stopping,
        [&stopping](int row, const QString &) {
            if (row == 1)
                stopping.stop();
        },
        Qt::DirectConnection);
    QObject::connect(
        &stopping, &ListDownload::finished, &stopping,
        [&finished](bool complete, qint64) { finished << complete; }, Qt::DirectConnection);
    int fetched = 0;
    ASSERT_TRUE(stopping.start(
        {QStringLiteral("Z1"), QStringLiteral("Z2"), QStringLiteral("Z3"), QStringLiteral("Z4")}, folder,
        [&fetched](const QString &p) {
            ++fetched;
            // The bare name is non-empty, so each fetched program is saved.
            return p;
        }));
    stopping.wait();
    EXPECT_EQ(fetched, 2);
    EXPECT_EQ(finished, (QList<bool>{true, false}));
    // 3723004 ms is 1 h, 2 min, 3 s and 4 ms, shown as hh:mm:ss with the milliseconds as three
    // digits after a space.
    EXPECT_EQ(elapsedText(3723004), QStringLiteral("01:02:03"));
    EXPECT_EQ(elapsedTextWithMilliseconds(3723004), QStringLiteral("01:02:03 004"));
}

} // namespace
