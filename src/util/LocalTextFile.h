#pragma once

#include <QByteArray>
#include <QString>

namespace kivo {

// Local copies of documents (".abp", ".sql", ".swf"): written as UTF-8 with a byte-order
// mark; read as UTF-8 or UTF-16 (either byte order) when they start with the matching mark,
// otherwise as the host code page (Windows-1252). The mark is not part of the text.
QByteArray encodeLocalText(const QString &text);
QString decodeLocalText(const QByteArray &bytes);

// Writes the file whole (or leaves the old one), readable and writable by its owner only: such
// files hold program output, customer data or a login. False when it could not be written.
bool writeOwnerOnlyFile(const QString &path, const QByteArray &bytes);

} // namespace kivo
