#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Who is signed in to a design of the web framework, kept in the browser as a signed cookie:
// the gateway stores nothing per visitor, and a cookie of one design never opens another.
namespace kivo::server {

struct DesignVisitor
{
    QString client;
    QString email;
};

class DesignSignIns final
{
public:
    // A fresh signing key: sign-ins last until they expire or the gateway restarts.
    DesignSignIns();

    // The cookie of the design stored as `stem` in `folder` (one name per design, so a visitor
    // may be signed in to several at once).
    static QByteArray cookieName(const QString &folder, const QString &stem);

    // The Set-Cookie value that signs the visitor in (HttpOnly, SameSite=Strict, for `path`).
    QByteArray signInCookie(const QString &folder, const QString &stem, const DesignVisitor &visitor,
                            const QString &path, qint64 nowSeconds) const;
    // The Set-Cookie value that signs out.
    static QByteArray signOutCookie(const QString &folder, const QString &stem, const QString &path);

    // The visitor the request's Cookie header names for this design; none when there is no
    // cookie for it, its signature is wrong or it has expired.
    std::optional<DesignVisitor> visitor(const QByteArray &cookieHeader, const QString &folder,
                                         const QString &stem, qint64 nowSeconds) const;

    static constexpr qint64 kLifetimeSeconds = 8 * 60 * 60;

private:
    QByteArray m_key;
};

} // namespace kivo::server
