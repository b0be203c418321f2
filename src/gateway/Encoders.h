#pragma once

#include <QByteArray>
#include <QString>

namespace kivo::gateway {

// Text encoders shared by the gateway protocol, the object documents and the backup files.
// A "level" n means n + 1 passes. All are pure and re-entrant.

QString textToHex(const QString &text);
QString hexToText(const QString &hex);
QString encodeBase64Passes(const QString &text, int level);
QString decodeBase64Passes(const QString &text, int level);
QString encodeSixBit(const QString &text, int level);
QString decodeSixBit(const QString &text, int level);
QString filterPlainText(const QString &text);

} // namespace kivo::gateway
