/*
 * Checks how createMenuTree turns MENU lines of the form caption~level, read beside MENU-DATA
 * records with the same index, into a forest of nodes. It also checks that a bad line stops the
 * build with an error line while keeping the nodes built before it. Further tests cover how
 * menuActionFor maps a node's record to a tool, web page, under-development or nothing action, and
 * how describeMenuTree indents by level. The shape helper flattens a tree into dot-prefixed
 * captions, so each case compares the whole structure as one list. As the cases show, field 7 of a
 * record is the hidden flag and field 8 the command.
 */
#include "src/format/Encoders.h"
#include "src/shell/MenuTree.h"

#include <gtest/gtest.h>

using kivo::MenuAction;
using kivo::MenuTree;

namespace {

// Captions of the tree in display order, each prefixed by its depth in dots.
QStringList shape(const MenuTree &tree)
{
    QStringList out;
    // std::function lets the lambda call itself. Each node is listed before its children, so the
    // result is pre-order with depth 0 at a root.
    std::function<void(int, int)> walk = [&](int i, int depth) {
        out << QString(depth, QLatin1Char('.')) + tree.nodes.at(i).caption;
        for (int c : tree.nodes.at(i).children)
            walk(c, depth + 1);
    };
    // Roots are walked in the order the tree stores them, so sibling order at the top level is
    // checked too.
    for (int r : tree.roots)
        walk(r, 0);
    return out;
}

// Each default record has 0 in field 7, so it is visible and never affects the shape. It is used
// when only the menu lines matter to a case.
QStringList records(int n, const QString &record = QStringLiteral("0~a~b~c~d~~0~SAP_EDITOR"))
{
    return QStringList(n, record);
}

// One table-driven case: menu lines, optional records, and the shape the tree should have.
struct TreeCase
{
    const char *name;
    QStringList menu;
    QStringList data; // empty: plain records for every line
    // Dot-prefixed captions as produced by shape, one per kept node.
    QStringList expected;
};

TEST(MenuTree, LevelRules)
{
    // Field 7 is True, so the line that takes this record is dropped along with anything it would
    // hold.
    const QString hidden = QStringLiteral("0~a~b~c~d~~True~X");
    // Worked shapes. B~2 under A~0 skips level 1 yet becomes A's child at depth 1. The hidden H is
    // removed and C~1 stays B's sibling. A leading X~1 with nothing above it is dropped. In
    // A0,B2,C1,D2, C is dropped and D lands beside B. E~1 after D~3 climbs two levels to sit
    // beside B. A hidden flag of 1 hides like True. A record of only two fields still shows its
    // line.
    const TreeCase cases[] = {
        {"levels 0,1,2,1,0",
         {QStringLiteral("A~0"), QStringLiteral("B~1"), QStringLiteral("C~2"), QStringLiteral("D~1"),
          QStringLiteral("E~0")},
         {},
         {QStringLiteral("A"), QStringLiteral(".B"), QStringLiteral("..C"), QStringLiteral(".D"),
          QStringLiteral("E")}},
        {"gap after a top entry",
         {QStringLiteral("A~0"), QStringLiteral("B~2"), QStringLiteral("C~0")},
         {},
         {QStringLiteral("A"), QStringLiteral(".B"), QStringLiteral("C")}},
        {"hidden line between siblings",
         {QStringLiteral("A~0"), QStringLiteral("B~1"), QStringLiteral("H~2"), QStringLiteral("C~1")},
         {QStringLiteral("0~~~~~~0~X"), QStringLiteral("0~~~~~~0~X"), hidden, QStringLiteral("0~~~~~~0~X")},
         {QStringLiteral("A"), QStringLiteral(".B"), QStringLiteral(".C")}},
        {"first line above level 0 is left out",
         {QStringLiteral("X~1"), QStringLiteral("A~0")},
         {},
         {QStringLiteral("A")}},
        {"no matching parent when climbing",
         {QStringLiteral("A~0"), QStringLiteral("B~2"), QStringLiteral("C~1"), QStringLiteral("D~2")},
         {},
         {QStringLiteral("A"), QStringLiteral(".B"), QStringLiteral(".D")}},
        {"climb two levels to a sibling",
         {QStringLiteral("A~0"), QStringLiteral("B~1"), QStringLiteral("C~2"), QStringLiteral("D~3"),
          QStringLiteral("E~1")},
         {},
         {QStringLiteral("A"), QStringLiteral(".B"), QStringLiteral("..C"), QStringLiteral("...D"),
          QStringLiteral(".E")}},
        {"hidden flag as number",
         {QStringLiteral("A~0"), QStringLiteral("B~0")},
         {QStringLiteral("0~~~~~~1~X"), QStringLiteral("0~~~~~~0~X")},
         {QStringLiteral("B")}},
        {"short record is shown", {QStringLiteral("A~0")}, {QStringLiteral("0~x")}, {QStringLiteral("A")}},
    };
    for (const TreeCase &c : cases) {
        // When a case gives no records, it gets one plain visible record per menu line, so both
        // lists always have the same length.
        const QStringList data = c.data.isEmpty() ? records(int(c.menu.size())) : c.data;
        const MenuTree tree = kivo::createMenuTree(c.menu, data);
        // The builder's error text goes into the failure message, so a rejected case explains
        // itself.
        EXPECT_TRUE(tree.ok()) << c.name << ": " << tree.error.toStdString();
        EXPECT_EQ(shape(tree), c.expected) << c.name;
    }
}

TEST(MenuTree, BadRecordsStopTheBuildAndKeepWhatCameBefore)
{
    // line is the 1-based number of the offending menu line; the second line of each case is 2.
    struct StopCase
    {
        const char *name;
        QStringList menu;
        QStringList data;
        int line;
    };
    const StopCase cases[] = {
        {"menu line with one field", {QStringLiteral("A~0"), QStringLiteral("B")}, records(2), 2},
        {"level not a number", {QStringLiteral("A~0"), QStringLiteral("B~x")}, records(2), 2},
        {"MENU-DATA shorter than MENU", {QStringLiteral("A~0"), QStringLiteral("B~0")}, records(1), 2},
        {"hidden neither boolean nor number",
         {QStringLiteral("A~0"), QStringLiteral("B~0")},
         {QStringLiteral("0~~~~~~0~X"), QStringLiteral("0~~~~~~maybe~X")},
         2},
    };
    for (const StopCase &c : cases) {
        const MenuTree tree = kivo::createMenuTree(c.menu, c.data);
        EXPECT_FALSE(tree.ok()) << c.name;
        EXPECT_EQ(tree.errorLine, c.line) << c.name;
        EXPECT_EQ(shape(tree), QStringList{QStringLiteral("A")}) << c.name;
    }
}

TEST(MenuTree, DoubleClickActions)
{
    // The template is stored encoded at level 0, so menuActionFor must decode field 6 back to the
    // plain HTML checked below.
    const QString page = kivo::format::encodeBase64Passes(QStringLiteral("<p>[qor_client]</p>"), 0);
    const QStringList menu = {QStringLiteral("Tools~0"), QStringLiteral("SAP~1"),  QStringLiteral("Soon~1"),
                              QStringLiteral("Page~1"),  QStringLiteral("Bare~1"), QStringLiteral("Short~0")};
    // The leading field picks the kind in these records: 0 for a tool, 3 for under development, 1
    // for a web page. The last record is cut short after field 2.
    const QStringList data = {QStringLiteral("0~~~~~~0~HOME"),
                              QStringLiteral("0~~~~~~0~SAP_CONNECTION"),
                              QStringLiteral("3~~~~~~0"),
                              QStringLiteral("1~~~~~") + page + QStringLiteral("~0~COLLECTIONS_ITEMS"),
                              QStringLiteral("0~~~~~~0"),
                              QStringLiteral("0~x")};
    const MenuTree tree = kivo::createMenuTree(menu, data);
    ASSERT_TRUE(tree.ok());
    // All six lines are kept, including the two with records that stop before field 8.
    ASSERT_EQ(tree.nodes.size(), 6);

    MenuAction a = kivo::menuActionFor(tree, 0, menu, data);
    EXPECT_EQ(a.kind, MenuAction::Kind::Tool);
    // A top-level node's tab caption is its own caption.
    EXPECT_EQ(a.tabCaption, QStringLiteral("Tools"));
    EXPECT_EQ(a.command, QStringLiteral("HOME"));

    a = kivo::menuActionFor(tree, 1, menu, data);
    // A child's tab caption joins its parent's caption and its own with a dash.
    EXPECT_EQ(a.tabCaption, QStringLiteral("Tools-SAP"));
    EXPECT_EQ(a.command, QStringLiteral("SAP_CONNECTION"));

    EXPECT_EQ(kivo::menuActionFor(tree, 2, menu, data).kind, MenuAction::Kind::UnderDevelopment);

    a = kivo::menuActionFor(tree, 3, menu, data);
    EXPECT_EQ(a.kind, MenuAction::Kind::WebPage);
    EXPECT_EQ(a.pageTemplate, QStringLiteral("<p>[qor_client]</p>"));
    // The web page action keeps the command from field 8 alongside the decoded template.
    EXPECT_EQ(a.command, QStringLiteral("COLLECTIONS_ITEMS"));

    // No field 8: a tool entry with an empty command (the table answers "Under Developement").
    a = kivo::menuActionFor(tree, 4, menu, data);
    EXPECT_EQ(a.kind, MenuAction::Kind::Tool);
    EXPECT_TRUE(a.command.isEmpty());

    // Fewer than 6 fields: the record of the first menu line containing the caption is used
    // ("Short" is contained in no earlier line, so it finds its own).
    a = kivo::menuActionFor(tree, 5, menu, data);
    EXPECT_EQ(a.kind, MenuAction::Kind::Tool);
    // A node index past the end gives a Nothing action instead of failing.
    EXPECT_EQ(kivo::menuActionFor(tree, 99, menu, data).kind, MenuAction::Kind::Nothing);
}

TEST(MenuTree, DescriptionIndentsByLevel)
{
    const MenuTree tree =
        kivo::createMenuTree({QStringLiteral("Tools~0"), QStringLiteral("SAP~1")},
                             {QStringLiteral("0~~~~~~0~HOME"), QStringLiteral("2~~~~~~0~PAGE")});
    // Each level adds two leading spaces. The caption is followed by two spaces, the kind in
    // brackets and the command. A leading 2 is described as a web page here.
    EXPECT_EQ(kivo::describeMenuTree(tree), QStringLiteral("Tools  [tool] HOME\n  SAP  [web page] PAGE\n"));
}

} // namespace
