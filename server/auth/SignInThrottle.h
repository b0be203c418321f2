#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <functional>
#include <mutex>

namespace kivo::server {

struct SignInThrottlePolicy
{
    int freeAccountFailures = 5;
    int freeAddressFailures = 20;
    std::chrono::seconds firstWait{1};
    std::chrono::seconds longestWait{300};
    std::chrono::seconds forgetAfter{900};
};

// Back-off for wrong passwords, per account and per sending address: a few failures are
// free, then each further one makes that account or address wait twice as long as the last
// (up to a ceiling) before the next attempt is even checked. Nothing locks for good: a
// success clears the account's count, and counts are forgotten after a quiet while.
class SignInThrottle final
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Policy = SignInThrottlePolicy;

    explicit SignInThrottle(Policy policy = {}, Clock clock = std::chrono::steady_clock::now);

    // Whole seconds (rounded up) before this account or address may try again; 0 when it may.
    int secondsToWait(const QString &email, const QString &address);
    void recordFailure(const QString &email, const QString &address);
    void recordSuccess(const QString &email);

private:
    struct Entry
    {
        int failures = 0;
        std::chrono::steady_clock::time_point blockedUntil;
        std::chrono::steady_clock::time_point lastFailure;
    };
    using Table = QHash<QString, Entry>;

    void fail(Table &table, const QString &key, int freeFailures, std::chrono::steady_clock::time_point now);
    void forgetOld(std::chrono::steady_clock::time_point now);

    Policy m_policy;
    Clock m_clock;
    std::mutex m_mutex;
    Table m_accounts; // key: e-mail in lower case
    Table m_addresses;
    std::chrono::steady_clock::time_point m_lastCleanup;
};

} // namespace kivo::server
