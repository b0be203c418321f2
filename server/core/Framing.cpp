#include "server/core/Framing.h"

#include <QRegularExpression>

namespace kivo::server {

namespace {

const QString kPlainPrefix = QStringLiteral("qor_data/");
const QString kEncodedPrefix = QStringLiteral("qor_data_enc/");

bool isValidOperation(const QString &operation)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z][a-z_-]{0,63}$"));
    return pattern.match(operation).hasMatch();
}

} // namespace

QString errorText(const QString &message)
{
    return QStringLiteral("Error : ") + message;
}

bool isValidClientName(const QString &client)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
    return pattern.match(client).hasMatch();
}

FramingResult parseFraming(const QByteArray &body)
{
    FramingResult result;
    const QString text = QString::fromUtf8(body);
    const qsizetype lineEnd = text.indexOf(QStringLiteral("\r\n"));
    const QString firstLine = lineEnd < 0 ? text : text.left(lineEnd);

    if (firstLine.startsWith(kEncodedPrefix)) {
        result.error = errorText(QStringLiteral("encoded requests (qor_data_enc) are not supported, "
                                                "send the plain form"));
        return result;
    }
    if (!firstLine.startsWith(kPlainPrefix)) {
        result.error = errorText(QStringLiteral("malformed request: the first line must be "
                                                "qor_data/<operation>/<argument>"));
        return result;
    }
    const QString rest = firstLine.mid(kPlainPrefix.size());
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    const QString operation = slash < 0 ? rest : rest.left(slash);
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
    request.payloadText = lineEnd < 0 ? QString() : text.mid(lineEnd + 2);
    request.payloadLines = request.payloadText.split(QStringLiteral("\r\n"));
    result.request = std::move(request);
    return result;
}

std::optional<BasicCredentials> parseBasicAuthorization(const QByteArray &headerValue)
{
    const QByteArray value = headerValue.trimmed();
    if (!value.startsWith("Basic ") && !value.startsWith("basic "))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(value.mid(6).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray &pair = *decoded;
    const qsizetype colon = pair.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    return BasicCredentials{QString::fromUtf8(pair.left(colon)), QString::fromUtf8(pair.mid(colon + 1))};
}

} // namespace kivo::server
