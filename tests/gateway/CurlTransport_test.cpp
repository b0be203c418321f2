/*
 * Runs CurlTransport and the gateway request helpers against a real HTTP server on a loopback
 * address. The tests check the bytes and headers that arrive, how replies are decoded, and how
 * refused connections and cancellation are reported. One LocalServer serves the whole suite from a
 * background thread, and its handlers record the last request under a mutex so a test can inspect
 * it after its own call returns.
 */
#include "src/gateway/CurlTransport.h"
#include "src/gateway/WebServicesQOR.h"

#include <httplib.h>

#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace kivo::gateway;

namespace {

constexpr char kHost[] = "127.0.0.11";

// A small HTTP server on this program's own loopback address that records what arrives.
class LocalServer
{
public:
    LocalServer()
    {
        m_server.Post("/echo", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_content(req.body, "text/plain");
        });
        m_server.Post("/latin1", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            // Latin-1 bytes with a matching charset, so the client must decode by the declared
            // charset.
            res.set_content("\r\n \xe9t\xe9 \r\n", "text/plain; charset=ISO-8859-1");
        });
        m_server.Post("/nocharset", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            // UTF-8 bytes with no charset declared at all.
            res.set_content("Gr\xc3\xbc\xc3\x9f"
                            "e\r\n",
                            "text/plain");
        });
        // A content-encoding the client does not know must reach the caller untouched.
        m_server.Post("/odd-encoding", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.set_header("Content-Encoding", "UTF-8");
            res.set_content("plain body", "text/plain");
        });
        // A gateway that takes the request and does not answer until the test lets it.
        m_server.Post("/silent", [this](const httplib::Request &, httplib::Response &res) {
            // Counts the arrival and wakes waitForSilentRequest, then parks this server thread
            // until releaseSilent sets the flag.
            std::unique_lock lock(m_mutex);
            ++m_silentArrived;
            m_silent.notify_all();
            m_silent.wait(lock, [this] { return m_silentReleased; });
            res.set_content("late", "text/plain");
        });
        m_server.Post("/error", [this](const httplib::Request &req, httplib::Response &res) {
            record(req);
            res.status = 500;
            res.set_content("server said no", "text/plain");
        });
        // Binding first yields the port before listening starts. The loop then waits until the
        // listen thread runs, so no request is sent before the server accepts.
        m_port = m_server.bind_to_any_port(kHost);
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            QThread::yieldCurrentThread();
    }
    ~LocalServer()
    {
        // A handler still parked in /silent is released first, so it can finish while the server
        // stops.
        releaseSilent();
        m_server.stop();
        m_thread.join();
    }

    QString url(const char *path) const
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(kHost))
            .arg(m_port)
            .arg(QLatin1String(path));
    }
    void waitForSilentRequest()
    {
        std::unique_lock lock(m_mutex);
        m_silent.wait(lock, [this] { return m_silentArrived > 0; });
    }
    void releaseSilent()
    {
        {
            std::lock_guard lock(m_mutex);
            m_silentReleased = true;
        }
        m_silent.notify_all();
    }
    // Returns a copy taken under the lock, since handlers write m_last on server threads.
    httplib::Request last()
    {
        std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    void record(const httplib::Request &req)
    {
        std::lock_guard lock(m_mutex);
        m_last = req;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_silent;
    int m_silentArrived = 0;
    bool m_silentReleased = false;
    httplib::Request m_last;
};

class CurlTransportTest : public ::testing::Test
{
protected:
    // One server serves the whole suite, and each test reads last() right after its own call.
    static void SetUpTestSuite() { s_server = new LocalServer; }
    static void TearDownTestSuite()
    {
        delete s_server;
        s_server = nullptr;
    }
    Endpoint endpoint(const char *path) const
    {
        return {s_server->url(path), QStringLiteral("DEMO"), QStringLiteral("me@x.org"),
                QStringLiteral("pw")};
    }
    static LocalServer *s_server;
    CurlTransport transport;
};
LocalServer *CurlTransportTest::s_server = nullptr;

TEST_F(CurlTransportTest, GatewayRequestArrivesWithItsHeadersAndUtf8Body)
{
    Endpoint e = endpoint("/echo");
    // A 70-character user makes the Basic credentials longer than 76 characters, as checked below.
    // That is the length at which a line-wrapping Base64 encoder would insert a break.
    e.user = QString(70, QLatin1Char('u')) + QStringLiteral("@example.org");
    e.password = QStringLiteral("pässwörd");
    const QString reply = fileCheck(transport, e, QStringLiteral("private"),
                                    QStringLiteral("sap\\connection"), QStringLiteral("TÜV.sapc"))
                              .text;
    const httplib::Request req = s_server->last();
    EXPECT_EQ(req.method, "POST");
    // The body is the operation path with the connection name, then folder, then file, each line
    // ending in CR LF, with the file name in UTF-8.
    EXPECT_EQ(req.body, "qor_data/qor_file_check-private/DEMO\r\nsap\\connection\r\nT\xc3\x9cV.sapc\r\n");
    EXPECT_EQ(req.get_header_value("Content-Type"), "text/plain;charset=utf-8;");
    EXPECT_EQ(req.get_header_value("Accept-Charset"), "ISO-8859-1");
    EXPECT_EQ(req.get_header_value("Accept-Encoding"), "UTF-8");
    // An empty Expect header keeps the client from waiting for a 100-continue answer.
    EXPECT_EQ(req.get_header_value("Expect"), "");
    const std::string auth = req.get_header_value("Authorization");
    EXPECT_EQ(QByteArray::fromStdString(auth), basicAuthorization(e.user, e.password));
    EXPECT_GT(auth.size(), 76u);
    // The echoed body comes back trimmed of its final CR LF.
    EXPECT_EQ(reply, QStringLiteral("qor_data/qor_file_check-private/DEMO\r\nsap\\connection\r\nTÜV.sapc"));
}

TEST_F(CurlTransportTest, RepliesAreReadByTheirDeclaredCharset)
{
    // Replies are decoded as Latin-1 by the declared charset, or as UTF-8 when none is declared.
    // An unknown content encoding passes through, and a status 500 reply still yields its body,
    // all trimmed of surrounding breaks and blanks.
    EXPECT_EQ(gatewayLogon(transport, endpoint("/latin1")).text, QStringLiteral("été"));
    EXPECT_EQ(gatewayLogon(transport, endpoint("/nocharset")).text, QStringLiteral("Grüße"));
    EXPECT_EQ(gatewayLogon(transport, endpoint("/odd-encoding")).text, QStringLiteral("plain body"));
    EXPECT_EQ(gatewayLogon(transport, endpoint("/error")).text, QStringLiteral("server said no"));
    // fetchWebText keeps the line breaks and blanks that the logon reply trims away.
    EXPECT_EQ(fetchWebText(transport, s_server->url("/latin1")).text, QStringLiteral("\r\n été \r\n"));
}

TEST_F(CurlTransportTest, WebFetchSendsPercentTwentyForBlanks)
{
    // The blank in the query goes out as %20, and the fetch arrives as a POST with an empty body
    // and a form content type. The empty echo gives empty text.
    EXPECT_EQ(fetchWebRaw(transport, s_server->url("/echo") + QStringLiteral("?f=a b")).text, QString());
    const httplib::Request req = s_server->last();
    EXPECT_EQ(req.target, "/echo?f=a%20b");
    EXPECT_EQ(req.body, "");
    EXPECT_EQ(req.get_header_value("Content-Type"), "application/x-www-form-urlencoded;charset=utf-8;");
}

TEST_F(CurlTransportTest, FormFieldsArriveDecodable)
{
    // The blank, slash, ampersand and equals sign must be escaped for each value to come back
    // intact. The HTML goes out as Base64 of its UTF-8 bytes.
    postDesignReport(transport, s_server->url("/echo"), QStringLiteral("my host"), QStringLiteral("a/b"),
                     QStringLiteral("x&y=z"), QStringLiteral("<html>ü</html>"));
    const httplib::Request req = s_server->last();
    EXPECT_EQ(req.get_param_value("qor_hostname"), "my host");
    EXPECT_EQ(req.get_param_value("qor_folder"), "a/b");
    EXPECT_EQ(req.get_param_value("qor_file_name"), "x&y=z");
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(req.get_param_value("content"))),
              "<html>\xc3\xbc</html>");
}

