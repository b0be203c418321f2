#include "server/core/HttpFront.h"

#include "server/GatewayServer.h"
#include "server/core/Framing.h"

#include <httplib.h>

#include <QRegularExpression>

namespace kivo::server {

namespace {

const char kTextType[] = "text/plain; charset=utf-8";
const char kHtmlType[] = "text/html; charset=utf-8";

void reply(httplib::Response &res, int status, const QString &text, const char *type = kTextType)
{
    res.status = status;
    res.set_content(text.toStdString(), type);
}

// The site's own address as the asking browser reached it; the bind address when the Host
// header is missing or odd.
QString siteUrl(const httplib::Request &req, const GatewayConfig &config)
{
    static const QRegularExpression hostPattern(QStringLiteral("^[A-Za-z0-9.:\\[\\]-]{1,255}$"));
    QString host = QString::fromStdString(req.get_header_value("Host"));
    if (!hostPattern.match(host).hasMatch())
        host = QStringLiteral("%1:%2").arg(config.bindAddress).arg(config.sitePort);
    return QStringLiteral("http://%1/").arg(host);
}

QMap<QString, QString> queryOf(const httplib::Request &req)
{
    QMap<QString, QString> query;
    for (const auto &[key, value] : req.params)
        query.insert(QString::fromStdString(key), QString::fromStdString(value));
    return query;
}

} // namespace

HttpFront::HttpFront(GatewayServer &gateway)
    : m_gateway(gateway)
{
}

HttpFront::~HttpFront()
{
    stop();
}

void HttpFront::setUpCommon(httplib::Server &server)
{
    server.set_payload_max_length(static_cast<size_t>(m_gateway.config().maxBodyBytes));
    server.set_error_handler([this](const httplib::Request &, httplib::Response &res) {
        if (!res.body.empty())
            return;
        QString text;
        if (res.status == 413)
            text = errorText(QStringLiteral("request too large (at most %1 bytes)").arg(m_gateway.config().maxBodyBytes));
        else if (res.status == 404)
            text = errorText(QStringLiteral("not found"));
        else
            text = errorText(QStringLiteral("bad request (HTTP %1)").arg(res.status));
        res.set_content(text.toStdString(), kTextType);
    });
}

void HttpFront::setUpGatewayPort(httplib::Server &server, int which)
{
    setUpCommon(server);
    const auto port = static_cast<GatewayPort>(which);
    server.Post(".*", [this, port](const httplib::Request &req, httplib::Response &res) {
        const QByteArray body = QByteArray::fromStdString(req.body);
        const QByteArray authorization = QByteArray::fromStdString(req.get_header_value("Authorization"));
        const GatewayReply answer = m_gateway.handleRequest(port, body, authorization);
        reply(res, answer.status, answer.text);
    });
    server.Get(".*", [](const httplib::Request &, httplib::Response &res) {
        reply(res, 405, errorText(QStringLiteral("the gateway takes POST requests")));
    });
}

void HttpFront::setUpSite(httplib::Server &server)
{
    setUpCommon(server);
    Site *site = &m_gateway.site();
    const GatewayConfig *config = &m_gateway.config();

    // The workbench fetches these with an empty form POST; browsers use GET.
    const auto rendered = [site, config](auto render, const char *type) {
        return [site, config, render, type](const httplib::Request &req, httplib::Response &res) {
            QString error;
            const QString text = (site->*render)(siteUrl(req, *config), &error);
            if (text.isEmpty())
                reply(res, 500, errorText(error));
            else
                reply(res, 200, text, type);
        };
    };
    const auto defaults = rendered(&Site::defaultsFile, kTextType);
    const auto version = rendered(&Site::versionFile, kTextType);
    const auto home = rendered(&Site::homePage, kHtmlType);
    server.Get("/qor/config/kivo_default.txt", defaults);
    server.Post("/qor/config/kivo_default.txt", defaults);
    server.Get("/qor/config/kivo_last_version.qor", version);
    server.Post("/qor/config/kivo_last_version.qor", version);
    server.set_mount_point("/qor/img", (config->shareFolder + QStringLiteral("/site/img")).toStdString());
    server.Get("/", home);
    server.Get("/qor/home.html", home);

    // Upload pages. Read the body ourselves: the library would refuse url-encoded bodies
    // above 8 KiB, and sources are larger.
    server.Post(R"(/(swf|report)/lib/write_file_model\.php)",
                [site](const httplib::Request &req, httplib::Response &res, const httplib::ContentReader &read) {
                    std::string body;
                    read([&body](const char *data, size_t length) {
                        body.append(data, length);
                        return true;
                    });
                    const QString area = QString::fromStdString(req.matches[1].str());
                    reply(res, 200, site->storeUpload(area, QByteArray::fromStdString(body)));
                });
    const auto show = [site](const httplib::Request &req, httplib::Response &res) {
        const QString page = site->showUpload(QString::fromStdString(req.matches[1].str()), queryOf(req));
        if (page.isEmpty())
            reply(res, 404, errorText(QStringLiteral("nothing stored under that name")));
        else
            reply(res, 200, page, kHtmlType);
    };
    server.Get(R"(/(swf|report)/?(index\.html)?)", show);
    server.Post(R"(/(swf|report)/?(index\.html)?)", show);
}

bool HttpFront::start(QString *error)
{
    const GatewayConfig &config = m_gateway.config();
    const std::string host = config.bindAddress.toStdString();
    const int ports[] = {config.gatewayPort, config.sapPort, config.sqlPort, config.sitePort};
    for (int i = 0; i < 4; ++i) {
        auto server = std::make_unique<httplib::Server>();
        if (i < 3)
            setUpGatewayPort(*server, i);
        else
            setUpSite(*server);
        if (!server->bind_to_port(host, ports[i])) {
            *error = QStringLiteral("cannot listen on %1:%2").arg(config.bindAddress).arg(ports[i]);
            m_servers.clear();
            return false;
        }
        m_servers.push_back(std::move(server));
    }
    for (auto &server : m_servers)
        m_threads.emplace_back([s = server.get()] { s->listen_after_bind(); });
    // Answer only once every port runs, so "listening" is true when it is said.
    for (auto &server : m_servers) {
        while (!server->is_running())
            std::this_thread::yield();
    }
    return true;
}

void HttpFront::stop()
{
    for (auto &server : m_servers)
        server->stop();
    for (auto &thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_threads.clear();
    m_servers.clear();
}

} // namespace kivo::server
