/*
 * Holds the table of repository object kinds, with lookups into it by id, opening tag and file
 * extension, and the rule for a stored file name. Each lookup scans the same function-local static
 * list in order and returns a reference or pointer into it, which stays valid for the rest of the
 * program.
 */
#include "src/repository/DocumentKind.h"

namespace kivo::repository {

const QList<DocumentKind> &documentKinds()
{
    // Each DocumentKindId value has exactly one row here, which is what lets documentKind end in
    // Q_UNREACHABLE; a new id needs its own row. The number in each row is headerLineCount.
    static const QList<DocumentKind> kinds = {
        {DocumentKindId::SapConnection, QStringLiteral("SAP-CONNECTION"), QStringLiteral("sap\\connection"),
         QStringLiteral(".sapc"), 0, QStringLiteral("SAP connection"), QStringLiteral("SAP Connection")},
        {DocumentKindId::SqlConnection, QStringLiteral("SQL-CONNECTION"), QStringLiteral("sql\\connection"),
         QStringLiteral(".odbc"), 0, QStringLiteral("SQL connection"), QStringLiteral("SQL Connection")},
        {DocumentKindId::FtpConnection, QStringLiteral("FTP-CONNECTION"), QStringLiteral("ftp\\connection"),
         QStringLiteral(".ftpc"), 0, QStringLiteral("FTP connection"), QStringLiteral("FTP Connection")},
        {DocumentKindId::SapSource, QStringLiteral("SAP-SOURCE"), QStringLiteral("sap\\source"),
         QStringLiteral(".src"), 1, QStringLiteral("ABAP source"), QStringLiteral("SAP Source")},
        {DocumentKindId::SqlSource, QStringLiteral("SQL-SOURCE"), QStringLiteral("sql\\source"),
         QStringLiteral(".sql"), 2, QStringLiteral("SQL source"), QStringLiteral("SQL Source")},
        {DocumentKindId::Outbound, QStringLiteral("OUTBOUND"), QStringLiteral("etl"), QStringLiteral(".etl"),
         1, QStringLiteral("outbound definition"), QStringLiteral("SAP Outbound")},
        {DocumentKindId::SwfDesigner, QStringLiteral("SWF-DESIGNER"), QStringLiteral("swf\\designer"),
         QStringLiteral(".swf"), 9, QStringLiteral("web framework design"), QStringLiteral("SWF Designer")},
    };
    return kinds;
}

const DocumentKind &documentKind(DocumentKindId id)
{
    for (const DocumentKind &kind : documentKinds())
        if (kind.id == id)
            return kind;
    Q_UNREACHABLE();
}

const DocumentKind *documentKindByTag(const QString &tag)
{
    for (const DocumentKind &kind : documentKinds())
        if (kind.tag == tag)
            return &kind;
    return nullptr;
}

const DocumentKind *documentKindByExtension(const QString &extension)
{
    // The extension is matched without regard to case and with or without its dot: "SAPC" and
    // ".Sapc" both become ".sapc" and find the SAP connection kind.
    QString wanted = extension.toLower();
    if (!wanted.startsWith(u'.'))
        wanted.prepend(u'.');
    for (const DocumentKind &kind : documentKinds())
        if (kind.extension == wanted)
            return &kind;
    return nullptr;
}

QString repositoryFileName(const QString &objectName, const QString &extension)
{
    // Only the extension is lower-cased: "Orders" with ".SAPC" gives "Orders.sapc".
    return objectName + extension.toLower();
}

} // namespace kivo::repository