TEST_F(CurlTransportTest, UnreachableAddressIsATransportError)
{
    // Port 1 on this loopback address: nothing listens, the connection is refused.
    const QString dead = QStringLiteral("http://%1:1").arg(QLatin1String(kHost));
    const Endpoint e{dead, QStringLiteral("DEMO"), QStringLiteral("u"), QStringLiteral("p")};
    // Logon, web fetch and report post each give TransportError, with a message and no text, when
    // the connection is refused.
    for (const GatewayResult &result :
         {gatewayLogon(transport, e),
          fetchWebText(transport, dead + QStringLiteral("/qor/config/kivo_default.txt")),
          postSourceReport(transport, dead, {}, {}, {}, {}, {})}) {
        EXPECT_EQ(result.status, ReplyStatus::TransportError);
        EXPECT_FALSE(result.error.isEmpty());
        EXPECT_TRUE(result.text.isEmpty());
    }

    HttpRequest request;
    request.url = dead;
    const HttpReply reply = transport.post(request);
    EXPECT_FALSE(reply.ok());
    EXPECT_FALSE(reply.error.isEmpty());
}

// A cancelled request ends while the gateway still holds it, well before any time-out.
TEST_F(CurlTransportTest, CancelEndsARequestTheGatewayHolds)
{
    const kivo::CancelToken cancel = kivo::CancelToken::create();
    HttpRequest request;
    request.url = s_server->url("/silent");
    request.cancel = cancel;
    HttpReply reply;
    // post blocks until the server answers or the cancel takes effect, so it runs on its own
    // thread.
    std::thread caller([&] { reply = transport.post(request); });
    // Cancelling only once the server holds the request shows the transfer is stopped mid-flight.
    s_server->waitForSilentRequest();
    cancel.cancel();
    caller.join();
    EXPECT_FALSE(reply.ok());
    EXPECT_EQ(reply.error, QStringLiteral("Cancelled"));
    EXPECT_TRUE(reply.body.isEmpty());

    // Cancelled before it starts, a request is not sent at all.
    EXPECT_EQ(transport.post(request).error, QStringLiteral("Cancelled"));
}

} // namespace
