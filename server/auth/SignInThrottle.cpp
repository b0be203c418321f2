/*
 * Counts wrong passwords in two hash tables under one mutex, one keyed by lower-cased e-mail and
 * one by address. recordFailure bumps both and sets their block time, and secondsToWait reports
 * the later of the two. recordSuccess clears only the account entry, so an address keeps its
 * count. Old entries are combed out only from recordFailure.
 */
#include "server/auth/SignInThrottle.h"

#include <algorithm>

namespace kivo::server {

namespace {

// Beyond this many remembered keys the table is combed for old ones at once, so a stream
// of invented addresses or e-mails cannot grow it without end.
constexpr qsizetype kCombAbove = 10000;

} // namespace

SignInThrottle::SignInThrottle(Policy policy, Clock clock)
    : m_policy(policy)
    , m_clock(std::move(clock))
    , m_lastCleanup(m_clock())
{
}

int SignInThrottle::secondsToWait(const QString &email, const QString &address)
{
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    auto until = now;
    if (const auto it = m_accounts.constFind(email.toLower()); it != m_accounts.constEnd())
        until = std::max(until, it->blockedUntil);
    if (const auto it = m_addresses.constFind(address); it != m_addresses.constEnd())
        until = std::max(until, it->blockedUntil);
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // Rounded up: 1500 ms left gives 2 seconds, and a block already past gives 0.
    return static_cast<int>((wait + 999) / 1000);
}

void SignInThrottle::fail(Table &table, const QString &key, int freeFailures,
                          std::chrono::steady_clock::time_point now)
{
    // A new entry has a zero time_point as its last failure, so it normally counts as forgotten
    // and starts from 0.
    Entry &entry = table[key];
    if (now - entry.lastFailure >= m_policy.forgetAfter)
        entry.failures = 0;
    entry.failures += 1;
    entry.lastFailure = now;
    const int over = entry.failures - freeFailures;
    if (over <= 0)
        return;
    // The first failure over the free count waits firstWait, and each one after it waits twice as
    // long. With the defaults, the sixth account failure waits 1 s, the tenth 16 s, and the
    // fifteenth is capped at 300 s. The shift is capped at 30 so it cannot overflow.
    const int doublings = std::min(over - 1, 30);
    const auto wait =
        std::min<std::chrono::seconds>(m_policy.firstWait * (1LL << doublings), m_policy.longestWait);
    entry.blockedUntil = now + wait;
}

void SignInThrottle::recordFailure(const QString &email, const QString &address)
{
    const auto now = m_clock();
    std::lock_guard lock(m_mutex);
    forgetOld(now);
    fail(m_accounts, email.toLower(), m_policy.freeAccountFailures, now);
    fail(m_addresses, address, m_policy.freeAddressFailures, now);
}

void SignInThrottle::recordSuccess(const QString &email)
{
    std::lock_guard lock(m_mutex);
    m_accounts.remove(email.toLower());
}

void SignInThrottle::forgetOld(std::chrono::steady_clock::time_point now)
{
    const bool crowded = m_accounts.size() + m_addresses.size() > kCombAbove;
    // Runs at most once per forgetAfter, unless the tables are crowded.
    if (!crowded && now - m_lastCleanup < m_policy.forgetAfter)
        return;
    m_lastCleanup = now;
    for (Table *table : {&m_accounts, &m_addresses}) {
        table->removeIf([&](const Table::iterator &it) {
            // Only entries that are no longer blocked and have been quiet for forgetAfter are
            // removed, so a running wait is never cut short.
            return now >= it->blockedUntil && now - it->lastFailure >= m_policy.forgetAfter;
        });
    }
}

} // namespace kivo::server
