/*
 * Counts requests per client for three kinds of request behind one mutex, and formats the totals
 * into the tagged hits reply. Rows are keyed by the upper-cased client name, so names that differ
 * only in case share one row.
 */
#include "server/core/Counters.h"

namespace kivo::server {

void Counters::increment(const QString &client, CounterKind kind)
{
    std::lock_guard lock(m_mutex);
    ++m_totals[client.toUpper()][static_cast<std::size_t>(kind)];
}

std::uint64_t Counters::total(const QString &client, CounterKind kind) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_totals.constFind(client.toUpper());
    // A client never counted reads as zero, and no row is added for it.
    return it == m_totals.constEnd() ? 0 : (*it)[static_cast<std::size_t>(kind)];
}

QString Counters::hitsReply(const QString &client) const
{
    QString reply;
    const auto section = [&](const char *name, CounterKind kind) {
        const QString tag = QString::fromLatin1(name);
        reply += QStringLiteral("[%1]\r\n%2\r\n[END-%1]\r\n").arg(tag).arg(total(client, kind));
    };
    section("SAP-TOTAL", CounterKind::Sap);
    section("SQL-TOTAL", CounterKind::Sql);
    section("FTP-TOTAL", CounterKind::Ftp);
    return reply;
}

} // namespace kivo::server
