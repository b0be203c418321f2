#pragma once

#include "server/site/ReportPage.h"
#include "src/format/WebDesignDocument.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

// The pages of the web framework that show a stored design: the frame with title, layout and
// logos, the sign-in page, the menu tree and what its entries open. Pure text work; reading
// the store, signing in and running reports are the caller's.
//
// A design's own HTML (login, home, custom entries) is served only on that design's pages.
// The login HTML is part of the frame, where no script runs; the home page and custom entries
// are served at addresses of their own and shown in frames that run them in an origin of
// their own, so their scripts never read the site's pages or act with its sign-ins.
namespace kivo::server {

enum class MenuItemKind { None, QorAbap, WebGui, CustomHtml };

struct MenuItem
{
    qsizetype index = 0; // its line in the design's menu, which is also its address
    QString caption;
    MenuItemKind kind = MenuItemKind::None;
    QString hint;
    QString source; // the ABAP report a QOR ABAP entry runs
    QString output; // "html" or "text"
    QString webguiUrl;
    QString customHtml;
    bool hidden = false;
};

// Line `index` of the design's menu with its Base64 entries decoded; an entry that is not
// Base64 of UTF-8 reads as empty. Nothing when there is no such line.
std::optional<MenuItem> menuItemAt(const format::WebDesign &design, qsizetype index);

// The page's own address, "?id=FOLDER/ID", the ID escaped so that it survives a link.
QString designAddress(const QString &folder, const QString &id);

// The address of a menu entry's page.
QString designItemAddress(const QString &address, qsizetype index);

// The menu tree as nested lists in the design's order. Hidden entries, the entries beneath
// them and lines the tree drops are left out. `address` is the page's own address.
QString menuTreeHtml(const format::WebDesign &design, const QString &address, qsizetype current);

// What the content area shows for the home page (item -1) and the entries that need nothing
// from the store: a frame for the home page and custom HTML, the WebGUI link, a plain entry's
// caption. A QOR ABAP entry's content is reportItemHtml.
QString itemContentHtml(const format::WebDesign &design, const QString &address, qsizetype item);

// A QOR ABAP entry: its report's selection form posting to `action`, the message, the output.
QString reportItemHtml(const QString &action, const ReportPageView &view);

// The layouts the frame knows; any other name is laid out as the first one.
QStringList builtInLayouts();

struct FrameworkPageView
{
    QString address;                   // the design's own address
    std::optional<QString> signedInAs; // the visitor's e-mail; none: the sign-in page
    QString message;                   // plain text, e.g. why a sign-in failed
    qsizetype item = -1;               // the entry shown; -1 for the home page
    QString content;                   // the content area's HTML (signed in only)
};
// The whole page: title, layout, logos, then the sign-in page or the menu and the content.
QString frameworkPageHtml(const format::WebDesign &design, const FrameworkPageView &view);

// A short page for what cannot be shown (no such design, a design that cannot be read).
QString frameworkNoticePage(const QString &title, const QString &text);

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;
// The frame: no script, forms post only to the site, no other site frames it.
HeaderList frameworkPageHeaders();
// A design's home page or custom HTML: scripts run, but in an origin of their own.
HeaderList designHtmlHeaders();

} // namespace kivo::server
