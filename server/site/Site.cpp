/*
 * Serves the gateway's site. It renders template files from the share folder for each site address
 * and caches them by file stamp. It stores designs and reports uploaded to per-client folders
 * under the data folder, answers the report page, and shows stored web framework designs. page()
 * renders a template twice around stamping its source files, keeps the result only when both
 * renderings used the same files, and reuses a cached page while every stamp still matches.
 * designPage links a design file to DesignSignIns cookies, to the account check of
 * ReportPageServices::signIn and to the FrameworkPage and ReportPage renderers.
 */
#include "server/site/Site.h"

#include "server/core/AtomicFile.h"
#include "server/core/Framing.h"
#include "server/core/TextChecks.h"
#include "server/site/FrameworkPage.h"
#include "server/store/StoreRules.h"
#include "src/format/Encoders.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <array>

#include <sys/stat.h>

namespace kivo::server {

namespace {

// *ok reflects only whether the file opened, so a file that opens but is empty still counts as
// read. The bytes are taken as UTF-8.
QString readFile(const QString &path, bool *ok)
{
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? QString::fromUtf8(file.readAll()) : QString();
}

// Base64 travels in forms; a sender that did not escape "+" turned it into a blank. Only
// text that decodes completely into UTF-8 is taken: anything else would be stored changed.
std::optional<QByteArray> decodeTextField(QString value)
{
    value.replace(QLatin1Char(' '), QLatin1Char('+'));
    auto decoded = decodeBase64Strictly(value.trimmed().toLatin1());
    if (!decoded || !format::isWellFormedUtf8(*decoded))
        return std::nullopt;
    return decoded;
}

// The site speaks the system's text convention whatever editor wrote the templates.
QString withCrLf(QString text)
{
    // First collapses CRLF to LF so existing CRLF does not become CR CR LF, then expands every LF.
    // A lone CR stays as it is.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return text;
}

QString htmlEscape(const QString &text)
{
    return text.toHtmlEscaped();
}

// Shows an uploaded source. Title and body are both escaped, and the body sits in pre so its line
// layout stays.
QString textPage(const QString &title, const QString &body)
{
    return QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                          "<body><h1>%1</h1>\n<pre>%2</pre>\n</body></html>\n")
        .arg(htmlEscape(title), htmlEscape(body));
}

} // namespace

// The file's first two lines, split on CRLF or LF, are the e-mail and the password, each trimmed.
// A missing file, or one with fewer than two lines, leaves both empty.
PublicReaderCredentials readPublicReaderCredentials(const QString &dataFolder)
{
    bool ok = false;
    const QStringList lines = readFile(dataFolder + QStringLiteral("/qor-admin.txt"), &ok)
                                  .split(QRegularExpression(QStringLiteral("\r\n|\n")));
    PublicReaderCredentials credentials;
    if (ok && lines.size() >= 2) {
        credentials.email = lines.at(0).trimmed();
        credentials.password = lines.at(1).trimmed();
    }
    return credentials;
}

// Writes the two LF-terminated lines in the order readPublicReaderCredentials reads them,
// atomically and with permission 0600.
bool writePublicReaderCredentials(const QString &dataFolder, const PublicReaderCredentials &credentials,
                                  QString *error)
{
    const QString text = credentials.email + QLatin1Char('\n') + credentials.password + QLatin1Char('\n');
    return writeFileAtomically(dataFolder + QStringLiteral("/qor-admin.txt"), text.toUtf8(), 0600, error);
}

Site::Site(SiteSettings settings)
    : m_settings(std::move(settings))
{
}

