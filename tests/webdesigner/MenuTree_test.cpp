/*
 * Exercises MenuTree, the model behind the web menu editor, through a compact "caption:depth"
 * notation. treeOf builds a tree from that notation with fromEntries, shapeOf reads it back from
 * entries(), and named finds a node by caption via displayOrder(), so each test states a tree and
 * its expected result as plain strings. A table-driven test applies each edit command to a shape
 * and checks the resulting shape, the MenuEdit message, the changed flag and the node selected
 * afterwards. Further tests cover commands without a selection, counted default captions with
 * their data lists, drop placement, and converting the item panel to and from a data list.
 */
#include "src/format/Encoders.h"
#include "src/webdesigner/MenuTree.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo::webdesigner;
using kivo::format::WebMenuEntry;

// A tree written as "caption:depth" in display order, e.g. "A:0 B:1 C:0".
MenuTree treeOf(const QString &shape)
{
    // Each space-separated token is split at its colon into caption and depth, with the data list
    // left empty; "A:0 B:1" gives {A,0} then {B,1}, and a token without a colon would make
    // parts.at(1) go out of range.
    QList<WebMenuEntry> entries;
    for (const QString &item : shape.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(u':');
        entries.append({parts.at(0), parts.at(1).toInt(), {}});
    }
    return MenuTree::fromEntries(entries);
}

// Inverse of treeOf, so a whole tree, order and depths together, can be compared as a single
// string.
QString shapeOf(const MenuTree &tree)
{
    QStringList items;
    for (const WebMenuEntry &entry : tree.entries())
        items << entry.caption + u':' + QString::number(entry.depth);
    return items.join(u' ');
}

// Returns the first node in display order with that caption, so duplicate captions resolve to the
// earliest one; no match, including an empty caption, gives noMenuNode.
MenuNodeId named(const MenuTree &tree, const QString &caption)
{
    for (const MenuNodeId id : tree.displayOrder())
        if (tree.caption(id) == caption)
            return id;
    return noMenuNode;
}

// Lets one table row name its command so a single loop can drive every MenuTree edit.
enum class Command { Indent, Outdent, MoveUp, MoveDown, Delete };

MenuEdit run(MenuTree &tree, Command command, MenuNodeId selected)
{
    switch (command) {
    case Command::Indent:
        return tree.indent(selected);
    case Command::Outdent:
        return tree.outdent(selected);
    case Command::MoveUp:
        return tree.moveUp(selected);
    case Command::MoveDown:
        return tree.moveDown(selected);
    case Command::Delete:
        return tree.remove(selected);
    }
    // Reached only for a value outside the enum; a default MenuEdit carries no message and no
    // change.
    return {};
}

