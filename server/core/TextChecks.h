#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kivo::server {

// Standard Base64 with padding that decodes completely: every character belongs to the
// alphabet, the length is a multiple of four and the text is exactly what encoding the
// decoded bytes gives again. Nothing otherwise.
std::optional<QByteArray> decodeBase64Strictly(QByteArrayView text);

} // namespace kivo::server
