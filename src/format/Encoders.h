#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1String>
#include <QString>

namespace kivo::format {

// Text encoders shared by the gateway protocol, the object documents and the backup files.
// A "level" n means n + 1 passes. All are pure and re-entrant.

QString textToHex(const QString &text);
QString hexToText(const QString &hex);
QString encodeBase64Passes(const QString &text, int level);
QString decodeBase64Passes(const QString &text, int level);
QString encodeSixBit(const QString &text, int level);
QString decodeSixBit(const QString &text, int level);
QString filterPlainText(const QString &text);

// decodeSixBit on eight-bit symbols (an encoded file as read), giving the decoded UTF-8
// bytes as they are: no detour through UTF-16 and no repair of invalid UTF-8.
QByteArray decodeSixBitBytes(QByteArrayView symbols, int level);

// The 64 symbols of the six-bit encoder; the symbol at position k stands for the value k.
// The gateway decodes with the same table.
QLatin1String sixBitAlphabet();

} // namespace kivo::format
