#include "src/shell/MachineFacts.h"

#include <QHostInfo>
#include <QNetworkInterface>

namespace kivo {

QString getHostAddress()
{
    for (const QHostAddress &a : QNetworkInterface::allAddresses())
        if (!a.isLoopback() && a.protocol() == QAbstractSocket::IPv4Protocol)
            return a.toString();
    return QStringLiteral("127.0.0.1");
}

QString getLocalHostName()
{
    return QHostInfo::localHostName();
}

QString pickMacAddress(const QList<QString> &adapterAddresses)
{
    QString result;
    for (const QString &raw : adapterAddresses) {
        // For example, "00:00:00:00:00:00" followed by "aa:bb:cc:dd:ee:ff" gives
        // "AA-BB-CC-DD-EE-FF". When every address is all zeros, the last one is returned in that
        // zero form. An empty list gives an empty string.
        result = raw.toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        if (result != QLatin1String("00-00-00-00-00-00"))
            break;
    }
    return result;
}

QString getMacAddress()
{
    QList<QString> addresses;
    for (const QNetworkInterface &i : QNetworkInterface::allInterfaces()) {
        if (i.flags().testFlag(QNetworkInterface::IsLoopBack))
            continue;
        const QString hw = i.hardwareAddress();
        // Five colons keeps only addresses in the six-group form.
        if (hw.count(QLatin1Char(':')) == 5)
            addresses << hw;
    }
    return pickMacAddress(addresses);
}

} // namespace kivo
