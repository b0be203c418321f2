// Replies that the HTTP front sends as their producer writes them, on 127.0.0.80, read through
// raw sockets so that the chunk framing and the end of each reply are what is checked.
#include "server/core/HttpFront.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>

using namespace kivo::server;

namespace {

const char kHost[] = "127.0.0.80";
constexpr int kPort = 19980;

class Socket
{
public:
    Socket()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in remote{};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(static_cast<uint16_t>(kPort));
        ::inet_pton(AF_INET, kHost, &remote.sin_addr);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0;
    }
    ~Socket() { close(); }
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;

    bool connected() const { return m_connected; }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    void send(const QByteArray &bytes)
    {
        ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    }

    // Reads until `done` says the bytes so far are complete, the peer closes or time runs out.
    QByteArray readUntil(const std::function<bool(const QByteArray &)> &done, int timeoutMs = 20000)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        // The predicate sees the buffer before each read, so bytes already held can satisfy it
        // without touching the socket.
        while (!done(m_pending)) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{m_fd, POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                break;
            char chunk[65536];
            const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (n <= 0) {
                m_closed = true;
                break;
            }
            m_pending.append(chunk, n);
        }
        // Everything read is handed over, complete or not, and the next call starts from empty. On
        // a timeout or close the caller gets the partial bytes.
        return std::exchange(m_pending, QByteArray());
    }
    bool closed() const { return m_closed; }

private:
    int m_fd = -1;
    bool m_connected = false;
    bool m_closed = false;
    QByteArray m_pending;
};

// A chunked body taken apart; `complete` only when the last chunk came.
struct Dechunked
{
    QByteArray body;
    bool complete = false;
};

// Hex size lines are walked in turn. A chunk counts only when its data and trailing CRLF are all
// present; otherwise the body so far is returned with complete false. Example:
// "3\r\nabc\r\n0\r\n\r\n" reads size 3 with the line ending at 1, needs 8 bytes, takes "abc" and
// moves to 8. It then finds size 0 with the line ending at 9, followed by CRLFCRLF.
Dechunked dechunk(const QByteArray &bytes)
{
    Dechunked out;
    qsizetype at = 0;
    while (true) {
        const qsizetype lineEnd = bytes.indexOf("\r\n", at);
        if (lineEnd < 0)
            return out;
        bool ok = false;
        const qsizetype size = bytes.mid(at, lineEnd - at).toLongLong(&ok, 16);
        if (!ok || bytes.size() < lineEnd + 2 + size + 2)
            return out;
        if (size == 0) {
            // lineEnd points at the CRLF after the "0", so a complete end is that CRLF followed by
            // the empty trailer line.
            out.complete = bytes.mid(lineEnd, 4) == "\r\n\r\n";
            return out;
        }
        out.body += bytes.mid(lineEnd + 2, size);
        at = lineEnd + 2 + size + 2;
    }
}

bool hasChunkedEnd(const QByteArray &bytes)
{
    // This is the stop test for readUntil: the zero chunk after the previous chunk's CRLF. Every
    // numbered line ends in dots before its CRLF, so the data cannot form this pattern before the
    // real end.
    return bytes.endsWith("\r\n0\r\n\r\n");
}

QByteArray headerOf(const QByteArray &reply)
{
    return reply.left(reply.indexOf("\r\n\r\n") + 4);
}

QByteArray afterHeader(const QByteArray &reply)
{
    return reply.mid(reply.indexOf("\r\n\r\n") + 4);
}

// The numbered lines a test producer writes: line i is "line <i>" padded to 100 bytes.
QByteArray numberedLines(int first, int count)
{
    QByteArray out;
    for (int i = first; i < first + count; ++i)
        out += QByteArray("line ").append(QByteArray::number(i)).leftJustified(98, '.') + "\r\n";
    return out;
}

class HttpStreamTest : public ::testing::Test
{
protected:
    // "/lines?N": N lines in pieces of 1000 lines, far more than the front's window; the
    // producer's last result (how many pieces were taken) is kept for the test.
    void SetUp() override
    {
        HttpLimits limits;
        limits.workersPerPort = 2;
        m_front = std::make_unique<HttpFront>(
            QString::fromLatin1(kHost),
            std::vector<HttpEndpoint>{
                {kPort,
                 [this](HttpRequest &&request) {
                     // The line count follows the '?' in the target. Without a '?', find returns
                     // npos and npos + 1 wraps to 0, so the whole target is parsed and gives 0
                     // lines.
                     const int lines =
                         QByteArray::fromStdString(request.target).mid(request.target.find('?') + 1).toInt();
                     HttpResponse response;
                     // The fixed body goes out first and the stream is appended after it, which is
                     // why every expected body starts with "head\r\n".
                     response.body = "head\r\n";
                     response.stream = [this, lines](ReplyStream &out) {
                         int pieces = 0;
                         for (int first = 0; first < lines; first += 1000) {
                             // A false write ends production, and pieces then counts only the
                             // pieces written in full.
                             if (!out.write(numberedLines(first, std::min(1000, lines - first))))
                                 break;
                             ++pieces;
                         }
                         m_produced.set_value(pieces);
                     };
                     return response;
                 }}},
            limits);
        QString error;
        ASSERT_TRUE(m_front->start(&error)) << error.toStdString();
    }

