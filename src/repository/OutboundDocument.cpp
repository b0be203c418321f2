/*
 * Writes and reads an outbound definition. The document holds a mode header line, the attribute
 * lines, five named sections of list lines and an always-empty BACKGROUND-JOB section. prepareFile
 * flattens each list line with oneLine. loadData and describeContent both read the sections
 * through readLists. The mode is written but never read back, so a loaded definition keeps the
 * struct's default mode, while describeContent takes the mode from the document's first header
 * line.
 */
#include "src/repository/OutboundDocument.h"

#include "src/format/StrictSplit.h"

namespace kivo::repository {

namespace {

// prepareFile and readLists must use the same section names, and these constants keep them in
// step.
const QString sourceSection = QStringLiteral("ETL-SOURCE");
const QString targetSection = QStringLiteral("ETL-TARGET");
const QString structureSection = QStringLiteral("ETL-STRUCTURE");
const QString mappingSection = QStringLiteral("ETL-MAPPING");
const QString mappingDetailSection = QStringLiteral("ETL-MAPPING-DETAIL");
const QString backgroundJobSection = QStringLiteral("BACKGROUND-JOB");

// A list line is stored as it is, but it must stay one line of the document.
QStringList oneLineEach(const QStringList &lines)
{
    QStringList result;
    result.reserve(lines.size());
    for (const QString &line : lines)
        result << oneLine(line);
    return result;
}

void readLists(const DocumentText &document, LoadedDocument<OutboundDefinition> &loaded)
{
    // d starts with the default mode; only the five lists are filled from the document.
    OutboundDefinition d;
    d.source = document.section(sourceSection);
    d.target = document.section(targetSection);
    d.structure = document.section(structureSection);
    d.mapping = document.section(mappingSection);
    d.mappingDetail = document.section(mappingDetailSection);
    // content is always set here, and describeContent relies on that when it dereferences
    // loaded.content.
    loaded.content = d;
}

void describeSteps(const QString &title, const QStringList &lines, QList<DescribedField> &fields)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        // Each step line splits on '~' and fields 0 and 1 are shown as "a / b". For example,
        // "CONN~ZREPORT~" as the first source line gives "Extract step 1" = "CONN / ZREPORT". A
        // line without '~' shows its text, then " / " and an empty part.
        const QStringList f = format::splitStrict(lines.at(i), u'~');
        fields << DescribedField{QStringLiteral("%1 %2").arg(title).arg(i + 1),
                                 f.value(0) + QStringLiteral(" / ") + f.value(1)};
    }
}

} // namespace

const DocumentKind &OutboundDocument::documentKind()
{
    return repository::documentKind(DocumentKindId::Outbound);
}

QString OutboundDocument::prepareFile(const DocumentAttributes &attributes, const SaveStamp &stamp,
                                      const OutboundDefinition &d)
{
    // The BACKGROUND-JOB section is always written empty, and readLists never reads it.
    return composeDocument(documentKind().tag, {oneLine(d.mode)}, writeAttributeLines(attributes, stamp),
                           {{sourceSection, oneLineEach(d.source)},
                            {targetSection, oneLineEach(d.target)},
                            {structureSection, oneLineEach(d.structure)},
                            {mappingSection, oneLineEach(d.mapping)},
                            {mappingDetailSection, oneLineEach(d.mappingDetail)},
                            {backgroundJobSection, {}}});
}

LoadedDocument<OutboundDefinition> OutboundDocument::loadData(const QString &text)
{
    return loadDocument<OutboundDefinition>(text, true, readLists);
}

void OutboundDocument::describeContent(const DocumentText &document, DocumentDescription &description) const
{
    LoadedDocument<OutboundDefinition> loaded;
    readLists(document, loaded);
    const OutboundDefinition &d = *loaded.content;
    QList<DescribedField> fields;
    // The mode comes from the document's header, not from the loaded definition, which always
    // holds the default.
    fields << DescribedField{QStringLiteral("Mode"), document.headerLines().value(0)};
    describeSteps(QStringLiteral("Extract step"), d.source, fields);
    describeSteps(QStringLiteral("Load step"), d.target, fields);
    // Structure lines are joined into one field with line breaks, while each mapping line gets its
    // own numbered field. mappingDetail is not described.
    fields << DescribedField{QStringLiteral("Data structure"), d.structure.join(u'\n')};
    for (qsizetype i = 0; i < d.mapping.size(); ++i)
        fields << DescribedField{QStringLiteral("Mapping %1").arg(i + 1), d.mapping.at(i)};
    description.sections << DescribedSection{QStringLiteral("OUTBOUND"), fields};
}

} // namespace kivo::repository
