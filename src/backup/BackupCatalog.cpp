/*
 * Builds the backup browser's catalog from a main folder: for each sub-folder it reads the list
 * file into a map from program name to its fields. It then turns each backup file into a program
 * line that borrows those fields when the name matches. Lines of all folders are sorted together
 * without regard to case and numbered, while each file keeps the index it got in `files` during
 * reading. findProgramLines filters those numbered lines by keyword, and programLinesOfFiles maps
 * file indexes back to lines through the FileIndex column.
 */
#include "src/backup/BackupCatalog.h"

#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/format/StrictSplit.h"
#include "src/util/Utilities.h"

#include <QDir>
#include <QHash>

#include <algorithm>

namespace kivo::backup {

namespace {

// The fields 1 to 13 of a program line, from its list-file line when there is a usable one.
QString programLine(const QString &name, const QString &folder, const QString &path, qsizetype index,
                    const QStringList *listFields)
{
    const QString number = QString::number(index);
    // Fewer than 7 fields leaves no description or author data, so the line gets 10 fields with
    // "-" placeholders; the position prefix added later makes 11.
    if (!listFields || listFields->size() < 7)
        return QStringList{name,
                           QStringLiteral("-"),
                           folder,
                           QStringLiteral("-"),
                           QStringLiteral("-"),
                           QStringLiteral("-"),
                           QStringLiteral("-"),
                           path,
                           number,
                           QString()}
            .join(u'~');
    const QStringList &f = *listFields;
    // List field 2 is replaced by the folder, so after the position prefix the folder sits at
    // ProgramColumn::Folder (3), the path at 8 and the index at 9, with 14 fields in all.
    return QStringList{f.at(0), f.at(1), folder,    f.at(3), f.at(4), f.at(5),  f.at(6),
                       path,    number,  QString(), folder,  number,  QString()}
        .join(u'~');
}

} // namespace

BackupCatalog readBackupCatalog(const QString &mainFolder)
{
    BackupCatalog catalog;
    catalog.folders = listDirectories(mainFolder);
    QStringList lines;
    const QDir main(mainFolder);
    for (const QString &folder : catalog.folders) {
        const QDir dir(main.filePath(folder));
        const ListFile list = readListFile(dir.filePath(kListFileName));
        // readListFile returns an empty result for a missing file, so the existence check is what
        // names it in problems; in every case the folder's programs are still listed.
        if (!list.ok())
            catalog.problems << list.error;
        else if (!dir.exists(kListFileName))
            catalog.problems
                << QStringLiteral("No %1 in %2").arg(kListFileName, QDir::toNativeSeparators(dir.path()));
        QHash<QString, QStringList> listFields;
        for (const QString &line : list.lines) {
            QStringList fields = format::splitStrict(line, u'~');
            // The first line per name wins; later lines with the same first field, and lines with
            // no fields, are ignored.
            if (!fields.isEmpty() && !listFields.contains(fields.first()))
                listFields.insert(fields.first(), std::move(fields));
        }
        for (const QString &file : listFiles(dir.path(), kBackupExtension)) {
            // The index is the file's slot in catalog.files, taken before the append, so it counts
            // across all folders, not per folder.
            const qsizetype index = catalog.files.size();
            const QString path = QDir::toNativeSeparators(dir.filePath(file));
            catalog.files << path;
            const QString name = programNameFromBackupFile(file);
            const auto found = listFields.constFind(name);
            lines << programLine(name, folder, path, index, found == listFields.cend() ? nullptr : &*found);
        }
    }
    // Whole lines are compared, so the name decides first; the stable sort keeps reading order
    // among lines equal apart from case.
    std::stable_sort(lines.begin(), lines.end(), [](const QString &a, const QString &b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Position is the rank after sorting, not the file index: files read as "ZB" (index 0) then
    // "ZA" (index 1) become lines starting "1~ZA~" and "2~ZB~", with 1 and 0 in their FileIndex
    // fields.
    for (qsizetype i = 0; i < lines.size(); ++i)
        catalog.programLines << QString::number(i + 1) + u'~' + lines.at(i);
    return catalog;
}

QStringList findProgramLines(const QStringList &programLines, const QString &keyword)
{
    if (keyword.isEmpty())
        return programLines;
    const QString upper = keyword.toUpper();
    QStringList found;
    // The test runs over the whole line, so a keyword also matches the position, folder, path or
    // index fields.
    for (const QString &line : programLines)
        if (line.toUpper().contains(upper))
            found << line;
    return found;
}

QStringList programLinesOfFiles(const QStringList &programLines, const QList<qsizetype> &fileIndexes)
{
    // Maps a file index to its line's position; a line whose FileIndex field is missing or not a
    // number is left out, and a repeated index keeps the last line.
    QHash<qsizetype, qsizetype> lineOfFile;
    for (qsizetype i = 0; i < programLines.size(); ++i) {
        bool ok = false;
        const qsizetype index =
            format::splitStrict(programLines.at(i), u'~').value(ProgramColumn::FileIndex).toLongLong(&ok);
        if (ok)
            lineOfFile.insert(index, i);
    }
    QStringList found;
    // Output follows fileIndexes, so a repeated index yields its line again.
    for (const qsizetype index : fileIndexes)
        if (const auto at = lineOfFile.constFind(index); at != lineOfFile.cend())
            found << programLines.at(*at);
    return found;
}

} // namespace kivo::backup
