/*
 * Specifies the document format shared by the repository kinds. A document has a tag line,
 * optional header lines, an eleven-line attributes section and named sections, with every line
 * ended by CR LF. composeDocument builds raw texts to test the reading rules, prepareFile and
 * loadData round-trip each connection kind, and readAttributeLines and writeAttributeLines cover
 * the attributes alone. Further tests cover section tags found inside values, deciding whether a
 * download is a document of the expected kind, describeDocument with secrets masked, and the kind
 * table that maps tags, extensions and folders.
 */
#include "src/format/Sections.h"
#include "src/repository/ConnectionSection.h"
#include "src/repository/Document.h"
#include "src/repository/DocumentCodec.h"
#include "src/repository/FtpConnectionDocument.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/repository/SqlConnectionDocument.h"
#include "tests/repository/SampleConnections.h"

#include <gtest/gtest.h>

using namespace kivo::repository;
using kivo::format::splitLines;

namespace {

// Two save times, so the change stamp can be told apart from the creation stamp.
const QDateTime firstSave(QDate(2026, 2, 3), QTime(9, 5, 7));
const QDateTime secondSave(QDate(2026, 2, 4), QTime(17, 0, 0));

// The last two stamp values are fixed; only the address and the time vary.
SaveStamp stampOf(const QString &email, const QDateTime &time)
{
    return {email, time, QStringLiteral("10.0.0.5"), QStringLiteral("pc7")};
}

// Builds a SAP connection document with no header and no sections, so the attribute lines are read
// on their own.
QString documentWithAttributes(const QStringList &attributeLines)
{
    return composeDocument(QStringLiteral("SAP-CONNECTION"), {}, attributeLines, {});
}

// Index 1 is the description, 3 the protect flag, 4 to 7 the creator, the creation time, the
// changer and the change time, 8 the tilde-joined stamp values, and 10 the long text, which is
// read as base64.
QStringList validAttributeLines()
{
    return {QStringLiteral("Others"),
            QString(),
            QString(),
            QStringLiteral("0"),
            QStringLiteral("a@x.org"),
            QStringLiteral("2026-01-01 00:00:00"),
            QString(),
            QString(),
            QStringLiteral("1~h~"),
            QString(),
            QString()};
}

TEST(Attributes, FirstSaveIsTheEighteenLineDocument)
{
    const QString text =
        SapConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave), {});
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 19); // 18 lines, each ended by CR LF
    EXPECT_TRUE(lines.last().isEmpty());
    const QStringList expectedHead = {QStringLiteral("[SAP-CONNECTION]"),
                                      QStringLiteral("[ATTRIBUTES]"),
                                      QStringLiteral("Others"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("0"),
                                      QStringLiteral("a@x.org"),
                                      QStringLiteral("2026-02-03 09:05:07"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("10.0.0.5~pc7~"),
                                      QString(),
                                      QString(),
                                      QStringLiteral("[END-ATTRIBUTES]"),
                                      QStringLiteral("[CONNECTION]")};
    EXPECT_EQ(lines.mid(0, 15), expectedHead);
    EXPECT_FALSE(lines.at(15).isEmpty());
    EXPECT_EQ(lines.at(16), QStringLiteral("[END-CONNECTION]"));
    EXPECT_EQ(lines.at(17), QStringLiteral("[END-SAP-CONNECTION]"));
}

TEST(Attributes, CreatorIsFixedByTheFirstSaveAndLaterSavesStampTheChange)
{
    DocumentAttributes attributes;
    attributes.description = QStringLiteral("dev ~ box");
    attributes.objectPassword = QStringLiteral("s3cret");
    attributes.protect = true;
    attributes.longText = QStringLiteral("line one\r\nline two");

    // The first save stamps the creator and the creation time and leaves both change fields empty.
    const QString first =
        SapConnectionDocument::prepareFile(attributes, stampOf(QStringLiteral("a@x.org"), firstSave), {});
    const auto loaded = SapConnectionDocument::loadData(first, false);
    ASSERT_FALSE(loaded.damaged());
    EXPECT_EQ(loaded.attributes.createdBy, QStringLiteral("a@x.org"));
    EXPECT_EQ(loaded.attributes.createdDate, QStringLiteral("2026-02-03 09:05:07"));
    EXPECT_TRUE(loaded.attributes.changedBy.isEmpty());
    EXPECT_TRUE(loaded.attributes.changedDate.isEmpty());
    EXPECT_EQ(loaded.attributes.description, attributes.description);
    EXPECT_EQ(loaded.attributes.objectPassword, attributes.objectPassword);
    EXPECT_TRUE(loaded.attributes.protect);
    EXPECT_EQ(loaded.attributes.longText, attributes.longText);
    EXPECT_FALSE(loaded.content.has_value()); // only the attributes were asked for

    // A later save by another user keeps the creator, fills the change stamp, and writes the
    // protect flag as -1.
    const QString second = SapConnectionDocument::prepareFile(
        loaded.attributes, stampOf(QStringLiteral("b@x.org"), secondSave), {});
    const QStringList section = DocumentText(second).section(QStringLiteral("ATTRIBUTES"));
    ASSERT_EQ(section.size(), 11);
    EXPECT_EQ(section.at(3), QStringLiteral("-1"));
    EXPECT_EQ(section.mid(4, 4),
              (QStringList{QStringLiteral("a@x.org"), QStringLiteral("2026-02-03 09:05:07"),
                           QStringLiteral("b@x.org"), QStringLiteral("2026-02-04 17:00:00")}));
}

TEST(Attributes, UnknownGroupIsNoSelectionAndSavesAnEmptyLine)
{
    QStringList lines = validAttributeLines();
    // Group names match ignoring case and come back in the table's spelling. An unknown name reads
    // as no group without damage and is written as an empty first line.
    lines[0] = QStringLiteral("basis (administrator)");
    EXPECT_EQ(readAttributeLines(lines).attributes.group, QStringLiteral("Basis (Administrator)"));

    lines[0] = QStringLiteral("Gardening");
    const AttributeReading reading = readAttributeLines(lines);
    EXPECT_TRUE(reading.damage.isEmpty());
    EXPECT_TRUE(reading.attributes.group.isEmpty());
    EXPECT_TRUE(writeAttributeLines(reading.attributes, stampOf(QStringLiteral("a@x.org"), firstSave))
                    .first()
                    .isEmpty());
}

TEST(Attributes, PlainValuesCannotBreakTheDocumentIntoMoreLines)
{
    DocumentAttributes attributes;
    // A line break inside a plain value becomes a space, so the section keeps its eleven lines.
    attributes.description = QStringLiteral("two\r\nlines");
    const QStringList lines = writeAttributeLines(attributes, stampOf(QStringLiteral("a@x.org"), firstSave));
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines.at(1), QStringLiteral("two lines"));
}

