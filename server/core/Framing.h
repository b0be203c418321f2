#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo::server {

// A gateway request body cut into its parts: "qor_data/<operation>/<argument>" CR LF payload.
// The payload stays in the body's bytes (shared, not copied) until a line of it is asked for.
struct FramedRequest
{
    QString operation;
    QString argument;
    QByteArray body;
    qsizetype payloadStart = 0; // just past the framing line's CR LF

    QByteArrayView payload() const { return QByteArrayView(body).sliced(payloadStart); }
    QString payloadText() const { return QString::fromUtf8(payload()); }
    QStringList payloadLines() const { return payloadText().split(QStringLiteral("\r\n")); }
    // Payload line `index` (lines end with CR LF), decoded; empty past the last line.
    QString payloadLine(int index) const;
    // Offset in body where payload line `index` starts; body.size() past the last line.
    qsizetype lineOffset(int index) const;
};

struct FramingResult
{
    std::optional<FramedRequest> request;
    QString error; // set when request is empty: the reply text for the sender
};

FramingResult parseFraming(const QByteArray &body);

struct BasicCredentials
{
    QString user;
    QString password;
};

// Reads an "Authorization: Basic …" header value; nothing when it is missing or malformed.
std::optional<BasicCredentials> parseBasicAuthorization(const QByteArray &headerValue);

// The reply text every refusal and bad request carries, e.g. "Error : unknown folder".
QString errorText(const QString &message);

// Client names as they appear in framing lines and folder names.
bool isValidClientName(const QString &client);

} // namespace kivo::server
