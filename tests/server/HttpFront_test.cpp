// The gateway's HTTP side, in-process on 127.0.0.41 with small limits, driven through raw
// sockets so that every byte on the wire is the test's choice.
#include "server/GatewayServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <vector>

using namespace kivo::server;

namespace {

// Every server in this fixture listens on this one loopback address. The clients bind to other
// loopback addresses, so the server sees them as distinct peers.
const char kHost[] = "127.0.0.41";
constexpr int kMainPort = 19941, kSapPort = 19942, kSqlPort = 19943, kSitePort = 19944;
// This is 64 KiB, which is 65536 bytes, the figure the 413 message in the first test names.
constexpr qsizetype kBodyLimit = 64 * 1024;

// One client connection from a chosen source address.
class RawClient
{
public:
    // Binding to `source` with port zero before connecting gives the connection a chosen peer
    // address and an ephemeral port, and the per-address limits count by that address. Only the
    // result of connect is kept in m_connected.
    RawClient(int port, const char *source = "127.0.1.41")
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, source, &local.sin_addr);
        ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(port));
        ::inet_pton(AF_INET, kHost, &remote.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool connected() const { return m_connected; }
    // The loop is needed because send may take only part of the buffer. MSG_NOSIGNAL makes a write
    // to a connection the server has closed return an error instead of raising SIGPIPE, so this
    // returns false and the test process keeps running.
    bool send(const QByteArray &bytes)
    {
        qsizetype sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(m_fd, bytes.constData() + sent, static_cast<size_t>(bytes.size() - sent),
                                     MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    // One reply: status line, headers and exactly Content-Length bytes of body. Empty when the
    // connection ends or nothing complete arrives within the time.
    QByteArray readReply(int timeoutMs = 10000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (true) {
            // A reply is cut from the front of m_pending only once its whole header and declared
            // body are buffered. Bytes of a following pipelined reply stay there for the next
            // call.
            const qsizetype headerEnd = m_pending.indexOf("\r\n\r\n");
            if (headerEnd >= 0) {
                const QByteArray header = m_pending.left(headerEnd).toLower();
                // The leading CRLF anchors the match to the start of a header line, and lowering
                // the header lets the name match in any case. The pattern is 17 characters long,
                // so the value runs from there to the end of that line. A reply with no
                // Content-Length is taken as header only.
                const qsizetype at = header.indexOf("\r\ncontent-length:");
                const qsizetype length = at < 0
                                             ? 0
                                             : header.mid(at + 17, header.indexOf("\r\n", at + 2) - at - 17)
                                                   .trimmed()
                                                   .toLongLong();
                // Example: with CRLFCRLF at offset 40 and Content-Length 5, the reply is complete
                // once 49 bytes (40 + 4 + 5) are buffered.
                if (m_pending.size() >= headerEnd + 4 + length) {
                    const QByteArray reply = m_pending.left(headerEnd + 4 + length);
                    m_pending.remove(0, reply.size());
                    return reply;
                }
            }
            // A timeout or the end of the connection gives an empty reply, which statusOf reads as
            // 0.
            if (!receive(deadline))
                return {};
        }
    }

    // Whether the server closes the connection within the time.
    bool closedWithin(int timeoutMs)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // Reading continues, still buffering whatever arrives, until the deadline passes or the
        // peer ends the stream. Only the end of the stream sets m_ended, so a connection still
        // open at the deadline reports false.
        while (receive(deadline)) {
        }
        return m_ended;
    }

private:
    bool receive(std::chrono::steady_clock::time_point deadline)
    {
        // Polling waits only for the time left before the shared deadline, so repeated calls
        // within one readReply never wait longer in total than its timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{m_fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char chunk[65536];
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        // Zero means an orderly close and a negative value means an error; both count as the
        // connection having ended.
        if (n <= 0) {
            m_ended = true;
            return false;
        }
        m_pending.append(chunk, n);
        return true;
    }

    int m_fd = -1;
    bool m_connected = false;
    bool m_ended = false;
    QByteArray m_pending;
};

int statusOf(const QByteArray &reply)
{
    // The status code follows the 9 characters of "HTTP/1.1 ". An empty or short reply yields 0,
    // which never equals an expected status.
    return reply.mid(9, 3).toInt();
}

QByteArray bodyOf(const QByteArray &reply)
{
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

// Each header passed in must end with CRLF. Content-Length is always computed from the body, so
// only the body decides the declared size.
QByteArray post(const QByteArray &headers, const QByteArray &body)
{
    return "POST / HTTP/1.1\r\nHost: t\r\n" + headers + "Content-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

// The total is split into runs of 'x' of at most chunkSize, each with a hex size line, followed by
// the zero chunk. Example: chunked(10, 10) is "a\r\n", ten 'x', "\r\n", then "0\r\n\r\n".
QByteArray chunked(qsizetype total, qsizetype chunkSize)
{
    QByteArray out;
    for (qsizetype sent = 0; sent < total; sent += chunkSize) {
        const qsizetype n = std::min(chunkSize, total - sent);
        out += QByteArray::number(n, 16) + "\r\n" + QByteArray(n, 'x') + "\r\n";
    }
    return out + "0\r\n\r\n";
}

class HttpFrontTest : public ::testing::Test
{
protected:
    // One gateway on four ports serves every test of this fixture. The 400 ms header and
    // keep-alive timeouts let the idle test see closes quickly. Two workers per port are far fewer
    // than the 200 waiting connections, and 400 connections per address leave room for the 220
    // that the idle test opens from one address.
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        GatewayConfig config{s_dir->path(), QStringLiteral(KIVO_SOURCE_DIR "/data"),
                             QString::fromLatin1(kHost)};
        config.gatewayPort = kMainPort;
        config.sapPort = kSapPort;
        config.sqlPort = kSqlPort;
        config.sitePort = kSitePort;
        config.http.maxBodyBytes = kBodyLimit;
        config.http.maxConnectionsPerAddress = 400;
        config.http.headerTimeout = std::chrono::milliseconds(400);
        config.http.keepAliveTimeout = std::chrono::milliseconds(400);
        config.http.workersPerPort = 2;
        s_gateway = new GatewayServer(config);
        QString error;
        ASSERT_TRUE(s_gateway->start(&error)) << error.toStdString();
    }
    // The gateway is deleted before the directory whose path it was configured with.
    static void TearDownTestSuite()
    {
        delete s_gateway;
        delete s_dir;
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline GatewayServer *s_gateway = nullptr;
};

} // namespace

TEST_F(HttpFrontTest, BodyLimitHoldsOnTheDecodedSizeForEveryEncodingOnEveryPort)
{
    const QByteArray tooLarge = "Error : request too large (at most 65536 bytes)";
    // In the chunked case no single chunk exceeds the limit: 65546 bytes in 1000-byte pieces make
    // 65 full chunks and one of 546, so only the decoded total can trigger 413. The deflate case
    // lists identity first, so the reply shows a compressed coding is refused wherever it stands
    // in the list.
    const struct
    {
        const char *what;
        QByteArray request;
        int status;
        QByteArray bodyStart;
    } cases[] = {
        {"declared length over the limit", post("", QByteArray(kBodyLimit + 1, 'x')), 413, tooLarge},
        {"chunked over the limit in small chunks",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + chunked(kBodyLimit + 10, 1000),
         413, tooLarge},
        {"gzip body", post("Content-Encoding: gzip\r\n", QByteArray(100, 'x')), 415,
         "Error : compressed request bodies are not accepted"},
        {"deflate body", post("Content-Encoding: identity, deflate\r\n", "x"), 415,
         "Error : compressed request bodies are not accepted"},
        {"gzip transfer coding",
         "POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip, chunked\r\n\r\n" + chunked(10, 10), 501,
         "Error : transfer coding gzip is not accepted"},
    };
    // Each case gets its own connection, so a connection the server ends after an error cannot
    // hide the next case's reply.
    for (const int port : {kMainPort, kSapPort, kSqlPort, kSitePort}) {
        for (const auto &c : cases) {
            RawClient client(port);
            ASSERT_TRUE(client.connected());
            client.send(c.request);
            const QByteArray reply = client.readReply();
            EXPECT_EQ(statusOf(reply), c.status)
                << c.what << " on " << port << ": " << reply.left(200).constData();
            EXPECT_TRUE(bodyOf(reply).startsWith(c.bodyStart)) << c.what << " on " << port;
        }
    }
    // Under the limit a chunked body is read whole and reaches the operation, which asks for a sign-in.
    RawClient client(kMainPort);
    // This body is 65436 bytes, just under the limit, sent in the same chunk size as the refused
    // case, so only the total differs.
    client.send("POST / HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" +
                chunked(kBodyLimit - 100, 1000));
    EXPECT_EQ(statusOf(client.readReply()), 400); // not the framing of a gateway request
}

TEST_F(HttpFrontTest, KeptAliveConnectionAnswersEveryRequestWithItsOwnLength)
{
    RawClient client(kSitePort);
    QByteArray first;
    // Thirty requests share one connection. readReply splits the stream by Content-Length, so a
    // declared length that differed from the body sent would shift bytes into the next reply and
    // break the equality with the first.
    for (int i = 0; i < 30; ++i) {
        ASSERT_TRUE(
            client.send("GET /qor/config/kivo_last_version.qor HTTP/1.1\r\nHost: a.example:8080\r\n\r\n"));
        const QByteArray reply = client.readReply();
        ASSERT_EQ(statusOf(reply), 200) << i;
        if (i == 0)
            first = reply;
        EXPECT_EQ(reply, first) << i;
    }
    // The expected body contains the Host header's name and port, so each reply depends on the
    // request's own Host.
    EXPECT_TRUE(bodyOf(first).startsWith("7;KIVO rOvud 8;http://a.example:8080/"));
    // Two requests in one write are answered in order.
    client.send("GET /qor/img/logo1.svg HTTP/1.1\r\nHost: t\r\n\r\nGET /nowhere HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(statusOf(client.readReply()), 200);
    EXPECT_EQ(statusOf(client.readReply()), 404);
}

TEST_F(HttpFrontTest, IdleAndSlowConnectionsAreCutOffAndKeepNobodyWaiting)
{
    // Far more silent and trickling connections than there are workers.
    std::vector<std::unique_ptr<RawClient>> idle;
    for (int i = 0; i < 200; ++i)
        idle.push_back(std::make_unique<RawClient>(kMainPort, "127.0.1.42"));
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < 20; ++i) {
        slow.push_back(std::make_unique<RawClient>(kMainPort, "127.0.1.42"));
        // Each slow connection sends only part of the request line and header and then nothing, so
        // only the header timeout can end it.
        slow.back()->send("POST / HTTP/1.1\r\nHo");
    }
    RawClient other(kMainPort);
    other.send(post("", "qor_data/qor_logon/DEMO\r\nKIVO"));
    // The probe must be answered within 5 s while the waiting connections far outnumber the
    // workers. A 401 means its request was read and answered, not merely accepted.
    EXPECT_EQ(statusOf(other.readReply(5000)), 401);

    // A header that does not arrive in time ends the connection, and so does a kept-alive
    // connection that stays silent after its reply.
    EXPECT_TRUE(slow.front()->closedWithin(5000));
    // Both 5 s deadlines are more than ten times the 400 ms timeouts.
    EXPECT_TRUE(idle.front()->closedWithin(5000));
    RawClient kept(kMainPort);
    // This connection receives a full reply first, so its close must come from the keep-alive
    // timeout rather than the header timeout.
    kept.send(post("", "x"));
    EXPECT_EQ(statusOf(kept.readReply()), 400);
    EXPECT_TRUE(kept.closedWithin(5000));
}

TEST_F(HttpFrontTest, EachAddressHoldsAtMostItsShareOfConnections)
{
    // This gateway has its own ports and a per-address limit of 3, with the other limits as
    // GatewayConfig sets them. Destruction runs in reverse order of declaration, so it outlives
    // the clients declared after it, and the directory outlives it.
    QTemporaryDir dir;
    GatewayConfig config{dir.path(), QStringLiteral(KIVO_SOURCE_DIR "/data"), QString::fromLatin1(kHost)};
    config.gatewayPort = 19945;
    config.sapPort = 19946;
    config.sqlPort = 19947;
    config.sitePort = 19948;
    config.http.maxConnectionsPerAddress = 3;
    GatewayServer gateway(config);
    QString error;
    ASSERT_TRUE(gateway.start(&error)) << error.toStdString();

    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i)
        held.push_back(std::make_unique<RawClient>(19948, "127.0.1.43"));
    // The fourth connection from the same address sends nothing. The 503 arrives unasked, and
    // readReply takes it by its Content-Length.
    RawClient refused(19948, "127.0.1.43");
    const QByteArray reply = refused.readReply();
    EXPECT_EQ(statusOf(reply), 503);
    EXPECT_TRUE(bodyOf(reply).contains("too many connections")) << reply.constData();

    // Connections from another source address are counted separately and are still served.
    RawClient elsewhere(19948, "127.0.1.44");
    elsewhere.send("GET /qor/config/kivo_last_version.qor HTTP/1.1\r\nHost: t\r\n\r\n");
    EXPECT_EQ(statusOf(elsewhere.readReply()), 200);
    // A connection that ends gives its place back (as soon as the server has seen the end).
    held.pop_back();
    int status = 0;
    // The server notices the closed connection only after some delay, so new connections are tried
    // up to 200 times. Each try is itself a connection that may be refused with 503 while the
    // count is still full.
    for (int attempt = 0; attempt < 200 && status != 200; ++attempt) {
        RawClient again(19948, "127.0.1.43");
        again.send("GET /qor/config/kivo_last_version.qor HTTP/1.1\r\nHost: t\r\n\r\n");
        status = statusOf(again.readReply());
    }
    EXPECT_EQ(status, 200);
}
