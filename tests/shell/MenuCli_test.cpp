/*
 * Runs the command-line tool's menu command on a defaults file written for each test, then checks
 * its exit code and output. A good file prints the menu tree with each entry's kind and command,
 * the publisher, a masked password and the client. A bad menu-data field makes it name the line
 * where the build stops and exit with 1. A file cut short after its first section names that
 * section on stderr.
 */
#include "src/format/Encoders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct CliRun
{
    // Starts at -1 so a run that never reports an exit code cannot pass as 0.
    int code = -1;
    QString out;
    QString err;
};

// Each run gets its own temporary directory, removed when runMenu returns, which is after the
// process has finished or the 30-second wait has run out.
CliRun runMenu(const QByteArray &defaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kivo_default.txt"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(defaults);
    file.close();
    QProcess cli;
    cli.start(QStringLiteral(KIVO_CLI_BIN), {QStringLiteral("menu"), path});
    cli.waitForFinished(30000);
    return {cli.exitCode(), QString::fromUtf8(cli.readAllStandardOutput()),
            QString::fromUtf8(cli.readAllStandardError())};
}

// Builds a defaults file with LF line ends. The menu and data bodies must end with a newline
// themselves because the closing tags follow directly. The publisher password is stored six-bit
// encoded with 2, so its plain text must never appear in the output.
QByteArray defaults(const QByteArray &menu, const QByteArray &data)
{
    return "[SWF]\n1\n2\n3\n4\n5\n6\n7\n8\n[END-SWF]\n[MENU]\n" + menu + "[END-MENU]\n[MENU-DATA]\n" + data +
           "[END-MENU-DATA]\n[QOR-ADMIN]\npublisher@kivo\n" +
           kivo::format::encodeSixBit(QStringLiteral("top-secret"), 2).toUtf8() +
           "\n[END-QOR-ADMIN]\n[INFO]\nhttp://home/\n[END-INFO]\n[QOR-LOGON]\ngw\nDEMO\n[END-QOR-LOGON]\n";
}

TEST(MenuCli, PrintsTheTreeAndMasksThePublisherPassword)
{
    // Tools~0 is printed at the left and SQL~1 is indented two spaces; each entry is followed by
    // [tool] and its command from the data line in the same position.
    const CliRun run = runMenu(defaults("Tools~0\nSQL~1\n", "0~~~~~~0~HOME\n0~~~~~~0~DB_EDITOR\n"));
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("[MENU]\nTools  [tool] HOME\n  SQL  [tool] DB_EDITOR\n")))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("publisher: publisher@kivo")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("password: ********")));
    EXPECT_FALSE(run.out.contains(QStringLiteral("top-secret")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("client: DEMO")));
}

TEST(MenuCli, SaysWhereTheBuildStops)
{
    const CliRun run =
        runMenu(defaults("Tools~0\nSQL~1\nBad~1\n", "0~~~~~~0~HOME\n0~~~~~~0~X\n0~~~~~~perhaps~X\n"));
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.out.contains(
        QStringLiteral("menu stops at line 3 (\"Bad~1\"): hidden field 'perhaps' is not a boolean")))
        << run.out.toStdString();
    // A file that stops inside SWF: the error on stderr names that section.
    const CliRun short_ = runMenu("[SWF]\n1\n[END-SWF]\n");
    EXPECT_EQ(short_.code, 1);
    EXPECT_TRUE(short_.err.contains(QStringLiteral("[SWF]"))) << short_.err.toStdString();
}

} // namespace
