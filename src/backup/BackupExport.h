#pragma once

#include "src/backup/SourceSearch.h"
#include "src/format/TransferText.h"

#include <QList>
#include <QString>
#include <QStringList>

// Backups as plain files a team can keep in version control, and the differences between
// two backups of a program.
namespace kivo::backup {

// One backup file found under a folder.
struct BackupEntry
{
    QString folder;  // the backup (sub-)folder's name, "." for files directly in the folder
    QString path;    // full path of the file
    QString program; // the program name the file stands for
};
// Every ".abap" file directly in `folder` and in each of its sub-folders (by name).
QList<BackupEntry> backupEntriesUnder(const QString &folder);

// "program:folder:include:line:text" and LF per hit (line numbers from 1), as grep -n
// prints file, number and line. `entries` are the files the hits' indexes point into.
QByteArray searchHitLines(const QList<SourceHit> &hits, const QList<BackupEntry> &entries);

// One plain file of a program, its path relative to the program's folder ("/"-separated).
struct PlainFile
{
    QString path;
    QStringList lines;

    bool operator==(const PlainFile &) const = default;
};
// The program's parts as plain files: one "<include>.abap" per program or include (field 1 of
// its "SOURCE_CODE" lines), one "screens/<screen key>.flow" per screen's flow logic, the text
// elements as "texts.txt", and every other section that has lines as
// "sections/<NAME>.txt" with its lines as they are. Names are made safe as file names.
QList<PlainFile> plainFiles(const format::TransferText &text);
// The program's folder name inside an export.
QString programFolderName(const QString &program);

struct ExportSummary
{
    int programs = 0;
    int files = 0;
    QStringList problems;
};
// Writes the newest backup of every program under `folder` (the last backup folder by name
// wins) as `out`/<program>/<plain files>, each file written atomically, lines ended by LF.
ExportSummary exportBackups(const QString &folder, const QString &out);

// A unified diff of two backups of a program, file by file over their plain files, with
// "--- a/<path>" and "+++ b/<path>" headers (a file only one side has is compared with
// /dev/null). Empty when the backups hold the same parts.
QString diffBackups(const format::TransferText &before, const format::TransferText &after);

} // namespace kivo::backup