struct FlagCase
{
    const char *text;
    // nullopt marks a text that must make the attributes damaged.
    std::optional<bool> value;
};

TEST(Attributes, ProtectFlagReading)
{
    // -1, 1 and 2 read as true; 0 and False read as false; True is accepted in either case; an
    // empty line or any other word is damage.
    const FlagCase cases[] = {{"-1", true},          {"1", true},        {"True", true}, {"TRUE", true},
                              {"0", false},          {"False", false},   {"2", true},    {"", std::nullopt},
                              {"yes", std::nullopt}, {"X", std::nullopt}};
    for (const FlagCase &c : cases) {
        QStringList lines = validAttributeLines();
        lines[3] = QString::fromUtf8(c.text);
        const AttributeReading reading = readAttributeLines(lines);
        SCOPED_TRACE(c.text);
        if (c.value) {
            EXPECT_TRUE(reading.damage.isEmpty());
            EXPECT_EQ(reading.attributes.protect, *c.value);
        } else {
            EXPECT_FALSE(reading.damage.isEmpty());
        }
    }
}

TEST(Attributes, SectionLengthRules)
{
    // Ten lines lack the long text: damaged. Fewer keep the defaults.
    QStringList ten = validAttributeLines().mid(0, 10);
    ten[0] = QStringLiteral("TR (Treasury)");
    EXPECT_TRUE(SapConnectionDocument::loadData(documentWithAttributes(ten), true).damaged());

    // Nine lines read without damage but leave every attribute at its default, even the group set
    // on the first line.
    const auto nine = SapConnectionDocument::loadData(documentWithAttributes(ten.mid(0, 9)), true);
    EXPECT_FALSE(nine.damaged());
    EXPECT_EQ(nine.attributes, DocumentAttributes{});

    // A long text that is not base64 is damage, even when only the attributes are asked for.
    QStringList badBase64 = validAttributeLines();
    badBase64[10] = QStringLiteral("not base64 !");
    EXPECT_TRUE(SapConnectionDocument::loadData(documentWithAttributes(badBase64), false).damaged());
}

