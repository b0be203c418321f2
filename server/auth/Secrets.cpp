/*
 * Wraps libsodium for password hashing, random strings and HMAC-SHA-256 signing. Every entry point
 * first runs ensureSodium, whose result is computed once for the process. The two Argon2id
 * functions also hold one of four semaphore slots while they run, so any further callers wait.
 */
#include "server/auth/Secrets.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace kivo::server {

namespace {

void ensureSodium()
{
    // A function-local static is initialised once, even under concurrent first calls; a failure is
    // remembered, and every later call throws too.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

// Each Argon2id run takes 64 MiB; the HTTP worker pools could otherwise start dozens at once.
std::counting_semaphore<4> &argon2Slots()
{
    static std::counting_semaphore<4> pool(4);
    return pool;
}

struct Argon2Slot
{
    // Blocks until a slot is free; the destructor returns the slot, also when the scope is left by
    // an exception.
    Argon2Slot() { argon2Slots().acquire(); }
    ~Argon2Slot() { argon2Slots().release(); }
    Argon2Slot(const Argon2Slot &) = delete;
    Argon2Slot &operator=(const Argon2Slot &) = delete;
};

QString randomFrom(const char *alphabet, quint32 size, int length)
{
    ensureSodium();
    QString text;
    text.reserve(length);
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[randombytes_uniform(size)]);
    return text;
}

} // namespace

QByteArray hashPassword(const QString &password)
{
    ensureSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const Argon2Slot slot;
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // out holds a NUL-terminated string, and the QByteArray copies up to the NUL.
    return QByteArray(out);
}

bool verifyPassword(const QByteArray &storedHash, const QString &password)
{
    ensureSodium();
    // A hash that fills or exceeds crypto_pwhash_STRBYTES cannot have come from hashPassword, so
    // it is refused before any Argon2id work.
    if (storedHash.isEmpty() || storedHash.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray utf8 = password.toUtf8();
    const Argon2Slot slot;
    return crypto_pwhash_str_verify(storedHash.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

QString randomPassword(int length)
{
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    // The alphabet has 57 characters; sizeof also counts its terminating NUL, which is left out.
    return randomFrom(alphabet, sizeof alphabet - 1, length);
}

QString randomDigits(int n)
{
    return randomFrom("0123456789", 10, n);
}

QByteArray randomSigningKey()
{
    ensureSodium();
    QByteArray key(crypto_auth_hmacsha256_KEYBYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256_keygen(reinterpret_cast<unsigned char *>(key.data()));
    return key;
}

QByteArray signatureOf(const QByteArray &key, const QByteArray &message)
{
    ensureSodium();
    // A key of the wrong length gives an empty signature instead of a MAC.
    if (key.size() != crypto_auth_hmacsha256_KEYBYTES)
        return {};
    QByteArray mac(crypto_auth_hmacsha256_BYTES, Qt::Uninitialized);
    crypto_auth_hmacsha256(reinterpret_cast<unsigned char *>(mac.data()),
                           reinterpret_cast<const unsigned char *>(message.constData()),
                           static_cast<unsigned long long>(message.size()),
                           reinterpret_cast<const unsigned char *>(key.constData()));
    return mac;
}

bool signatureMatches(const QByteArray &key, const QByteArray &message, const QByteArray &signature)
{
    ensureSodium();
    // The length checks come first because the verify call reads fixed-size key and signature
    // buffers.
    return key.size() == crypto_auth_hmacsha256_KEYBYTES &&
           signature.size() == crypto_auth_hmacsha256_BYTES &&
           crypto_auth_hmacsha256_verify(reinterpret_cast<const unsigned char *>(signature.constData()),
                                         reinterpret_cast<const unsigned char *>(message.constData()),
                                         static_cast<unsigned long long>(message.size()),
                                         reinterpret_cast<const unsigned char *>(key.constData())) == 0;
}

} // namespace kivo::server
