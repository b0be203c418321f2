#pragma once

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>
#include <string>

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
    QString peer; // the remote address
};

struct HttpResponse
{
    int status = 200;
    QByteArray contentType = "text/plain; charset=utf-8";
    QByteArray body;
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