TEST(SapConnectionDocument, RoundTripKeepsEveryFieldAndTheEdgeChoice)
{
    const SapConnection c = kivo::test::sampleSapConnection();
    const QString text =
        SapConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave), c);
    // decodeConnectionSection turns the encoded connection line back into ten plain lines; index 8
    // holds the browser choice, which is 2 in the sample.
    const QStringList block = splitLines(decodeConnectionSection(DocumentText(text)));
    ASSERT_EQ(block.size(), 10);
    EXPECT_EQ(block.at(8), QStringLiteral("2"));

    const auto loaded = SapConnectionDocument::loadData(text, true);
    ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
    ASSERT_TRUE(loaded.content.has_value());
    EXPECT_EQ(*loaded.content, c);
}

TEST(SapConnectionDocument, BlockLengthRules)
{
    const QStringList full =
        splitLines(decodeConnectionSection(DocumentText(SapConnectionDocument::prepareFile(
            {}, stampOf(QStringLiteral("a@x.org"), firstSave), kivo::test::sampleSapConnection()))));
    // Builds a SAP connection document around a raw connection block, so block lengths can be
    // tried directly.
    const auto withBlock = [](const QStringList &block) {
        return composeDocument(QStringLiteral("SAP-CONNECTION"), {}, validAttributeLines(),
                               {encodeConnectionSection(joinLines(block))});
    };
    // Eight or nine lines are damage, while seven or fewer give no content and no damage either.
    for (int size : {8, 9})
        EXPECT_TRUE(SapConnectionDocument::loadData(withBlock(full.mid(0, size)), true).damaged()) << size;
    const auto shortBlock = SapConnectionDocument::loadData(withBlock(full.mid(0, 7)), true);
    EXPECT_FALSE(shortBlock.damaged());
    EXPECT_FALSE(shortBlock.content.has_value());

    QStringList browser = full;
    browser[8] = QStringLiteral("1");
    // A 1 at index 8 reads as the internetExplorer choice.
    EXPECT_TRUE(SapConnectionDocument::loadData(withBlock(browser), true).content->internetExplorer);
}

TEST(SqlConnectionDocument, TwoLineStringComesBackWithAClosingLineBreak)
{
    // Typed with a bare LF between its two lines.
    const QString typed = QStringLiteral("DRIVER=SQLite3;\nDATABASE=demo.db;PWD=top");
    const QString text =
        SqlConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave), typed);
    // The whole string is stored as a single section line.
    EXPECT_EQ(DocumentText(text).section(QStringLiteral("CONNECTION")).size(), 1);
    const auto loaded = SqlConnectionDocument::loadData(text, true);
    ASSERT_TRUE(loaded.content.has_value());
    // Read back, every line ends with CR LF, the last one included.
    EXPECT_EQ(*loaded.content, QStringLiteral("DRIVER=SQLite3;\r\nDATABASE=demo.db;PWD=top\r\n"));

    const auto empty = SqlConnectionDocument::loadData(
        SqlConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave), {}), true);
    // An empty string reads back as content that is present and empty, which is what comparing the
    // optional to a QString requires.
    EXPECT_EQ(empty.content, QString());
}

TEST(FtpConnectionDocument, RoundTripAndBlockLengthRules)
{
    // The password holds a CR LF, which the block encoding keeps.
    const FtpConnection c{QStringLiteral("ftp.example.org"), QStringLiteral("21"), QStringLiteral("upload"),
                          QStringLiteral("p\r\nw"), QStringLiteral("/in/sap")};
    const QString text =
        FtpConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave), c);
    EXPECT_EQ(FtpConnectionDocument::loadData(text, true).content, c);

    const auto withBlock = [](const QStringList &block) {
        return composeDocument(QStringLiteral("FTP-CONNECTION"), {}, validAttributeLines(),
                               {encodeConnectionSection(joinLines(block))});
    };
    const QStringList four = {QStringLiteral("h"), QStringLiteral("21"), QStringLiteral("u"), QString()};
    // Four lines are damage and three give no content; the full block holds the five fields of
    // FtpConnection.
    EXPECT_TRUE(FtpConnectionDocument::loadData(withBlock(four), true).damaged());
    EXPECT_FALSE(FtpConnectionDocument::loadData(withBlock(four.mid(0, 3)), true).content.has_value());
}

