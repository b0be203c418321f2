/*
 * Tests turn gateway list replies into ObjectList entries with parseObjectList, then check the
 * grid cells browserRow builds from an entry, the own-objects filter visibleEntries, and the
 * header and width helpers. The inline replies cover unquoted tildes, short rows, lock values and
 * empty or one-line answers. The quoted-row test checks its results against the QuotedListRows
 * table.
 */
#include "src/repository/ObjectList.h"
#include "tests/repository/QuotedListRows.h"

#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

// The first line is a header and is skipped. Row 1 has an unquoted tilde in its description, and
// row 3 stops early with fewer fields than the others.
const QString reply =
    QStringLiteral("OK~2~\r\n"
                   "1~TEST1.sapc~[SAP-CONNECTION]~Others~dev ~ box~~-1~me@x.org~2026-01-01 "
                   "10:00:00~you@x.org~2026-01-02 11:00:00~[END-SAP-CONNECTION]~\r\n"
                   "2~OTHER.v2.sapc~[SAP-CONNECTION]~TR (Treasury)~~~0~you@x.org~2026-01-03 "
                   "12:00:00~~~[END-SAP-CONNECTION]~\r\n"
                   "3~SHORT.sapc~x~Others~d\r\n");

TEST(ObjectList, RowsFiltersAndGridCells)
{
    const ObjectList list = parseObjectList(reply);
    EXPECT_FALSE(list.noObjects);
    ASSERT_EQ(list.entries.size(), 3);

    // The "~" inside a description splits it: the list shows what the gateway sends.
    const QStringList first = browserRow(1, list.entries.at(0));
    // Only the first three cells are compared, because the unquoted tilde shifts every later field
    // in row 1.
    EXPECT_EQ(first.mid(0, 3),
              (QStringList{QStringLiteral("1"), QStringLiteral("Others"), QStringLiteral("TEST1")}));

    // browserRow gives nine cells: row number, group, name, description, lock, creator, then
    // dates. Only the last extension is dropped, so OTHER.v2 keeps its inner dot.
    EXPECT_EQ(browserRow(2, list.entries.at(1)),
              (QStringList{QStringLiteral("2"), QStringLiteral("TR (Treasury)"), QStringLiteral("OTHER.v2"),
                           QString(), QString(), QStringLiteral("you@x.org"),
                           QStringLiteral("2026-01-03 12:00:00"), QString(), QString()}));
    // A short row is padded with empty cells, so it still yields nine.
    EXPECT_EQ(browserRow(3, list.entries.at(2)),
              (QStringList{QStringLiteral("3"), QStringLiteral("Others"), QStringLiteral("SHORT"), QString(),
                           QString(), QString(), QString(), QString(), QString()}));

    // Passing true shows every entry whatever its creator. With false, only entries whose creator
    // matches the given address stay, here just OTHER.v2.
    EXPECT_EQ(visibleEntries(list, true, QStringLiteral("me@x.org")).size(), 3);
    const auto own = visibleEntries(list, false, QStringLiteral("you@x.org"));
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own.first().objectName(), QStringLiteral("OTHER.v2"));
    EXPECT_EQ(browserHeaders().size(), browserColumnWidths().size());
}

TEST(ObjectList, LockColumnAndEmptyReplies)
{
    const QString locked = QStringLiteral(
        "h\r\n1~A.odbc~[K]~Others~d~~-1~me~d1~c~d2~[END-K]~\r\n2~B.odbc~[K]~Others~d~~0~me~d1~c~d2~[END-K]~");
    const ObjectList list = parseObjectList(locked);
    // The lock cell reads X for -1 and stays empty for 0.
    EXPECT_EQ(browserRow(1, list.entries.at(0)).at(4), QStringLiteral("X"));
    EXPECT_EQ(browserRow(2, list.entries.at(1)).at(4), QString());

    EXPECT_TRUE(parseObjectList(QStringLiteral("No file")).noObjects);
    EXPECT_TRUE(parseObjectList(QStringLiteral("No file")).entries.isEmpty());
    // "No file" sets noObjects, while an empty reply leaves it false and only yields no entries.
    EXPECT_FALSE(parseObjectList(QString()).noObjects); // no answer at all is not logged as "not found"
    EXPECT_TRUE(parseObjectList(QString()).entries.isEmpty());
}

// Rows whose description holds "~", begins with a double quote or holds the kind's tag keep
// every column in place: the grid's description, lock and creator, and the own-objects view
// (creators compare without letter case).
TEST(ObjectList, QuotedDescriptionsKeepEveryColumnInPlace)
{
    const ObjectList list = parseObjectList(kivo::test::quotedListReply());
    const auto &rows = kivo::test::quotedListRows();
    ASSERT_EQ(list.entries.size(), rows.size());
    QStringList mine;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto &expected = rows.at(i);
        SCOPED_TRACE(expected.name.toStdString());
        const ObjectListEntry &entry = list.entries.at(i);
        // Quoting keeps every row at 13 fields, whatever its description holds.
        EXPECT_EQ(entry.fields.size(), 13);
        const QStringList cells = browserRow(int(i) + 1, entry);
        EXPECT_EQ(cells.at(2), expected.name);
        EXPECT_EQ(cells.at(3), expected.description);
        // The ONLY row carries lock value 1, and it is expected to show X just as -1 does.
        EXPECT_EQ(cells.at(4), expected.locked ? QStringLiteral("X") : QString());
        EXPECT_EQ(cells.at(5), expected.creator);
        // The section between the kind's tags still holds the description as its second value,
        // even in the row whose description contains the closing tag.
        EXPECT_EQ(entry.section(QStringLiteral("SAP-CONNECTION")).value(1), expected.description);
        if (expected.mine)
            mine << expected.name;
    }
    QStringList own;
    // The address is passed in mixed case; creators are compared without letter case, so both rows
    // written with a differently cased creator count as mine.
    for (const ObjectListEntry &entry : visibleEntries(list, false, QStringLiteral("Me@x.Org")))
        own << entry.objectName();
    EXPECT_EQ(own, mine);
}

} // namespace
