/*
 * Checks Site, which builds the defaults, version and home files the workbench downloads and
 * stores its uploads, against a temporary data folder seeded with published reader credentials.
 * The section helper reads a generated file the way the tests assume the workbench does, so each
 * test requests a file and inspects single tagged sections of it. Upload tests feed form-encoded
 * bodies to storeUpload and then look on disk under the temporary folder's site directory. The
 * cache test copies the templates into a folder of its own, so it can edit one and watch the
 * cached bytes change.
 */
#include "server/site/Site.h"

#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::server;

namespace {

// Same reading as the workbench: lines after the opening tag, up to the closing one.
QStringList section(const QString &text, const QString &name)
{
    QStringList lines;
    bool open = false;
    // Splits on CRLF, a lone CR or a lone LF, so the result does not depend on which line ending
    // the file uses.
    for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        // The end tag is tested before a line is appended, so the closing line is never part of
        // the result; a section that never closes collects every line to the end of the text.
        if (line.contains(QStringLiteral("[END-") + name + QStringLiteral("]")))
            break;
        if (open)
            lines << line;
        // The opening test comes after the append, so the tag line itself is left out and
        // collecting starts on the next line; contains is a substring test, so the tag may share
        // its line with other text.
        if (line.contains(QStringLiteral("[") + name + QStringLiteral("]")))
            open = true;
    }
    return lines;
}

class SiteTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        // Every test starts with these reader credentials on disk, and QOR-ADMIN later publishes
        // them; if writing them fails, the test stops before any check runs.
        ASSERT_TRUE(writePublicReaderCredentials(
            dir.path(), {QStringLiteral("reader@x.example"), QStringLiteral("Reader~Pass 1")}, &error));
    }
    // dir is declared before site, so it exists when site's initializer calls dir.path().
    QTemporaryDir dir;
    // Templates are read from the source tree's data folder and everything written goes to the
    // temporary folder; the address and the client given here come back as the two QOR-LOGON
    // lines.
    Site site{SiteSettings{QStringLiteral(KIVO_SOURCE_DIR "/data"), dir.path(), QStringLiteral("127.0.0.2"),
                           QStringLiteral("DEMO")}};
    // Keeps its trailing slash, so an expected address is this text followed by a relative path,
    // e.g. url + "swf/".
    const QString url = QStringLiteral("http://127.0.0.2:18080/");
};

} // namespace

TEST_F(SiteTest, DefaultsFileHasEverySectionTheWorkbenchReads)
{
    QString error;
    const QString text = site.defaultsFile(url, &error);
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    // A leftover "{{" would mean a template placeholder was never substituted.
    EXPECT_FALSE(text.contains(QStringLiteral("{{"))) << "unfilled placeholder";

    const QStringList swf = section(text, QStringLiteral("SWF"));
    // At least eight lines are required, but only the first two are compared: the design and
    // report addresses built from the request URL.
    ASSERT_GE(swf.size(), 8);
    EXPECT_EQ(swf[0], url + QStringLiteral("swf/"));
    EXPECT_EQ(swf[1], url + QStringLiteral("report/"));
    EXPECT_FALSE(section(text, QStringLiteral("HTML-HOME")).isEmpty());
    EXPECT_FALSE(section(text, QStringLiteral("HTML-LOGIN")).isEmpty());
    // value(0) gives an empty string when the section is missing, so the comparison fails instead
    // of reading past the list.
    EXPECT_EQ(section(text, QStringLiteral("INFO")).value(0), url + QStringLiteral("qor/home.html"));
    EXPECT_EQ(section(text, QStringLiteral("QOR-LOGON")),
              QStringList({QStringLiteral("127.0.0.2"), QStringLiteral("DEMO")}));

    const QStringList admin = section(text, QStringLiteral("QOR-ADMIN"));
    ASSERT_EQ(admin.size(), 2);
    EXPECT_EQ(admin[0], QStringLiteral("reader@x.example"));
    // The password is published encoded; decoding it with the same six-bit codec and argument 2
    // must give back exactly the text written in SetUp.
    EXPECT_EQ(kivo::format::decodeSixBit(admin[1], 2), QStringLiteral("Reader~Pass 1"));
}

