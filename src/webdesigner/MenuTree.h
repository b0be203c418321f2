#pragma once

#include "src/format/WebDesignDocument.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo::webdesigner {

// A menu item's handle; stays the same while the item lives, whatever moves around it.
using MenuNodeId = int;
inline constexpr MenuNodeId noMenuNode = -1;

// What the item panel shows of an item's data list, decoded.
struct MenuItemPanel
{
    int type = 0; // 0 none, 1 QOR ABAP, 2 SAP Webgui, 3 custom HTML
    QString hint;
    QString sourceName;
    bool htmlOutput = true; // "html", otherwise "text"
    QString webguiUrl;
    QString customHtml;
    bool hidden = false;
    QString pageId;

    bool operator==(const MenuItemPanel &) const = default;
};

// The panel read from a data list: missing entries read as empty, a hidden flag that is missing
// or no truth value as clear.
MenuItemPanel readItemPanel(const QStringList &data);
// The data list with entries 0 to 7 taken from the panel; a shorter list grows to 8 entries,
// later entries stay.
QStringList applyItemPanel(QStringList data, const MenuItemPanel &panel);
// The data lists new items get: 13 entries for a group, 11 for a plain item.
QStringList newGroupData();
QStringList newItemData();

// What a menu command did: the item to select afterwards and the message to show, if any.
struct MenuEdit
{
    bool changed = false;
    MenuNodeId select = noMenuNode;
    QString message;
};

enum class MenuDrop {
    OnItem,     // on an item's text or icon: it becomes that item's last child
    InFront,    // on the indent area in front of an item: in front of it, at its level
    EmptySpace, // to the end of the top level
};

// The designer's menu as a tree without widgets: the screen's tree view mirrors it. Items are
// shown fully expanded, so "the item shown above" is the previous item in display order.
class MenuTree
{
public:
    static MenuTree fromEntries(const QList<format::WebMenuEntry> &entries);
    // Display order (parents before children) with each item's depth.
    QList<format::WebMenuEntry> entries() const;

    int count() const { return int(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.isEmpty(); }
    bool contains(MenuNodeId id) const { return m_nodes.contains(id); }
    const QList<MenuNodeId> &topLevel() const { return m_top; }
    const QList<MenuNodeId> &children(MenuNodeId id) const;
    MenuNodeId parent(MenuNodeId id) const;
    int depth(MenuNodeId id) const;
    QString caption(MenuNodeId id) const;
    QStringList data(MenuNodeId id) const;
    QList<MenuNodeId> displayOrder() const;

    void setCaption(MenuNodeId id, const QString &caption);
    void setData(MenuNodeId id, const QStringList &data);
    void clear();

    // The commands of the menu page; `selected` may be noMenuNode.
    MenuEdit addGroup(MenuNodeId selected);
    MenuEdit addItem(MenuNodeId selected);
    // Whether deleting asks first: the item has children.
    bool deleteNeedsConfirmation(MenuNodeId selected) const;
    MenuEdit remove(MenuNodeId selected);
    MenuEdit indent(MenuNodeId selected);
    MenuEdit outdent(MenuNodeId selected);
    MenuEdit moveUp(MenuNodeId selected);
    MenuEdit moveDown(MenuNodeId selected);
    MenuEdit drop(MenuNodeId dragged, MenuNodeId target, MenuDrop where);
    // The common check of the commands: its message, or empty when there is a selection.
    QString validSelection(MenuNodeId selected) const;

private:
    struct Node
    {
        QString caption;
        QStringList data;
        MenuNodeId parent = noMenuNode;
        QList<MenuNodeId> children;
    };

    MenuNodeId create(const QString &caption, const QStringList &data);
    QList<MenuNodeId> &siblingsOf(MenuNodeId id);
    void detach(MenuNodeId id);
    void attach(MenuNodeId id, MenuNodeId parent, qsizetype position);
    void eraseSubtree(MenuNodeId id);
    bool isInside(MenuNodeId id, MenuNodeId ancestor) const;
    MenuNodeId shownAbove(MenuNodeId id) const;
    QString newCaption() const;

    QHash<MenuNodeId, Node> m_nodes;
    QList<MenuNodeId> m_top;
    MenuNodeId m_next = 0;
};

} // namespace kivo::webdesigner
