#pragma once

#include <QByteArray>
#include <QString>

namespace kivo::server {

// libsodium wrappers. Every function initialises the library on first use and may be called
// from any thread.

// Argon2id hash in libsodium's self-describing text form (salt and limits included).
// Empty on failure (out of memory).
QByteArray hashPassword(const QString &password);
bool verifyPassword(const QByteArray &storedHash, const QString &password);

// A random password of letters and digits without look-alikes (no 0/O, 1/l/I).
QString randomPassword(int length);
// n random decimal digits, leading zeros kept ("004711").
QString randomDigits(int n);

// Signing of tokens the gateway hands out and reads back (HMAC-SHA-256).
QByteArray randomSigningKey();
QByteArray signatureOf(const QByteArray &key, const QByteArray &message);
// Compares in constant time.
bool signatureMatches(const QByteArray &key, const QByteArray &message, const QByteArray &signature);

} // namespace kivo::server
