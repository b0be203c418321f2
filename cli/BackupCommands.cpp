// kivo-cli backup decode|search|export|diff: backup folders without the workbench, with the
// same code the backup screens use.
#include "cli/CliCommand.h"

#include "src/backup/BackupExport.h"
#include "src/backup/BackupFile.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/SourceSearch.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace kivo::cli {

namespace {

using namespace kivo::backup;

// Exit codes as grep and diff have them: 0 found / same, 1 nothing found / different,
// 2 trouble.
constexpr int kTrouble = 2;

// Prefixes the program name, adds a newline and writes the message to stderr as UTF-8.
void writeError(CliIo &io, const QString &text)
{
    io.writeError((QStringLiteral("kivo-cli: ") + text + u'\n').toUtf8());
}

// A backup's decoded text; `ok` starts false, so an empty `{}` return means the file could not be
// used.
struct Loaded
{
    QString text;
    bool ok = false;
};

// A path that is missing or not a regular file is reported without trying to read it. A read error
// is reported too, and the text comes back with `ok` false.
Loaded loadBackup(CliIo &io, const QString &path)
{
    if (!QFileInfo(path).isFile()) {
        writeError(io, QStringLiteral("no backup file %1").arg(path));
        return {};
    }
    const ReadResult read = readBackupFile(path);
    if (!read.ok())
        writeError(io, read.error);
    return {read.text, read.ok()};
}

// Exactly one argument is accepted; a missing, non-regular or unopenable file ends with exit code
// 2.
int decode(const QStringList &args, CliIo &io)
{
    if (args.size() != 1)
        throw UsageError{QStringLiteral("backup decode takes one file")};
    QFile file(args.first());
    if (!QFileInfo(args.first()).isFile() || !file.open(QIODevice::ReadOnly)) {
        writeError(io, QStringLiteral("cannot read %1").arg(args.first()));
        return kTrouble;
    }
    // The decoded bytes as they are, so the output is the transfer text byte for byte.
    io.writeOutput(decodeBackupFileBytes(file.readAll()));
    return 0;
}

// The two options may stand anywhere among the words. For example, `search --regex DIR a.b` sets
// regex and leaves the words DIR and a.b. Any other word starting with "--" is a usage error.
int search(const QStringList &args, CliIo &io)
{
    SearchOptions options;
    QStringList words;
    for (const QString &arg : args) {
        if (arg == u"--regex")
            options.regex = true;
        else if (arg == u"--ignore-case")
            options.ignoreCase = true;
        else if (arg.startsWith(u"--"))
            throw UsageError{QStringLiteral("unknown option %1").arg(arg)};
        else
            words << arg;
    }
    if (words.size() != 2)
        throw UsageError{QStringLiteral("backup search takes a folder and a pattern")};
    const QString folder = words.at(0);
    if (!QFileInfo(folder).isDir()) {
        writeError(io, QStringLiteral("no folder %1").arg(folder));
        return kTrouble;
    }
    // A bad pattern is rejected before any file is read.
    const SourceMatcher matcher(words.at(1), options);
    if (!matcher.isValid()) {
        writeError(io, QStringLiteral("bad regular expression: %1").arg(matcher.errorString()));
        return kTrouble;
    }
    const QList<BackupEntry> entries = backupEntriesUnder(folder);
    QStringList files;
    for (const BackupEntry &e : entries)
        files << e.path;
    DeepSearchLoader loader;
    bool failed = false;
    // With a direct connection the lambda runs in whichever thread emits fileFailed, so a failure
    // is written and recorded without this thread's event loop, which nothing runs before wait
    // returns.
    QObject::connect(
        &loader, &DeepSearchLoader::fileFailed, &loader,
        [&io, &failed](qsizetype, const QString &path, const QString &reason) {
            writeError(io, QStringLiteral("cannot read %1: %2").arg(path, reason));
            failed = true;
        },
        Qt::DirectConnection);
    loader.start(files);
    // Blocks until loading is over, so sources() holds every file that could be read.
    loader.wait();
    qsizetype found = 0;
    // Hits arrive in batches; each batch is written as lines at once and added to the count.
    forEachSourceHit(*loader.sources(), matcher, QThread::idealThreadCount(), [&](QList<SourceHit> &&hits) {
        io.writeOutput(searchHitLines(hits, entries));
        found += hits.size();
    });
    // A file that could not be read gives 2 even when hits were found; otherwise 1 means no hit
    // and 0 means at least one.
    return failed ? kTrouble : found == 0 ? 1 : 0;
}

// Only the source folder is checked here. Each problem goes to stderr, the summary always goes to
// stdout, and any problem makes the exit code 2.
int exportCommand(const QStringList &args, CliIo &io)
{
    if (args.size() != 2)
        throw UsageError{QStringLiteral("backup export takes a folder and an output folder")};
    if (!QFileInfo(args.at(0)).isDir()) {
        writeError(io, QStringLiteral("no folder %1").arg(args.at(0)));
        return kTrouble;
    }
    const ExportSummary summary = exportBackups(args.at(0), args.at(1));
    for (const QString &problem : summary.problems)
        writeError(io, problem);
    writeText(io, QStringLiteral("%1 programs, %2 files written to %3\n")
                      .arg(summary.programs)
                      .arg(summary.files)
                      .arg(args.at(1)));
    return summary.problems.isEmpty() ? 0 : kTrouble;
}

// Both files are loaded before the check, so an error in each is reported. An empty diff means the
// backups are the same (0); any diff text gives 1.
int diff(const QStringList &args, CliIo &io)
{
    if (args.size() != 2)
        throw UsageError{QStringLiteral("backup diff takes two files")};
    const Loaded before = loadBackup(io, args.at(0));
    const Loaded after = loadBackup(io, args.at(1));
    if (!before.ok || !after.ok)
        return kTrouble;
    const QString text =
        diffBackups(format::TransferText::fromText(before.text), format::TransferText::fromText(after.text));
    writeText(io, text);
    return text.isEmpty() ? 0 : 1;
}

// Each static registration adds its command to the table before main runs.
const CommandRegistration decodeCommand({{QStringLiteral("backup"), QStringLiteral("decode")},
                                         {QStringLiteral("backup decode FILE   (the transfer text)")},
                                         decode});
const CommandRegistration searchCommand(
    {{QStringLiteral("backup"), QStringLiteral("search")},
     {QStringLiteral(
         "backup search FOLDER PATTERN [--regex] [--ignore-case]   (program:folder:include:line:text)")},
     search});
const CommandRegistration exportCommandEntry({{QStringLiteral("backup"), QStringLiteral("export")},
                                              {QStringLiteral("backup export FOLDER OUT   (plain files)")},
                                              exportCommand});
const CommandRegistration diffCommand({{QStringLiteral("backup"), QStringLiteral("diff")},
                                       {QStringLiteral("backup diff FILE1 FILE2   (unified diff)")},
                                       diff});

} // namespace

} // namespace kivo::cli
