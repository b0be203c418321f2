/*
 * Runs the command-line tool as a child process against a temporary main folder built through the
 * backup library, and checks its decode, search, export and diff subcommands by exit code and
 * exact output. The fixture writes two dated copies of one program, the later with one declaration
 * changed, plus a namespaced program. Tests locate those files through the same path helpers the
 * library uses. The exit codes checked here are 0 for success or no difference, 1 for no match or
 * a difference, and 2 for bad arguments, a missing file or an invalid pattern.
 */
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"

#include "tests/support/TransferFixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kivo::backup;

// Everything one run of the tool reports, filled in by cli() from the finished process.
struct CliResult
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Starts the binary whose path KIVO_CLI_BIN fixes at build time and closes its input so any read
// of stdin sees end of file. It then waits up to 60 seconds before collecting the exit code and
// both output streams.
CliResult cli(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(KIVO_CLI_BIN), args);
    p.closeWriteChannel();
    p.waitForFinished(60000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// An unreadable or missing file yields an empty array, so the calling test fails on the comparison
// instead of stopping.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A main folder with two dated backups of the demo program (the later one changed) and a
// namespaced program, as the backup screen writes them.
class BackupCli : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The main folder is "PRD" inside the temporary directory; put() creates the dated folders
        // under it.
        main = dir.filePath(QStringLiteral("PRD"));
        const QString text = transferFixture();
        QString changed = text;
        // The second backup differs from the first in exactly this one line, which the diff and
        // search expectations rely on.
        changed.replace(QStringLiteral("DATA gv_text TYPE string."),
                        QStringLiteral("DATA gv_text TYPE c LENGTH 40."));
        put(QStringLiteral("20240105"), QStringLiteral("ZKIVO_DEMO"), text);
        put(QStringLiteral("20240210"), QStringLiteral("ZKIVO_DEMO"), changed);
        // The namespaced program's stored text is written by hand in the transfer format: section
        // markers, and each source line prefixed with the include name and ";". Its second line is
        // quoted with the inner quote doubled and mentions gv_text, so search finds it.
        put(QStringLiteral("20240210"), QStringLiteral("/KIVO/NS_PROG"),
            QStringLiteral("[SOURCE_CODE]\r\n/KIVO/NS_PROG;REPORT /kivo/ns_prog.\r\n/KIVO/NS_PROG;"
                           "\"\"\" Data type gv_text\"\r\n[END-SOURCE_CODE]\r\n"));
    }

    // Creates the dated folder, writes the program's backup file, then records the program in that
    // day's list file with placeholder fields. Any failing step aborts the setup through
    // ASSERT_TRUE.
    void put(const QString &day, const QString &program, const QString &text)
    {
        const QString folder = backupFolderPath(main, day);
        ASSERT_TRUE(makeBackupFolder(folder));
        ASSERT_TRUE(writeBackupFile(folder, program, text).ok());
        ASSERT_TRUE(saveProgramList(main, day,
                                    {{QStringLiteral("1"), program, QStringLiteral("d"), QStringLiteral("a"),
                                      QStringLiteral("c"), QStringLiteral("u"), QStringLiteral("x")}})
                        .ok());
    }

    // Uses backupFileName so a name with "/" resolves to the escaped file that put() wrote.
    QString file(const QString &day, const QString &program) const
    {
        return backupFolderPath(main, day) + QDir::separator() + backupFileName(program);
    }

    QTemporaryDir dir;
    QString main;
};

TEST_F(BackupCli, DecodePrintsTheTransferTextByteForByte)
{
    const CliResult r = cli({QStringLiteral("backup"), QStringLiteral("decode"),
                             file(QStringLiteral("20240105"), QStringLiteral("ZKIVO_DEMO"))});
    EXPECT_EQ(r.exitCode, 0);
    // decode prints the stored text equal byte for byte to the trimmed fixture bytes.
    EXPECT_EQ(r.out, transferFixtureBytes().trimmed());
    EXPECT_EQ(
        cli({QStringLiteral("backup"), QStringLiteral("decode"), dir.filePath(QStringLiteral("none.abap"))})
            .exitCode,
        2);
}

