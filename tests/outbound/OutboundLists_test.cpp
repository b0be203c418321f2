/*
 * Tests the conversion between stored '~'-separated lines and two-cell rows, and the quoting that
 * lets a whole step line sit in one cell of a mapping line. Also tests how structure text is split
 * into lines and joined again. Each row case reads one line and writes the row back, naming the
 * written form only where it differs from the input.
 */
#include "src/outbound/OutboundLists.h"

#include <gtest/gtest.h>

using namespace kivo::outbound;

namespace {

TEST(OutboundLists, GridRowsAndLinesRoundTrip)
{
    const struct
    {
        QString line;
        ListRow row;
        QString written; // what the row is written back as
    } cases[] = {
        {QStringLiteral("SAPDEV~ZEXTRACT~"), {QStringLiteral("SAPDEV"), QStringLiteral("ZEXTRACT")}, {}},
        {QStringLiteral("~~"), {}, {}},
        {QStringLiteral(" A ~ B ~"), {QStringLiteral(" A "), QStringLiteral(" B ")}, {}},
        // A line that lacks the closing "~" or holds more fields reads its first two.
        {QStringLiteral("A~B"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A~B~")},
        {QStringLiteral("A~B~C~"), {QStringLiteral("A"), QStringLiteral("B")}, QStringLiteral("A~B~")},
        {QStringLiteral("A"), {QStringLiteral("A"), {}}, QStringLiteral("A~~")},
        // A "~" typed into a cell is quoted, so it reads back as one cell.
        {QStringLiteral("\"X~Y\"~Z~"), {QStringLiteral("X~Y"), QStringLiteral("Z")}, {}},
    };
    // One line always yields exactly one row, even "~~" or a line without any '~'.
    for (const auto &c : cases) {
        const QList<ListRow> rows = rowsFromLines({c.line});
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.at(0), c.row) << c.line.toStdString();
        EXPECT_EQ(linesFromRows(rows), QStringList{c.written.isEmpty() ? c.line : c.written})
            << c.line.toStdString();
    }
    EXPECT_TRUE(rowsFromLines({}).isEmpty());
    EXPECT_TRUE(linesFromRows({}).isEmpty());
}

TEST(OutboundLists, MappingLinesKeepBothPickedStepsWhole)
{
    const QString source = stepLine({QStringLiteral("SAPDEV"), QStringLiteral("ZEXTRACT")});
    const QString target = stepLine({QStringLiteral("DWH"), QStringLiteral("INSERT_ORDERS")});
    EXPECT_EQ(source, QStringLiteral("SAPDEV~ZEXTRACT~"));

    // Each step line contains '~' itself, so writing the pair quotes both cells.
    const QString line = linesFromRows({{source, target}}).value(0);
    EXPECT_EQ(line, QStringLiteral("\"SAPDEV~ZEXTRACT~\"~\"DWH~INSERT_ORDERS~\"~"));
    // The quoted form and the unquoted form with doubled '~' both read back to the same two steps.
    for (const QString &stored : {line, QStringLiteral("SAPDEV~ZEXTRACT~~DWH~INSERT_ORDERS~~")}) {
        EXPECT_EQ(mappingCells(stored), (ListRow{source, target})) << stored.toStdString();
        const Mapping m = readMapping(stored);
        EXPECT_EQ(m.source, (Step{QStringLiteral("SAPDEV"), QStringLiteral("ZEXTRACT")}));
        EXPECT_EQ(m.target, (Step{QStringLiteral("DWH"), QStringLiteral("INSERT_ORDERS")}));
    }
    // A row left empty names no steps.
    EXPECT_TRUE(readMapping(QStringLiteral("~~")).source.isEmpty());
    EXPECT_TRUE(readMapping(QStringLiteral("~~")).target.isEmpty());
}

TEST(OutboundLists, StructureDropsEmptyLinesOnly)
{
    // Only empty lines are dropped, while a line of blanks stays. Both CRLF and LF end a line, and
    // structureText puts CRLF after every line.
    const QStringList lines = structureLines(QStringLiteral("VBELN\r\n\r\n  \nNETWR\r\n\r\n"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("VBELN"), QStringLiteral("  "), QStringLiteral("NETWR")}));
    EXPECT_EQ(structureText(lines), QStringLiteral("VBELN\r\n  \r\nNETWR\r\n"));
    EXPECT_TRUE(structureLines(QString()).isEmpty());
}

} // namespace
