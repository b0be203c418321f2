#pragma once

#include <QString>

namespace kivo::gateway {

// What became of one gateway operation, form post or web-site fetch.
enum class ReplyStatus {
    NotSent,        // a value the operation needs was empty: nothing went out
    TransportError, // no reply came back: host not found, refused, timed out, cancelled
    Replied,        // the peer answered; the answer may itself report an error
};

// The result of a gateway call as a value. Screens decide what to show from it: most treat
// anything but a reply as the empty answer ("no answer from the gateway"), web-site fetches
// show the error.
struct GatewayResult
{
    ReplyStatus status = ReplyStatus::NotSent;
    QString text;  // the reply as text; empty unless status is Replied
    QString error; // why no reply came back, when status is TransportError

    bool replied() const { return status == ReplyStatus::Replied; }

    static GatewayResult reply(QString text) { return {ReplyStatus::Replied, std::move(text), {}}; }
    static GatewayResult transportError(QString error)
    {
        return {ReplyStatus::TransportError, {}, std::move(error)};
    }
};

} // namespace kivo::gateway