TEST_F(BackupCli, SearchPrintsProgramFolderIncludeLineAndText)
{
    const CliResult r =
        cli({QStringLiteral("backup"), QStringLiteral("search"), main, QStringLiteral("gv_text")});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    // Each match prints program, dated folder, include, line number within that include and the
    // line text, joined by colons. Matches come out by dated folder, so the namespaced program
    // sits between the two ZKIVO_DEMO copies.
    EXPECT_EQ(r.out, "ZKIVO_DEMO:20240105:ZKIVO_DEMO_TOP:1:DATA gv_text TYPE string.\n"
                     "/KIVO/NS_PROG:20240210:/KIVO/NS_PROG:2:\" Data type gv_text\n"
                     "ZKIVO_DEMO:20240210:ZKIVO_DEMO_TOP:1:DATA gv_text TYPE c LENGTH 40.\n");
    // --ignore-case lets the upper-case pattern match the lower-case report line.
    const CliResult folded = cli({QStringLiteral("backup"), QStringLiteral("search"), main,
                                  QStringLiteral("REPORT /KIVO"), QStringLiteral("--ignore-case")});
    EXPECT_EQ(folded.out, "/KIVO/NS_PROG:20240210:/KIVO/NS_PROG:1:REPORT /kivo/ns_prog.\n");
    const CliResult regex =
        cli({QStringLiteral("backup"), QStringLiteral("search"), QStringLiteral("--regex"), main,
             QStringLiteral("^DATA: \\w+ TYPE i; gv_b")});
    EXPECT_EQ(regex.out, "ZKIVO_DEMO:20240105:ZKIVO_DEMO_TOP:2:DATA: gv_a TYPE i; gv_b TYPE i.\n"
                         "ZKIVO_DEMO:20240210:ZKIVO_DEMO_TOP:2:DATA: gv_a TYPE i; gv_b TYPE i.\n");
    // No match gives exit 1. An invalid pattern, a missing pattern or an unknown option gives 2,
    // and an invalid pattern is named on stderr.
    EXPECT_EQ(
        cli({QStringLiteral("backup"), QStringLiteral("search"), main, QStringLiteral("nowhere to be found")})
            .exitCode,
        1);
    const CliResult bad = cli({QStringLiteral("backup"), QStringLiteral("search"), main, QStringLiteral("("),
                               QStringLiteral("--regex")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.err.contains("regular expression"));
    EXPECT_EQ(cli({QStringLiteral("backup"), QStringLiteral("search"), main}).exitCode, 2);
    EXPECT_EQ(cli({QStringLiteral("backup"), QStringLiteral("search"), main, QStringLiteral("x"),
                   QStringLiteral("--frobnicate")})
                  .exitCode,
              2);
}

// export writes only the newest dated folder, so the top include holds the changed declaration.
// Includes become .abap files, screen flow goes under screens with spaces escaped as %20, and
// texts and other sections become text files. Names with "/" are escaped as %2F at both folder and
// file level. The summary line starts with the program count, two here.
TEST_F(BackupCli, ExportWritesTheNewestBackupAsPlainFiles)
{
    const QString out = dir.filePath(QStringLiteral("git"));
    const CliResult r = cli({QStringLiteral("backup"), QStringLiteral("export"), main, out});
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    EXPECT_TRUE(r.out.startsWith("2 programs, "));
    EXPECT_EQ(readAll(out + QStringLiteral("/ZKIVO_DEMO/ZKIVO_DEMO_TOP.abap")),
              "DATA gv_text TYPE c LENGTH 40.\nDATA: gv_a TYPE i; gv_b TYPE i.\n");
    EXPECT_EQ(readAll(out + QStringLiteral("/ZKIVO_DEMO/screens/ZKIVO_DEMO%200100.flow")).count('\n'), 4);
    EXPECT_TRUE(readAll(out + QStringLiteral("/ZKIVO_DEMO/texts.txt")).contains("Hello ~ world"));
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/ZKIVO_DEMO/sections/SOURCE_ATTRIBUTE.txt")));
    EXPECT_EQ(readAll(out + QStringLiteral("/%2FKIVO%2FNS_PROG/%2FKIVO%2FNS_PROG.abap")),
              "REPORT /kivo/ns_prog.\n\" Data type gv_text\n");
}

TEST_F(BackupCli, DiffShowsTheChangeBetweenTwoBackups)
{
    const QString before = file(QStringLiteral("20240105"), QStringLiteral("ZKIVO_DEMO"));
    const QString after = file(QStringLiteral("20240210"), QStringLiteral("ZKIVO_DEMO"));
    // diff prints a unified diff per include with a/ and b/ prefixes and exits 1 when the files
    // differ.
    const CliResult r = cli({QStringLiteral("backup"), QStringLiteral("diff"), before, after});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(
        r.out,
        "--- a/ZKIVO_DEMO_TOP.abap\n+++ b/ZKIVO_DEMO_TOP.abap\n@@ -1,2 +1,2 @@\n"
        "-DATA gv_text TYPE string.\n+DATA gv_text TYPE c LENGTH 40.\n DATA: gv_a TYPE i; gv_b TYPE i.\n");
    // Identical files print nothing and exit 0; a single file argument is a usage error with exit
    // 2.
    const CliResult same = cli({QStringLiteral("backup"), QStringLiteral("diff"), before, before});
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_TRUE(same.out.isEmpty());
    EXPECT_EQ(cli({QStringLiteral("backup"), QStringLiteral("diff"), before}).exitCode, 2);
}

} // namespace