// Documents stored before values were checked may hold a tag of their own sections in a plain
// value: they read back whole, and a save of such a value is refused naming the field.
TEST(TagsInValues, StoredDocumentsReadWholeAndNewValuesAreRefusedAtTheirField)
{
    struct Case
    {
        QString description;
        const char *refusedField; // nullptr: the value is safe to store
        const char *tag;
    };
    const Case cases[] = {
        {QStringLiteral("see [END-CONNECTION]"), "Description", "[END-CONNECTION]"},
        {QStringLiteral("old [END-ATTRIBUTES] notes"), "Description", "[END-ATTRIBUTES]"},
        {QStringLiteral("[ATTRIBUTES] twice"), "Description", "[ATTRIBUTES]"},
        {QStringLiteral("x[SAP-CONNECTION]y"), "Description", "[SAP-CONNECTION]"},
        // A tag alone in an attribute is a value all the same: the attribute lines hold no tags.
        {QStringLiteral("[END-SAP-CONNECTION]"), "Description", "[END-SAP-CONNECTION]"},
        {QStringLiteral("[END-ATTRIBUTES]"), "Description", "[END-ATTRIBUTES]"},
        {QStringLiteral("[END-CONNECTION]"), "Description", "[END-CONNECTION]"},
        {QStringLiteral("[CONNECTION]"), "Description", "[CONNECTION]"},
        {QStringLiteral(" [ATTRIBUTES] "), "Description", "[ATTRIBUTES]"},
        {QStringLiteral("[SAP-CONNECTION]"), "Description", "[SAP-CONNECTION]"},
        // Brackets that name no section of this document are text.
        {QStringLiteral("[WIP] table[1]"), nullptr, ""},
        {QStringLiteral("see [END-SOURCE] and [MENU]"), nullptr, ""},
        {QStringLiteral("[connection] in lower case"), nullptr, ""},
    };
    // Each description is stored with a long text and a full connection and read back unchanged.
    // findTagInValue reports a tag only where the value holds one of this document's own section
    // tags, written in upper case.
    const SapConnection connection = kivo::test::sampleSapConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        DocumentAttributes attributes;
        attributes.description = c.description;
        attributes.longText = QStringLiteral("long");
        const QString stored = SapConnectionDocument::prepareFile(
            attributes, stampOf(QStringLiteral("a@x.org"), firstSave), connection);

        const auto loaded = SapConnectionDocument::loadData(stored, true);
        ASSERT_FALSE(loaded.damaged()) << loaded.damage.toStdString();
        EXPECT_EQ(loaded.attributes.description, c.description);
        EXPECT_EQ(loaded.attributes.createdBy, QStringLiteral("a@x.org"));
        EXPECT_EQ(loaded.attributes.longText, QStringLiteral("long"));
        EXPECT_EQ(loaded.content, connection);

        // Scans the prepared text and returns the field, the value and the tag it found.
        const auto found = findTagInValue(stored);
        if (!c.refusedField) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->field, QString::fromUtf8(c.refusedField));
        EXPECT_EQ(found->value, c.description);
        EXPECT_EQ(found->tag, QString::fromUtf8(c.tag));
    }
    // The message names the field, quotes the value and the tag, and ends by saying nothing was
    // saved.
    EXPECT_EQ(tagInValueMessage({QStringLiteral("Description"), QStringLiteral("see [END-CONNECTION]"),
                                 QStringLiteral("[END-CONNECTION]")}),
              QStringLiteral("Description \"see [END-CONNECTION]\" holds \"[END-CONNECTION]\", the tag of a "
                             "section of the object: the stored object would end there when it is read.\r\n"
                             "Please change it; nothing was saved !!"));
}

