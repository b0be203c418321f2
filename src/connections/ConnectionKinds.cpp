/*
 * Builds the EditorKind for the three connection editors from one base. Every kind asks to erase a
 * connection on reset, does not open the locks location, and starts by listing only the user's own
 * objects. The FTP kind then overrides the listing and switches to reduced mode.
 */
#include "src/connections/ConnectionKinds.h"

namespace kivo::connections {

namespace {

// The reset question start and the two open flags are the same for every connection kind; only the
// texts passed in differ.
EditorKind connectionKind(const QString &caption, const QString &folder, const QString &extension,
                          const QString &viewLogEnding, const QString &emptyFileMessage)
{
    EditorKind kind;
    kind.caption = caption;
    kind.folder = folder;
    kind.extension = extension;
    kind.resetQuestionStart = QStringLiteral("Erase connection \"");
    kind.viewLogEnding = viewLogEnding;
    kind.emptyFileMessage = emptyFileMessage;
    kind.openLocksLocation = false;
    kind.openOwnObjectsOnly = true;
    return kind;
}

} // namespace

EditorKind sapConnectionKind()
{
    return connectionKind(QStringLiteral("SAP Connection"), QStringLiteral("sap\\connection"),
                          QStringLiteral(".SAPC"), QStringLiteral(" - View Locked SAP Connection"),
                          QStringLiteral("File is emty !!"));
}

EditorKind sqlConnectionKind()
{
    return connectionKind(QStringLiteral("SQL Connection"), QStringLiteral("sql\\connection"),
                          QStringLiteral(".ODBC"), QStringLiteral(" - View Locked ODBC Connection String"),
                          QStringLiteral("File is emty !!"));
}

EditorKind ftpConnectionKind()
{
    // FTP passes an empty view-log ending, unlike the SAP and SQL kinds.
    EditorKind kind = connectionKind(QStringLiteral("FTP Connection"), QStringLiteral("ftp\\connection"),
                                     QStringLiteral(".FTPC"), QString(), QStringLiteral("File is empty !!"));
    // Every user's FTP connections are listed at first; the editor keeps objects without
    // lock, object password, permanent deletion or keys.
    kind.openOwnObjectsOnly = false;
    kind.reduced = true;
    return kind;
}

} // namespace kivo::connections
