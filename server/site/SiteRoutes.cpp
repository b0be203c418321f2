/*
 * Routes each request on the site port to a Site page or to an image under the share folder.
 * siteResponse splits the target at "?" into path and query and derives the site address from the
 * Host header. It then tries the fixed paths (defaults, version, home, images), then the upload
 * path of "swf" and "report", then their show path. On the show path, a report query holding
 * qor_token gets the report page, an swf query holding id gets the design page, and anything else
 * gets the stored upload view. Misses and failures answer plain text built by errorText.
 */
#include "server/site/SiteRoutes.h"

#include "server/core/Framing.h"
#include "server/site/Site.h"
#include "server/store/StoreRules.h"

#include <QFile>
#include <QRegularExpression>

namespace kivo::server {

namespace {

const QByteArray kText = "text/plain; charset=utf-8";
const QByteArray kHtml = "text/html; charset=utf-8";

HttpResponse failure(int status, const QString &message)
{
    return {status, kText, errorText(message).toUtf8()};
}

// The site's own address as the asking browser reached it.
QString siteUrl(const HttpRequest &request, const QString &fallbackHost)
{
    static const QRegularExpression hostPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9.:\\[\\]-]{1,255}")));
    QString host = QString::fromLatin1(request.host);
    if (!hostPattern.match(host).hasMatch())
        host = fallbackHost;
    return QStringLiteral("http://%1/").arg(host);
}

// Matching is by case-insensitive suffix, so "Logo.PNG" gets image/png, while an unlisted
// extension gets application/octet-stream.
QByteArray imageType(const QString &name)
{
    static const QList<std::pair<QString, QByteArray>> types = {
        {QStringLiteral(".svg"), "image/svg+xml"}, {QStringLiteral(".png"), "image/png"},
        {QStringLiteral(".jpg"), "image/jpeg"},    {QStringLiteral(".gif"), "image/gif"},
        {QStringLiteral(".ico"), "image/x-icon"},
    };
    for (const auto &[extension, type] : types) {
        if (name.endsWith(extension, Qt::CaseInsensitive))
            return type;
    }
    return "application/octet-stream";
}

HttpResponse image(const QString &shareFolder, const QString &name)
{
    QFile file(shareFolder + QStringLiteral("/site/img/") + name);
    // The name check comes before the open, so the file read stays under site/img/. Either failure
    // answers 404.
    if (!isSafePlainFileName(name) || !file.open(QIODevice::ReadOnly))
        return failure(404, QStringLiteral("not found"));
    return {200, imageType(name), file.readAll()};
}

HttpResponse rendered(const Site &site, SitePage page, const QString &url, const QByteArray &type)
{
    QString error;
    QByteArray bytes = site.page(page, url, &error);
    // Site::page reports a missing template with empty bytes, so an empty result becomes a 500
    // carrying the error it filled in.
    if (bytes.isEmpty())
        return failure(500, error);
    return {200, type, std::move(bytes)};
}

} // namespace

HttpResponse siteResponse(const Site &site, const QString &shareFolder, const QString &fallbackHost,
                          const HttpRequest &request)
{
    // HEAD is routed exactly like GET.
    const bool get = request.method == "GET" || request.method == "HEAD";
    const bool post = request.method == "POST";
    const std::string &target = request.target;
    const std::size_t question = target.find('?');
    // With no "?", substr(0, npos) keeps the whole target as the path and the query stays empty.
    const QString path = QString::fromStdString(target.substr(0, question));
    const QByteArray query =
        question == std::string::npos ? QByteArray() : QByteArray::fromStdString(target.substr(question + 1));
    const QString url = siteUrl(request, fallbackHost);

    // The workbench fetches these with an empty form POST; browsers use GET.
    if (get || post) {
        if (path == QLatin1String("/qor/config/kivo_default.txt"))
            return rendered(site, SitePage::Defaults, url, kText);
        if (path == QLatin1String("/qor/config/kivo_last_version.qor"))
            return rendered(site, SitePage::Version, url, kText);
    }
    if (get && (path == QLatin1String("/") || path == QLatin1String("/qor/home.html")))
        return rendered(site, SitePage::Home, url, kHtml);
    if (get && path.startsWith(QLatin1String("/qor/img/")))
        return image(shareFolder, path.mid(9));

    static const QRegularExpression uploadPath(
        QRegularExpression::anchoredPattern(QStringLiteral("/(swf|report)/lib/write_file_model\\.php")));
    static const QRegularExpression showPath(
        QRegularExpression::anchoredPattern(QStringLiteral("/(swf|report)/?(index\\.html)?")));
    if (const auto m = uploadPath.match(path); post && m.hasMatch()) {
        const QString reply = site.storeUpload(m.captured(1), request.body);
        // A failed report upload answers an HTML page that begins with the doctype, so it is
        // served as HTML. Every other reply is plain text.
        return {200, reply.startsWith(QLatin1String("<!DOCTYPE")) ? kHtml : kText, reply.toUtf8()};
    }
    if (const auto m = showPath.match(path); (get || post) && m.hasMatch()) {
        // The query string is decoded with the same url-encoded form rules as a posted body.
        QMap<QString, QString> fields = Site::parseForm(query);
        if (m.captured(1) == QLatin1String("report") && fields.contains(QStringLiteral("qor_token"))) {
            // The report page proper: the address the workbench builds, its form posts here.
            const ReportPageAnswer answer = site.reportPage(
                fields, post ? Site::parseForm(request.body) : QMap<QString, QString>(), post, request.peer);
            return {answer.status, kHtml, answer.html.toUtf8()};
        }
        if (m.captured(1) == QLatin1String("swf") && fields.contains(QStringLiteral("id")))
            return site.designPage({fields, post ? Site::parseForm(request.body) : QMap<QString, QString>(),
                                    post, request.cookie, request.peer});
        if (post)
            fields.insert(Site::parseForm(request.body));
        const QString page = site.showUpload(m.captured(1), fields);
        if (page.isEmpty())
            return failure(404, QStringLiteral("nothing stored under that name"));
        return {200, kHtml, page.toUtf8()};
    }
    return failure(404, QStringLiteral("not found"));
}

} // namespace kivo::server
