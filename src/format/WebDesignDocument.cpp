/*
 * Reads and writes the web-design document. It is a body opened by the designer tag, then header
 * lines and padding, then tagged sections for the attributes, framework URL, connection, logon,
 * menu, menu data and the two pages. DesignText splits the text once and locates the attribute
 * section, whose bounds then go into every other section lookup. readWebDesign starts from a base
 * design, overwrites only what non-empty sections supply, and keeps the first error it meets.
 * writeWebDesign emits every section in one fixed order. menuParents turns the flat menu's depths
 * into parent indices.
 */
#include "src/format/WebDesignDocument.h"

#include "src/format/DocumentValues.h"
#include "src/format/Encoders.h"
#include "src/format/Sections.h"

namespace kivo::format {

namespace {

const QString designerName = QStringLiteral("SWF-DESIGNER");
const QString attributesName = QStringLiteral("ATTRIBUTES");
const QString swfName = QStringLiteral("SWF");
const QString connectionName = QStringLiteral("CONNECTION");
const QString logonName = QStringLiteral("QOR-LOGON");
const QString menuName = QStringLiteral("MENU");
const QString menuDataName = QStringLiteral("MENU-DATA");
const QString homeName = QStringLiteral("HTML-HOME");
const QString loginName = QStringLiteral("HTML-LOGIN");
const QChar fieldEnd = u'~';
// The password travels Base64-encoded twice.
constexpr int passwordLevel = 1;
// A written header is the five header values plus these four empty lines, so nine lines come
// before the attribute tag.
constexpr int headerPadding = 4;

// An empty list still yields both tags, so writeWebDesign emits every section even when it has
// nothing in it.
QStringList tagged(const QString &name, const QStringList &lines)
{
    return QStringList{u'[' + name + u']'} + lines + QStringList{QStringLiteral("[END-") + name + u']'};
}

// The sections of one document, their tags read from lines of their own; the attribute lines
// are values only, so a description that holds a tag cuts nothing.
class DesignText
{
public:
    // m_attributes is initialised from m_lines, which works only because m_lines is declared first
    // and so is built first.
    explicit DesignText(const QString &text)
        : m_lines(splitLines(text))
        , m_attributes(findWholeLineSection(attributesName, m_lines))
    {
    }

    // The lines between the opening tag and the attribute section; a document without one
    // gives its whole body.
    QStringList header() const
    {
        if (m_attributes.found() && !m_lines.isEmpty())
            return m_lines.mid(1, m_attributes.opening - 1);
        return section(designerName);
    }

