/*
 * Keeps the designer's menu as a tree of integer handles, runs the menu page's commands on it, and
 * converts between an item's data list and the decoded item panel. Nodes live in a hash keyed by
 * handle; each node holds its parent link and its ordered children, and m_top holds the top level
 * in order. Every structural command validates the selection and works out a target from
 * displayOrder or the sibling lists. It then moves the item with detach followed by attach, so the
 * item's whole subtree goes with it. Each command returns a MenuEdit naming the item to select,
 * and the screen rebuilds its view from displayOrder afterwards.
 */
#include "src/webdesigner/MenuTree.h"

#include "src/format/DocumentValues.h"

namespace kivo::webdesigner {

namespace WebMenuData = format::WebMenuData;

namespace {

// Placeholder texts that new items carry, Base64-encoded, in their Webgui and HTML entries.
const QString placeholderWebgui =
    QStringLiteral("http://[address]:[port]/sap/bc/gui/sap/its/webgui?~transaction=<page>");
const QString placeholderHtml = QStringLiteral("<h1>Any HTML or PHP Code</h1>");
// The panel covers data entries 0 to 7, and applyItemPanel pads a shorter list to this size before
// writing.
constexpr int panelEntries = 8;

// An entry that is not Base64 (written by hand, or by another tool) is shown as it stands
// rather than lost.
QString decoded(const QString &entry)
{
    // applyItemPanel re-encodes the entry, so saving the panel turns a raw entry into Base64.
    return format::decodeBase64Line(entry).value_or(entry);
}

} // namespace

MenuItemPanel readItemPanel(const QStringList &data)
{
    MenuItemPanel panel;
    // Clamping keeps type usable as an index into the screen's four radio buttons: a non-numeric
    // entry reads 0, and "7" becomes 3.
    panel.type = std::clamp(data.value(WebMenuData::type).toInt(), 0, 3);
    panel.hint = decoded(data.value(WebMenuData::hint));
    panel.sourceName = data.value(WebMenuData::source);
    // Any value other than "text", including an empty or missing entry, means HTML output.
    panel.htmlOutput = data.value(WebMenuData::output) != QStringLiteral("text");
    panel.webguiUrl = decoded(data.value(WebMenuData::webgui));
    panel.customHtml = decoded(data.value(WebMenuData::html));
    // The empty hidden entry of a new plain item reads as not hidden.
    panel.hidden = format::readFlag(data.value(WebMenuData::hidden).trimmed()).value_or(false);
    panel.pageId = data.value(WebMenuData::pageId);
    return panel;
}

QStringList applyItemPanel(QStringList data, const MenuItemPanel &panel)
{
    // Padding first makes the indexed writes below valid for a list of any length; entries from 8
    // on are left as they are.
    while (data.size() < panelEntries)
        data.append(QString());
    data[WebMenuData::type] = QString::number(panel.type);
    data[WebMenuData::hint] = format::encodeBase64Line(panel.hint);
    data[WebMenuData::source] = panel.sourceName;
    data[WebMenuData::output] = panel.htmlOutput ? QStringLiteral("html") : QStringLiteral("text");
    data[WebMenuData::webgui] = format::encodeBase64Line(panel.webguiUrl);
    data[WebMenuData::html] = format::encodeBase64Line(panel.customHtml);
    data[WebMenuData::hidden] = format::writeFlag(panel.hidden);
    data[WebMenuData::pageId] = panel.pageId;
    return data;
}

QStringList newItemData()
{
    // Entries 0 to 5 hold type none, an empty hint, a placeholder source name, HTML output and the
    // two encoded placeholders; five empty entries follow, eleven in all.
    QStringList data{QStringLiteral("0"),
                     QString(),
                     QStringLiteral("[abap_source_name]"),
                     QStringLiteral("html"),
                     format::encodeBase64Line(placeholderWebgui),
                     format::encodeBase64Line(placeholderHtml)};
    for (int i = 0; i < 5; ++i)
        data.append(QString());
    return data;
}

QStringList newGroupData()
{
    // A group shares the item's first six entries, writes an explicit clear hidden flag as entry 6
    // and ends with six empty entries: 6 + 1 + 6 = 13.
    QStringList data = newItemData().mid(0, 6);
    data.append(format::writeFlag(false));
    for (int i = 0; i < 6; ++i)
        data.append(QString());
    return data;
}

// --- the tree ------------------------------------------------------------------------------

MenuTree MenuTree::fromEntries(const QList<format::WebMenuEntry> &entries)
{
    MenuTree tree;
    // Gives, per entry, the index of its parent entry; a negative index means the top level, and
    // droppedMenuEntry, checked first, means the entry is skipped.
    const QList<qsizetype> parents = format::menuParents(entries);
    // Maps each entry index to the handle created for it; skipped entries keep noMenuNode.
    QList<MenuNodeId> ids(entries.size(), noMenuNode);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (parents.at(i) == format::droppedMenuEntry)
            continue;
        const MenuNodeId id = tree.create(entries.at(i).caption, entries.at(i).data);
        ids[i] = id;
        // The parent is looked up through ids, so it must be an earlier entry. A parent index
        // whose entry was skipped or is not yet created yields noMenuNode, and the item lands on
        // the top level.
        const MenuNodeId parent = parents.at(i) < 0 ? noMenuNode : ids.at(parents.at(i));
        // Appending with -1 keeps the entries' order among siblings.
        tree.attach(id, parent, -1);
    }
    return tree;
}

