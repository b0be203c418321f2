/*
 * Turns a source object's content into a stored document and back. prepareFile writes the program
 * type as the single header line, then the shared attribute lines, then a two-line connection
 * section, then source and selection sections through the six-bit encoder. loadData reads the
 * attributes through loadDocument, and only when they are readable does readContent fill the
 * content. A local copy then loses its password, protect flag and stamps. describeContent runs the
 * same readContent to list the fields for display.
 */
#include "src/repository/AbapSourceDocument.h"

#include "src/format/Encoders.h"

namespace kivo::repository {

namespace {

const QString sourceSection = QStringLiteral("SOURCE");
const QString selectionSection = QStringLiteral("HTML-SELECTION");
const QString connectionSection = QStringLiteral("CONNECTION");
constexpr int sourceLevel = 0;
constexpr int selectionLevel = 1;

AbapSource readContent(const DocumentText &document, const QString &location)
{
    AbapSource content;
    const QStringList header = document.section(AbapSourceDocument::documentKind().tag);
    // Only a header naming one of the known types replaces the default, so an unknown or missing
    // one reads as the first type.
    if (!header.isEmpty() && abapProgramTypes().contains(header.first()))
        content.programType = header.first();

    const QStringList connection = document.section(connectionSection);
    if (!connection.isEmpty())
        content.connectionName = connection.first().trimmed();
    // A one-line connection section leaves the location empty, so the private-name rule below
    // never fires for it.
    if (connection.size() > 1) {
        content.connectionLocation = connection.at(1);
        // A public source never names a private connection: others could not open it.
        if (content.connectionLocation == QStringLiteral("private") && location == QStringLiteral("public"))
            content.connectionName.clear();
    }
    // Each section is decoded at the same level prepareFile encodes it with: 0 for the source, 1
    // for the selection page.
    content.source = format::decodeSixBit(document.sectionText(sourceSection), sourceLevel);
    content.selectionPage = format::decodeSixBit(document.sectionText(selectionSection), selectionLevel);
    return content;
}

} // namespace

const QStringList &abapProgramTypes()
{
    static const QStringList types{sapReportType, qorReportType, QStringLiteral("Outbound"),
                                   QStringLiteral("Inbound")};
    return types;
}

const DocumentKind &AbapSourceDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::SapSource);
}

QString AbapSourceDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                        const AbapSource &content)
{
    return composeDocument(
        documentKind().tag, {oneLine(content.programType)}, writeAttributeLines(attributes, stamp),
        {DocumentSection{connectionSection,
                         {oneLine(content.connectionName), oneLine(content.connectionLocation)}},
         DocumentSection{sourceSection, {format::encodeSixBit(content.source, sourceLevel)}},
         DocumentSection{selectionSection, {format::encodeSixBit(content.selectionPage, selectionLevel)}}});
}

LoadedDocument<AbapSource> AbapSourceDocument::loadData(const QString &text, const AbapSourceOrigin &origin)
{
    // true asks for the content as well; the lambda runs only when the attribute section was
    // readable.
    auto loaded = loadDocument<AbapSource>(text, true, [&](const DocumentText &document, auto &result) {
        result.content = readContent(document, origin.location);
    });
    // The local-copy attributes replace the read ones after parsing, so no stored password or
    // stamp reaches the editor.
    if (origin.localCopy)
        loaded.attributes = localCopyAttributes(loaded.attributes);
    return loaded;
}

QList<DescribedField> AbapSourceDocument::codePageValues(const AbapSource &content)
{
    return {{QStringLiteral("Source"), content.source},
            {QStringLiteral("Selection page"), content.selectionPage}};
}

void AbapSourceDocument::describeContent(const DocumentText &document, DocumentDescription &description) const
{
    // An empty location never equals "public", so the description shows the stored connection name
    // unchanged.
    const AbapSource content = readContent(document, QString());
    description.sections
        << DescribedSection{QStringLiteral("SAP-SOURCE"),
                            {DescribedField{QStringLiteral("Program type"), content.programType}}}
        << DescribedSection{connectionSection,
                            {DescribedField{QStringLiteral("Connection"), content.connectionName},
                             DescribedField{QStringLiteral("Location"), content.connectionLocation}}}
        << DescribedSection{sourceSection, {DescribedField{QStringLiteral("Source"), content.source}}}
        << DescribedSection{selectionSection,
                            {DescribedField{QStringLiteral("Selection page"), content.selectionPage}}};
}

} // namespace kivo::repository
