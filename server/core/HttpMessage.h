#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <string>
#include <utility>

namespace kivo::server {

// One complete request as the HTTP front hands it to a port's handler: the body has been
// read in full, within the size limit, before any handler work starts.
struct HttpRequest
{
    std::string method; // "GET", "POST", "HEAD" …
    std::string target; // path and query as sent
    QByteArray body;
    QByteArray authorization;
    QByteArray host;
    QByteArray cookie; // the Cookie header as sent
    QString peer;      // the remote address
};

// Where a reply that is too large to hold goes, piece by piece, from the worker that makes it.
class ReplyStream
{
public:
    virtual ~ReplyStream() = default;
    // Hands the bytes on for sending. Waits while much is still unsent, so a reply never piles
    // up in memory however slowly the peer reads. False once nobody will read any more (the
    // peer left, timed out or the server stops): the producer should stop making the reply.
    virtual bool write(QByteArray bytes) = 0;
};

// Makes a reply body by writing it to the stream; runs on the worker that ran the handler.
using ReplyProducer = std::function<void(ReplyStream &)>;

// Keeps a streamed reply whole, for callers that want its text.
class ReplyBuffer final : public ReplyStream
{
public:
    bool write(QByteArray bytes) override
    {
        m_bytes += bytes;
        return true;
    }
    const QByteArray &bytes() const { return m_bytes; }
    QByteArray take() { return std::exchange(m_bytes, QByteArray()); }

private:
    QByteArray m_bytes;
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
    // Set: the body is followed by what this writes, sent as it comes (chunked on HTTP/1.1,
    // ended by closing the connection on HTTP/1.0), so no more than a window of it is held.
    ReplyProducer stream = {};
    // Further header fields (Set-Cookie, Location, Content-Security-Policy …), sent as given.
    QList<std::pair<QByteArray, QByteArray>> headers = {};
};

// Runs on a worker thread and may block (password hashing, database statements, engine runs).
using HttpHandler = std::function<HttpResponse(HttpRequest &&)>;

// What one address or one slow peer may hold of the server.
struct HttpLimits
{
    qsizetype maxBodyBytes = 32 * 1024 * 1024; // after transfer decoding
    qsizetype maxHeaderBytes = 16 * 1024;
    std::chrono::milliseconds headerTimeout{10000};   // a new connection's request header, complete
    std::chrono::milliseconds keepAliveTimeout{5000}; // the next request header on a kept-alive connection
    std::chrono::milliseconds bodyTimeout{10000};     // plus the time the body takes at the slowest rate
    qsizetype slowestBytesPerSecond = 64 * 1024;      // for bodies and replies
    int maxConnectionsPerAddress = 128;
    int maxConnections = 0; // 0: what the open-file limit allows
    int listenBacklog = 1024;
    int networkThreads = 2;
    int workersPerPort = 16;
    int maxQueuedPerPort = 512;                            // requests waiting for a worker
    qsizetype maxBodyBytesInFlight = 1024LL * 1024 * 1024; // bodies read but not yet answered
    int maxRequestsPerConnection = 1000;
};

} // namespace kivo::server
