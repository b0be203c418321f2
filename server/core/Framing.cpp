/*
 * Splits a gateway request body into its framing line and payload, and checks the operation word
 * and the client-name argument. parseFraming fills either the request or the error text of its
 * result, never both. A FramedRequest then serves payload lines by scanning the body bytes it
 * shares. Basic credentials are read from an Authorization header value.
 */
#include "server/core/Framing.h"

#include <QRegularExpression>

namespace kivo::server {

namespace {

const QByteArray kPlainPrefix = "qor_data/";
const QByteArray kEncodedPrefix = "qor_data_enc/";
// "qor_data/" + a 64-character operation + "/" + a 32-character client, with room to spare.
constexpr qsizetype kMaxFramingLine = 256;

bool isValidOperation(const QString &operation)
{
    // The pattern is anchored, so the whole word must match: a lower-case letter, then up to 63
    // lower-case letters, underscores or hyphens.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[a-z][a-z_-]{0,63}")));
    return pattern.match(operation).hasMatch();
}

} // namespace

QString errorText(const QString &message)
{
    return QStringLiteral("Error : ") + message;
}

bool isValidClientName(const QString &client)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,32}")));
    return pattern.match(client).hasMatch();
}

qsizetype FramedRequest::lineOffset(int index) const
{
    // Each step skips one CR LF. With payload "a\r\nbc" starting at p, index 1 finds the line end
    // at p+1 and returns p+3.
    qsizetype offset = payloadStart;
    for (int i = 0; i < index; ++i) {
        const qsizetype end = body.indexOf("\r\n", offset);
        if (end < 0)
            return body.size();
        offset = end + 2;
    }
    return offset;
}

QString FramedRequest::payloadLine(int index) const
{
    const qsizetype start = lineOffset(index);
    // Past the last line the result is empty, so an empty line and a missing one read the same.
    if (start >= body.size())
        return {};
    const qsizetype end = body.indexOf("\r\n", start);
    return QString::fromUtf8(QByteArrayView(body).sliced(start, (end < 0 ? body.size() : end) - start));
}

FramingResult parseFraming(const QByteArray &body)
{
    FramingResult result;
    const qsizetype lineEnd = body.indexOf("\r\n");
    // With no CR LF the whole body is the framing line and the payload is empty.
    const QByteArrayView firstLine = QByteArrayView(body).first(lineEnd < 0 ? body.size() : lineEnd);

    if (firstLine.startsWith(kEncodedPrefix)) {
        result.error = errorText(QStringLiteral("encoded requests (qor_data_enc) are not supported, "
                                                "send the plain form"));
        return result;
    }
    if (!firstLine.startsWith(kPlainPrefix) || firstLine.size() > kMaxFramingLine) {
        result.error = errorText(QStringLiteral("malformed request: the first line must be "
                                                "qor_data/<operation>/<argument>"));
        return result;
    }
    const QString rest = QString::fromUtf8(firstLine.sliced(kPlainPrefix.size()));
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString operation = slash < 0 ? rest : rest.left(slash);
    // Without a slash the argument is empty, and the client-name check below refuses it.
    const QString argument = slash < 0 ? QString() : rest.mid(slash + 1);
    if (!isValidOperation(operation)) {
        result.error = errorText(QStringLiteral("malformed request: bad operation word"));
        return result;
    }
    if (!isValidClientName(argument)) {
        result.error = errorText(QStringLiteral("malformed request: the argument must be a client name"));
        return result;
    }

    FramedRequest request;
    request.operation = operation;
    request.argument = argument;
    request.body = body;
    request.payloadStart = lineEnd < 0 ? body.size() : lineEnd + 2;
    result.request = std::move(request);
    return result;
}

std::optional<BasicCredentials> parseBasicAuthorization(const QByteArray &headerValue)
{
    const QByteArray value = headerValue.trimmed();
    // Only these two spellings of the scheme are taken. The six bytes skipped next are the scheme
    // and its space.
    if (!value.startsWith("Basic ") && !value.startsWith("basic "))
        return std::nullopt;
    const auto decoded =
        QByteArray::fromBase64Encoding(value.mid(6).trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &pair = *decoded;
    const qsizetype colon = pair.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    // The split is at the first colon, so a password may itself hold colons.
    return BasicCredentials{QString::fromUtf8(pair.left(colon)), QString::fromUtf8(pair.mid(colon + 1))};
}

} // namespace kivo::server