// *sources lists every file the text depends on, including qor-admin.txt even when it is absent,
// so page() can stamp them all.
QString Site::render(const QString &templateName, const QString &siteUrl, QStringList *sources,
                     QString *error) const
{
    const QString siteFolder = m_settings.shareFolder + QStringLiteral("/site/");
    const QString adminFile = m_settings.dataFolder + QStringLiteral("/qor-admin.txt");
    *sources = {siteFolder + templateName, adminFile};
    bool ok = false;
    QString text = withCrLf(readFile(siteFolder + templateName, &ok));
    if (!ok) {
        *error = QStringLiteral("missing site template ") + templateName;
        return {};
    }
    // Page templates inside the menu records travel as one-pass Base64.
    static const QRegularExpression embedded(QStringLiteral("\\{\\{BASE64:([A-Za-z0-9_./-]+)\\}\\}"));
    QRegularExpressionMatch m;
    // Each pass searches again from the start because the replacement changes the text's length.
    // Every embedded file also joins *sources.
    while ((m = embedded.match(text)).hasMatch()) {
        const QString name = m.captured(1);
        sources->append(siteFolder + name);
        QString page =
            name.contains(QLatin1String("..")) ? QString() : withCrLf(readFile(siteFolder + name, &ok));
        // A name containing ".." is handled like a missing template, and nothing is read for it.
        if (!ok || name.contains(QLatin1String(".."))) {
            *error = QStringLiteral("missing site template ") + name;
            return {};
        }
        // The embedded page gets the site address before it is encoded, because after encoding the
        // outer replacements below can no longer find its markers.
        page.replace(QLatin1String("{{SITE_URL}}"), siteUrl);
        text.replace(m.capturedStart(), m.capturedLength(), format::encodeBase64Passes(page, 0));
    }
    const PublicReaderCredentials reader = readPublicReaderCredentials(m_settings.dataFolder);
    text.replace(QLatin1String("{{SITE_URL}}"), siteUrl);
    text.replace(QLatin1String("{{GATEWAY_HOST}}"), gatewayHostFor(siteUrl));
    text.replace(QLatin1String("{{DEMO_CLIENT}}"), m_settings.defaultClient);
    text.replace(QLatin1String("{{ADMIN_USER}}"), reader.email);
    // An empty password stays empty instead of going through encodeSixBit; the plain password is
    // never written into the page.
    text.replace(QLatin1String("{{ADMIN_PASSWORD}}"),
                 reader.password.isEmpty() ? QString() : format::encodeSixBit(reader.password, 2));
    return text;
}

QString Site::gatewayHostFor(const QString &siteUrl) const
{
    // A gateway bound to every interface is reached under the name the browser used.
    const QString &bound = m_settings.gatewayHost;
    if (bound != QLatin1String("0.0.0.0") && bound != QLatin1String("::") && !bound.isEmpty())
        return bound;
    const QString host = QUrl(siteUrl).host();
    return host.isEmpty() ? QStringLiteral("127.0.0.1") : host;
}

// A file that stat cannot read gets only its path, and the other fields keep FileStamp's initial
// values. st_mtim is the nanosecond modification time, so a rewrite within the same second changes
// the stamp. The inode changes when a file is replaced by rename.
Site::FileStamp Site::stampOf(const QString &path)
{
    FileStamp stamp{path};
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        stamp.size = info.st_size;
        stamp.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.inode = info.st_ino;
    }
    return stamp;
}

QByteArray Site::page(SitePage which, const QString &siteUrl, QString *error) const
{
    // The site's address comes from the asking browser, so the cache is bounded.
    constexpr qsizetype kMaxCachedPages = 64;
    // The key joins the page kind and the site address, since every rendering substitutes that
    // address.
    const QString key = QString::number(int(which)) + QLatin1Char(' ') + siteUrl;
    Rendered cached;
    {
        std::lock_guard lock(m_cacheMutex);
        cached = m_cache.value(key);
    }
    // A cached page is served only if it recorded sources and each one still stamps the same. A
    // missing key yields an empty Rendered, so it always renders again.
    if (!cached.sources.isEmpty() && std::all_of(cached.sources.cbegin(), cached.sources.cend(),
                                                 [](const FileStamp &s) { return s == stampOf(s.path); }))
        return cached.bytes;
    static const QString templates[] = {QStringLiteral("kivo_default.txt"),
                                        QStringLiteral("kivo_last_version.qor"), QStringLiteral("home.html")};
    // The files are stamped before the text is made from them, so a change while rendering
    // shows at the next request. Which files a page uses is known after a first rendering.
    QStringList sources;
    QString text = render(templates[int(which)], siteUrl, &sources, error);
    Rendered rendered;
    for (const QString &path : std::as_const(sources))
        rendered.sources.append(stampOf(path));
    QStringList usedNow;
    // The second rendering is the text that is served. If it used a different file list from the
    // stamped one, the stamps no longer describe it.
    text = render(templates[int(which)], siteUrl, &usedNow, error);
    if (usedNow != sources)
        rendered.sources.clear(); // changed meanwhile: serve it, keep nothing
    // A failed render returns empty text, having set *error, so the answer is empty and nothing is
    // cached.
    if (text.isEmpty())
        return {};
    // The version file is one line: its third field is opened as it stands.
    rendered.bytes = (which == SitePage::Version ? text.trimmed() : text).toUtf8();
    if (rendered.sources.isEmpty())
        return rendered.bytes;
    std::lock_guard lock(m_cacheMutex);
    // When the cache is full and the key is new, every entry is dropped at once instead of
    // evicting one.
    if (m_cache.size() >= kMaxCachedPages && !m_cache.contains(key))
        m_cache.clear();
    m_cache.insert(key, rendered);
    return rendered.bytes;
}

