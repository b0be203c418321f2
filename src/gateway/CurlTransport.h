#pragma once

#include "src/gateway/Transport.h"

namespace kivo::gateway {

// The real transport: libcurl's easy interface, one handle per request, blocking. Safe on
// any thread once curl_global_init has run (the programs' main functions do that).
class CurlTransport final : public Transport
{
public:
    // Limits for requests that set none of their own (gateway requests): a gateway that
    // never answers must not hold the calling thread for good. 0 means no limit. A reachable
    // gateway takes a connection at once, so one that has not in 15 s is down and the user
    // hears so soon. A whole request may take minutes (ABAP runs, SQL results, program
    // lists): screens run it off the user-interface thread with a Cancel, so the cap stays
    // at 5 minutes for work that is slow but going.
    struct Defaults
    {
        int connectMs = 15000;
        int totalMs = 300000;
    };

    CurlTransport() = default;
    explicit CurlTransport(Defaults defaults)
        : m_defaults(defaults)
    {
    }

    HttpReply post(const HttpRequest &request) override;

private:
    Defaults m_defaults;
};

} // namespace kivo::gateway
