#pragma once

#include "server/core/HttpMessage.h"

#include <QString>

#include <memory>
#include <vector>

namespace kivo::server {

struct HttpEndpoint
{
    int port = 0;
    HttpHandler handler;
};

// The HTTP side of the gateway: event-driven connection handling on a few network threads
// (Boost.Beast), so idle and slow connections cost a socket and nothing else, and a pool of
// workers per port that runs the handlers, which may block for seconds. Connections get
// deadlines for the request header and body, bodies are limited after transfer decoding and
// compressed bodies are refused, each address may hold a bounded number of connections,
// and every reply goes out in one write with TCP_NODELAY set, except one that its handler
// streams (HttpResponse::stream), which goes out piece by piece as the worker makes it.
class HttpFront final
{
public:
    HttpFront(QString bindAddress, std::vector<HttpEndpoint> endpoints, HttpLimits limits);
    ~HttpFront();
    HttpFront(const HttpFront &) = delete;
    HttpFront &operator=(const HttpFront &) = delete;

    // Binds every port, then serves. False (error filled) when a port cannot be bound;
    // nothing is served then.
    bool start(QString *error);
    // Stops accepting, lets running handlers finish and closes every connection.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace kivo::server
