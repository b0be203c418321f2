/*
 * Strict Base64: the length must be a multiple of four, Qt must decode it without error, and
 * re-encoding must reproduce the input.
 */
#include "server/core/TextChecks.h"

namespace kivo::server {

std::optional<QByteArray> decodeBase64Strictly(QByteArrayView text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const QByteArray input = text.toByteArray();
    const auto decoded = QByteArray::fromBase64Encoding(input, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || (*decoded).toBase64() != input)
        return std::nullopt;
    return *decoded;
}

} // namespace kivo::server
