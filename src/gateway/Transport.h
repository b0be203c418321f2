#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace kivo::gateway {

// One HTTP POST as the request layer frames it. Header names and values are sent as given.
struct HttpRequest
{
    QString url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connectTimeoutMs = 0; // 0: the client's default
    int totalTimeoutMs = 0;   // 0: no limit beyond the client's default
};

enum class HttpStatus { Ok, TransportFailed };

// What came back. A transport failure (host not found, refused, time-out) has no body;
// an HTTP error status is not a failure: its body is the reply.
struct HttpReply
{
    HttpStatus status = HttpStatus::TransportFailed;
    long httpCode = 0;
    QByteArray body;
    QByteArray contentType; // as declared by the peer, may be empty
    QString error;          // the transport's own words when status is TransportFailed

    bool ok() const { return status == HttpStatus::Ok; }
};

// Sends one request and blocks until the reply or the failure. Implementations must be
// callable from any thread; the real one creates one libcurl handle per request.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual HttpReply post(const HttpRequest &request) = 0;
};

} // namespace kivo::gateway
