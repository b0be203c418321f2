#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace kivo::server {

// One demo account as written, owner-only, to DATA/demo-credentials.txt at the first --demo
// start ("role~CLIENT~e-mail~password~" lines). The test fixture reads the file too, so this
// file needs nothing but Qt Core.
struct DemoAccount
{
    QString role;
    QString client;
    QString email;
    QString password;
};

// DATA/demo-credentials.txt of a data folder.
QString demoCredentialsPath(const QString &dataFolder);
QList<DemoAccount> readDemoAccounts(const QString &dataFolder);
// The file's text for these accounts, with its comment line.
QByteArray demoCredentialsText(const QList<DemoAccount> &accounts);

} // namespace kivo::server
