/*
 * Converts an SQL statement object between SqlSource and a document made of the kind's own section
 * (table name, separator), the attribute lines, a CONNECTION section and a SOURCE section. The
 * SOURCE section holds the statement in six-bit encoding. prepareFile writes this layout, and
 * readContent is the single reader shared by loadData and describeContent.
 */
#include "src/repository/SqlSourceDocument.h"

#include "src/format/Encoders.h"

namespace kivo::repository {

namespace {

const QString connectionSection = QStringLiteral("CONNECTION");
const QString sourceSection = QStringLiteral("SOURCE");
// Used for both encodeSixBit and decodeSixBit, so both sides must keep the same value or stored
// statements stop decoding.
constexpr int statementLevel = 0;

// The table name and separator stand before the attribute section; they are the first two
// lines of the kind's own section.
SqlSource readContent(const DocumentText &document)
{
    SqlSource content;
    // Missing lines leave fields empty rather than failing: an empty header gives an empty table
    // name and separator.
    const QStringList header = document.section(SqlSourceDocument::documentKind().tag);
    if (!header.isEmpty())
        content.tableName = header.at(0);
    if (header.size() > 1)
        content.separator = header.at(1);
    // Only the name is read back. trimmed drops the empty connectionLocation line that prepareFile
    // writes after it.
    content.connectionName = document.sectionText(connectionSection).trimmed();
    content.statement = format::decodeSixBit(document.sectionText(sourceSection), statementLevel);
    return content;
}

} // namespace

const DocumentKind &SqlSourceDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::SqlSource);
}

QString SqlSourceDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                       const SqlSource &content)
{
    // oneLine keeps the table name and separator on one line each, so readContent finds them at
    // indices 0 and 1.
    return composeDocument(
        documentKind().tag, {oneLine(content.tableName), oneLine(content.separator)},
        writeAttributeLines(attributes, stamp),
        {DocumentSection{connectionSection,
                         {oneLine(content.connectionName), oneLine(content.connectionLocation)}},
         DocumentSection{sourceSection, {format::encodeSixBit(content.statement, statementLevel)}}});
}

LoadedDocument<SqlSource> SqlSourceDocument::loadData(const QString &text, bool localCopy)
{
    // all is passed as true, so content is read on every load, and the bool parameter means a
    // local copy instead.
    auto loaded = loadDocument<SqlSource>(text, true, [](const DocumentText &document, auto &result) {
        result.content = readContent(document);
    });
    // A local copy is stripped of the password, protect flag and stamps after the attributes are
    // read.
    if (localCopy)
        loaded.attributes = localCopyAttributes(loaded.attributes);
    return loaded;
}

QList<DescribedField> SqlSourceDocument::codePageValues(const SqlSource &content)
{
    return {{QStringLiteral("SQL Statement"), content.statement}};
}

void SqlSourceDocument::describeContent(const DocumentText &document, DocumentDescription &description) const
{
    const SqlSource content = readContent(document);
    description.sections
        << DescribedSection{documentKind().tag,
                            {DescribedField{QStringLiteral("Table name"), content.tableName},
                             DescribedField{QStringLiteral("Separator"), content.separator}}}
        << DescribedSection{connectionSection,
                            {DescribedField{QStringLiteral("Connection"), content.connectionName}}}
        << DescribedSection{sourceSection, {DescribedField{QStringLiteral("Statement"), content.statement}}};
}

} // namespace kivo::repository
