#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What the backup browser reads from a main backup folder: every backup file of every
// sub-folder, and one program line per file for the grid.
namespace kivo::backup {

// A program line holds the grid's columns separated by "~": position, program name,
// description, backup folder, author, created on, last changed by, changed on, file path,
// file index, an empty field, the folder again, the file index again and an empty field.
// A program without a list-file line has "-" for description and the four list fields and
// ends after the file index.
namespace ProgramColumn {
inline constexpr int Position = 0;
inline constexpr int Name = 1;
inline constexpr int Description = 2;
inline constexpr int Folder = 3;
inline constexpr int Path = 8;
inline constexpr int FileIndex = 9;
inline constexpr int Count = 14;
} // namespace ProgramColumn

struct BackupCatalog
{
    QStringList folders;      // sub-folder names, in listing order
    QStringList files;        // full paths; a file's index here is its file index
    QStringList programLines; // sorted without regard to letter case, numbered from 1
    QStringList problems;     // what could not be read, for the log
};

// Reads every sub-folder (listing order) and its ".abap" files (listing order). A program's
// list-file line is the first line of the folder's "0_list.txt" whose first field is exactly
// the program name. A sub-folder without a readable list file still lists its programs, with
// "-" for the list fields, and is named in `problems`.
BackupCatalog readBackupCatalog(const QString &mainFolder);

// The program lines whose upper-case form contains the upper-case keyword, in order; all
// lines for an empty keyword.
QStringList findProgramLines(const QStringList &programLines, const QString &keyword);
// The program line of each file index, in the order of `fileIndexes`; indexes without a line
// are skipped.
QStringList programLinesOfFiles(const QStringList &programLines, const QList<qsizetype> &fileIndexes);

} // namespace kivo::backup
