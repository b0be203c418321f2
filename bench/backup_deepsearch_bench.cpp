// The backup browser's deep search on a folder of backup files: loading every file's source
// section with the four workers, then searching the loaded sources. scripts/bench-backup
// runs this next to cat (loading) and ripgrep (searching) on the same files.
//
//   backup_deepsearch_bench generate DIR FILES MEGABYTES   writes FILES backups in DIR
//   backup_deepsearch_bench run DIR PATTERN...             one JSON line per step
//
// A pattern "i:text" ignores case, "r:text" is a regular expression, anything else literal.
#include "src/backup/BackupExport.h"
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/SourceSearch.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <sys/resource.h>

#include <cstdio>

using namespace kivo::backup;

namespace {

const QStringList kWords = {
    QStringLiteral("lv_count"), QStringLiteral("ls_vbak"),  QStringLiteral("lt_items"),
    QStringLiteral("gv_total"), QStringLiteral("mara"),     QStringLiteral("vbap"),
    QStringLiteral("matnr"),    QStringLiteral("kunnr"),    QStringLiteral("erdat"),
    QStringLiteral("netwr"),    QStringLiteral("waers"),    QStringLiteral("posnr"),
    QStringLiteral("lv_index"), QStringLiteral("rv_result")};

QString word(QRandomGenerator &rng)
{
    return kWords.at(rng.bounded(int(kWords.size())));
}

// One ABAP-like source line; about one line in 20 000 holds the rare token.
QString sourceLine(QRandomGenerator &rng)
{
    // Eight line shapes come up with equal chance: bounded(8) yields 0 to 7, and the default
    // branch takes 7.
    switch (rng.bounded(8)) {
    case 0:
        return QStringLiteral("  SELECT SINGLE %1 FROM %2 INTO @%3 WHERE %4 = @%5.")
            .arg(word(rng), word(rng), word(rng), word(rng), word(rng));
    case 1:
        return QStringLiteral("  DATA %1 TYPE %2.").arg(word(rng), word(rng));
    case 2:
        return QStringLiteral("\" Comment: %1 is read for %2; see %3").arg(word(rng), word(rng), word(rng));
    case 3:
        return QStringLiteral("  LOOP AT %1 INTO DATA(%2) WHERE %3 > %4.")
            .arg(word(rng), word(rng), word(rng), QString::number(rng.bounded(1000)));
    case 4:
        // Case 4 comes once in 8 lines and the needle once in 2500 of those, so about one line in
        // 20 000 (8 × 2500) names ZKIVO_NEEDLE; every other case-4 line is ENDLOOP.
        return rng.bounded(2500) == 0
                   ? QStringLiteral("  CALL FUNCTION 'ZKIVO_NEEDLE' EXPORTING iv = %1.").arg(word(rng))
                   : QStringLiteral("  ENDLOOP.");
    case 5:
        return QStringLiteral("  %1 = %2 + %3 * '%4'.").arg(word(rng), word(rng), word(rng), word(rng));
    case 6:
        return QStringLiteral("  IF %1 IS INITIAL. RETURN. ENDIF.").arg(word(rng));
    default:
        return QStringLiteral("  WRITE: / %1, %2.").arg(word(rng), word(rng));
    }
}

// Builds one backup's text: source lines tagged with their include until about bytes characters
// are reached, then one attribute line per include and one object tree entry for the program.
QString transferText(QRandomGenerator &rng, const QString &program, qsizetype bytes)
{
    kivo::format::TransferText t;
    const QStringList includes = {program, program + QStringLiteral("_TOP"),
                                  program + QStringLiteral("_F01")};
    QStringList code;
    qsizetype size = 0;
    // The loop ends only once size reaches bytes, so the last line may overshoot it; size counts
    // UTF-16 characters plus 2 for CR LF, not encoded bytes.
    for (int n = 0; size < bytes; ++n) {
        const QString &include = includes.at(qMin(n * 3 / 600, 2));
        const QString line = kivo::format::transferRecord({include, sourceLine(rng)});
        size += line.size() + 2;
        code << line;
    }
    t.setLines(kivo::format::TransferSection::SourceCode, code);
    for (const QString &include : includes)
        t.appendLine(kivo::format::TransferSection::SourceAttribute,
                     include + QStringLiteral(";;;;;;;;;1;;;DEV;20240101"));
    t.appendLine(kivo::format::TransferSection::ObjectTree,
                 program + QStringLiteral(";1;") + program + QStringLiteral(";01"));
    return t.toText();
}

// Writes files backups spread over four day folders, each sized for megabytes / files decimal
// megabytes, and returns 2 as soon as a folder cannot be made or a file cannot be opened or
// written.
int generate(const QString &dir, int files, qint64 megabytes)
{
    // A fixed seed makes every run with the same arguments write the same sources.
    QRandomGenerator rng(2024);
    // For example 100 MB over 50 files aims at 2 000 000 characters per file.
    const qsizetype perFile = megabytes * 1000 * 1000 / files;
    const QStringList days = {QStringLiteral("20240105"), QStringLiteral("20240210"),
                              QStringLiteral("20240315"), QStringLiteral("20240420")};
    qint64 decoded = 0;
    for (int i = 0; i < files; ++i) {
        // File i goes to day i % 4, so files 0, 4 and 8 share the first folder.
        const QString day = days.at(i % days.size());
        const QString folder = backupFolderPath(dir, day);
        // Folders are made only for the first four files, the first time each day comes up; later
        // files write into them as they stand.
        if (i < days.size() && !makeBackupFolder(folder))
            return 2;
        // Program names are zero-padded to five digits: file 7 becomes ZBENCH_00007.
        const QString program = QStringLiteral("ZBENCH_%1").arg(i, 5, 10, QLatin1Char('0'));
        const QString text = transferText(rng, program, perFile);
        // The UTF-8 size of the plain text before encoding is what the summary line reports as
        // decoded_bytes.
        decoded += text.toUtf8().size();
        // Plain writes: the generator need not pay for the backup's flush to disk.
        QFile file(QDir(folder).filePath(backupFileName(program)));
        if (!file.open(QIODevice::WriteOnly) || file.write(encodeBackupFile(text)) < 0)
            return 2;
    }
    std::printf("{\"generated\": %d, \"decoded_bytes\": %lld}\n", files, static_cast<long long>(decoded));
    return 0;
}

// Escapes only backslash and double quote, which is what the printed patterns need inside a JSON
// string; backslashes go first so the one added before a quote is not doubled again.
QByteArray jsonString(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    return escaped.toUtf8();
}

// Peak resident size of the process as getrusage reports it; being a peak, a search line never
// shows less than the load line before it.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Lists the backups under dir, times the loader over all of them, then times one search per
// pattern on the loaded store, printing one JSON line per step.
int run(const QString &dir, const QStringList &patterns)
{
    const QList<BackupEntry> entries = backupEntriesUnder(dir);
    QStringList files;
    qint64 fileBytes = 0;
    for (const BackupEntry &e : entries) {
        files << e.path;
        // The on-disk size of each backup, set against section_bytes, the size of the source text
        // the loader kept.
        fileBytes += QFileInfo(e.path).size();
    }
    DeepSearchLoader loader;
    QElapsedTimer clock;
    clock.start();
    // start then wait: the timer covers the whole load by the workers, and sources() is read only
    // after wait returns.
    loader.start(files);
    loader.wait();
    const qint64 loadNs = clock.nsecsElapsed();
    const auto store = loader.sources();
    std::printf("{\"step\": \"load\", \"files\": %lld, \"file_bytes\": %lld, \"section_bytes\": %lld, "
                "\"seconds\": %.4f, \"peak_kib\": %ld}\n",
                static_cast<long long>(files.size()), static_cast<long long>(fileBytes),
                static_cast<long long>(store->byteSize()), loadNs / 1e9, peakKiB());
    for (const QString &argument : patterns) {
        SearchOptions options;
        QString pattern = argument;
        // Only an "i:" or "r:" prefix sets an option and is cut off; "i:Needle" searches Needle
        // ignoring case, while any other argument, such as "x:Needle", is searched exactly as
        // written.
        if (argument.startsWith(u"i:") || argument.startsWith(u"r:")) {
            options.ignoreCase = argument.startsWith(u"i:");
            options.regex = argument.startsWith(u"r:");
            pattern = argument.mid(2);
        }
        const SourceMatcher matcher(pattern, options);
        // Restarted per pattern so each search line reports only its own time.
        clock.restart();
        // The lines as the command line prints them, so the work matches ripgrep's output.
        qint64 hitCount = 0, outputBytes = 0;
        // Each batch of hits adds its count and the size of the lines searchHitLines renders for
        // it, so the output work is counted without printing it.
        forEachSourceHit(*store, matcher, QThread::idealThreadCount(), [&](QList<SourceHit> &&hits) {
            hitCount += hits.size();
            outputBytes += searchHitLines(hits, entries).size();
        });
        const qint64 searchNs = clock.nsecsElapsed();
        std::printf("{\"step\": \"search\", \"pattern\": \"%s\", \"hits\": %lld, \"output_bytes\": %lld, "
                    "\"seconds\": %.4f, \"peak_kib\": %ld}\n",
                    jsonString(argument).constData(), static_cast<long long>(hitCount),
                    static_cast<long long>(outputBytes), searchNs / 1e9, peakKiB());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // generate needs exactly three values after the word; a FILES or MEGABYTES that does not parse
    // as a number becomes 0.
    if (args.size() == 4 && args.at(0) == u"generate")
        return generate(args.at(1), args.at(2).toInt(), args.at(3).toLongLong());
    // run needs at least the folder; with no pattern it only loads and prints the load line.
    if (args.size() >= 2 && args.at(0) == u"run")
        return run(args.at(1), args.mid(2));
    // Any other form prints the usage and returns 2, the same code generate uses for a failed
    // folder or write.
    std::fprintf(stderr, "usage: %s generate DIR FILES MEGABYTES | run DIR PATTERN...\n", argv[0]);
    return 2;
}
