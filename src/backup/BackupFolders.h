#pragma once

#include "src/backup/BackupFile.h"
#include "src/format/TransferText.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Where backups go and the list file that describes a backup folder.
namespace kivo::backup {

using format::AbapListRecord;

// "C:\ABAPS" on Windows, "ABAPS" in the user's home folder elsewhere.
QString defaultBackupRoot();
// The main folder of a connection's backups: the root with the connection's name as
// sub-folder ("default" when no connection is chosen), the name made safe as a file name.
QString connectionBackupFolder(const QString &root, const QString &connection);
// "yyyymmdd".
QString dateSubfolder(const QDate &date);
// mainFolder + separator + subfolder, with native separators.
QString backupFolderPath(const QString &mainFolder, const QString &subfolder);
// Creates the folder with every missing level; false when it does not exist afterwards.
bool makeBackupFolder(const QString &path);

// The name prefixes the backup screen offers; "Z" is chosen at start.
const QStringList &programNamePrefixes();
inline const QString kDefaultProgramNamePrefix = QStringLiteral("Z");

// The program list reply: one record per line that holds "~"; other lines are skipped.
QList<AbapListRecord> readAbapList(const QString &reply);

inline const QString kListFileName = QStringLiteral("0_list.txt");

// One list-file line: name, description, " ", author, created on, last changed by, changed
// on, " ", an empty field, the backup file's full path and an empty last field, separated by
// "~". Empty cells are written as a blank.
QString listFileLine(const AbapListRecord &row, const QString &mainFolder, const QString &subfolder);
// The lines as a set sorted without regard to letter case: a line equal to one already there
// (ignoring case) is not added again; empty lines are dropped.
QStringList mergeListLines(const QStringList &existing, const QStringList &added);

struct ListFile
{
    QStringList lines;
    QString error;

    bool ok() const { return error.isEmpty(); }
};
// The lines of a list file (host code page, CR LF or LF).
ListFile readListFile(const QString &path);
// Adds a line for every row to the folder's "0_list.txt", keeping the lines of earlier saves,
// and writes the file atomically.
FileResult saveProgramList(const QString &mainFolder, const QString &subfolder,
                           const QList<AbapListRecord> &rows);

} // namespace kivo::backup