QList<format::WebMenuEntry> MenuTree::entries() const
{
    QList<format::WebMenuEntry> result;
    result.reserve(m_nodes.size());
    for (const MenuNodeId id : displayOrder())
        result.append({caption(id), depth(id), data(id)});
    return result;
}

const QList<MenuNodeId> &MenuTree::children(MenuNodeId id) const
{
    // A shared empty list lets the method return a reference even for a handle that is not in the
    // tree.
    static const QList<MenuNodeId> none;
    const auto node = m_nodes.constFind(id);
    return node == m_nodes.cend() ? none : node->children;
}

MenuNodeId MenuTree::parent(MenuNodeId id) const
{
    // QHash::value returns a default Node for an unknown handle, so its parent is noMenuNode and
    // its depth reads 0.
    return m_nodes.value(id).parent;
}

int MenuTree::depth(MenuNodeId id) const
{
    int depth = 0;
    // Counts the ancestors: a top-level item has depth 0 and its child has depth 1.
    for (MenuNodeId up = parent(id); up != noMenuNode; up = parent(up))
        ++depth;
    return depth;
}

QString MenuTree::caption(MenuNodeId id) const
{
    return m_nodes.value(id).caption;
}

QStringList MenuTree::data(MenuNodeId id) const
{
    return m_nodes.value(id).data;
}

QList<MenuNodeId> MenuTree::displayOrder() const
{
    QList<MenuNodeId> order;
    order.reserve(m_nodes.size());
    // Depth first without recursion: a deep menu cannot exhaust the stack.
    QList<MenuNodeId> pending(m_top.crbegin(), m_top.crend());
    while (!pending.isEmpty()) {
        const MenuNodeId id = pending.takeLast();
        order.append(id);
        const QList<MenuNodeId> &kids = children(id);
        for (auto it = kids.crbegin(); it != kids.crend(); ++it)
            pending.append(*it);
    }
    return order;
}

void MenuTree::setCaption(MenuNodeId id, const QString &caption)
{
    // Unknown handles are ignored, because operator[] would otherwise insert an empty node.
    if (contains(id))
        m_nodes[id].caption = caption;
}

void MenuTree::setData(MenuNodeId id, const QStringList &data)
{
    if (contains(id))
        m_nodes[id].data = data;
}

void MenuTree::clear()
{
    // m_next is not reset, so handles issued later never repeat earlier ones within this object.
    m_nodes.clear();
    m_top.clear();
}

MenuNodeId MenuTree::create(const QString &caption, const QStringList &data)
{
    // Handles count up from 0 per tree. The new node has no parent and sits in no sibling list
    // until attach places it.
    const MenuNodeId id = m_next++;
    m_nodes.insert(id, Node{caption, data, noMenuNode, {}});
    return id;
}

QList<MenuNodeId> &MenuTree::siblingsOf(MenuNodeId id)
{
    // operator[] on m_nodes inserts a node for an unknown handle; every caller in this file passes
    // a handle already in the tree.
    const MenuNodeId up = m_nodes[id].parent;
    return up == noMenuNode ? m_top : m_nodes[up].children;
}

