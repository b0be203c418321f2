/*
 * Turns backups into plain files and text: backupEntriesUnder lists backup files under a folder,
 * searchHitLines prints search hits against that list, and plainFiles splits one transfer text
 * into relative file paths with their lines. exportBackups joins these, picking one backup per
 * program and writing each of its plain files atomically under an output folder while counting
 * programs, files and problems. diffBackups runs plainFiles on two transfer texts and emits one
 * unified-diff block per path whose lines differ.
 */
#include "src/backup/BackupExport.h"

#include "src/backup/BackupFile.h"
#include "src/backup/SourceSearch.h"
#include "src/backup/UnifiedDiff.h"
#include "src/util/Utilities.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMap>

namespace kivo::backup {

namespace {

using format::TransferSection;

// Field 1 of each record grouped by field 0 (trimmed when `trimKey`), keys in order of first
// appearance.
QList<QPair<QString, QStringList>> groupedByKey(const QStringList &records, bool trimKey)
{
    // groups keeps first-appearance order and at maps each key to its slot there; records with
    // keys A, B, A give [(A, [a1, a3]), (B, [b2])].
    QList<QPair<QString, QStringList>> groups;
    QHash<QString, qsizetype> at;
    for (const QString &record : records) {
        const QStringList fields = format::transferFields(record);
        QString key = format::transferField(fields, 0);
        if (trimKey)
            key = key.trimmed();
        auto found = at.constFind(key);
        if (found == at.cend()) {
            found = at.insert(key, groups.size());
            groups.append({key, {}});
        }
        groups[*found].second << format::transferField(fields, 1);
    }
    return groups;
}

// Every line, the last one too, ends with LF, and the result is UTF-8; an empty list gives an
// empty array.
QByteArray lfText(const QStringList &lines)
{
    QString text;
    for (const QString &line : lines)
        text += line + u'\n';
    return text.toUtf8();
}

} // namespace

QList<BackupEntry> backupEntriesUnder(const QString &folder)
{
    QList<BackupEntry> entries;
    const QDir root(folder);
    const auto addFolder = [&entries](const QDir &dir, const QString &label) {
        for (const QString &file : listFiles(dir.path(), kBackupExtension))
            entries << BackupEntry{label, QDir::toNativeSeparators(dir.filePath(file)),
                                   programNameFromBackupFile(file)};
    };
    // Files directly in the folder come first under ".", then each sub-folder's files in listing
    // order; exportBackups relies on this order.
    addFolder(root, QStringLiteral("."));
    for (const QString &sub : listDirectories(folder))
        addFolder(QDir(root.filePath(sub)), sub);
    return entries;
}

QByteArray searchHitLines(const QList<SourceHit> &hits, const QList<BackupEntry> &entries)
{
    QByteArray out;
    // Hits come grouped by file and include: their text is made once per group.
    qsizetype lastFile = -1;
    QString lastInclude;
    QByteArray filePart, includePart;
    for (const SourceHit &hit : hits) {
        if (hit.fileIndex != lastFile) {
            // hit.fileIndex must be a valid index into entries.
            const BackupEntry &e = entries.at(hit.fileIndex);
            filePart = (e.program + u':' + e.folder + u':').toUtf8();
            lastFile = hit.fileIndex;
        }
        // includePart is empty only before the first hit, so the first hit builds its part even
        // when its include equals the initial empty lastInclude.
        if (hit.include != lastInclude || includePart.isEmpty()) {
            lastInclude = hit.include;
            includePart = hit.include.toUtf8() + ':';
        }
        out += filePart;
        out += includePart;
        out += QByteArray::number(hit.line + 1);
        out += ':';
        out += hit.text;
        out += '\n';
    }
    return out;
}

QString programFolderName(const QString &program)
{
    return safeFolderName(program);
}

QList<PlainFile> plainFiles(const format::TransferText &text)
{
    QList<PlainFile> files;
    // Include keys are used untrimmed but screen keys are trimmed, so includes differing only in
    // blanks stay separate files.
    for (const auto &[include, lines] : groupedByKey(text.lines(TransferSection::SourceCode), false))
        files << PlainFile{safeFolderName(include) + QStringLiteral(".abap"), lines};
    for (const auto &[screen, lines] : groupedByKey(text.lines(TransferSection::ScreensFlowLogic), true))
        files << PlainFile{QStringLiteral("screens/") + safeFolderName(screen) + QStringLiteral(".flow"),
                           lines};
    if (!text.lines(TransferSection::TextElements).isEmpty())
        files << PlainFile{QStringLiteral("texts.txt"), text.lines(TransferSection::TextElements)};
    // The three sections handled above and empty sections are skipped here, so each section yields
    // at most one file.
    for (const TransferSection section : format::transferSections()) {
        if (section == TransferSection::SourceCode || section == TransferSection::ScreensFlowLogic ||
            section == TransferSection::TextElements || text.lines(section).isEmpty())
            continue;
        files << PlainFile{QStringLiteral("sections/") + format::transferSectionName(section) +
                               QStringLiteral(".txt"),
                           text.lines(section)};
    }
    return files;
}

ExportSummary exportBackups(const QString &folder, const QString &out)
{
    ExportSummary summary;
    // Later backup folders come later in the listing, so the newest backup stays.
    QMap<QString, QString> newest;
    // QMap keeps one path per program and a later insert replaces an earlier one, so the last
    // entry in backupEntriesUnder's order wins; iteration then runs in key order.
    for (const BackupEntry &entry : backupEntriesUnder(folder))
        newest.insert(entry.program, entry.path);
    const QDir outDir(out);
    for (auto it = newest.cbegin(); it != newest.cend(); ++it) {
        const ReadResult read = readBackupFile(it.value());
        const QString programFolder = programFolderName(it.key());
        // safeFolderName returns empty for a name too long for a file name; such programs are
        // reported and skipped like unreadable ones.
        if (!read.ok() || programFolder.isEmpty()) {
            summary.problems << (read.ok() ? QStringLiteral("No folder name for \"%1\"").arg(it.key())
                                           : read.error);
            continue;
        }
        const QDir programDir(outDir.filePath(programFolder));
        bool written = true;
        for (const PlainFile &file : plainFiles(format::TransferText::fromText(read.text))) {
            const QString path = programDir.filePath(file.path);
            // Paths such as "screens/X.flow" need their sub-folder made first; a failed file is
            // reported and the program's remaining files are still tried.
            if (!QDir().mkpath(QFileInfo(path).path())) {
                summary.problems << QStringLiteral("Cannot create the folder of %1").arg(path);
                written = false;
                continue;
            }
            const FileResult result = writeFileAtomically(path, lfText(file.lines));
            if (!result.ok()) {
                summary.problems << result.error;
                written = false;
                continue;
            }
            ++summary.files;
        }
        // A program counts only when all of its files were written, while files counts each
        // written file.
        summary.programs += written ? 1 : 0;
    }
    return summary;
}

QString diffBackups(const format::TransferText &before, const format::TransferText &after)
{
    const QList<PlainFile> a = plainFiles(before);
    const QList<PlainFile> b = plainFiles(after);
    // paths lists the before side's files in order, then those only the after side has, which
    // fixes the order of files in the diff.
    QStringList paths;
    QHash<QString, QStringList> aLines, bLines;
    for (const PlainFile &f : a) {
        paths << f.path;
        aLines.insert(f.path, f.lines);
    }
    for (const PlainFile &f : b) {
        if (!aLines.contains(f.path))
            paths << f.path;
        bLines.insert(f.path, f.lines);
    }
    QString out;
    for (const QString &path : paths) {
        // value() gives an empty list for a side without the file, so its hunks show the whole
        // file added or removed; texts.txt only in after yields "--- /dev/null" and "+++
        // b/texts.txt".
        const QString hunks = unifiedDiffHunks(aLines.value(path), bLines.value(path));
        if (hunks.isEmpty())
            continue;
        out += (aLines.contains(path) ? QStringLiteral("--- a/") + path : QStringLiteral("--- /dev/null")) +
               u'\n';
        out += (bLines.contains(path) ? QStringLiteral("+++ b/") + path : QStringLiteral("+++ /dev/null")) +
               u'\n';
        out += hunks;
    }
    return out;
}

} // namespace kivo::backup
