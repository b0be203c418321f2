/*
 * Turns a downloaded transfer text into restore input: one rename row per SOURCE_ATTRIBUTE line,
 * two rename transforms, and a format::UploadRequest handed to format::writeUploadText. The
 * transforms take the rows by value and return the changed copy.
 */
#include "src/backup/RestorePlan.h"

namespace kivo::backup {

using format::TransferSection;
using format::UploadGroup;

QList<SourceRename> renameRows(const format::TransferText &text)
{
    QList<SourceRename> rows;
    for (const QString &line : text.lines(TransferSection::SourceAttribute)) {
        // Field 0 of the line is the name, and both columns start out equal.
        const QString name = format::transferField(format::transferFields(line), 0);
        rows << SourceRename{name, name};
    }
    return rows;
}

QList<SourceRename> swapZY(QList<SourceRename> rows)
{
    for (SourceRename &row : rows) {
        // The test is case-sensitive: "ZPROG" becomes "YPROG", while "zprog" is left as it is.
        if (row.oldName.startsWith(u'Z'))
            row.newName = u'Y' + row.oldName.mid(1);
        else if (row.oldName.startsWith(u'Y'))
            row.newName = u'Z' + row.oldName.mid(1);
    }
    return rows;
}

QList<SourceRename> resetNames(QList<SourceRename> rows)
{
    for (SourceRename &row : rows)
        row.newName = row.oldName;
    return rows;
}

QString restoreUploadText(const format::TransferText &original, const RestoreOptions &options,
                          const QList<SourceRename> &rows)
{
    format::UploadRequest request;
    request.program = options.program;
    request.package = options.package;
    request.replace = options.replace;
    request.renames = rows;
    request.groups = {options.sourceCode, options.screens, options.guiStatus, options.textElements};
    request.sections = original;
    return format::writeUploadText(request);
}

QString restoreFileName(const QString &program)
{
    // Example: "ZPROG" gives "ZPROG.qor".
    return program + QStringLiteral(".qor");
}

} // namespace kivo::backup
