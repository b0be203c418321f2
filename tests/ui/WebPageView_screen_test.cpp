#include "src/ui/WebPageView.h"

#include <httplib.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <thread>

namespace {

// A menu page is a file in tmp; the demo's "KIVO Web Site" entry is one that refreshes to the
// web site at once. The view must follow it instead of showing a blocked-network page.
TEST(WebPageView, LocalPageLeadsOnToTheWebSite)
{
    httplib::Server site;
    site.Get("/qor/home.html", [](const httplib::Request &, httplib::Response &res) {
        res.set_content("<html><head><title>KIVO site</title></head><body>home</body></html>", "text/html");
    });
    const int port = site.bind_to_any_port("127.0.0.32");
    std::thread server([&site] { site.listen_after_bind(); });
    while (!site.is_running())
        QThread::yieldCurrentThread();

    QTemporaryDir tmp;
    const QString page = tmp.filePath(QStringLiteral("KIVO_SITE.html"));
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        QStringLiteral(
            "<html><head><meta http-equiv=\"refresh\" content=\"0; url=http://127.0.0.32:%1/qor/home.html\">"
            "</head><body>Opening the site</body></html>")
            .arg(port)
            .toUtf8());
    file.close();

    kivo::WebPageView view;
    view.setUrl(QUrl::fromLocalFile(page));
    view.resize(400, 300);
    view.show();
    ASSERT_NE(view.view(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.view()->title() == QStringLiteral("KIVO site"); }, 20000))
        << "ended at " << view.view()->url().toString().toStdString() << ", title "
        << view.view()->title().toStdString();
    view.close();
    site.stop();
    server.join();
}

} // namespace
