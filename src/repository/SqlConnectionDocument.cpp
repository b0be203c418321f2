/*
 * Stores an SQL connection as a free-form connection string in a repository document's connection
 * section and reads it back. prepareFile hands the string unchanged to composeConnectionDocument.
 * loadData and describeContent both read it through readString, and describeContent masks password
 * values before listing the string.
 */
#include "src/repository/SqlConnectionDocument.h"

#include "src/repository/ConnectionSection.h"

#include <QRegularExpression>

namespace kivo::repository {

namespace {

void readString(const DocumentText &document, LoadedDocument<QString> &loaded)
{
    // Splitting and rejoining returns the line ends in the form joinLines writes, whatever the
    // decoded section held.
    loaded.content = joinLines(format::splitLines(decodeConnectionSection(document)));
}

} // namespace

const DocumentKind &SqlConnectionDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::SqlConnection);
}

QString SqlConnectionDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                           const QString &connectionString)
{
    return composeConnectionDocument(documentKind(), attributes, stamp, connectionString);
}

LoadedDocument<QString> SqlConnectionDocument::loadData(const QString &text, bool all)
{
    return loadDocument<QString>(text, all, readString);
}

QList<DescribedField> SqlConnectionDocument::codePageValues(const QString &connectionString)
{
    return {{QStringLiteral("Connection String"), connectionString}};
}

QString SqlConnectionDocument::maskConnectionString(const QString &connectionString)
{
    // Matches PWD or PASSWORD as a whole word, in any case, with its "=" and surrounding spaces.
    // The value is either a braced value up to the first "}" or everything up to ";", CR or LF. It
    // is static, so it is compiled only once.
    static const QRegularExpression secret(
        QStringLiteral("\\b(PWD|PASSWORD)(\\s*=\\s*)(\\{[^}]*\\}|[^;\\r\\n]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString masked = connectionString;
    // Groups 1 and 2 keep the key and its spacing. For example, "DSN=x;pwd = abc;UID=u" becomes
    // "DSN=x;pwd = ********;UID=u", and a braced value is replaced braces and all.
    return masked.replace(secret, QStringLiteral("\\1\\2********"));
}

void SqlConnectionDocument::describeContent(const DocumentText &document,
                                            DocumentDescription &description) const
{
    LoadedDocument<QString> loaded;
    readString(document, loaded);
    // readString always sets content, so the dereference has a value even for an empty section.
    description.sections << DescribedSection{
        connectionSectionName,
        {DescribedField{QStringLiteral("Connection string"), maskConnectionString(*loaded.content)}}};
}

} // namespace kivo::repository
