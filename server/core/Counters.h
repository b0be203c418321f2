#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <mutex>

namespace kivo::server {

enum class CounterKind { Sap, Sql, Ftp };

// Requests per client on the SAP, SQL and FTP side, as the workbench's home tab shows them.
// Handlers on any worker thread call increment; the totals are read by qor_get_info_hits_total.
class Counters final
{
public:
    void increment(const QString &client, CounterKind kind);
    std::uint64_t total(const QString &client, CounterKind kind) const;
    // The tagged reply: "[SAP-TOTAL]" n "[END-SAP-TOTAL]", then SQL and FTP, lines ended by CR LF.
    QString hitsReply(const QString &client) const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, std::array<std::uint64_t, 3>> m_totals; // key: client in upper case
};

} // namespace kivo::server
