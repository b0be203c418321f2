#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The web framework design: what the designer stores in the repository, uploads to the
// framework and what the framework's pages read back to show it. Both sides share this
// reader and writer so that they agree on the sections and their lines.
namespace kivo::format {

// One menu line: the caption, its depth (0 for the top level) and its data entries (type,
// hint, ABAP source, output, WebGUI URL, custom HTML, hidden flag, page ID; see WebMenuData).
struct WebMenuEntry
{
    QString caption;
    int depth = 0;
    QStringList data;

    bool operator==(const WebMenuEntry &) const = default;
};

// The positions in a menu entry's data list.
namespace WebMenuData {
inline constexpr int type = 0;   // "0" none, "1" QOR ABAP, "2" SAP WebGUI, "3" custom HTML
inline constexpr int hint = 1;   // Base64
inline constexpr int source = 2; // an ABAP source object's name
inline constexpr int output = 3; // "html" or "text"
inline constexpr int webgui = 4; // Base64 of the URL
inline constexpr int html = 5;   // Base64 of the custom HTML
inline constexpr int hidden = 6; // "-1" or "0"
inline constexpr int pageId = 7; // free text
} // namespace WebMenuData

struct WebDesign
{
    QString layout;
    QString title;
    QString logo1;
    QString logo2;
    QString logo3;
    QStringList attributeLines; // the object attributes, carried as they stand
    QString frameworkUrl;
    QString connectionName;
    QString token;
    QString gateway; // the default access to the gateway
    QString client;
    QString email;
    QString password;
    bool automaticLogin = false;
    QList<WebMenuEntry> menu; // display order: parents before their children
    QString homeHtml;
    bool homeActive = false;
    QString loginHtml;
    bool loginActive = false;

    bool operator==(const WebDesign &) const = default;
};

struct WebDesignReading
{
    WebDesign design;
    QString error; // why the document cannot be read; empty when it can

    bool ok() const { return error.isEmpty(); }
};

// Reads a design document. A section the document lacks leaves the value of `base` as it
// is (a screen passes its reset state). Errors: a flag that is neither a number nor
// "True"/"False", a menu depth that is not a whole number, fewer "[MENU-DATA]" lines than
// "[MENU]" lines, a page or password line that is not Base64.
WebDesignReading readWebDesign(const QString &text, const WebDesign &base = {});

// The document, every line ended by CR LF.
QString writeWebDesign(const WebDesign &design);

// The menu line "caption~depth~" and its reading: the depth is the field before the closing
// "~", so a caption may hold "~" itself. Nothing when the depth is not a whole number (0 or more).
struct MenuLine
{
    QString caption;
    int depth = 0;
};
QString writeMenuLine(const QString &caption, int depth);
std::optional<MenuLine> readMenuLine(const QString &line);
// The data line: every entry followed by "~". Reading it gives the entries back: the empty
// field after the closing "~" is not an entry.
QString writeMenuDataLine(const QStringList &data);
QStringList readMenuDataLine(const QString &line);

// The menu's tree from its flat list: for each entry, the index of its parent entry, -1 for
// the top level, or droppedMenuEntry. A depth deeper than the previous entry's makes a child
// of that entry, however much deeper; the same depth a sibling; a smaller depth a sibling of
// the previous entry's ancestor at that depth. An entry deeper than 0 while there is nothing
// yet to hang it under (the first line) is dropped.
inline constexpr qsizetype droppedMenuEntry = -2;
QList<qsizetype> menuParents(const QList<WebMenuEntry> &menu);

} // namespace kivo::format