TEST(TagsInValues, HeaderAndSectionValuesAreNamedBySection)
{
    // A tag inside a header line is reported as a header value, and the header still reads back
    // whole.
    const QString text =
        composeDocument(QStringLiteral("SAP-SOURCE"), {QStringLiteral("REPORT [END-SAP-SOURCE]")},
                        writeAttributeLines({}, stampOf(QStringLiteral("a@x.org"), firstSave)),
                        {{QStringLiteral("CONNECTION"), {QStringLiteral("ERP"), QStringLiteral("private")}},
                         {QStringLiteral("SOURCE"), {QStringLiteral("[END-CONNECTION]x")}}});
    EXPECT_EQ(findTagInValue(text)->field, QStringLiteral("A header value"));
    EXPECT_EQ(DocumentText(text).headerLines(), QStringList{QStringLiteral("REPORT [END-SAP-SOURCE]")});

    // The same value in a section after the connection is named by that section, and the
    // connection section before it reads intact.
    const QString inSection =
        composeDocument(QStringLiteral("SAP-SOURCE"), {QStringLiteral("REPORT")},
                        writeAttributeLines({}, stampOf(QStringLiteral("a@x.org"), firstSave)),
                        {{QStringLiteral("CONNECTION"), {QStringLiteral("ERP"), QStringLiteral("private")}},
                         {QStringLiteral("SOURCE"), {QStringLiteral("[END-CONNECTION]x")}}});
    EXPECT_EQ(findTagInValue(inSection)->field, QStringLiteral("A value of the SOURCE section"));
    EXPECT_EQ(DocumentText(inSection).section(QStringLiteral("CONNECTION")),
              (QStringList{QStringLiteral("ERP"), QStringLiteral("private")}));
}

