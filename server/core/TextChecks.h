#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kivo::server {

// Whether the bytes are well-formed UTF-8: no stray continuation bytes, no over-long forms,
// no surrogates, nothing above U+10FFFF, no sequence cut off at the end.
bool isValidUtf8(QByteArrayView bytes);

// Standard Base64 with padding that decodes completely: every character belongs to the
// alphabet, the length is a multiple of four and the text is exactly what encoding the
// decoded bytes gives again. Nothing otherwise.
std::optional<QByteArray> decodeBase64Strictly(QByteArrayView text);

} // namespace kivo::server
