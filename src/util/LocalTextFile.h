#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// Local copies of documents (".abp", ".sql", ".swf"): written as UTF-8 with a byte-order
// mark; read as UTF-8 or UTF-16 (either byte order) when they start with the matching mark,
// otherwise as the host code page (Windows-1252). The mark is not part of the text.
QByteArray encodeLocalText(const QString &text);
QString decodeLocalText(const QByteArray &bytes);

} // namespace kivo
