#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo {

// One entry of the tool menu: the "MENU" line's caption and level, the "MENU-DATA" record
// of the same position as its data.
struct MenuNode
{
    QString caption;
    int level = 0;
    QStringList record;
    int parent = -1;     // index into MenuTree::nodes, -1 for a top entry
    QList<int> children; // indexes, in display order
};

struct MenuTree
{
    QList<MenuNode> nodes; // in the order they were added
    QList<int> roots;
    // Set when a bad line stopped the build; the entries added before it stay.
    int errorLine = 0; // 1-based "MENU" line
    QString error;

    bool ok() const { return error.isEmpty(); }
};

// Builds the tool menu from the "MENU" and "MENU-DATA" lines of the defaults file.
MenuTree createMenuTree(const QStringList &menu, const QStringList &menuData);

// What a double-click on a menu entry asks for.
struct MenuAction
{
    enum class Kind { Nothing, Tool, UnderDevelopment, WebPage };
    Kind kind = Kind::Nothing;
    QString tabCaption;
    QString command;
    QString pageTemplate; // decoded template of a web page entry (may be empty)
};

MenuAction menuActionFor(const MenuTree &tree, int node, const QStringList &menu,
                         const QStringList &menuData);

// Indented text of the tree, one line per entry ("caption  [kind] command"), for kivo-cli.
QString describeMenuTree(const MenuTree &tree);

} // namespace kivo
