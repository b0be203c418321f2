/*
 * Builds the menu tree from MENU lines (caption~level) and the MENU-DATA records at the same
 * index, and maps a node to the action it opens. createMenuTree walks the lines in order and picks
 * each visible node's parent from the level of the last node added. It stops at the first bad line
 * and records that line's 1-based number. menuActionFor reads a node's kind and command, and
 * describeMenuTree prints the tree indented by level.
 */
#include "src/shell/MenuTree.h"

#include "src/format/Encoders.h"
#include "src/format/StrictSplit.h"

#include <functional>
#include <optional>

namespace kivo {

namespace {

const QChar kSep = QLatin1Char('~');

// The hidden flag of a record: a boolean word or a number; anything else is a bad record.
std::optional<bool> parseFlag(const QString &text)
{
    // "TRUE" gives true, " 0 " gives false, "2" gives true, and "yes" gives nullopt.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n != 0;
}

QString fieldOf(const QStringList &record, int number)
{
    // Fields are numbered from 1, and a missing field gives an empty string.
    return record.size() >= number ? record.at(number - 1) : QString();
}

} // namespace

MenuTree createMenuTree(const QStringList &menu, const QStringList &menuData)
{
    MenuTree tree;
    int last = -1;
    // The loop breaks right after a failure, so the nodes built before the bad line stay in the
    // tree.
    auto fail = [&](qsizetype i, const QString &why) {
        tree.errorLine = int(i + 1);
        tree.error = why;
    };
    for (qsizetype i = 0; i < menu.size(); ++i) {
        const QStringList fields = format::splitStrict(menu.at(i), kSep);
        if (fields.size() < 2) {
            fail(i, QStringLiteral("menu line has fewer than two fields"));
            break;
        }
        bool levelOk = false;
        const int level = fields.at(1).trimmed().toInt(&levelOk);
        if (!levelOk) {
            fail(i, QStringLiteral("level '%1' is not an integer").arg(fields.at(1)));
            break;
        }
        if (i >= menuData.size()) {
            fail(i, QStringLiteral("no MENU-DATA line for this menu line"));
            break;
        }
        const QStringList record = format::splitStrict(menuData.at(i), kSep);
        // The hidden flag is the seventh field. A record with fewer fields counts as shown.
        if (record.size() >= 7) {
            const auto hidden = parseFlag(record.at(6));
            if (!hidden) {
                fail(i, QStringLiteral("hidden field '%1' is not a boolean").arg(record.at(6)));
                break;
            }
            if (*hidden)
                continue;
        }

        // Level 0 makes a root. A deeper level than the last node makes its child, and the same
        // level makes a sibling. A shallower level searches the last node's ancestors, at most its
        // level minus one steps, for one at the same level and shares that ancestor's parent. For
        // example, levels 0,1,2,1 make the fourth line a child of the first.
        int parent = -2; // -2: not added
        if (level == 0) {
            parent = -1;
        } else if (level > 0 && last >= 0) {
            const MenuNode &p = tree.nodes.at(last);
            if (p.level < level) {
                parent = last;
            } else if (p.level == level) {
                parent = p.parent;
            } else {
                int up = p.parent;
                for (int steps = 0; up >= 0 && steps < p.level - 1; ++steps) {
                    if (tree.nodes.at(up).level == level) {
                        parent = tree.nodes.at(up).parent;
                        break;
                    }
                    up = tree.nodes.at(up).parent;
                }
            }
        }
        // A line whose parent cannot be found is skipped without an error, such as a first line at
        // level 1, a negative level, or a shallower level with no matching ancestor.
        if (parent == -2)
            continue;

        MenuNode node;
        node.caption = fields.at(0);
        node.level = level;
        node.record = record;
        node.parent = parent;
        tree.nodes.append(node);
        // last moves only when a node is added, so hidden and skipped lines never become parents.
        last = int(tree.nodes.size() - 1);
        if (parent < 0)
            tree.roots.append(last);
        else
            tree.nodes[parent].children.append(last);
    }
    return tree;
}

MenuAction menuActionFor(const MenuTree &tree, int node, const QStringList &menu, const QStringList &menuData)
{
    MenuAction action;
    if (node < 0 || node >= tree.nodes.size())
        return action;
    const MenuNode &n = tree.nodes.at(node);
    QStringList record = n.record;
    // For a short record, the MENU-DATA line of the first MENU line that contains the caption as a
    // substring is used instead. If there is no such line, the short record stays.
    if (record.size() < 6) {
        for (qsizetype i = 0; i < menu.size(); ++i) {
            if (menu.at(i).contains(n.caption)) {
                if (i < menuData.size())
                    record = format::splitStrict(menuData.at(i), kSep);
                break;
            }
        }
    }
    // An empty record leaves the default action.
    if (record.isEmpty())
        return action;

    action.tabCaption =
        n.parent < 0 ? n.caption : tree.nodes.at(n.parent).caption + QLatin1Char('-') + n.caption;
    action.command = fieldOf(record, 8);
    const QString kind = record.at(0);
    // Kind "0" opens a tool and "3" is under development. Any other kind is a web page whose
    // template is the decoded sixth field.
    if (kind == QLatin1String("0")) {
        action.kind = MenuAction::Kind::Tool;
    } else if (kind == QLatin1String("3")) {
        action.kind = MenuAction::Kind::UnderDevelopment;
    } else {
        action.kind = MenuAction::Kind::WebPage;
        action.pageTemplate = format::decodeBase64Passes(fieldOf(record, 6), 0);
    }
    return action;
}

QString describeMenuTree(const MenuTree &tree)
{
    QString out;
    // Held in a std::function so the lambda can call itself for the children.
    std::function<void(int)> walk = [&](int index) {
        const MenuNode &n = tree.nodes.at(index);
        const QString kind = n.record.value(0);
        const QString kindName = kind == QLatin1String("0")   ? QStringLiteral("tool")
                                 : kind == QLatin1String("3") ? QStringLiteral("under development")
                                                              : QStringLiteral("web page");
        // Indents two spaces per level, for example "  Logon  [tool] SAP_CONNECTION".
        out += QString(n.level * 2, QLatin1Char(' ')) + n.caption + QStringLiteral("  [") + kindName +
               QStringLiteral("] ") + fieldOf(n.record, 8) + QLatin1Char('\n');
        for (int c : n.children)
            walk(c);
    };
    for (int r : tree.roots)
        walk(r);
    return out;
}

} // namespace kivo
