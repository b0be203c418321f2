#pragma once

#include "src/util/CancelToken.h"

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
    CancelToken cancel;       // cancelled: the request ends at once as a transport failure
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
// callable from any thread; the real one creates one libcurl handle per request. A request
// whose cancel token is cancelled ends promptly as a failure.
class Transport
{
public:
    virtual ~Transport() = default;
    virtual HttpReply post(const HttpRequest &request) = 0;
};

// A transport whose every request carries one cancel token: a background task hands it to
// the gateway operations it calls, so that cancelling the task aborts them.
class CancellableTransport final : public Transport
{
public:
    CancellableTransport(Transport &transport, CancelToken cancel)
        : m_transport(transport)
        , m_cancel(std::move(cancel))
    {
    }
    HttpReply post(const HttpRequest &request) override
    {
        HttpRequest cancellable = request;
        cancellable.cancel = m_cancel;
        return m_transport.post(cancellable);
    }

private:
    Transport &m_transport;
    CancelToken m_cancel;
};

} // namespace kivo::gateway
