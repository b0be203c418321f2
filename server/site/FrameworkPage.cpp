/*
 * Builds the HTML of the web framework's pages from a parsed design. menuItemAt turns one raw menu
 * line into a MenuItem and decodes its Base64 fields. menuTreeHtml nests those items under the
 * parents that format::menuParents reports, and itemContentHtml or reportItemHtml fill the content
 * area. frameworkPageHtml puts either the sign-in form or the menu and content under a header with
 * the title, layout class and logos. Text from the design is HTML-escaped, but the design's login
 * HTML, the report form and result, and the caller's content go in as given. Home and custom HTML
 * are never inlined: designHtmlFrame points a sandboxed iframe at the page's own address with
 * "&frame=", and that answer carries designHtmlHeaders.
 */
#include "server/site/FrameworkPage.h"

#include "src/format/Encoders.h"

#include <QRegularExpression>
#include <QUrl>

#include <functional>

namespace kivo::server {

namespace {

QString escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

// Reads field `at` of the entry's data list as strict Base64. An index past the list reads as an
// empty string through value(). Bytes that fail to decode, or that are not well-formed UTF-8, give
// an empty string rather than partly decoded text.
QString decodedEntry(const QStringList &data, int at)
{
    const auto bytes = QByteArray::fromBase64Encoding(data.value(at).trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    return bytes && format::isWellFormedUtf8(*bytes) ? QString::fromUtf8(*bytes) : QString();
}

// Maps the numeric type field to a kind. Any other number, and text that does not parse (toInt
// gives 0), gives None, which the menu shows as a plain group heading without a link.
MenuItemKind kindOf(const QString &type)
{
    switch (type.trimmed().toInt()) {
    case 1:
        return MenuItemKind::QorAbap;
    case 2:
        return MenuItemKind::WebGui;
    case 3:
        return MenuItemKind::CustomHtml;
    default:
        return MenuItemKind::None;
    }
}

// Only absolute http or https URLs with a host pass, and the scheme may be in either case. For
// example, "javascript:alert(1)" and "/relative" both give false, so callers show a disabled entry
// or a text logo instead of a link or image.
bool isWebAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The attribute starts with a blank so it can follow a tag name or href directly. An empty hint
// gives nothing, so no empty title attribute is written.
QString titleAttribute(const QString &hint)
{
    return hint.isEmpty() ? QString() : QStringLiteral(" title=\"%1\"").arg(escaped(hint));
}

// The design's HTML in a frame of its own: the frame's address answers with designHtmlHeaders.
QString designHtmlFrame(const QString &address, const QString &frame, const QString &title)
{
    // The src is the page address plus "&frame=" and the frame name, for example
    // "?id=ACME/abc&frame=home" or "...&frame=3". The sandbox leaves out allow-same-origin, so the
    // framed HTML runs in an opaque origin. The whole src is escaped once, which turns "&" into
    // "&amp;"; the browser decodes it back when it reads the attribute.
    return QStringLiteral("<iframe class=\"swf_frame\" title=\"%1\" src=\"%2\" "
                          "sandbox=\"allow-scripts allow-forms allow-popups allow-modals\"></iframe>")
        .arg(escaped(title), escaped(address + QStringLiteral("&frame=") + frame));
}

// QOR ABAP and custom HTML entries link to the entry's page within this design. A WebGUI entry
// opens its URL in a new tab only when isWebAddress accepts it; otherwise it is greyed-out text. A
// None entry falls out of the switch and becomes a bold group heading.
QString menuEntryHtml(const MenuItem &item, const QString &address)
{
    const QString caption = escaped(item.caption);
    const QString title = titleAttribute(item.hint);
    switch (item.kind) {
    case MenuItemKind::QorAbap:
    case MenuItemKind::CustomHtml:
        return QStringLiteral("<a href=\"%1\"%2>%3</a>")
            .arg(escaped(designItemAddress(address, item.index)), title, caption);
    case MenuItemKind::WebGui:
        if (isWebAddress(item.webguiUrl))
            return QStringLiteral("<a href=\"%1\" target=\"_blank\" rel=\"noopener noreferrer\"%2>%3</a>")
                .arg(escaped(item.webguiUrl.trimmed()), title, caption);
        return QStringLiteral("<span class=\"swf_disabled\"%1>%2</span>").arg(title, caption);
    case MenuItemKind::None:
        break;
    }
    return QStringLiteral("<span class=\"swf_group\"%1>%2</span>").arg(title, caption);
}

// A logo that is a web address becomes an image. Other non-blank text is shown as bold text. A
// blank logo gives no markup, so an unused logo slot leaves the header unchanged.
QString logoHtml(const QString &logo)
{
    if (isWebAddress(logo))
        return QStringLiteral("<img class=\"swf_logo\" src=\"%1\" alt=\"\">").arg(escaped(logo.trimmed()));
    if (logo.trimmed().isEmpty())
        return {};
    return QStringLiteral("<span class=\"swf_logo\">%1</span>").arg(escaped(logo.trimmed()));
}

// Keeps only letters, digits, "_" and "-", so the name cannot close the class attribute. A
// built-in name in any case gives its lower-case form: "Layout-2" gives "layout-2". An unknown
// name is added after the first built-in layout: "mine" gives "layout-1 mine". A name that is
// empty after stripping gives just "layout-1".
QString layoutClasses(const QString &layout)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    QString name = layout.trimmed();
    name.remove(unsafe);
    if (builtInLayouts().contains(name, Qt::CaseInsensitive))
        return name.toLower();
    return name.isEmpty() ? builtInLayouts().first() : builtInLayouts().first() + QLatin1Char(' ') + name;
}

// The frame's only stylesheet, placed in a style element. The layout-2 rules stack the menu above
// the content and lay its top-level entries out in a wrapping row.
const char *const kStyle = R"css(
body{margin:0;font-family:sans-serif;color:#1d2733;background:#f4f6f8}
.swf_header{display:flex;align-items:center;gap:12px;padding:8px 16px;background:#25466e;color:#fff}
.swf_header h1{font-size:1.4em;margin:0;flex:1}
img.swf_logo{max-height:40px}
span.swf_logo{font-weight:bold}
.swf_login{max-width:520px;margin:32px auto;background:#fff;padding:16px 24px;border:1px solid #c9d1da}
.swf_message{color:#a40000}
.swf_body{display:flex;min-height:calc(100vh - 60px)}
.swf_nav{width:260px;background:#fff;border-right:1px solid #c9d1da;padding:8px 12px}
.swf_nav ul{list-style:none;margin:0;padding-left:16px}
.swf_nav>ul{padding-left:0}
.swf_nav li{margin:4px 0}
.swf_nav a{color:#1f5fa8;text-decoration:none}
.swf_current>a{font-weight:bold}
.swf_group{font-weight:bold;color:#3a4654}
.swf_disabled{color:#7a8591}
.swf_account{font-size:.9em;color:#55606c;margin-top:20px}
.swf_content{flex:1;padding:12px 20px}
.swf_frame{width:100%;height:75vh;border:1px solid #c9d1da;background:#fff}
.layout-2 .swf_body{flex-direction:column}
.layout-2 .swf_nav{width:auto;border-right:0;border-bottom:1px solid #c9d1da}
.layout-2 .swf_nav>ul{display:flex;flex-wrap:wrap;gap:20px}
)css";

// The fallback when the design has no active, non-blank login HTML. It posts back to the design's
// own address. Its field names "username" and "password" are among those Site::designPage
// recognises as a sign-in attempt.
QString plainSignInForm(const QString &address)
{
    return QStringLiteral(
               "<h2>Sign in</h2>\r\n<form method=\"post\" action=\"%1\" class=\"swf_login_form\">\r\n"
               "<p><label>E-mail <input type=\"text\" name=\"username\" id=\"qor_email\" "
               "autocomplete=\"username\"></label></p>\r\n"
               "<p><label>Password <input type=\"password\" name=\"password\" id=\"qor_password\" "
               "autocomplete=\"current-password\"></label></p>\r\n"
               "<p><input type=\"submit\" id=\"qor_sign_in\" value=\"Sign in\"></p>\r\n</form>\r\n")
        .arg(escaped(address));
}

} // namespace

// The first entry is also the fallback in layoutClasses, so the order matters.
QStringList builtInLayouts()
{
    return {QStringLiteral("layout-1"), QStringLiteral("layout-2")};
}

// The bounds check lets callers use nullopt as the test for "no such entry". The caption is taken
// as stored. Hint, WebGUI URL and custom HTML are Base64-decoded, while type, source, output and
// hidden are read as trimmed plain text.
std::optional<MenuItem> menuItemAt(const format::WebDesign &design, qsizetype index)
{
    if (index < 0 || index >= design.menu.size())
        return std::nullopt;
    const format::WebMenuEntry &entry = design.menu.at(index);
    namespace data = format::WebMenuData;
    MenuItem item;
    item.index = index;
    item.caption = entry.caption;
    item.kind = kindOf(entry.data.value(data::type));
    item.hint = decodedEntry(entry.data, data::hint);
    item.source = entry.data.value(data::source).trimmed();
    // Only a case-insensitive "text" gives "text"; any other value, including an empty one, gives
    // "html".
    item.output =
        entry.data.value(data::output).trimmed().compare(QLatin1String("text"), Qt::CaseInsensitive) == 0
            ? QStringLiteral("text")
            : QStringLiteral("html");
    item.webguiUrl = decodedEntry(entry.data, data::webgui);
    item.customHtml = decodedEntry(entry.data, data::html);
    const QString hidden = entry.data.value(data::hidden).trimmed();
    // Any non-zero integer or a case-insensitive "true" hides the entry; values such as "yes" or
    // "false" leave it visible.
    item.hidden = hidden.toInt() != 0 || hidden.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    return item;
}

// Only the ID is percent-encoded. A Base64 ID "ab+/c=" becomes "ab%2B%2Fc%3D", so its "/" is not
// confused with the slash after the folder and its "+" is not read back as a blank. The folder
// goes in unchanged.
QString designAddress(const QString &folder, const QString &id)
{
    return QStringLiteral("?id=") + folder + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// Appends with "&" because every design address already starts its query with "?id=".
QString designItemAddress(const QString &address, qsizetype index)
{
    return address + QStringLiteral("&item=") + QString::number(index);
}

// First sorts each menu line under its parent's index, putting negative parents at the top level
// and skipping lines marked droppedMenuEntry. Then it renders the lists recursively from the top
// level down.
QString menuTreeHtml(const format::WebDesign &design, const QString &address, qsizetype current)
{
    const QList<qsizetype> parents = format::menuParents(design.menu);
    QList<QList<qsizetype>> children(design.menu.size());
    QList<qsizetype> topLevel;
    for (qsizetype i = 0; i < parents.size(); ++i) {
        if (parents[i] == format::droppedMenuEntry)
            continue;
        (parents[i] < 0 ? topLevel : children[parents[i]]).append(i);
    }
    // Entries hang under entries that come before them, so this ends.
    const std::function<QString(const QList<qsizetype> &)> list = [&](const QList<qsizetype> &entries) {
        QString html;
        for (const qsizetype i : entries) {
            const MenuItem item = *menuItemAt(design, i);
            // Skipping a hidden entry also skips the recursion into its children, so its whole
            // subtree leaves the menu.
            if (item.hidden)
                continue;
            // The current entry's li gets swf_current, which the stylesheet uses to bold its link.
            html += (i == current ? QStringLiteral("<li class=\"swf_current\">") : QStringLiteral("<li>")) +
                    menuEntryHtml(item, address) + list(children[i]) + QStringLiteral("</li>\r\n");
        }
        // A list whose entries are all hidden gives an empty string, not an empty ul.
        return html.isEmpty() ? QString() : QStringLiteral("<ul>\r\n") + html + QStringLiteral("</ul>");
    };
    return list(topLevel);
}

// An index with no menu line, such as -1 for the home page, shows the home frame when the design's
// home is active and non-blank. Otherwise it shows a prompt to pick an entry.
QString itemContentHtml(const format::WebDesign &design, const QString &address, qsizetype index)
{
    const std::optional<MenuItem> item = menuItemAt(design, index);
    if (!item) {
        if (design.homeActive && !design.homeHtml.trimmed().isEmpty())
            return designHtmlFrame(address, QStringLiteral("home"), QStringLiteral("Home"));
        return QStringLiteral("<p>Pick an entry from the menu.</p>");
    }
    QString html = QStringLiteral("<h2>%1</h2>\r\n").arg(escaped(item->caption));
    switch (item->kind) {
    case MenuItemKind::CustomHtml:
        // The custom HTML is not placed here: the frame loads it from "&frame=N", where N is this
        // entry's index.
        return html + designHtmlFrame(address, QString::number(index), item->caption);
    case MenuItemKind::WebGui:
        if (isWebAddress(item->webguiUrl))
            return html + QStringLiteral("<p><a href=\"%1\" target=\"_blank\" rel=\"noopener noreferrer\">"
                                         "Open %2</a></p>")
                              .arg(escaped(item->webguiUrl.trimmed()), escaped(item->caption));
        return html + QStringLiteral("<p class=\"swf_message\">This entry has no web address to open.</p>");
    // QOR ABAP and group entries end up with only the caption heading and an escaped hint. The
    // caller gives a signed-in QOR ABAP entry reportItemHtml instead of this.
    case MenuItemKind::QorAbap:
    case MenuItemKind::None:
        break;
    }
    return item->hint.isEmpty() ? html : html + QStringLiteral("<p>%1</p>").arg(escaped(item->hint));
}

// A content-area fragment that matches reportPageHtml, except that it posts to `action`, the
// entry's own address. Only the title and message are escaped; view.form and view.result are
// inserted as HTML.
QString reportItemHtml(const QString &action, const ReportPageView &view)
{
    QString html = QStringLiteral("<h2>%1</h2>\r\n").arg(escaped(view.title));
    if (!view.form.isEmpty())
        html +=
            QStringLiteral("<form method=\"post\" action=\"%1\">\r\n").arg(escaped(action)) + view.form +
            QStringLiteral("\r\n<p><input type=\"submit\" id=\"qor_run\" value=\"Run\"></p>\r\n</form>\r\n");
    if (!view.message.isEmpty())
        html += QStringLiteral("<p class=\"swf_message\">%1</p>\r\n").arg(escaped(view.message));
    if (!view.result.isEmpty())
        html +=
            QStringLiteral("<div class=\"qor_result\">\r\n") + view.result + QStringLiteral("\r\n</div>\r\n");
    return html;
}

QString frameworkPageHtml(const format::WebDesign &design, const FrameworkPageView &view)
{
    // A blank design title falls back to "Web framework"; a non-blank one is used as it is,
    // untrimmed.
    const QString title = design.title.trimmed().isEmpty() ? QStringLiteral("Web framework") : design.title;
    // All six values go in one arg call, which fills both %1 markers with the escaped title. One
    // call also means a "%2" inside the title is not substituted again.
    QString page =
        QStringLiteral("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>%1</title>"
                       "<style>%2</style></head>\r\n<body class=\"swf %3\">\r\n"
                       "<header class=\"swf_header\">%4<h1 class=\"swf_title\">%1</h1>%5%6</header>\r\n")
            .arg(escaped(title), QString::fromLatin1(kStyle), layoutClasses(design.layout),
                 logoHtml(design.logo1), logoHtml(design.logo2), logoHtml(design.logo3));
    const QString message = view.message.isEmpty()
                                ? QString()
                                : QStringLiteral("<p class=\"swf_message\" id=\"qor_message\">%1</p>\r\n")
                                      .arg(escaped(view.message));
    // Without a signed-in visitor the page holds only the message and a sign-in form: no menu and
    // no content.
    if (!view.signedInAs) {
        // The design's own login HTML is inserted unescaped. frameworkPageHeaders give this page
        // script-src 'none', so scripts in it do not run.
        const bool ownLogin = design.loginActive && !design.loginHtml.trimmed().isEmpty();
        return page + QStringLiteral("<main class=\"swf_login\">\r\n") + message +
               (ownLogin ? design.loginHtml : plainSignInForm(view.address)) +
               QStringLiteral("\r\n</main>\r\n</body></html>\r\n");
    }
    // Sign-out is a POST of qor_sign_out to the design's address, which Site::designPage answers
    // with a sign-out cookie.
    page += QStringLiteral("<div class=\"swf_body\">\r\n<nav class=\"swf_nav\">\r\n") +
            menuTreeHtml(design, view.address, view.item) +
            QStringLiteral("\r\n<form method=\"post\" action=\"%1\" class=\"swf_account\">Signed in as %2 "
                           "<button type=\"submit\" name=\"qor_sign_out\" value=\"1\" id=\"qor_sign_out\">"
                           "Sign out</button></form>\r\n</nav>\r\n")
                .arg(escaped(view.address), escaped(*view.signedInAs));
    return page + QStringLiteral("<main class=\"swf_content\">\r\n") + message + view.content +
           QStringLiteral("\r\n</main>\r\n</div>\r\n</body></html>\r\n");
}

QString frameworkNoticePage(const QString &title, const QString &text)
{
    return QStringLiteral(
               "<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\r\n"
               "<body>\r\n<h1>%1</h1>\r\n<p>%2</p>\r\n</body></html>\r\n")
        .arg(escaped(title), escaped(text));
}

// script-src 'none' also covers the design's login HTML inside the frame. frame-src 'self' allows
// only the site's own design frames, form-action 'self' keeps form posts on the site,
// frame-ancestors 'none' stops other pages from framing it, and no-store keeps signed-in pages out
// of caches.
HeaderList frameworkPageHeaders()
{
    return {
        {"Content-Security-Policy",
         "default-src 'none'; script-src 'none'; style-src * 'unsafe-inline'; img-src * data:; "
         "font-src * data:; frame-src 'self'; form-action 'self'; base-uri 'none'; frame-ancestors 'none'"},
        {"Referrer-Policy", "same-origin"},
        {"X-Content-Type-Options", "nosniff"},
        {"Cache-Control", "no-store"}};
}

// The CSP sandbox without allow-same-origin gives this response an opaque origin even when it is
// opened directly instead of through the iframe. frame-ancestors 'self' lets only the site frame
// it.
HeaderList designHtmlHeaders()
{
    return {{"Content-Security-Policy",
             "sandbox allow-scripts allow-forms allow-popups allow-modals; frame-ancestors 'self'"},
            {"Referrer-Policy", "same-origin"},
            {"X-Content-Type-Options", "nosniff"},
            {"Cache-Control", "no-store"}};
}

} // namespace kivo::server