QString Site::defaultsFile(const QString &siteUrl, QString *error) const
{
    return QString::fromUtf8(page(SitePage::Defaults, siteUrl, error));
}

QString Site::versionFile(const QString &siteUrl, QString *error) const
{
    return QString::fromUtf8(page(SitePage::Version, siteUrl, error));
}

QString Site::homePage(const QString &siteUrl, QString *error) const
{
    return QString::fromUtf8(page(SitePage::Home, siteUrl, error));
}

// Decodes a URL-encoded form body. "+" becomes a blank before percent-decoding, so "%2B" still
// gives "+". A pair without "=" gives an empty value. A repeated name keeps the last value,
// because QMap::insert replaces.
QMap<QString, QString> Site::parseForm(const QByteArray &body)
{
    QMap<QString, QString> fields;
    for (const QByteArray &pair : body.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        QByteArray name = eq < 0 ? pair : pair.left(eq);
        QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        fields.insert(QString::fromUtf8(QByteArray::fromPercentEncoding(name)),
                      QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return fields;
}

// The client folder is upper-cased, so "acme" and "ACME" share one folder. For example, area "swf"
// and client "acme" give DATA/site/swf/ACME.
QString Site::uploadFolder(const QString &area, const QString &clientFolder) const
{
    return m_settings.dataFolder + QStringLiteral("/site/") + area + QLatin1Char('/') +
           clientFolder.toUpper();
}

namespace {

// Design IDs are Base64 and may hold "/" and "+": map them onto a safe file name.
QString designFileStem(const QString &id)
{
    // For example, "ab/c+d=" becomes "ab_c-d=". Any other character, or a stem longer than 200
    // characters, gives an empty stem, which callers treat as an invalid name.
    QString stem = id;
    stem.replace(QLatin1Char('/'), QLatin1Char('_'));
    stem.replace(QLatin1Char('+'), QLatin1Char('-'));
    static const QRegularExpression safe(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_=-]{1,200}")));
    return safe.match(stem).hasMatch() ? stem : QString();
}

} // namespace

// Only the report area wraps a failure in an HTML page for the workbench. Other areas get the
// plain "succeed : …" or "failed : …" line.
QString Site::storeUpload(const QString &area, const QByteArray &formBody) const
{
    const QString reply = storeFiles(area, parseForm(formBody));
    if (area == QLatin1String("report") && !reply.startsWith(QLatin1String("succeed")))
        return uploadFailurePage(reply);
    return reply;
}

// A "content" field marks a design upload and is checked before a report's "sourcecode". With
// neither field, nothing is stored.
QString Site::storeFiles(const QString &area, const QMap<QString, QString> &fields) const
{
    const QString folder = fields.value(QStringLiteral("qor_folder"));
    const QString name = fields.value(QStringLiteral("qor_file_name"));
    if (!isValidClientName(folder))
        return QStringLiteral("failed : bad folder");
    const QString target = uploadFolder(area, folder);
    QString error;

    if (fields.contains(QStringLiteral("content"))) {
        const QString stem = designFileStem(name);
        const auto content = decodeTextField(fields.value(QStringLiteral("content")));
        if (stem.isEmpty())
            return QStringLiteral("failed : bad file name");
        if (!content || content->trimmed().isEmpty())
            return QStringLiteral("failed : the content is empty or not Base64 of UTF-8 text");
        if (!writeFileAtomically(target + QLatin1Char('/') + stem + QStringLiteral(".swf"), *content, 0600,
                                 &error))
            return QStringLiteral("failed : the design could not be stored");
        return QStringLiteral("succeed : design stored");
    }
    if (fields.contains(QStringLiteral("sourcecode"))) {
        if (!isSafePlainFileName(name))
            return QStringLiteral("failed : bad file name");
        const auto source = decodeTextField(fields.value(QStringLiteral("sourcecode")));
        const auto selection = decodeTextField(fields.value(QStringLiteral("selection")));
        if (!source || !selection)
            return QStringLiteral("failed : the source or the selection page is not Base64 of UTF-8 text");
        if (source->trimmed().isEmpty() || selection->trimmed().isEmpty())
            return QStringLiteral("failed : the source or the selection page is empty");
        // Both files share one base name; loadReport later needs both of them.
        const QString base = target + QLatin1Char('/') + name;
        if (!writeFileAtomically(base + QStringLiteral(".selection.html"), *selection, 0600, &error) ||
            !writeFileAtomically(base + QStringLiteral(".abap"), *source, 0600, &error))
            return QStringLiteral("failed : the report could not be stored");
        return QStringLiteral("succeed : report stored");
    }
    return QStringLiteral("failed : nothing to store");
}

// An invalid folder or name, or an unreadable file, gives an empty string, and the caller chooses
// the answer.
QString Site::showUpload(const QString &area, const QMap<QString, QString> &query) const
{
    bool ok = false;
    const QString folder = query.value(QStringLiteral("qor_folder_model"));
    const QString name = query.value(QStringLiteral("qor_file_name"));
    if (!isValidClientName(folder) || !isSafePlainFileName(name))
        return {};
    const QString source =
        readFile(uploadFolder(area, folder) + QLatin1Char('/') + name + QStringLiteral(".abap"), &ok);
    return ok ? textPage(QStringLiteral("Report ") + name, source) : QString();
}

// Both files must be readable; if either cannot be read, there is no report.
std::optional<StoredReport> Site::loadReport(const QString &area, const QString &folder,
                                             const QString &name) const
{
    if (!isValidClientName(folder) || !isSafePlainFileName(name))
        return std::nullopt;
    const QString base = uploadFolder(area, folder) + QLatin1Char('/') + name;
    bool sourceRead = false;
    bool pageRead = false;
    StoredReport stored{readFile(base + QStringLiteral(".abap"), &sourceRead),
                        readFile(base + QStringLiteral(".selection.html"), &pageRead)};
    if (!sourceRead || !pageRead)
        return std::nullopt;
    return stored;
}

// Binds the loader to the "report" area, so this page reads only report-page uploads, while design
// entries load from "swf".
ReportPageAnswer Site::reportPage(const QMap<QString, QString> &query, const QMap<QString, QString> &posted,
                                  bool run, const QString &peer) const
{
    const auto load = [this](const QString &folder, const QString &name) {
        return loadReport(QStringLiteral("report"), folder, name);
    };
    return answerReportPage(readReportPageRequest(query), load, posted, run, peer, m_reportServices);
}

namespace {

const QByteArray kHtml = "text/html; charset=utf-8";
// Sign-in cookies go with every page of the framework and nowhere else.
const QString kDesignCookiePath = QStringLiteral("/swf");

// Notices carry the frame's headers too, so they fall under the same script and framing rules.
HttpResponse designNotice(int status, const QString &title, const QString &text)
{
    return {status, kHtml, frameworkNoticePage(title, text).toUtf8(), {}, frameworkPageHeaders()};
}

HttpResponse frameworkPage(int status, const format::WebDesign &design, const FrameworkPageView &view)
{
    return {status, kHtml, frameworkPageHtml(design, view).toUtf8(), {}, frameworkPageHeaders()};
}

// A 303 makes the browser follow with a GET, so reloading after signing in or out does not resend
// the form. The cookie travels on the redirect.
HttpResponse seeOther(const QString &address, const QByteArray &cookie)
{
    return {303, kHtml, QByteArray(), {}, {{"Location", address.toUtf8()}, {"Set-Cookie", cookie}}};
}

// What a sign-in form may call its fields: the defaults file's login page says "username".
const std::array<const char *, 6> kSignInFields = {"username",  "email",    "qor_username",
                                                   "qor_email", "password", "qor_password"};

// Returns the value of the first name, in the given order, whose value is non-empty. So "username"
// wins over "email" when both are filled.
QString firstField(const QMap<QString, QString> &fields, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (!fields.value(QLatin1String(name)).isEmpty())
            return fields.value(QLatin1String(name));
    return {};
}

// The design's own HTML behind "&frame=home" or "&frame=N" (a custom HTML entry).
HttpResponse designHtml(const format::WebDesign &design, const QString &frame)
{
    // "home" is served only while the design's home is active. Any other frame must be a number
    // naming an existing custom HTML entry; "3abc" is not a number. Every other case, and blank
    // HTML, gives 404.
    QString html;
    if (frame == QLatin1String("home")) {
        if (design.homeActive)
            html = design.homeHtml;
    } else {
        bool isNumber = false;
        const std::optional<MenuItem> item = menuItemAt(design, frame.toLongLong(&isNumber));
        if (isNumber && item && item->kind == MenuItemKind::CustomHtml)
            html = item->customHtml;
    }
    if (html.trimmed().isEmpty())
        return designNotice(404, QStringLiteral("Not found"),
                            QStringLiteral("This design has no such page."));
    return {200, kHtml, html.toUtf8(), {}, designHtmlHeaders()};
}

} // namespace

HttpResponse Site::designPage(const DesignPageRequest &request) const
{
    // The address carries the Base64 ID unescaped, so its "+" arrives decoded as a blank.
    QString id = request.query.value(QStringLiteral("id"));
    id.replace(QLatin1Char(' '), QLatin1Char('+'));
    // With no "/", the folder is empty and fails isValidClientName. The ID is everything after the
    // first slash, so "acme/ab/c" gives folder "ACME", ID "ab/c" and stem "ab_c".
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString folder = slash < 0 ? QString() : id.left(slash).toUpper();
    const QString designId = id.mid(slash + 1);
    const QString stem = designFileStem(designId);
    bool read = false;
    const QString text = isValidClientName(folder) && !stem.isEmpty()
                             ? readFile(uploadFolder(QStringLiteral("swf"), folder) + QLatin1Char('/') +
                                            stem + QStringLiteral(".swf"),
                                        &read)
                             : QString();
    // An invalid folder or stem skips the read and also ends here, so it is answered like a design
    // that is not stored.
    if (!read)
        return designNotice(404, QStringLiteral("Design not found"),
                            QStringLiteral("No design is stored under this address."));
    const format::WebDesignReading reading = format::readWebDesign(text);
    if (!reading.ok())
        return designNotice(500, QStringLiteral("Design cannot be shown"),
                            QStringLiteral("The design stored under this address cannot be read (%1). "
                                           "Upload it again from the designer.")
                                .arg(reading.error));
    const format::WebDesign &design = reading.design;

    FrameworkPageView view;
    view.address = designAddress(folder, designId);
    // The item must parse as a number and name an existing menu line; otherwise the answer is 404.
    if (request.query.contains(QStringLiteral("item"))) {
        bool isNumber = false;
        view.item = request.query.value(QStringLiteral("item")).toLongLong(&isNumber);
        if (!isNumber || !menuItemAt(design, view.item))
            return designNotice(404, QStringLiteral("Not found"),
                                QStringLiteral("This design has no such entry."));
    }
    // The current entry's address, used for the post-sign-in redirect and as the report form's
    // action.
    const QString here = view.item < 0 ? view.address : designItemAddress(view.address, view.item);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // The cookie is checked against this design's folder and stem, so a sign-in to one design does
    // not open another.
    const std::optional<DesignVisitor> visitor = m_signIns.visitor(request.cookie, folder, stem, now);

    // Frame requests need a sign-in but skip the sign-out, sign-in and report handling below.
    if (request.query.contains(QStringLiteral("frame"))) {
        if (!visitor)
            return designNotice(403, QStringLiteral("Sign in first"),
                                QStringLiteral("Sign in to this design to see its pages."));
        return designHtml(design, request.query.value(QStringLiteral("frame")));
    }
    // Sign-out needs a signed-in POST and sends the visitor to the design's address, not to the
    // current entry.
    if (request.post && visitor && request.posted.contains(QStringLiteral("qor_sign_out")))
        return seeOther(view.address, DesignSignIns::signOutCookie(folder, stem, kDesignCookiePath));
    // A POST carrying any known sign-in field name, even with an empty value, counts as an
    // attempt, so the empty-field message can be shown.
    const bool signingIn = std::any_of(kSignInFields.cbegin(), kSignInFields.cend(), [&](const char *name) {
        return request.posted.contains(QLatin1String(name));
    });
    // A signed-in visitor who posts these names skips this branch and falls through to the page
    // below.
    if (request.post && !visitor && signingIn) {
        const QString email = firstField(request.posted, {"username", "email", "qor_username", "qor_email"});
        const QString password = firstField(request.posted, {"password", "qor_password"});
        if (email.isEmpty() || password.isEmpty()) {
            view.message = QStringLiteral("Enter your e-mail address and your password.");
            return frameworkPage(403, design, view);
        }
        // Without a signIn service, every attempt fails as a wrong e-mail or password.
        const std::optional<QString> client =
            m_reportServices.signIn ? m_reportServices.signIn(email.trimmed(), password, request.peer)
                                    : std::nullopt;
        if (!client) {
            view.message = QStringLiteral("Sign-in failed: the e-mail address or the password is wrong.");
            return frameworkPage(403, design, view);
        }
        // The account's client must equal the design's folder, ignoring case.
        if (client->compare(folder, Qt::CaseInsensitive) != 0) {
            view.message =
                QStringLiteral("This account belongs to another client: it cannot open this design.");
            return frameworkPage(403, design, view);
        }
        // The visitor returns to the entry they were on, and the cookie holds the returned client
        // and the trimmed e-mail.
        return seeOther(
            here, m_signIns.signInCookie(folder, stem, {*client, email.trimmed()}, kDesignCookiePath, now));
    }
    // Anyone not signed in who reaches this point gets the sign-in page with 200.
    if (!visitor)
        return frameworkPage(200, design, view);

    view.signedInAs = visitor->email;
    // value_or gives a default MenuItem of kind None for the home page.
    const MenuItem item = menuItemAt(design, view.item).value_or(MenuItem{});
    if (view.item < 0 || item.kind != MenuItemKind::QorAbap) {
        view.content = itemContentHtml(design, view.address, view.item);
        return frameworkPage(200, design, view);
    }
    ReportPageView report;
    report.title = item.caption;
    // The entry's source names a report uploaded to this client's "swf" area, not to the "report"
    // area.
    const std::optional<StoredReport> stored = loadReport(QStringLiteral("swf"), folder, item.source);
    if (!stored) {
        report.message =
            QStringLiteral("The report %1 has not been uploaded to this framework yet.").arg(item.source);
    } else {
        report.form = renderSelectionForm(stored->selectionPage,
                                          request.post ? request.posted : QMap<QString, QString>());
        // Every POST that reaches this point runs the report, since sign-out posts and sign-in
        // attempts without a visitor have already returned.
        if (request.post) {
            ReportPageRequest run;
            // A design without a token of its own runs on the gateway's first SAP system.
            run.token = design.token.trimmed().isEmpty() ? QStringLiteral("default") : design.token.trimmed();
            run.folder = folder;
            run.fileName = item.source;
            run.title = item.caption;
            run.mode = item.output;
            // Client and e-mail come from the verified cookie; the run request carries no
            // password.
            run.client = visitor->client;
            run.email = visitor->email;
            const ReportRun outcome = runStoredReport(run, *stored, request.posted, m_reportServices);
            report.result = outcome.result;
            report.message = outcome.message;
        }
    }
    view.content = reportItemHtml(here, report);
    return frameworkPage(200, design, view);
}

} // namespace kivo::server