TEST(MenuTree, CommandsOnShapes)
{
    const QString nothingBeneath = QStringLiteral("There is nothing to indent this item beneath!");
    const QString fullyOut = QStringLiteral("This item is already fully outdented!");
    // A row's message is empty when the command must stay silent, and an empty selectedAfter means
    // the edit must leave nothing selected.
    const struct
    {
        const char *what;
        const char *before;
        Command command;
        const char *selected;
        const char *after;
        QString message;
        const char *selectedAfter;
    } cases[] = {
        {"indent under the previous sibling", "A:0 B:0 C:0", Command::Indent, "B", "A:0 B:1 C:0", {}, "B"},
        {"indent takes the children along", "A:0 B:0 C:1", Command::Indent, "B", "A:0 B:1 C:2", {}, "B"},
        {"indent becomes the last child", "A:0 X:1 B:0", Command::Indent, "B", "A:0 X:1 B:1", {}, "B"},
        {"the first item is never indented", "A:0 B:0", Command::Indent, "A", "A:0 B:0", {}, "A"},
        {"indent under the own parent does nothing", "A:0 B:1", Command::Indent, "B", "A:0 B:1", {}, "B"},
        {"indent of a first child does nothing", "A:0 B:1 C:1", Command::Indent, "B", "A:0 B:1 C:1", {}, "B"},
        {"outdent to the end of the parent's level",
         "A:0 B:1 C:1 D:0",
         Command::Outdent,
         "B",
         "A:0 C:1 D:0 B:0",
         {},
         "B"},
        {"outdent of an only child goes after the later top-level items",
         "A:0 B:1 C:0 D:0",
         Command::Outdent,
         "B",
         "A:0 C:0 D:0 B:0",
         {},
         "B"},
        {"outdent one level only", "A:0 B:1 C:2 D:1", Command::Outdent, "C", "A:0 B:1 D:1 C:1", {}, "C"},
        {"outdent of a top-level item", "A:0 B:0", Command::Outdent, "B", "A:0 B:0", fullyOut, "B"},
        {"outdent of the first item says nothing", "A:0 B:0", Command::Outdent, "A", "A:0 B:0", {}, "A"},
        {"move up in front of the sibling", "A:0 B:0 C:0", Command::MoveUp, "C", "A:0 C:0 B:0", {}, "C"},
        {"move up takes the level of the item above",
         "A:0 B:1 C:0",
         Command::MoveUp,
         "C",
         "A:0 C:1 B:1",
         {},
         "C"},
        {"move up out of the parent", "A:0 B:1", Command::MoveUp, "B", "B:0 A:0", {}, "B"},
        {"move up of the first item", "A:0 B:0", Command::MoveUp, "A", "A:0 B:0", {}, "A"},
        {"move down in front of the item two below",
         "A:0 B:0 C:0 D:0",
         Command::MoveDown,
         "A",
         "B:0 A:0 C:0 D:0",
         {},
         "A"},
        {"move down of the last item", "A:0 B:0", Command::MoveDown, "B", "A:0 B:0", {}, "B"},
        {"move down of the last but one moves the last up",
         "A:0 B:0 C:0",
         Command::MoveDown,
         "B",
         "A:0 C:0 B:0",
         {},
         "B"},
        {"move down into the own children does nothing",
         "A:0 B:1 C:1 D:0",
         Command::MoveDown,
         "A",
         "A:0 B:1 C:1 D:0",
         {},
         "A"},
        {"delete a group with its children", "A:0 B:0 C:1 D:2 E:0", Command::Delete, "B", "A:0 E:0", {}, "A"},
        {"delete the first item selects nothing", "A:0 B:0", Command::Delete, "A", "B:0", {}, ""},
    };
    for (const auto &c : cases) {
        // A fresh tree per row keeps one row's edit from leaking into the next.
        MenuTree tree = treeOf(QString::fromLatin1(c.before));
        const MenuNodeId selected = named(tree, QString::fromLatin1(c.selected));
        const MenuEdit edit = run(tree, c.command, selected);
        EXPECT_EQ(shapeOf(tree), QString::fromLatin1(c.after)) << c.what;
        EXPECT_EQ(edit.message, c.message) << c.what;
        // changed must be true exactly when the shape string differs, so "indent of a first
        // child", which keeps "A:0 B:1 C:1", must report no change.
        EXPECT_EQ(edit.changed, QString::fromLatin1(c.before) != QString::fromLatin1(c.after)) << c.what;
        const QString selectedAfter = QString::fromLatin1(c.selectedAfter);
        // Empty selectedAfter stands for noMenuNode; deleting the first item "A" of "A:0 B:0" must
        // select nothing rather than falling through to "B".
        EXPECT_EQ(selectedAfter.isEmpty() ? noMenuNode : named(tree, selectedAfter), edit.select) << c.what;
    }
}

TEST(MenuTree, CommandsNeedASelection)
{
    MenuTree empty;
    MenuTree tree = treeOf(QStringLiteral("A:0"));
    for (const Command command :
         {Command::Indent, Command::Outdent, Command::MoveUp, Command::MoveDown, Command::Delete}) {
        // The empty-tree message takes precedence over the selection check; only a filled tree
        // asks for a selection.
        EXPECT_EQ(run(empty, command, noMenuNode).message, QStringLiteral("There are no items in the list!"));
        EXPECT_EQ(run(tree, command, noMenuNode).message, QStringLiteral("You must select an item!"));
    }
    // Adding an item to a filled tree needs a selection too; a group does not.
    EXPECT_EQ(tree.addItem(noMenuNode).message, QStringLiteral("You must select an item!"));
    // addGroup needs no selection even in a filled tree and still reports a change.
    EXPECT_TRUE(tree.addGroup(noMenuNode).changed);
}