void MenuTree::detach(MenuNodeId id)
{
    // Only the sibling list and the parent link change; the node keeps its own children, so the
    // whole subtree moves.
    siblingsOf(id).removeOne(id);
    m_nodes[id].parent = noMenuNode;
}

// `position` -1 is the end of the level.
void MenuTree::attach(MenuNodeId id, MenuNodeId parent, qsizetype position)
{
    // The parent is set first because siblingsOf reads it to pick the level list.
    m_nodes[id].parent = parent;
    QList<MenuNodeId> &level = siblingsOf(id);
    // Position 0 puts the item in front of the level's first item, and -1 appends it.
    level.insert(position < 0 ? level.size() : position, id);
}

void MenuTree::eraseSubtree(MenuNodeId id)
{
    // Removes the nodes but not the root's entry in its parent's list, which is why remove
    // detaches the root first.
    QList<MenuNodeId> pending{id};
    while (!pending.isEmpty()) {
        const MenuNodeId next = pending.takeLast();
        pending.append(m_nodes.value(next).children);
        m_nodes.remove(next);
    }
}

bool MenuTree::isInside(MenuNodeId id, MenuNodeId ancestor) const
{
    // The walk starts at id itself, so an item counts as inside itself; this makes drop refuse an
    // item dropped onto itself.
    for (MenuNodeId up = id; up != noMenuNode; up = parent(up))
        if (up == ancestor)
            return true;
    return false;
}

MenuNodeId MenuTree::shownAbove(MenuNodeId id) const
{
    // Builds the whole display order, so each call is linear in the size of the menu.
    const QList<MenuNodeId> order = displayOrder();
    const qsizetype at = order.indexOf(id);
    // The first item shown, and a handle not in the tree, both give noMenuNode.
    return at > 0 ? order.at(at - 1) : noMenuNode;
}

QString MenuTree::newCaption() const
{
    // Example: with three items the new one is named "NewMenu_3", because the count is taken
    // before the new node is created.
    return QStringLiteral("NewMenu_") + QString::number(count());
}

QString MenuTree::validSelection(MenuNodeId selected) const
{
    if (isEmpty())
        return QStringLiteral("There are no items in the list!");
    if (!contains(selected))
        return QStringLiteral("You must select an item!");
    return {};
}

// --- the commands ------------------------------------------------------------------------------

MenuEdit MenuTree::addGroup(MenuNodeId selected)
{
    // The group goes to the end of the selected item's level, or of the top level when no valid
    // item is selected; it never becomes a child.
    const MenuNodeId parent = contains(selected) ? m_nodes[selected].parent : noMenuNode;
    const MenuNodeId id = create(newCaption(), newGroupData());
    attach(id, parent, -1);
    return {true, id, {}};
}

MenuEdit MenuTree::addItem(MenuNodeId selected)
{
    MenuNodeId parent = noMenuNode;
    // On an empty menu the first item goes to the top level without any selection. Otherwise a
    // selection is required, and the new item becomes the selected item's last child.
    if (!isEmpty()) {
        if (const QString message = validSelection(selected); !message.isEmpty())
            return {false, selected, message};
        parent = selected;
    }
    const MenuNodeId id = create(newCaption(), newItemData());
    attach(id, parent, -1);
    return {true, id, {}};
}

bool MenuTree::deleteNeedsConfirmation(MenuNodeId selected) const
{
    return !children(selected).isEmpty();
}

MenuEdit MenuTree::remove(MenuNodeId selected)
{
    if (const QString message = validSelection(selected); !message.isEmpty())
        return {false, selected, message};
    // Taken before detaching, while the item is still in the display order. Removing the first
    // item shown gives noMenuNode, so nothing is selected afterwards.
    const MenuNodeId above = shownAbove(selected);
    detach(selected);
    // Erases the item and every item under it.
    eraseSubtree(selected);
    return {true, above, {}};
}