// A download is a document of the editor's kind only when it opens with the kind's tag; what
// else the gateway answered (an error text) is shown below the kind's empty-file message.
TEST(Downloads, OnlyADocumentOfTheKindIsReadAndAnythingElseIsShown)
{
    const QString sap = SapConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave),
                                                           kivo::test::sampleSapConnection());
    const QString tag = QStringLiteral("SAP-CONNECTION");
    const QString empty = QStringLiteral("File is emty !!");
    struct Case
    {
        const char *what;
        QString downloaded;
        bool document;
        QString message; // what the load shows when it is no document
    };
    // A leading byte-order mark and blank lines are skipped before the tag. Text before the tag,
    // or the tag of another kind, makes the download no document.
    const Case cases[] = {
        {"the document", sap, true, {}},
        {"saved with a byte-order mark and a blank line",
         QChar(0xFEFF) + QStringLiteral("\r\n") + sap,
         true,
         {}},
        {"no answer", QString(), false, empty},
        {"blank answer", QStringLiteral(" \r\n"), false, empty},
        {"bad name", QStringLiteral("Error : bad file name (letters, digits)\r\n"), false,
         empty + QStringLiteral("\r\nError : bad file name (letters, digits)")},
        {"refused account", QStringLiteral("Error : the account does not belong to client DEMO"), false,
         empty + QStringLiteral("\r\nError : the account does not belong to client DEMO")},
        {"a document of another kind", QStringLiteral("[SQL-CONNECTION]\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"),
         false, empty + QStringLiteral("\r\n[SQL-CONNECTION]\r\n1\r\n2\r\n3\r\n4 …")},
        {"the tag further down", QStringLiteral("Error : x\r\n[SAP-CONNECTION]\r\n"), false,
         empty + QStringLiteral("\r\nError : x\r\n[SAP-CONNECTION]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isDocumentOfKind(c.downloaded, tag), c.document);
        if (!c.document) {
            // The message adds the answer under the empty-file text without its trailing line
            // break. A long answer is cut after five lines, as the SQL case shows, or after 400
            // characters.
            EXPECT_EQ(noDocumentMessage(empty, c.downloaded), c.message);
        }
    }
    // A single line of 1000 characters keeps its first 400, followed by a space and an ellipsis.
    EXPECT_EQ(noDocumentMessage(empty, QString(1000, u'x')),
              empty + QStringLiteral("\r\n") + QString(400, u'x') + QStringLiteral(" …"));
}

// Returns a marker text when the section or the label is absent, so a failed lookup shows up in
// the comparison.
QString fieldValue(const DocumentDescription &d, const QString &section, const QString &label)
{
    for (const DescribedSection &s : d.sections)
        if (s.name == section)
            for (const DescribedField &f : s.fields)
                if (f.label == label)
                    return f.value;
    return QStringLiteral("<missing>");
}

TEST(DocumentDescription, DecodesSectionsAndMasksSecrets)
{
    DocumentAttributes attributes;
    attributes.objectPassword = QStringLiteral("objpw");
    const auto stamp = stampOf(QStringLiteral("a@x.org"), firstSave);

    // Both the object password and the connection password are masked, while a multi-line value is
    // shown decoded as stored.
    const DocumentDescription sap = describeDocument(
        SapConnectionDocument::prepareFile(attributes, stamp, kivo::test::sampleSapConnection()));
    ASSERT_TRUE(sap.damage.isEmpty());
    EXPECT_EQ(sap.kind->id, DocumentKindId::SapConnection);
    EXPECT_EQ(fieldValue(sap, QStringLiteral("ATTRIBUTES"), QStringLiteral("Object password")),
              QStringLiteral("********"));
    EXPECT_EQ(fieldValue(sap, QStringLiteral("CONNECTION"), QStringLiteral("Password")),
              QStringLiteral("********"));
    EXPECT_EQ(fieldValue(sap, QStringLiteral("CONNECTION"), QStringLiteral("tCode parameter")),
              kivo::test::sampleSapConnection().tCodeParameter);

    const DocumentDescription sql = describeDocument(SqlConnectionDocument::prepareFile(
        {}, stamp, QStringLiteral("DSN=x;Pwd = abc;UID=me;PASSWORD={a;b}")));
    EXPECT_EQ(fieldValue(sql, QStringLiteral("CONNECTION"), QStringLiteral("Connection string")),
              QStringLiteral("DSN=x;Pwd = ********;UID=me;PASSWORD=********\r\n"));
}

TEST(DocumentDescription, ReportsWhyADocumentCannotBeRead)
{
    const QString sap = SapConnectionDocument::prepareFile({}, stampOf(QStringLiteral("a@x.org"), firstSave),
                                                           kivo::test::sampleSapConnection());
    QString badFlag = sap;
    badFlag.replace(QStringLiteral("\r\n0\r\na@x.org"), QStringLiteral("\r\nmaybe\r\na@x.org"));
    // Empty text, plain text, an unknown tag, a truncated document and a bad protect flag each
    // give a reason.
    const QString cases[] = {QString(), QStringLiteral("hello\r\n"),
                             QStringLiteral("[NOTE]\r\n[END-NOTE]\r\n"), sap.left(sap.size() - 30), badFlag};
    for (const QString &text : cases)
        EXPECT_FALSE(describeDocument(text).damage.isEmpty()) << text.toStdString();
}

TEST(DocumentDescription, KindsWithoutCodecShowAttributesAndHeaderLines)
{
    // A kind without a codec of its own, after a byte-order mark: only the attributes and the
    // header are shown, the header as numbered lines under HEADER.
    const QString text =
        QChar(0xFEFF) +
        composeDocument(QStringLiteral("SWF-DESIGNER"), {QStringLiteral("REPORT")},
                        writeAttributeLines({}, stampOf(QStringLiteral("a@x.org"), firstSave)),
                        {{QStringLiteral("STEPS"), {QStringLiteral("xyz")}}});
    const DocumentDescription d = describeDocument(text);
    ASSERT_TRUE(d.damage.isEmpty()) << d.damage.toStdString();
    EXPECT_EQ(d.kind->id, DocumentKindId::SwfDesigner);
    EXPECT_EQ(fieldValue(d, QStringLiteral("ATTRIBUTES"), QStringLiteral("Created by")),
              QStringLiteral("a@x.org"));
    EXPECT_EQ(fieldValue(d, QStringLiteral("HEADER"), QStringLiteral("Line 1")), QStringLiteral("REPORT"));
}

TEST(DocumentKinds, TableAndFileNames)
{
    // The table holds seven kinds. Extension lookup ignores letter case and takes the leading dot
    // or leaves it out, and repository file names use the lower-case extension.
    EXPECT_EQ(documentKinds().size(), 7);
    EXPECT_EQ(documentKindByTag(QStringLiteral("SWF-DESIGNER"))->folder, QStringLiteral("swf\\designer"));
    EXPECT_EQ(documentKindByExtension(QStringLiteral(".ODBC"))->id, DocumentKindId::SqlConnection);
    EXPECT_EQ(documentKindByExtension(QStringLiteral("etl"))->tag, QStringLiteral("OUTBOUND"));
    EXPECT_EQ(repositoryFileName(QStringLiteral("ABC"), QStringLiteral(".SAPC")), QStringLiteral("ABC.sapc"));
}

} // namespace