TEST_F(SiteTest, MenuRecordsFollowTheRecordRulesAndCoverEveryToolCommand)
{
    QString error;
    const QString text = site.defaultsFile(url, &error);
    const QStringList menu = section(text, QStringLiteral("MENU"));
    const QStringList data = section(text, QStringLiteral("MENU-DATA"));
    ASSERT_FALSE(menu.isEmpty());
    // Line i of MENU and line i of MENU-DATA describe the same entry, so the two sections must be
    // the same length.
    ASSERT_EQ(menu.size(), data.size());

    QStringList toolCommands;
    int previousLevel = -1;
    for (int i = 0; i < menu.size(); ++i) {
        // The second tilde field is the nesting level: it may rise by at most one from one line to
        // the next and the first line must be 0, e.g. levels 0,1,2,1 pass while 0,2 fails.
        const QStringList line = menu[i].split(u'~');
        ASSERT_GE(line.size(), 2) << menu[i].toStdString();
        bool isNumber = false;
        const int level = line[1].toInt(&isNumber);
        EXPECT_TRUE(isNumber) << menu[i].toStdString();
        EXPECT_LE(level, previousLevel + 1) << "level jumps at " << menu[i].toStdString();
        EXPECT_TRUE(i > 0 || level == 0);
        previousLevel = level;

        const QStringList record = data[i].split(u'~');
        ASSERT_GE(record.size(), 8) << data[i].toStdString();
        // Field 6 is a flag that may only be "0" or "1".
        EXPECT_TRUE(record[6] == QStringLiteral("0") || record[6] == QStringLiteral("1"))
            << data[i].toStdString();
        // Records of type 0 carry a tool command in field 7; types other than 0 and 3 carry Base64
        // in field 5 that must decode to HTML; type 3 is not checked further.
        if (record[0] == QStringLiteral("0"))
            toolCommands << record[7];
        else if (record[0] != QStringLiteral("3")) {
            const QString page = QString::fromUtf8(QByteArray::fromBase64(record[5].toLatin1()));
            EXPECT_TRUE(page.contains(QStringLiteral("<html"))) << data[i].toStdString();
        }
    }
    // Each listed command has to turn up in at least one type-0 record.
    for (const char *command : {"HOME", "SAP_GUI_LAUNCHER", "FTP_CONNECTION", "DB_CONNECTION", "DB_EDITOR",
                                "SAP_CONNECTION", "SAP_EDITOR", "SAP_BACKUP_ABAP_PROGRAM",
                                "SAP_RESTORE_ABAP_PROGRAM", "SWF_DESIGNER", "ETL_SAP_TO_DB"})
        EXPECT_TRUE(toolCommands.contains(QLatin1String(command))) << command;
}

TEST_F(SiteTest, VersionFileNamesVersionSeven)
{
    QString error;
    // After trimming, the version file holds exactly three semicolon-separated fields and the
    // first must be 7.
    const QStringList fields = site.versionFile(url, &error).trimmed().split(u';');
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], QStringLiteral("7"));
    EXPECT_FALSE(site.homePage(url, &error).isEmpty());
}