    QStringList section(const QString &name) const
    {
        // The attribute section is looked up on its own; every other section gets the attribute
        // bounds passed in.
        return splitLines(name == attributesName ? readDocumentSection(name, m_lines)
                                                 : readDocumentSection(name, m_lines, m_attributes));
    }

private:
    QStringList m_lines;
    SectionBounds m_attributes;
};

QString lineAt(const QStringList &lines, qsizetype index)
{
    // An out-of-range index gives an empty string, so a short section sets its missing values to
    // empty instead of failing.
    return lines.value(index);
}

// A missing line reads as false; a line that is there must be a flag.
bool readFlagLine(const QStringList &lines, qsizetype index, const QString &what, QString &error)
{
    if (index >= lines.size())
        return false;
    const auto flag = readFlag(lines.at(index).trimmed());
    // Only the first error met is recorded, and the value still falls back to false.
    if (!flag && error.isEmpty())
        error =
            QStringLiteral("the %1 \"%2\" is neither a number nor True or False").arg(what, lines.at(index));
    return flag.value_or(false);
}

QString readBase64Line(const QString &line, const QString &what, QString &error)
{
    const auto decoded = decodeBase64Line(line);
    if (!decoded && error.isEmpty())
        error = QStringLiteral("the %1 is not Base64").arg(what);
    return decoded.value_or(QString());
}

// The line is decoded twice to undo the writer's passwordLevel encoding. A failure at either layer
// gives the same message and an empty password.
QString readPassword(const QString &line, QString &error)
{
    const auto once = decodeBase64Line(line);
    const auto twice = once ? decodeBase64Line(*once) : std::nullopt;
    if (!twice && error.isEmpty())
        error = QStringLiteral("the gateway password is not Base64");
    return twice.value_or(QString());
}

QString readMenu(const QStringList &menuLines, const QStringList &dataLines, QList<WebMenuEntry> &menu)
{
    // Extra data lines are ignored. The count is checked before menu is cleared, so on this error
    // the base menu survives.
    if (dataLines.size() < menuLines.size())
        return QStringLiteral("[MENU-DATA] has %1 lines for the %2 lines of [MENU]")
            .arg(dataLines.size())
            .arg(menuLines.size());
    menu.clear();
    menu.reserve(menuLines.size());
    for (qsizetype i = 0; i < menuLines.size(); ++i) {
        const auto line = readMenuLine(menuLines.at(i));
        // A bad depth ends the read with the entries before it already appended to menu.
        if (!line)
            return QStringLiteral("the menu line %1 \"%2\" has no whole-number depth")
                .arg(i + 1)
                .arg(menuLines.at(i));
        menu.append(WebMenuEntry{line->caption, line->depth, readMenuDataLine(dataLines.at(i))});
    }
    return {};
}

} // namespace

QString writeMenuLine(const QString &caption, int depth)
{
    return oneLine(caption) + fieldEnd + QString::number(depth) + fieldEnd;
}

std::optional<MenuLine> readMenuLine(const QString &line)
{
    QStringView rest(line);
    // For "A~B~2~", the closing "~" is chopped and the cut falls at the last "~", giving caption
    // "A~B" and depth 2. "A~2", with no closing "~", reads the same way, and a depth of "-1" or
    // "x" gives nothing.
    if (rest.endsWith(fieldEnd))
        rest.chop(1);
    const qsizetype cut = rest.lastIndexOf(fieldEnd);
    if (cut < 0)
        return std::nullopt;
    bool isNumber = false;
    const int depth = rest.mid(cut + 1).trimmed().toInt(&isNumber);
    if (!isNumber || depth < 0)
        return std::nullopt;
    return MenuLine{rest.left(cut).toString(), depth};
}

QString writeMenuDataLine(const QStringList &data)
{
    QString line;
    for (const QString &entry : data)
        line += oneLine(entry) + fieldEnd;
    return line;
}

// Taking the empty field after the closing "~" as an entry would add one entry at every
// save and load.
QStringList readMenuDataLine(const QString &line)
{
    if (line.isEmpty())
        return {};
    // For "x~y~", split gives "x", "y" and "" and the last is removed; a line without a closing
    // "~" keeps its last field.
    QStringList entries = line.split(fieldEnd);
    if (line.endsWith(fieldEnd))
        entries.removeLast();
    return entries;
}

WebDesignReading readWebDesign(const QString &text, const WebDesign &base)
{
    // The result starts as a copy of base, and each block below writes only when its section is
    // non-empty.
    WebDesignReading reading{base, {}};
    WebDesign &design = reading.design;
    QString &error = reading.error;
    const DesignText document(text);

    const QStringList header = document.header();
    if (!header.isEmpty()) {
        design.layout = lineAt(header, 0);
        design.title = lineAt(header, 1);
        design.logo1 = lineAt(header, 2);
        design.logo2 = lineAt(header, 3);
        design.logo3 = lineAt(header, 4);
    }
    // Unlike the other sections, attributeLines is replaced even when the section is absent.
    design.attributeLines = document.section(attributesName);

    if (const QStringList connection = document.section(connectionName); !connection.isEmpty()) {
        design.connectionName = lineAt(connection, 0).trimmed();
        design.token = lineAt(connection, 1).trimmed();
    }
    if (const QStringList swf = document.section(swfName); !swf.isEmpty())
        design.frameworkUrl = lineAt(swf, 0);
    if (const QStringList logon = document.section(logonName); !logon.isEmpty()) {
        design.gateway = lineAt(logon, 0);
        design.client = lineAt(logon, 1);
        design.email = lineAt(logon, 2);
        design.password = readPassword(lineAt(logon, 3), error);
        design.automaticLogin = readFlagLine(logon, 4, QStringLiteral("automatic-login flag"), error);
    }

    const QStringList menuLines = document.section(menuName);
    const QStringList dataLines = document.section(menuDataName);
    // The menu is read when either list has lines, so data lines with no menu lines clear the base
    // menu to empty.
    if (!menuLines.isEmpty() || !dataLines.isEmpty())
        if (const QString menuError = readMenu(menuLines, dataLines, design.menu);
            !menuError.isEmpty() && error.isEmpty())
            error = menuError;

    if (const QStringList home = document.section(homeName); !home.isEmpty()) {
        design.homeHtml = readBase64Line(lineAt(home, 0), QStringLiteral("home page"), error);
        design.homeActive = readFlagLine(home, 1, QStringLiteral("home page's active flag"), error);
    }
    if (const QStringList login = document.section(loginName); !login.isEmpty()) {
        design.loginHtml = readBase64Line(lineAt(login, 0), QStringLiteral("login page"), error);
        design.loginActive = readFlagLine(login, 1, QStringLiteral("login page's active flag"), error);
    }
    return reading;
}

QString writeWebDesign(const WebDesign &design)
{
    QStringList lines{u'[' + designerName + u']'};
    lines << oneLine(design.layout) << oneLine(design.title) << oneLine(design.logo1) << oneLine(design.logo2)
          << oneLine(design.logo3);
    // These padding lines are what header() reads back as the lines after the five values.
    for (int i = 0; i < headerPadding; ++i)
        lines << QString();
    lines << tagged(attributesName, design.attributeLines);
    lines << tagged(swfName, {oneLine(design.frameworkUrl)});
    lines << tagged(connectionName, {oneLine(design.connectionName), oneLine(design.token)});
    // The password is written with passwordLevel, which readPassword's two decodes must match.
    lines << tagged(logonName,
                    {oneLine(design.gateway), oneLine(design.client), oneLine(design.email),
                     encodeBase64Passes(design.password, passwordLevel), writeFlag(design.automaticLogin)});
    QStringList menuLines, dataLines;
    // One menu line and one data line are written per entry, keeping the two sections the same
    // length, which readMenu pairs by index.
    for (const WebMenuEntry &entry : design.menu) {
        menuLines << writeMenuLine(entry.caption, entry.depth);
        dataLines << writeMenuDataLine(entry.data);
    }
    lines << tagged(menuName, menuLines) << tagged(menuDataName, dataLines);
    lines << tagged(homeName, {encodeBase64Line(design.homeHtml), writeFlag(design.homeActive)});
    lines << tagged(loginName, {encodeBase64Line(design.loginHtml), writeFlag(design.loginActive)});
    lines << QStringLiteral("[END-") + designerName + u']';
    return joinLines(lines);
}

QList<qsizetype> menuParents(const QList<WebMenuEntry> &menu)
{
    // For depths 0, 2, 1, 0, 1 the result is -1, 0, 0, -1, 3. Entry 1 asks for depth 2 and sits at
    // depth 1 under entry 0, entry 2 at depth 1 then becomes its sibling, and entry 4 goes under
    // entry 3.
    QList<qsizetype> parents(menu.size(), droppedMenuEntry);
    QList<int> depths(menu.size(), 0); // where each entry ended up, not the depth it asked for
    qsizetype previous = -1;
    for (qsizetype i = 0; i < menu.size(); ++i) {
        const int wanted = menu.at(i).depth;
        qsizetype parent = -1;
        if (wanted > 0) {
            // A deeper entry before any placed entry stays droppedMenuEntry and does not become
            // previous. Every deeper entry after it is dropped too, until one at depth 0 is
            // placed.
            if (previous < 0)
                continue;
            if (wanted > depths.at(previous)) {
                parent = previous;
            } else {
                qsizetype sibling = previous;
                // This climb stops because wanted is above 0 and every chain of ancestors ends at
                // a depth-0 entry. The entries it reaches were all placed, so their parents are
                // valid indices.
                while (depths.at(sibling) > wanted)
                    sibling = parents.at(sibling);
                parent = parents.at(sibling);
            }
        }
        parents[i] = parent;
        depths[i] = parent < 0 ? 0 : depths.at(parent) + 1;
        previous = i;
    }
    return parents;
}

} // namespace kivo::format
