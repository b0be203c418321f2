// The web framework on a real kivo-gateway (127.0.0.97), as a browser sees it: a design
// uploaded the way the designer uploads it, then opened, signed in to and read in Qt WebEngine.
#include "src/format/WebDesignDocument.h"
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"
#include "tests/support/GatewayProcess.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>

#include <gtest/gtest.h>

using namespace kivo;

namespace {

QString base64(const QString &text)
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

format::WebMenuEntry menuEntry(const QString &caption, int depth, const QString &type,
                               const QString &html = {})
{
    return {caption,
            depth,
            {type, base64(QStringLiteral("hint of ") + caption), QString(), QStringLiteral("html"),
             base64(QString()), base64(html), QStringLiteral("0"), QString()}};
}

// The value of a script run in the page's DOM (in a world of its own, as the page runs none).
QVariant evaluate(QWebEnginePage &page, const QString &script)
{
    QVariant result;
    bool done = false;
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 20000)) << script.toStdString();
    return result;
}

} // namespace

TEST(SwfSiteEndToEnd, UploadedDesignOpensSignsInAndShowsItsMenuInABrowser)
{
    test::GatewayProcess gw(QStringLiteral("127.0.0.97"), true, 18097);
    ASSERT_TRUE(gw.start()) << gw.errorText().toStdString();
    const test::GatewayAccount demo = gw.demoUser();

    format::WebDesign design;
    design.layout = QStringLiteral("layout-1");
    design.title = QStringLiteral("Demo Sales Portal");
    design.homeHtml = QStringLiteral("<h1>Welcome to sales</h1>");
    design.homeActive = true;
    design.menu = {
        menuEntry(QStringLiteral("Sales"), 0, QStringLiteral("0")),
        menuEntry(QStringLiteral("Open orders"), 1, QStringLiteral("3"), QStringLiteral("<p>orders</p>")),
        menuEntry(QStringLiteral("Hidden <b>"), 0, QStringLiteral("0"))};
    design.menu[2].data[6] = QStringLiteral("-1");
    // The designer's ID: Base64 of the e-mail address, "_" and the design name.
    const QString id = base64(demo.email + QStringLiteral("_Web?\?>?\?\?1"));
    ASSERT_TRUE(id.contains(u'+') && id.contains(u'/') && id.contains(u'=')) << id.toStdString();

    gateway::CurlTransport http;
    const gateway::GatewayResult stored =
        gateway::postDesignReport(http, gw.siteUrl() + QStringLiteral("swf/lib/write_file_model.php"),
                                  QStringLiteral("pc"), demo.client, id, format::writeWebDesign(design));
    ASSERT_TRUE(stored.text.startsWith(QStringLiteral("succeed"))) << stored.text.toStdString();

    // The profile outlives the page; off the record, so cookies stay in this test.
    QWebEngineProfile profile;
    QWebEnginePage page(&profile);
    QSignalSpy loaded(&page, &QWebEnginePage::loadFinished);
    // The test-run address as the designer builds it: the ID stands unescaped.
    page.load(QUrl(gw.siteUrl() + QStringLiteral("swf/?id=") + demo.client + u'/' + id));
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(loaded.takeFirst().at(0).toBool());
    EXPECT_EQ(page.title(), QStringLiteral("Demo Sales Portal"));
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelector('.swf_nav') === null")).toBool(), true);

    evaluate(page,
             QStringLiteral("document.getElementById('qor_email').value = %1;"
                            "document.getElementById('qor_password').value = %2;"
                            "document.getElementById('qor_sign_in').click(); true")
                 .arg(QStringLiteral("'") + demo.email + u'\'', QStringLiteral("'") + demo.password + u'\''));
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(loaded.takeFirst().at(0).toBool());

    EXPECT_EQ(page.title(), QStringLiteral("Demo Sales Portal"));
    const QString menu =
        evaluate(page, QStringLiteral("document.querySelector('.swf_nav').innerText")).toString();
    EXPECT_TRUE(menu.contains(QStringLiteral("Open orders"))) << menu.toStdString();
    EXPECT_TRUE(menu.contains(QStringLiteral("Signed in as ") + demo.email)) << menu.toStdString();
    EXPECT_FALSE(menu.contains(QStringLiteral("Hidden"))) << menu.toStdString();
    // The home page is in a frame of its own origin: the page cannot read into it.
    EXPECT_EQ(evaluate(page, QStringLiteral("document.querySelector('iframe.swf_frame').getAttribute('src')"))
                  .toString()
                  .endsWith(QStringLiteral("&frame=home")),
              true);
    EXPECT_EQ(evaluate(page, QStringLiteral("document.cookie")).toString(), QString())
        << "the cookie is HttpOnly";
}