TEST_F(SiteTest, UploadsAreStoredPerFolderOrAnsweredWithFailed)
{
    // The name a+b/c= is percent-encoded so that '+', '/' and '=' survive form decoding; the
    // content is Base64 first and then percent-encoded.
    const QByteArray design =
        "qor_hostname=pc&qor_folder=DEMO&qor_file_name=" + QByteArray("a+b/c=").toPercentEncoding() +
        "&content=" + QByteArray("[SWF-DESIGNER]\r\n").toBase64().toPercentEncoding();
    EXPECT_TRUE(site.storeUpload(QStringLiteral("swf"), design).startsWith(QStringLiteral("succeed")));
    // The name is stored under swf/DEMO as a-b_c=.swf: '+' became '-', '/' became '_', '=' was
    // kept, and the file holds the decoded bytes.
    QFile stored(dir.path() + QStringLiteral("/site/swf/DEMO/a-b_c=.swf"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    EXPECT_EQ(stored.readAll(), QByteArray("[SWF-DESIGNER]\r\n"));
    // designPage finds the upload again from the name as it was sent, joined to its folder as
    // DEMO/a+b/c=.
    EXPECT_EQ(site.designPage({{{QStringLiteral("id"), QStringLiteral("DEMO/a+b/c=")}}}).status, 200);

    // A report upload carries source code and a selection form, both Base64; it is stored as
    // ZREP.abap under report/DEMO.
    const QByteArray report = "qor_hostname=pc&qor_folder=DEMO&qor_file_name=ZREP&abap=test&sourcecode=" +
                              QByteArray("REPORT ZREP.").toBase64().toPercentEncoding() +
                              "&selection=" + QByteArray("<form></form>").toBase64().toPercentEncoding();
    EXPECT_TRUE(site.storeUpload(QStringLiteral("report"), report).startsWith(QStringLiteral("succeed")));
    EXPECT_TRUE(QFile::exists(dir.path() + QStringLiteral("/site/report/DEMO/ZREP.abap")));

    const QByteArray source = "&sourcecode=" + QByteArray("REPORT Z.").toBase64().toPercentEncoding();
    const QByteArray selection = "&selection=" + QByteArray("<form></form>").toBase64().toPercentEncoding();
    // Bodies that must be refused: a folder climbing out, an encoded ../ in the name, content that
    // is not Base64, empty or absent content, an empty body, names ending in a line break, empty
    // report parts, incomplete Base64 and text that is not UTF-8.
    const QByteArray failing[] = {
        "qor_folder=../x&qor_file_name=A&content=QQ==",
        "qor_folder=DEMO&qor_file_name=..%2F..%2Fx&sourcecode=QQ==&selection=QQ==",
        "qor_folder=DEMO&qor_file_name=A&content=!!!",
        "qor_folder=DEMO&qor_file_name=A&content=",
        "qor_folder=DEMO&qor_file_name=A",
        "",
        // names that end in a line break
        "qor_folder=DEMO%0A&qor_file_name=A&content=QQ==",
        "qor_folder=DEMO&qor_file_name=A%0A" + source + selection,
        "qor_folder=DEMO&qor_file_name=A%0A&content=QQ==",
        // empty parts of a report
        "qor_folder=DEMO&qor_file_name=A&sourcecode=" + selection,
        "qor_folder=DEMO&qor_file_name=A" + source + "&selection=",
        "qor_folder=DEMO&qor_file_name=A" + source,
        // Base64 that does not decode completely, or not into UTF-8 text
        "qor_folder=DEMO&qor_file_name=A&content=QUJ",
        "qor_folder=DEMO&qor_file_name=A&content=QUJD%3D",
        "qor_folder=DEMO&qor_file_name=A&content=QQ%3D%3DQQ%3D%3D",
        "qor_folder=DEMO&qor_file_name=A&content=QR%3D%3D",
        "qor_folder=DEMO&qor_file_name=A&content=" +
            QByteArray("\xff\xfe[SWF]").toBase64().toPercentEncoding(),
        "qor_folder=DEMO&qor_file_name=A&sourcecode=" + QByteArray("caf\xe9").toBase64().toPercentEncoding() +
            selection,
    };
    // Counts only the top-level entries under site before the refused uploads, so the comparison
    // at the end can show no new folder or file appeared there.
    const int before =
        QDir(dir.path() + QStringLiteral("/site"), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot)
            .count();
    // The swf upload answers each refused body with text containing "failed".
    for (const QByteArray &body : failing)
        EXPECT_TRUE(site.storeUpload(QStringLiteral("swf"), body).contains(QStringLiteral("failed")))
            << body.constData();
    // The workbench recognises a failed report upload by the page it gets.
    const QString page =
        site.storeUpload(QStringLiteral("report"), "qor_folder=DEMO&qor_file_name=A" + source);
    EXPECT_TRUE(page.contains(QStringLiteral("<body>")) && page.contains(QStringLiteral("failed : ")))
        << page.toStdString();
    EXPECT_EQ(
        QDir(dir.path() + QStringLiteral("/site"), {}, QDir::Name, QDir::AllEntries | QDir::NoDotAndDotDot)
            .count(),
        before);
}

TEST_F(SiteTest, ReportPageShowsTheStoredFormOfTheAccountsOwnClient)
{
    const QByteArray report = "qor_folder=DEMO&qor_file_name=ZREP&abap=test&sourcecode=" +
                              QByteArray("REPORT ZREP.").toBase64().toPercentEncoding() + "&selection=" +
                              QByteArray("<table id=\"sel\"></table>").toBase64().toPercentEncoding();
    ASSERT_TRUE(site.storeUpload(QStringLiteral("report"), report).startsWith(QStringLiteral("succeed")));
    ReportPageServices services;
    // The sign-in stub accepts only the password "pw" and then names DEMO as the account's client;
    // any other password gets no client.
    services.signIn = [](const QString &, const QString &password, const QString &) {
        return password == u"pw" ? std::optional<QString>(QStringLiteral("DEMO")) : std::nullopt;
    };
    site.setReportPageServices(services);
    QMap<QString, QString> query;
    const char *pieces[][2] = {{"qor_token", "default"},   {"qor_folder_model", "DEMO"},
                               {"qor_file_name", "ZREP"},  {"qor_file_title", "UmVwb3J0"},
                               {"qor_mode", "text"},       {"sap_gateway", ""},
                               {"qor_client", "REVNTw=="}, {"qor_username", "YUB4Lm9yZw=="},
                               {"qor_password", "cHc="}};
    for (const auto &piece : pieces)
        query.insert(QString::fromLatin1(piece[0]), QString::fromLatin1(piece[1]));
    const QString peer = QStringLiteral("127.0.0.1");
    // With the stub installed, the page for the stored ZREP report must be served with the
    // selection form uploaded above and the title Report.
    const ReportPageAnswer page = site.reportPage(query, {}, false, peer);
    EXPECT_EQ(page.status, 200);
    EXPECT_TRUE(page.html.contains(QStringLiteral("<table id=\"sel\"></table>")));
    EXPECT_TRUE(page.html.contains(QStringLiteral("<title>Report</title>")));
    // Once the file name climbs out of the folder the answer must be 404, not a page.
    query.insert(QStringLiteral("qor_file_name"), QStringLiteral("../ZREP"));
    EXPECT_EQ(site.reportPage(query, {}, false, peer).status, 404);
}

TEST_F(SiteTest, GatewayBoundToEveryInterfaceIsNamedAsTheBrowserReachedIt)
{
    const Site wildcard(SiteSettings{QStringLiteral(KIVO_SOURCE_DIR "/data"), dir.path(),
                                     QStringLiteral("0.0.0.0"), QStringLiteral("DEMO")});
    QString error;
    const QString text = wildcard.defaultsFile(QStringLiteral("http://gw.example:8080/"), &error);
    EXPECT_EQ(section(text, QStringLiteral("QOR-LOGON")),
              QStringList({QStringLiteral("gw.example"), QStringLiteral("DEMO")}));
}

TEST(SiteCache, ServesTheSameBytesUntilATemplateOrThePublishedAccountChanges)
{
    QTemporaryDir share, data;
    // A fresh share folder holds copies of the templates, so one can be edited without touching
    // the source tree.
    ASSERT_TRUE(QDir().mkpath(share.path() + QStringLiteral("/site/pages")));
    for (const QString &name :
         {QStringLiteral("kivo_default.txt"), QStringLiteral("kivo_last_version.qor"),
          QStringLiteral("home.html"), QStringLiteral("pages/kivo_site.html"),
          QStringLiteral("pages/sap_ides_ecc6.html"), QStringLiteral("pages/collections.html"),
          QStringLiteral("pages/gateway_account.html")})
        ASSERT_TRUE(QFile::copy(QStringLiteral(KIVO_SOURCE_DIR "/data/site/") + name,
                                share.path() + QStringLiteral("/site/") + name))
            << name.toStdString();
    const Site site(
        SiteSettings{share.path(), data.path(), QStringLiteral("127.0.0.2"), QStringLiteral("DEMO")});
    const QString url = QStringLiteral("http://127.0.0.2:18080/");
    QString error;
    const QByteArray first = site.page(SitePage::Defaults, url, &error);
    ASSERT_FALSE(first.isEmpty()) << error.toStdString();
    // The same URL must give identical bytes; another URL must give other bytes, because the URL
    // is part of the output.
    EXPECT_EQ(site.page(SitePage::Defaults, url, &error), first);
    EXPECT_NE(site.page(SitePage::Defaults, QStringLiteral("http://other.example:8080/"), &error), first);

    // Credentials written after the first request must show up in the next result.
    ASSERT_TRUE(writePublicReaderCredentials(
        data.path(), {QStringLiteral("reader@x.example"), QStringLiteral("another password")}, &error));
    const QByteArray withReader = site.page(SitePage::Defaults, url, &error);
    EXPECT_TRUE(withReader.contains("reader@x.example"));

    // Appending to a template embedded in a menu record must change the output, and the changed
    // output must then stay stable on later calls.
    QFile page(share.path() + QStringLiteral("/site/pages/kivo_site.html")); // embedded in a menu record
    ASSERT_TRUE(page.open(QIODevice::Append));
    page.write("<!-- changed -->\n");
    page.close();
    const QByteArray changed = site.page(SitePage::Defaults, url, &error);
    EXPECT_NE(changed, withReader);
    EXPECT_EQ(site.page(SitePage::Defaults, url, &error), changed);
}
