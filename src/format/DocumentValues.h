#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// How the object documents write single values: flags, one-line texts, Base64 lines. The
// repository's documents and the web design document share them, and so does the gateway.
namespace kivo::format {

// "-1", "1", "True" → true; "0", "False" → false; any other number counts by being non-zero.
// No value when the text is neither a boolean nor a number.
std::optional<bool> readFlag(const QString &text);
QString writeFlag(bool value);
// A value written as one plain line must not break the document into more lines.
QString oneLine(const QString &value);
// Base64 of the UTF-8 bytes, one pass, no line breaks; the decoder refuses non-Base64 text.
QString encodeBase64Line(const QString &text);
std::optional<QString> decodeBase64Line(const QString &line);
// Every line followed by CR LF.
QString joinLines(const QStringList &lines);

} // namespace kivo::format
