#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace kivo::server {

// A gateway request body cut into its parts: "qor_data/<operation>/<argument>" CR LF payload.
struct FramedRequest
{
    QString operation;
    QString argument;
    QString payloadText;
    QStringList payloadLines; // payloadText split at CR LF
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