    // The wait is at most 20 s, and a timeout returns -1, so a producer that never finishes fails
    // the checks instead of hanging the test.
    int producedPieces()
    {
        auto produced = m_produced.get_future();
        if (produced.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
            return -1;
        return produced.get();
    }

    std::promise<int> m_produced;
    // m_front is declared after m_produced, so it is destroyed first, while the promise that the
    // stream lambda writes to still exists.
    std::unique_ptr<HttpFront> m_front;
};

} // namespace

TEST_F(HttpStreamTest, AStreamedReplyArrivesWholeInChunksAndTheConnectionGoesOn)
{
    Socket client;
    ASSERT_TRUE(client.connected());
    client.send("POST /lines?200000 HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    const QByteArray reply = client.readUntil(hasChunkedEnd);
    const QByteArray header = headerOf(reply).toLower();
    EXPECT_TRUE(header.startsWith("http/1.1 200 ok\r\n")) << header.constData();
    EXPECT_TRUE(header.contains("transfer-encoding: chunked")) << header.constData();
    // With chunked framing the header must carry no Content-Length.
    EXPECT_FALSE(header.contains("content-length")) << header.constData();
    const Dechunked body = dechunk(afterHeader(reply));
    ASSERT_TRUE(body.complete) << reply.size();
    // The expected size is 6 bytes of head plus 200000 lines of 100 bytes, 20000006 in all,
    // written by the producer in 200 pieces of 1000 lines.
    EXPECT_EQ(body.body.size(), 6 + 200000 * 100);
    EXPECT_TRUE(body.body == "head\r\n" + numberedLines(0, 200000));
    EXPECT_EQ(producedPieces(), 200);

    // The same connection takes the next request.
    client.send("POST /lines?3 HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    const QByteArray next = client.readUntil(hasChunkedEnd, 5000);
    EXPECT_TRUE(dechunk(afterHeader(next)).body == "head\r\n" + numberedLines(0, 3));
}

TEST_F(HttpStreamTest, AnHttp10PeerGetsTheBodyEndedByTheClose)
{
    Socket client;
    client.send("POST /lines?5000 HTTP/1.0\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    // The predicate never accepts, so reading ends only at the close or after 20 s. For an
    // HTTP/1.0 peer the close is what marks the end of the body.
    const QByteArray reply = client.readUntil([](const QByteArray &) { return false; });
    EXPECT_TRUE(client.closed());
    EXPECT_FALSE(headerOf(reply).toLower().contains("chunked")) << headerOf(reply).constData();
    EXPECT_TRUE(afterHeader(reply) == "head\r\n" + numberedLines(0, 5000));
}

TEST_F(HttpStreamTest, APeerThatLeavesStopsTheProducer)
{
    {
        // Once more than 100000 bytes have arrived, the socket is closed at the end of this block
        // with most of the reply unread.
        Socket client;
        client.send("POST /lines?100000000 HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
        // The reply has started; then nobody reads any more.
        client.readUntil([](const QByteArray &bytes) { return bytes.size() > 100000; });
    }
    // 100000 pieces would be all 10^8 lines, so a smaller count shows that a write failed after
    // the peer left.
    const int pieces = producedPieces();
    EXPECT_GT(pieces, 0);
    EXPECT_LT(pieces, 100000); // it stopped long before its ten gigabytes
}

TEST_F(HttpStreamTest, AProducerWaitingForAPeerThatReadsNothingLetsTheServerStop)
{
    Socket client;
    client.send("POST /lines?100000000 HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    client.readUntil([](const QByteArray &bytes) { return bytes.size() > 100000; });
    // The socket stays open and unread: the producer waits for room in its window.
    m_front->stop();
    const int pieces = producedPieces();
    EXPECT_GT(pieces, 0);
    EXPECT_LT(pieces, 100000);
}
