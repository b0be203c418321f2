#pragma once

#include "server/core/HttpMessage.h"
#include "server/site/DesignSignIn.h"
#include "server/site/ReportPage.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <mutex>

namespace kivo::server {

struct SiteSettings
{
    QString shareFolder; // shipped data: site/ holds the templates
    QString dataFolder;  // DATA: qor-admin.txt, site/ uploads
    QString gatewayHost; // named in QOR-LOGON
    QString defaultClient;
};

enum class SitePage { Defaults, Version, Home };

// A request for the pages of a design under the web-framework address ("swf/?id=FOLDER/ID").
struct DesignPageRequest
{
    QMap<QString, QString> query;
    QMap<QString, QString> posted = {}; // the form of a POST
    bool post = false;
    QByteArray cookie = {}; // the Cookie header
    QString peer = {};
};

// The product web site and the upload pages of the report-page and web-framework servers.
// Texts are rendered from the templates in <share>/site/, with the site's own address (e.g.
// "http://127.0.0.2:8080/") filled in, and kept until a file they were made from changes.
class Site final
{
public:
    explicit Site(SiteSettings settings);

    // The page's bytes (UTF-8). Empty and *error filled when a template is missing.
    QByteArray page(SitePage which, const QString &siteUrl, QString *error) const;
    QString defaultsFile(const QString &siteUrl, QString *error) const;
    QString versionFile(const QString &siteUrl, QString *error) const;
    QString homePage(const QString &siteUrl, QString *error) const;

    // area: "swf" or "report". Answers "succeed : …" or "failed : …"; a failed report upload
    // answers an HTML page holding "failed : …", as the workbench looks for "<body>".
    QString storeUpload(const QString &area, const QByteArray &formBody) const;

    // The report page of the address the workbench builds (query), with the posted form
    // fields when `run` is set. The services check the account and run the report.
    void setReportPageServices(ReportPageServices services) { m_reportServices = std::move(services); }
    ReportPageAnswer reportPage(const QMap<QString, QString> &query, const QMap<QString, QString> &posted,
                                bool run, const QString &peer) const;
    // The page behind "?qor_folder_model=…&qor_file_name=…": the stored report source, shown
    // as text. Empty when there is none.
    QString showUpload(const QString &area, const QMap<QString, QString> &query) const;

    // The stored design behind "swf/?id=FOLDER/ID": its sign-in page for visitors of other
    // clients and strangers; for an account of the design's client its menu and pages
    // ("&item=N" an entry, "&frame=home|N" the design's own HTML, run in an origin of its own).
    HttpResponse designPage(const DesignPageRequest &request) const;

    // Fields of an url-encoded form ("+" is a blank, %XX a byte; UTF-8).
    static QMap<QString, QString> parseForm(const QByteArray &body);

private:
    struct FileStamp
    {
        QString path;
        qint64 size = -1;
        qint64 modifiedNs = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    struct Rendered
    {
        QByteArray bytes;
        QList<FileStamp> sources;
    };
    static FileStamp stampOf(const QString &path);
    QString render(const QString &templateName, const QString &siteUrl, QStringList *sources,
                   QString *error) const;
    QString uploadFolder(const QString &area, const QString &clientFolder) const;
    QString gatewayHostFor(const QString &siteUrl) const;

    QString storeFiles(const QString &area, const QMap<QString, QString> &fields) const;
    std::optional<StoredReport> loadReport(const QString &area, const QString &folder,
                                           const QString &name) const;

    SiteSettings m_settings;
    ReportPageServices m_reportServices;
    DesignSignIns m_signIns;
    mutable std::mutex m_cacheMutex;
    mutable QHash<QString, Rendered> m_cache; // key: page and site address
};

// The public-reader credentials the defaults file publishes (DATA/qor-admin.txt: e-mail line,
// password line). Empty values when the file is missing.
struct PublicReaderCredentials
{
    QString email;
    QString password;
};
PublicReaderCredentials readPublicReaderCredentials(const QString &dataFolder);
bool writePublicReaderCredentials(const QString &dataFolder, const PublicReaderCredentials &credentials,
                                  QString *error);

} // namespace kivo::server
