#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace kivo::server {

// What a token stands for: which gateway account logged on to which SAP system as whom.
struct SapTokenGrant
{
    QString accountEmail;
    QString accountClient;
    QString systemId;
    QString sapClient;
    QString sapUser;
};

// Tokens handed out by sap_logon. A token is only good for the gateway account it was issued
// to and for a limited time; the SAP operations look it up before doing anything.
class SapTokenRegistry final
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    explicit SapTokenRegistry(std::chrono::seconds lifetime = std::chrono::hours(8),
                              Clock now = &std::chrono::steady_clock::now);

    // A new random token (48 hex digits); empty text when no randomness is available.
    QString issue(const SapTokenGrant &grant);
    std::optional<SapTokenGrant> find(const QString &token, const QString &accountEmail,
                                      const QString &accountClient) const;

private:
    struct Entry
    {
        SapTokenGrant grant;
        std::chrono::steady_clock::time_point expires;
    };
    void dropExpired(std::chrono::steady_clock::time_point now);

    std::chrono::seconds m_lifetime;
    Clock m_now;
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_tokens;
};

} // namespace kivo::server
