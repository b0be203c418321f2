/*
 * Reads and writes the demo credentials file as lines of tilde-separated fields, each line ended
 * by a tilde. demoCredentialsText writes the format that readDemoAccounts reads back.
 */
#include "server/DemoAccounts.h"

#include <QFile>
#include <QStringList>

namespace kivo::server {

QString demoCredentialsPath(const QString &dataFolder)
{
    return dataFolder + QStringLiteral("/demo-credentials.txt");
}

QList<DemoAccount> readDemoAccounts(const QString &dataFolder)
{
    QList<DemoAccount> accounts;
    QFile file(demoCredentialsPath(dataFolder));
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
    // The trailing tilde on each written line gives five fields on split, so the check accepts
    // four or more. Blank lines give a single field and are skipped.
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList f = line.split(QLatin1Char('~'));
        if (f.size() >= 4)
            accounts.append(DemoAccount{f[0], f[1], f[2], f[3]});
    }
    return accounts;
}

QByteArray demoCredentialsText(const QList<DemoAccount> &accounts)
{
    // A leading '#' marks this header as a comment, so readDemoAccounts skips it.
    QByteArray text = "# kivo-gateway demo accounts: role~client~e-mail~password~\n";
    for (const DemoAccount &a : accounts)
        text += (a.role + QLatin1Char('~') + a.client + QLatin1Char('~') + a.email + QLatin1Char('~') +
                 a.password + QStringLiteral("~\n"))
                    .toUtf8();
    return text;
}

} // namespace kivo::server
