#pragma once

#include "src/format/TransferText.h"
#include "src/format/UploadText.h"

#include <QList>
#include <QString>

// The restore of a backed-up program: the renaming grid, the options and the upload text
// that goes to the gateway's inbound operation.
namespace kivo::backup {

using format::SourceRename;

// One row per "SOURCE_ATTRIBUTE" line: its program or include name, old and new alike.
QList<SourceRename> renameRows(const format::TransferText &text);
// "Z <> Y": an old name starting with "Z" gets "Y" in its place, one starting with "Y" gets
// "Z"; other rows keep their new name, hand edits included. Always starts from the old
// names, so a second press changes nothing.
QList<SourceRename> swapZY(QList<SourceRename> rows);
// "Reset": every new name becomes the old name again.
QList<SourceRename> resetNames(QList<SourceRename> rows);

struct RestoreOptions
{
    QString program;
    QString package = QStringLiteral("$TMP");
    bool replace = false;
    bool sourceCode = true;
    bool screens = true;
    bool guiStatus = true;
    bool textElements = true;
};

// The upload text for the handed-over transfer text: the chosen groups' sections exactly as
// they were downloaded, behind the parameter and name sections.
QString restoreUploadText(const format::TransferText &original, const RestoreOptions &options,
                          const QList<SourceRename> &rows);
// The file name the inbound operation is given: the program name and ".qor".
QString restoreFileName(const QString &program);

} // namespace kivo::backup
