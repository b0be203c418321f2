/*
 * Holds the store's naming and parsing rules: location names, the fixed table of seven object
 * folders with their extensions and kind tags, the file-name checks that keep a name inside its
 * folder, and the reading of a document's kind tag and its eight attribute lines. Repository uses
 * these rules to resolve requests and to build list rows.
 */
#include "server/store/StoreRules.h"

#include <QRegularExpression>

namespace kivo::server {

std::optional<Location> locationFromName(const QString &name)
{
    // The match is exact and case-sensitive, so "Private" gives no value.
    if (name == QLatin1String("private"))
        return Location::Private;
    if (name == QLatin1String("public"))
        return Location::Public;
    return std::nullopt;
}

const QList<FolderKind> &objectFolders()
{
    // Built once. Each entry is the folder below the location, the extension its files must end
    // with, and the kind tag that list uses when a document has none.
    static const QList<FolderKind> folders = {
        {QStringLiteral("sap/connection"), QStringLiteral(".sapc"), QStringLiteral("SAP-CONNECTION")},
        {QStringLiteral("sql/connection"), QStringLiteral(".odbc"), QStringLiteral("SQL-CONNECTION")},
        {QStringLiteral("ftp/connection"), QStringLiteral(".ftpc"), QStringLiteral("FTP-CONNECTION")},
        {QStringLiteral("sap/source"), QStringLiteral(".src"), QStringLiteral("SAP-SOURCE")},
        {QStringLiteral("sql/source"), QStringLiteral(".sql"), QStringLiteral("SQL-SOURCE")},
        {QStringLiteral("etl"), QStringLiteral(".etl"), QStringLiteral("OUTBOUND")},
        {QStringLiteral("swf/designer"), QStringLiteral(".swf"), QStringLiteral("SWF-DESIGNER")},
    };
    return folders;
}

std::optional<FolderKind> folderFromText(const QString &text)
{
    QString folder = text;
    // Only the slashes are normalised, so "sap\connection" matches. The comparison itself stays
    // case-sensitive.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    for (const FolderKind &kind : objectFolders()) {
        if (kind.folder == folder)
            return kind;
    }
    return std::nullopt;
}

bool isSafePlainFileName(const QString &fileName)
{
    // The anchored pattern must match the whole name, so no slash, backslash or 65th character can
    // pass.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_.-]{1,64}")));
    return pattern.match(fileName).hasMatch() && !fileName.startsWith(QLatin1Char('.'));
}

bool isValidObjectFileName(const QString &fileName, const FolderKind &folder)
{
    // endsWith is case-sensitive: "report.sql" passes in sql/source, but "report.SQL" does not.
    return isSafePlainFileName(fileName) && fileName.endsWith(folder.extension) &&
           fileName.size() > folder.extension.size();
}

DocumentSummary summarizeDocument(const QString &documentText)
{
    DocumentSummary summary;
    // CR LF, a lone CR and a lone LF each end a line.
    const QStringList lines = documentText.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (!lines.isEmpty()) {
        static const QRegularExpression tag(
            QRegularExpression::anchoredPattern(QStringLiteral("\\[([^\\]]+)\\]")));
        // Only a first line that is entirely one bracketed tag counts: "[SQL-SOURCE]" gives
        // "SQL-SOURCE", and anything else leaves kindTag empty.
        const auto m = tag.match(lines.first().trimmed());
        if (m.hasMatch())
            summary.kindTag = m.captured(1);
    }
    // Same reading as the workbench: the lines after the first line containing the opening
    // tag, up to a line containing the closing tag.
    bool open = false;
    for (const QString &line : lines) {
        // The closing tag is tested first and the opening tag last, so neither tag line is taken
        // as an attribute. Collection also stops after eight lines.
        if (line.contains(QLatin1String("[END-ATTRIBUTES]")))
            break;
        if (open) {
            summary.attributes.append(line);
            if (summary.attributes.size() == 8)
                break;
        }
        if (line.contains(QLatin1String("[ATTRIBUTES]")))
            open = true;
    }
    while (summary.attributes.size() < 8)
        summary.attributes.append(QString());
    return summary;
}

} // namespace kivo::server
