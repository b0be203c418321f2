/*
 * Lays out backup folders and keeps each folder's program list file. Paths come from a root, a
 * connection folder and a date sub-folder. readAbapList parses reply text into records,
 * listFileLine turns a record into a "~"-separated line, and saveProgramList merges those lines
 * into the existing list file. The list file is read and written in code page 1252 with CR LF line
 * ends, and the merge keeps it sorted and free of lines that are equal apart from case.
 */
#include "src/backup/BackupFolders.h"

#include "src/format/Codepage1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace kivo::backup {

namespace {

QString cell(const QString &text)
{
    // An empty value is written as a single blank, so no cell between two "~" is empty.
    return text.isEmpty() ? QStringLiteral(" ") : text;
}

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

} // namespace

QString defaultBackupRoot()
{
#ifdef Q_OS_WIN
    return QStringLiteral("C:\\ABAPS");
#else
    return QDir::toNativeSeparators(QDir::home().filePath(QStringLiteral("ABAPS")));
#endif
}

QString connectionBackupFolder(const QString &root, const QString &connection)
{
    const QString folder = safeFolderName(connection);
    // An empty or too long connection name falls back to the folder "default".
    return backupFolderPath(root, folder.isEmpty() ? QStringLiteral("default") : folder);
}

QString dateSubfolder(const QDate &date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString backupFolderPath(const QString &mainFolder, const QString &subfolder)
{
    return QDir::toNativeSeparators(mainFolder + u'/' + subfolder);
}

bool makeBackupFolder(const QString &path)
{
    // The isDir check confirms that what exists at the path after mkpath is a folder.
    return QDir().mkpath(path) && QFileInfo(path).isDir();
}

const QStringList &programNamePrefixes()
{
    static const QStringList prefixes = {
        QStringLiteral("Z"),     QStringLiteral("Y"),     QStringLiteral("/"),    QStringLiteral("SAPLY"),
        QStringLiteral("SAPLZ"), QStringLiteral("SAPMY"), QStringLiteral("SAPMZ")};
    return prefixes;
}

QList<AbapListRecord> readAbapList(const QString &reply)
{
    QList<AbapListRecord> rows;
    for (const QString &line : format::transferLines(reply))
        if (const auto record = format::readAbapListRecord(line))
            rows << *record;
    return rows;
}

QString listFileLine(const AbapListRecord &row, const QString &mainFolder, const QString &subfolder)
{
    // The grid's columns 1 to 8; the backup folder and location columns are empty there.
    const QStringList cells = {row.name,      row.description, QString(),     row.author,
                               row.createdOn, row.changedBy,   row.changedOn, QString()};
    QString line;
    for (const QString &text : cells)
        line += cell(text) + u'~';
    const QString path =
        backupFolderPath(mainFolder, subfolder) + QDir::separator() + backupFileName(row.name);
    // Each cell is followed by "~", then "~", the path and "~" are added, so an empty field
    // precedes the path: "ZPROG~Text~ ~AUTHOR~…~ ~~<path>~".
    return line + u'~' + path + u'~';
}

QStringList mergeListLines(const QStringList &existing, const QStringList &added)
{
    QStringList set;
    for (const QStringList *source : {&existing, &added}) {
        for (const QString &line : *source) {
            if (line.isEmpty())
                continue;
            // lower_bound keeps set sorted without regard to case; a line equal to one already
            // there apart from case is dropped, so an existing line wins over an added one.
            const auto at = std::lower_bound(set.begin(), set.end(), line, lessIgnoringCase);
            if (at == set.end() || QString::compare(*at, line, Qt::CaseInsensitive) != 0)
                set.insert(at, line);
        }
    }
    return set;
}

ListFile readListFile(const QString &path)
{
    QFile file(path);
    // A missing file is an empty list, not an error, so the first save into a folder can go ahead.
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Cannot read %1: %2").arg(path, file.errorString())};
    return {format::transferLines(format::fromCodepage1252(file.readAll())), {}};
}

FileResult saveProgramList(const QString &mainFolder, const QString &subfolder,
                           const QList<AbapListRecord> &rows)
{
    const QString path = backupFolderPath(mainFolder, subfolder) + QDir::separator() + kListFileName;
    const ListFile existing = readListFile(path);
    // A file that exists but cannot be read stops the save, because writing would replace it with
    // only the new lines.
    if (!existing.ok())
        return {path, existing.error};
    QStringList added;
    for (const AbapListRecord &row : rows)
        added << listFileLine(row, mainFolder, subfolder);
    QString text;
    for (const QString &line : mergeListLines(existing.lines, added))
        text += line + QStringLiteral("\r\n");
    return writeFileAtomically(path, format::toCodepage1252(text));
}

} // namespace kivo::backup
