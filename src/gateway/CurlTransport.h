#pragma once

#include "gateway/Transport.h"

namespace kivo::gateway {

// The real transport: libcurl's easy interface, one handle per request, blocking. Safe on
// any thread once curl_global_init has run (the programs' main functions do that).
class CurlTransport final : public Transport
{
public:
    HttpReply post(const HttpRequest &request) override;
};

} // namespace kivo::gateway
