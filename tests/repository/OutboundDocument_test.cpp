/*
 * Tests the outbound document text format: prepareFile writes attributes, a save stamp and an
 * OutboundDefinition as CR LF lines in fixed sections, and loadData reads them back with a damage
 * report. Round trips must give back the definition unchanged, a line break inside a value must
 * not add lines, and a changed attribute must be reported as damage. describeDocument turns the
 * same text into labelled sections for display.
 */
#include "src/repository/OutboundDocument.h"

#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

// The stamp records who saved, when, and from which address and host.
const SaveStamp stamp{QStringLiteral("a@x.org"), QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)),
                      QStringLiteral("10.0.0.5"), QStringLiteral("pc7")};

// The entries hold tildes, quotes, an empty string and bracketed text, so a round trip proves that
// such values come back exactly as written.
OutboundDefinition sampleDefinition()
{
    OutboundDefinition d;
    d.source = {QStringLiteral("SAPDEV~ZEXTRACT_ORDERS~"), QStringLiteral("SAPPRD~ZEXTRACT_ITEMS~")};
    d.target = {QStringLiteral("DWH~INSERT_ORDERS~")};
    d.structure = {QStringLiteral("VBELN CHAR 10"), QStringLiteral("NETWR CURR 15 ~ net value")};
    d.mapping = {QStringLiteral("\"SAPDEV~ZEXTRACT_ORDERS~\"~\"DWH~INSERT_ORDERS~\"~")};
    d.mappingDetail = {QStringLiteral("kept as it came"), QString(), QStringLiteral("[x]~y~")};
    return d;
}

TEST(OutboundDocument, NoStepsStillWritesEverySectionPairOnConsecutiveLines)
{
    // Splitting on CR LF gives 29 pieces because the 28th line's ending leaves an empty last
    // piece.
    const QStringList lines = OutboundDocument::prepareFile({}, stamp, {}).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 29); // 28 lines, each ended by CR LF
    EXPECT_EQ(lines.at(0), QStringLiteral("[OUTBOUND]"));
    EXPECT_EQ(lines.at(1), QStringLiteral("SAP-DB"));
    EXPECT_EQ(lines.at(2), QStringLiteral("[ATTRIBUTES]"));
    EXPECT_EQ(lines.at(14), QStringLiteral("[END-ATTRIBUTES]"));
    const QStringList rest = {
        QStringLiteral("[ETL-SOURCE]"),         QStringLiteral("[END-ETL-SOURCE]"),
        QStringLiteral("[ETL-TARGET]"),         QStringLiteral("[END-ETL-TARGET]"),
        QStringLiteral("[ETL-STRUCTURE]"),      QStringLiteral("[END-ETL-STRUCTURE]"),
        QStringLiteral("[ETL-MAPPING]"),        QStringLiteral("[END-ETL-MAPPING]"),
        QStringLiteral("[ETL-MAPPING-DETAIL]"), QStringLiteral("[END-ETL-MAPPING-DETAIL]"),
        QStringLiteral("[BACKGROUND-JOB]"),     QStringLiteral("[END-BACKGROUND-JOB]"),
        QStringLiteral("[END-OUTBOUND]"),       QString()};
    // With empty lists, each start tag is directly followed by its end tag.
    EXPECT_EQ(lines.mid(15), rest);

    const auto loaded = OutboundDocument::loadData(lines.join(QStringLiteral("\r\n")));
    ASSERT_FALSE(loaded.damaged());
    // An empty document loads back as a default definition.
    EXPECT_EQ(*loaded.content, OutboundDefinition{});
}

TEST(OutboundDocument, ListsComeBackAsWrittenAndTheMappingDetailIsKept)
{
    DocumentAttributes attributes;
    attributes.description = QStringLiteral("Orders to the warehouse");
    const QString text = OutboundDocument::prepareFile(attributes, stamp, sampleDefinition());
    // Each source entry is written on its own line between the section tags.
    EXPECT_TRUE(text.contains(QStringLiteral("[ETL-SOURCE]\r\nSAPDEV~ZEXTRACT_ORDERS~\r\n"
                                             "SAPPRD~ZEXTRACT_ITEMS~\r\n[END-ETL-SOURCE]\r\n")));
    const auto loaded = OutboundDocument::loadData(text);
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    EXPECT_EQ(*loaded.content, sampleDefinition());
    EXPECT_EQ(loaded.attributes.description, attributes.description);

    // Saved again, the detail no screen edits is written back byte for byte.
    const auto again = OutboundDocument::loadData(OutboundDocument::prepareFile(
        loaded.attributes, {QStringLiteral("b@x.org"), stamp.time, {}, {}}, *loaded.content));
    EXPECT_EQ(again.content->mappingDetail, sampleDefinition().mappingDetail);
    EXPECT_EQ(again.attributes.changedBy, QStringLiteral("b@x.org"));
}

TEST(OutboundDocument, ALineBreakTypedIntoAListCannotAddLines)
{
    OutboundDefinition d;
    d.structure = {QStringLiteral("first\r\n[END-OUTBOUND]")};
    const auto loaded = OutboundDocument::loadData(OutboundDocument::prepareFile({}, stamp, d));
    // The CR LF pair becomes a single space, so the end tag stays inside the value instead of
    // closing the document early.
    EXPECT_EQ(loaded.content->structure, QStringList{QStringLiteral("first [END-OUTBOUND]")});
}

TEST(OutboundDocument, DamagedAttributesAndDescription)
{
    QString text = OutboundDocument::prepareFile({}, stamp, sampleDefinition());
    // The first line holding only 0 becomes "maybe", which loadData must reject as a damaged
    // attribute.
    const QString damaged =
        QString(text).replace(QStringLiteral("\r\n0\r\n"), QStringLiteral("\r\nmaybe\r\n"));
    EXPECT_TRUE(OutboundDocument::loadData(damaged).damaged());

    const DocumentDescription description = describeDocument(text);
    ASSERT_TRUE(description.damage.isEmpty()) << description.damage.toStdString();
    ASSERT_EQ(description.sections.size(), 2);
    const QList<DescribedField> &fields = description.sections.at(1).fields;
    EXPECT_EQ(fields.at(0).value, QStringLiteral("SAP-DB"));
    // Source entries are listed as numbered extract steps, their tilde-separated parts joined by "
    // / ". Field 3 is the first target, after the two extract steps.
    EXPECT_EQ(fields.at(1).label, QStringLiteral("Extract step 1"));
    EXPECT_EQ(fields.at(1).value, QStringLiteral("SAPDEV / ZEXTRACT_ORDERS"));
    EXPECT_EQ(fields.at(3).value, QStringLiteral("DWH / INSERT_ORDERS"));
}

} // namespace