TEST(MenuTree, AddsGroupsAndItemsWithCountedNamesAndTheirDataLists)
{
    MenuTree tree;
    const MenuEdit group = tree.addGroup(noMenuNode);
    // Default captions count up per tree from 0: this group gets NewMenu_0, and the next three
    // additions get 1, 2 and 3.
    EXPECT_EQ(tree.caption(group.select), QStringLiteral("NewMenu_0"));
    const MenuEdit item = tree.addItem(group.select);
    EXPECT_EQ(tree.caption(item.select), QStringLiteral("NewMenu_1"));
    EXPECT_EQ(tree.parent(item.select), group.select);
    // A group goes to the end of the selected item's level.
    const MenuEdit second = tree.addGroup(item.select);
    const MenuEdit third = tree.addGroup(group.select);
    // Traced: the item sits at depth 1, so the second group joins that level under NewMenu_0; the
    // group sits at depth 0, so the third goes to the end of the top level.
    EXPECT_EQ(shapeOf(tree), QStringLiteral("NewMenu_0:0 NewMenu_1:1 NewMenu_2:1 NewMenu_3:0"));
    EXPECT_EQ(tree.parent(second.select), group.select);
    EXPECT_EQ(tree.parent(third.select), noMenuNode);

    const QStringList groupData = tree.data(group.select);
    // A new group carries 13 data fields and a new item 11, and the first six agree between them.
    ASSERT_EQ(groupData.size(), 13);
    EXPECT_EQ(groupData.mid(0, 4),
              (QStringList{QStringLiteral("0"), QString(), QStringLiteral("[abap_source_name]"),
                           QStringLiteral("html")}));
    // Fields 4 and 5 are stored encoded and are checked only after decodeBase64Passes; the URL
    // template must keep its three placeholders.
    const QString url = kivo::format::decodeBase64Passes(groupData.at(4), 0);
    for (const char *part : {"[address]", "[port]", "<page>"})
        EXPECT_TRUE(url.contains(QLatin1String(part))) << part;
    EXPECT_EQ(kivo::format::decodeBase64Passes(groupData.at(5), 0),
              QStringLiteral("<h1>Any HTML or PHP Code</h1>"));
    EXPECT_EQ(groupData.at(6), QStringLiteral("0"));
    const QStringList itemData = tree.data(item.select);
    ASSERT_EQ(itemData.size(), 11);
    EXPECT_EQ(itemData.mid(0, 6), groupData.mid(0, 6));
}

TEST(MenuTree, DropOnItemInFrontAndOnEmptySpace)
{
    const struct
    {
        const char *what;
        const char *dragged;
        const char *target;
        MenuDrop where;
        const char *after;
    } cases[] = {
        {"on an item: its last child", "D", "A", MenuDrop::OnItem, "A:0 B:1 C:2 D:1"},
        {"in front of an item, at its level", "D", "C", MenuDrop::InFront, "A:0 B:1 D:2 C:2"},
        {"on empty space: end of the top level", "B", "", MenuDrop::EmptySpace, "A:0 D:0 B:0 C:1"},
        {"on its own child: nothing", "A", "C", MenuDrop::OnItem, "A:0 B:1 C:2 D:0"},
        {"on itself: nothing", "A", "A", MenuDrop::InFront, "A:0 B:1 C:2 D:0"},
    };
    // Every row starts from the same four-node tree, A with child B and grandchild C, then
    // top-level D.
    for (const auto &c : cases) {
        MenuTree tree = treeOf(QStringLiteral("A:0 B:1 C:2 D:0"));
        // An empty target caption resolves to noMenuNode, which the empty-space row relies on;
        // traced, dropping B there moves B together with C to the end of the top level, giving
        // "A:0 D:0 B:0 C:1".
        tree.drop(named(tree, QString::fromLatin1(c.dragged)), named(tree, QString::fromLatin1(c.target)),
                  c.where);
        // The last two rows expect the original shape: a node cannot be dropped onto its own
        // descendant or onto itself.
        EXPECT_EQ(shapeOf(tree), QString::fromLatin1(c.after)) << c.what;
    }
}

TEST(MenuTree, ItemPanelFromAndToTheDataList)
{
    // An older six-field line: the hide flag clear, the page ID empty.
    const QStringList old{QStringLiteral("1"),
                          kivo::format::encodeBase64Passes(QStringLiteral("Hint ä"), 0),
                          QStringLiteral("ZREPORT"),
                          QStringLiteral("text"),
                          QString(),
                          QString()};
    // A six-field list reads with the hide flag false and the page ID empty, and the hint field
    // comes back decoded.
    const MenuItemPanel panel = readItemPanel(old);
    EXPECT_EQ(panel, (MenuItemPanel{1, QStringLiteral("Hint ä"), QStringLiteral("ZREPORT"), false, QString(),
                                    QString(), false, QString()}));

    MenuItemPanel edited = panel;
    edited.type = 3;
    edited.customHtml = QStringLiteral("<p>x</p>");
    edited.hidden = true;
    edited.pageId = QStringLiteral("P1");
    // With the hide flag and page ID set, the written list grows to eight fields, and reading it
    // back must give exactly the edited panel.
    const QStringList written = applyItemPanel(old, edited);
    EXPECT_EQ(written.size(), 8);
    EXPECT_EQ(readItemPanel(written), edited);
    // Entries after the panel's stay as they are.
    QStringList group = newGroupData();
    // Field 12 of a 13-field group list lies beyond what the panel writes, so applyItemPanel must
    // carry it over unchanged.
    group[12] = QStringLiteral("kept");
    EXPECT_EQ(applyItemPanel(group, edited).at(12), QStringLiteral("kept"));
}

} // namespace