MenuEdit MenuTree::indent(MenuNodeId selected)
{
    if (const QString message = validSelection(selected); !message.isEmpty())
        return {false, selected, message};
    const MenuNodeId above = shownAbove(selected);
    // Above is either the item's parent (nothing to do) or the last item under its previous
    // sibling, which is as deep or deeper.
    if (above == noMenuNode || depth(above) < depth(selected))
        return {false, selected, {}};
    const QList<MenuNodeId> &level = siblingsOf(selected);
    const qsizetype at = level.indexOf(selected);
    const MenuNodeId newParent =
        at > 0 ? level.at(at - 1) : (at + 1 < level.size() ? level.at(at + 1) : noMenuNode);
    if (newParent == noMenuNode)
        return {false, selected, QStringLiteral("There is nothing to indent this item beneath!")};
    detach(selected);
    // The item becomes the last child of the sibling it went beneath, keeping its own children.
    attach(selected, newParent, -1);
    return {true, selected, {}};
}

MenuEdit MenuTree::outdent(MenuNodeId selected)
{
    if (const QString message = validSelection(selected); !message.isEmpty())
        return {false, selected, message};
    // The first item shown is the first top-level item, so it is refused without a message.
    if (displayOrder().constFirst() == selected)
        return {false, selected, {}};
    const MenuNodeId oldParent = parent(selected);
    if (oldParent == noMenuNode)
        return {false, selected, QStringLiteral("This item is already fully outdented!")};
    detach(selected);
    // The item moves to the end of its grandparent's children; when the parent was top level,
    // parent() gives noMenuNode and the item goes to the end of the top level.
    attach(selected, parent(oldParent), -1);
    return {true, selected, {}};
}

MenuEdit MenuTree::moveUp(MenuNodeId selected)
{
    if (const QString message = validSelection(selected); !message.isEmpty())
        return {false, selected, message};
    const MenuNodeId above = shownAbove(selected);
    if (above == noMenuNode)
        return {false, selected, {}};
    // Detached first, so the index of above is taken in a list without the item. Example: with
    // siblings [A, B, C] and B selected, above is A, and B goes to index 0, giving [B, A, C]. When
    // above is the parent, the item moves out to the parent's level, just in front of it.
    detach(selected);
    const MenuNodeId level = parent(above);
    attach(selected, level, siblingsOf(above).indexOf(above));
    return {true, selected, {}};
}

MenuEdit MenuTree::moveDown(MenuNodeId selected)
{
    if (const QString message = validSelection(selected); !message.isEmpty())
        return {false, selected, message};
    const QList<MenuNodeId> order = displayOrder();
    const qsizetype at = order.indexOf(selected);
    // The last item shown cannot move down.
    if (at + 1 >= order.size())
        return {false, selected, {}};
    // When only one item follows, moving that item up in front of the selected one has the same
    // effect; the selection stays on the selected item.
    if (at + 2 == order.size()) {
        MenuEdit edit = moveUp(order.constLast());
        edit.select = selected;
        return edit;
    }
    // The item goes in front of the item shown two below it, which places it after the next item
    // shown, at the target's level.
    const MenuNodeId target = order.at(at + 2);
    // A target under the selected item would move along with it, so the command is refused.
    if (isInside(target, selected))
        return {false, selected, {}};
    detach(selected);
    attach(selected, parent(target), siblingsOf(target).indexOf(target));
    return {true, selected, {}};
}

MenuEdit MenuTree::drop(MenuNodeId dragged, MenuNodeId target, MenuDrop where)
{
    if (!contains(dragged))
        return {false, dragged, {}};
    // Dropping on empty space needs no target: the item goes to the end of the top level.
    if (where == MenuDrop::EmptySpace) {
        detach(dragged);
        attach(dragged, noMenuNode, -1);
        return {true, dragged, {}};
    }
    // Dropping onto the item itself or onto one of its descendants would put it inside its own
    // subtree, so the drop is refused.
    if (!contains(target) || isInside(target, dragged))
        return {false, dragged, {}};
    detach(dragged);
    // OnItem makes the item the target's last child; InFront puts it just before the target at the
    // target's level, with the index taken after detaching.
    if (where == MenuDrop::OnItem)
        attach(dragged, target, -1);
    else
        attach(dragged, parent(target), siblingsOf(target).indexOf(target));
    return {true, dragged, {}};
}

} // namespace kivo::webdesigner
