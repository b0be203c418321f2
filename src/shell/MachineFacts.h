#pragma once

#include <QList>
#include <QString>

namespace kivo {

QString getHostAddress(); // first non-loopback IPv4 address, dotted
QString getLocalHostName();
QString getMacAddress(); // "XX-XX-XX-XX-XX-XX", empty when no adapter reports one

// The adapter rule on a list of hardware addresses in adapter order: the first decides
// unless it is all zeros, then the next is asked, and so on.
QString pickMacAddress(const QList<QString> &adapterAddresses);

} // namespace kivo
