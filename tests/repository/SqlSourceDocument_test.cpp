/*
 * Checks the SqlSourceDocument file format from both sides. prepareFile writes CRLF-separated
 * lines in a fixed order: the head lines, an attributes block, a connection block and a source
 * block whose statement sits encoded on one line. loadData reads that text back. Its second
 * argument chooses between a stored read, which keeps protect and the object password, and a local
 * read, which drops them and the creator. describeDocument must see the same text as four
 * sections.
 */
#include "src/format/Encoders.h"
#include "src/repository/SqlSourceDocument.h"

#include <gtest/gtest.h>

using namespace kivo;
using namespace kivo::repository;

namespace {

SaveStamp stamp()
{
    // A fixed stamp, so the creator that loadData reads back in the stored case is known in
    // advance.
    return {QStringLiteral("me@example.com"), QDateTime(QDate(2026, 3, 7), QTime(9, 30)),
            QStringLiteral("10.0.0.7"), QStringLiteral("pc7")};
}

SqlSource sample()
{
    SqlSource s;
    s.tableName = QStringLiteral("materials");
    s.separator = QStringLiteral(";");
    s.connectionName = QStringLiteral("DEMO_DB");
    // The leading empty lines, the non-ASCII letter and the trailing spaces must all survive
    // prepareFile and loadData unchanged.
    s.statement = QStringLiteral("\r\n\r\nselect * from materials\r\nwhere matnr like 'Ü%'  ");
    return s;
}

} // namespace

TEST(SqlSourceDocument, WritesTheLinesInOrderAndReadsThemBack)
{
    DocumentAttributes a;
    a.description = QStringLiteral("Materials");
    const QString text = SqlSourceDocument::prepareFile(a, stamp(), sample());
    const QStringList lines = text.split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 23);
    EXPECT_EQ(lines.at(0), QStringLiteral("[SQL-SOURCE]"));
    EXPECT_EQ(lines.at(1), QStringLiteral("materials"));
    EXPECT_EQ(lines.at(2), QStringLiteral(";"));
    EXPECT_EQ(lines.at(3), QStringLiteral("[ATTRIBUTES]"));
    // The attributes block takes indexes 3 to 15, so the connection block starts at 16.
    EXPECT_EQ(lines.at(15), QStringLiteral("[END-ATTRIBUTES]"));
    // The connection block holds the name, one empty line and its end tag.
    EXPECT_EQ(lines.mid(16, 4), (QStringList{QStringLiteral("[CONNECTION]"), QStringLiteral("DEMO_DB"),
                                             QString(), QStringLiteral("[END-CONNECTION]")}));
    EXPECT_EQ(lines.at(20), QStringLiteral("[SOURCE]"));
    // The statement is written as a single encoded line, so the CRLFs inside it cannot split the
    // file; decoding it with 0 as second argument gives the original text.
    EXPECT_EQ(format::decodeSixBit(lines.at(21), 0), sample().statement);
    EXPECT_EQ(lines.at(22), QStringLiteral("[END-SOURCE]"));
    EXPECT_EQ(lines.at(23), QStringLiteral("[END-SQL-SOURCE]"));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[END-SQL-SOURCE]\r\n")));

    const auto loaded = SqlSourceDocument::loadData(text, false);
    ASSERT_FALSE(loaded.damaged());
    ASSERT_TRUE(loaded.content);
    // The statement comes back as stored, leading empty lines included.
    EXPECT_EQ(*loaded.content, sample());
    EXPECT_EQ(loaded.attributes.createdBy, QStringLiteral("me@example.com"));
}

TEST(SqlSourceDocument, ALocalCopyBringsNoOwnershipAndTheConnectionIsTrimmed)
{
    DocumentAttributes a;
    a.objectPassword = QStringLiteral("secret");
    a.protect = true;
    a.longText = QStringLiteral("kept");
    SqlSource s = sample();
    // Padding around the connection name is written as given and trimmed on load, as the next
    // assertion checks.
    s.connectionName = QStringLiteral("  DEMO_DB ");
    const QString text = SqlSourceDocument::prepareFile(a, stamp(), s);

    // A local read keeps the long text but drops the password, the protect flag and the creator,
    // while the stored read below keeps protect and the password.
    const auto local = SqlSourceDocument::loadData(text, true);
    EXPECT_EQ(local.content->connectionName, QStringLiteral("DEMO_DB"));
    EXPECT_TRUE(local.attributes.objectPassword.isEmpty());
    EXPECT_FALSE(local.attributes.protect);
    EXPECT_TRUE(local.attributes.createdBy.isEmpty());
    EXPECT_EQ(local.attributes.longText, QStringLiteral("kept"));
    const auto stored = SqlSourceDocument::loadData(text, false);
    EXPECT_TRUE(stored.attributes.protect);
    EXPECT_EQ(stored.attributes.objectPassword, QStringLiteral("secret"));
}

TEST(SqlSourceDocument, DescribedForReadersWithItsSections)
{
    // Section 1 holds the table name as its first field, and section 3 holds the decoded
    // statement.
    const DocumentDescription d = describeDocument(SqlSourceDocument::prepareFile({}, stamp(), sample()));
    ASSERT_TRUE(d.damage.isEmpty());
    ASSERT_EQ(d.sections.size(), 4);
    EXPECT_EQ(d.sections.at(1).fields.at(0).value, QStringLiteral("materials"));
    EXPECT_EQ(d.sections.at(3).fields.at(0).value, sample().statement);
}
