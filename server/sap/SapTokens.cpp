/*
 * Hands out random tokens for SAP logons and looks them up. Each token is stored with its grant
 * and an expiry taken from the injected clock. issue and find share the hash under the mutex.
 * Expired entries are removed only when issue runs; find treats them as absent.
 */
#include "server/sap/SapTokens.h"

#include <sodium.h>

namespace kivo::server {

SapTokenRegistry::SapTokenRegistry(std::chrono::seconds lifetime, Clock now)
    : m_lifetime(lifetime)
    , m_now(std::move(now))
{
}

QString SapTokenRegistry::issue(const SapTokenGrant &grant)
{
    if (sodium_init() < 0)
        return {};
    unsigned char bytes[24];
    randombytes_buf(bytes, sizeof(bytes));
    char hex[sizeof(bytes) * 2 + 1];
    sodium_bin2hex(hex, sizeof(hex), bytes, sizeof(bytes));
    // 24 random bytes give 48 hex digits, upper-cased; find trims and upper-cases its input, so
    // lookups ignore case.
    const QString token = QString::fromLatin1(hex).toUpper();

    const auto now = m_now();
    std::lock_guard lock(m_mutex);
    dropExpired(now);
    m_tokens.insert(token, Entry{grant, now + m_lifetime});
    return token;
}

std::optional<SapTokenGrant> SapTokenRegistry::find(const QString &token, const QString &accountEmail,
                                                    const QString &accountClient) const
{
    const auto now = m_now();
    std::lock_guard lock(m_mutex);
    const auto it = m_tokens.constFind(token.trimmed().toUpper());
    // A token is dead at its expiry instant: an expiry equal to now already fails.
    if (it == m_tokens.constEnd() || it->expires <= now)
        return std::nullopt;
    // A valid token presented by another account is refused in the same way as an unknown one.
    if (it->grant.accountEmail.compare(accountEmail, Qt::CaseInsensitive) != 0 ||
        it->grant.accountClient.compare(accountClient, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    return it->grant;
}

void SapTokenRegistry::dropExpired(std::chrono::steady_clock::time_point now)
{
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        if (it->expires <= now)
            it = m_tokens.erase(it);
        else
            ++it;
    }
}

} // namespace kivo::server
