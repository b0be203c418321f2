/*
 * Checks the stored form of an ABAP source. prepareFile writes CR LF-ended lines: the kind tag,
 * the program type, the attributes, then the connection, the source and the HTML selection page,
 * each in its own tagged section. loadData reads the text back under a location and a local-copy
 * flag. Source and page are encoded with encodeSixBit at levels 0 and 1, and a sample source
 * holding a section end tag still round-trips. The load rules under test: a public load drops a
 * private connection, an unknown program type falls back to SAP Report, and a local copy drops the
 * password, the protection and the stamps.
 */
#include "src/format/Encoders.h"
#include "src/repository/AbapSourceDocument.h"

#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

// The save stamp fills the creator and creation time; its last two values are stored together on
// one attribute line.
const SaveStamp stamp{QStringLiteral("a@x.org"), QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7)),
                      QStringLiteral("10.0.0.5"), QStringLiteral("pc7")};

AbapSource sampleSource()
{
    AbapSource s;
    s.programType = QStringLiteral("QOR Report");
    s.connectionName = QStringLiteral("DEV100");
    s.connectionLocation = QStringLiteral("private");
    // Holds a section end tag, a tilde and non-ASCII letters, so the round trip shows the encoding
    // keeps all of them.
    s.source = QStringLiteral("REPORT html_sales.\r\n\" Größe ~ [END-SOURCE]\r\nWRITE 'x'.");
    s.selectionPage = QStringLiteral("<table>\r\n</table>\r\n");
    return s;
}

DocumentAttributes sampleAttributes()
{
    DocumentAttributes a;
    a.group = QStringLiteral("SD (Sales and Distribution)");
    a.description = QStringLiteral("Sales report");
    a.objectPassword = QStringLiteral("objpw");
    a.protect = true;
    a.longText = QStringLiteral("notes");
    return a;
}

TEST(AbapSourceDocument, LinesInOrderWithSourceAtLevelZeroAndPageAtLevelOne)
{
    const AbapSource s = sampleSource();
    // Writes empty attributes; splitting on CR LF leaves one empty item after the final break.
    const QStringList lines = AbapSourceDocument::prepareFile({}, stamp, s).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 27); // 26 lines, each ended by CR LF
    EXPECT_EQ(lines.at(0), QStringLiteral("[SAP-SOURCE]"));
    EXPECT_EQ(lines.at(1), QStringLiteral("QOR Report"));
    EXPECT_EQ(lines.at(2), QStringLiteral("[ATTRIBUTES]"));
    EXPECT_EQ(lines.at(14), QStringLiteral("[END-ATTRIBUTES]"));
    const QStringList rest{QStringLiteral("[CONNECTION]"),
                           QStringLiteral("DEV100"),
                           QStringLiteral("private"),
                           QStringLiteral("[END-CONNECTION]"),
                           QStringLiteral("[SOURCE]"),
                           kivo::format::encodeSixBit(s.source, 0),
                           QStringLiteral("[END-SOURCE]"),
                           QStringLiteral("[HTML-SELECTION]"),
                           kivo::format::encodeSixBit(s.selectionPage, 1),
                           QStringLiteral("[END-HTML-SELECTION]"),
                           QStringLiteral("[END-SAP-SOURCE]"),
                           QString()};
    // From index 15 on come the plain connection lines, then each encoded body on a single line
    // between its tags.
    EXPECT_EQ(lines.mid(15), rest);
}

TEST(AbapSourceDocument, RoundTripKeepsContentAndAttributes)
{
    const QString text = AbapSourceDocument::prepareFile(sampleAttributes(), stamp, sampleSource());
    // The second value is the local-copy flag, off here, so every stored attribute is kept.
    const auto loaded = AbapSourceDocument::loadData(text, {QStringLiteral("private"), false});
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_EQ(*loaded.content, sampleSource());
    EXPECT_EQ(loaded.attributes.objectPassword, QStringLiteral("objpw"));
    EXPECT_TRUE(loaded.attributes.protect);
    EXPECT_EQ(loaded.attributes.createdBy, QStringLiteral("a@x.org"));
}

TEST(AbapSourceDocument, LoadRules)
{
    AbapSource s = sampleSource();
    s.programType = QStringLiteral("Function Group");
    const QString privateConnection = AbapSourceDocument::prepareFile({}, stamp, s);
    s.connectionLocation = QStringLiteral("public");
    const QString publicConnection = AbapSourceDocument::prepareFile({}, stamp, s);

    // Each case loads one stored text under a location. The private connection comes back only in
    // a private load, and the public one comes back in a public load.
    const struct
    {
        const QString &text;
        const char *location;
        const char *connection;
    } cases[] = {
        {privateConnection, "private", "DEV100"},
        {privateConnection, "public", ""}, // a public source never names a private connection
        {publicConnection, "public", "DEV100"},
    };
    for (const auto &c : cases) {
        const auto loaded = AbapSourceDocument::loadData(c.text, {QString::fromLatin1(c.location), false});
        ASSERT_TRUE(loaded.content.has_value());
        EXPECT_EQ(loaded.content->connectionName, QString::fromLatin1(c.connection)) << c.location;
        EXPECT_EQ(loaded.content->programType, QStringLiteral("SAP Report")); // unknown type
    }
}

TEST(AbapSourceDocument, LocalCopyBringsNoPasswordProtectionOrStamps)
{
    DocumentAttributes a = sampleAttributes();
    a.createdBy = QStringLiteral("b@x.org");
    a.createdDate = QStringLiteral("2025-01-01 00:00:00");
    const QString text = AbapSourceDocument::prepareFile(a, stamp, sampleSource());
    // As a local copy the content and descriptive attributes stay, while the object password, the
    // protect flag and both the create and change stamps are dropped.
    const auto loaded = AbapSourceDocument::loadData(text, {QStringLiteral("private"), true});
    const DocumentAttributes &got = loaded.attributes;
    EXPECT_EQ(got.group, a.group);
    EXPECT_EQ(got.description, a.description);
    EXPECT_EQ(got.longText, a.longText);
    EXPECT_TRUE(got.objectPassword.isEmpty());
    EXPECT_FALSE(got.protect);
    EXPECT_TRUE(got.createdBy.isEmpty() && got.createdDate.isEmpty());
    EXPECT_TRUE(got.changedBy.isEmpty() && got.changedDate.isEmpty());
    EXPECT_EQ(loaded.content->source, sampleSource().source);
}

TEST(AbapSourceDocument, DamagedAttributesAreReported)
{
    QString text = AbapSourceDocument::prepareFile({}, stamp, sampleSource());
    // The protect flag is the line just before the creator's address; replacing its 0 with a word
    // makes the attributes damaged.
    text.replace(QStringLiteral("\r\n0\r\na@x.org"), QStringLiteral("\r\nmaybe\r\na@x.org"));
    EXPECT_TRUE(AbapSourceDocument::loadData(text, {QStringLiteral("private"), false}).damaged());
}

TEST(AbapSourceDocument, DescriptionShowsTheDecodedSource)
{
    // describeDocument recognises the kind from the tag and shows the source decoded, so some
    // field equals the plain text.
    const DocumentDescription d =
        describeDocument(AbapSourceDocument::prepareFile({}, stamp, sampleSource()));
    ASSERT_TRUE(d.damage.isEmpty()) << d.damage.toStdString();
    EXPECT_EQ(d.kind->id, DocumentKindId::SapSource);
    bool found = false;
    for (const DescribedSection &section : d.sections)
        for (const DescribedField &field : section.fields)
            found = found || field.value == sampleSource().source;
    EXPECT_TRUE(found);
}

} // namespace
