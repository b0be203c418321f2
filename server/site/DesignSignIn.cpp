/*
 * Issues and checks signed cookies that record which visitor signed in to one design, named by
 * folder and stem. A cookie's value is the base64url payload (design key, client, email, expiry
 * second), a dot, then the payload's signature under the key drawn when the object is built.
 * visitor accepts a cookie only when the signature matches, the design key is the same and the
 * expiry is still ahead.
 */
#include "server/site/DesignSignIn.h"

#include "server/auth/Secrets.h"

#include <QCryptographicHash>
#include <QStringList>

namespace kivo::server {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

// The folder is upper-cased and the stem is not, so "site/Home" and "SITE/Home" are one design but
// "SITE/home" is another.
QString designKey(const QString &folder, const QString &stem)
{
    return folder.toUpper() + QLatin1Char('/') + stem;
}

QByteArray cookieAttributes(const QString &path)
{
    return "; Path=" + path.toUtf8() + "; HttpOnly; SameSite=Strict";
}

} // namespace

DesignSignIns::DesignSignIns()
    : m_key(randomSigningKey())
{
}

QByteArray DesignSignIns::cookieName(const QString &folder, const QString &stem)
{
    const QByteArray hash =
        QCryptographicHash::hash(designKey(folder, stem).toUtf8(), QCryptographicHash::Sha256);
    // The first 8 bytes of the SHA-256 as 16 hex digits give each design its own cookie name, so
    // sign-ins to different designs don't overwrite each other.
    return "kivo_swf_" + hash.left(8).toHex();
}

QByteArray DesignSignIns::signInCookie(const QString &folder, const QString &stem,
                                       const DesignVisitor &visitor, const QString &path,
                                       qint64 nowSeconds) const
{
    const QByteArray payload = QStringList{designKey(folder, stem), visitor.client, visitor.email,
                                           QString::number(nowSeconds + kLifetimeSeconds)}
                                   .join(QLatin1Char('\n'))
                                   .toUtf8();
    return cookieName(folder, stem) + '=' + payload.toBase64(kBase64Url) + '.' +
           signatureOf(m_key, payload).toBase64(kBase64Url) + cookieAttributes(path) +
           "; Max-Age=" + QByteArray::number(kLifetimeSeconds);
}

QByteArray DesignSignIns::signOutCookie(const QString &folder, const QString &stem, const QString &path)
{
    // An empty value with Max-Age=0, under the same name and path, makes the browser drop the
    // cookie.
    return cookieName(folder, stem) + '=' + cookieAttributes(path) + "; Max-Age=0";
}

std::optional<DesignVisitor> DesignSignIns::visitor(const QByteArray &cookieHeader, const QString &folder,
                                                    const QString &stem, qint64 nowSeconds) const
{
    const QByteArray name = cookieName(folder, stem);
    for (const QByteArray &pair : cookieHeader.split(';')) {
        const QByteArray cookie = pair.trimmed();
        if (!cookie.startsWith(name + '='))
            continue;
        // Base64url has no dot, so a well-formed value splits into exactly two parts; any cookie
        // that fails a check is skipped and the next one with the name is tried.
        const QList<QByteArray> parts = cookie.mid(name.size() + 1).split('.');
        if (parts.size() != 2)
            continue;
        constexpr auto strict = QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors;
        const auto payload = QByteArray::fromBase64Encoding(parts[0], strict);
        const auto signature = QByteArray::fromBase64Encoding(parts[1], strict);
        if (!payload || !signature || !signatureMatches(m_key, *payload, *signature))
            continue;
        const QStringList fields = QString::fromUtf8(*payload).split(QLatin1Char('\n'));
        // A client or email holding a newline would add fields and fail this count. A non-numeric
        // expiry reads as 0 and counts as past.
        if (fields.size() != 4 || fields[0] != designKey(folder, stem) ||
            fields[3].toLongLong() <= nowSeconds)
            continue;
        return DesignVisitor{fields[1], fields[2]};
    }
    return std::nullopt;
}

} // namespace kivo::server
