#include "Seeding.h"

#include "GatewayServer.h"
#include "auth/Secrets.h"
#include "core/AtomicFile.h"
#include "demo/SapSqlDemo.h"
#include "site/Site.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo::server {

namespace {

const QString kCredentialsFile = QStringLiteral("/demo-credentials.txt");
constexpr int kDemoPasswordLength = 16;

} // namespace

QList<DemoAccount> readDemoAccounts(const QString &dataFolder)
{
    QList<DemoAccount> accounts;
    QFile file(dataFolder + kCredentialsFile);
    if (!file.open(QIODevice::ReadOnly))
        return accounts;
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

bool installLibraryFiles(const QString &shareFolder, const QString &dataFolder, QString *error)
{
    const QString target = dataFolder + QStringLiteral("/lib");
    if (!ensureFolder(target, error))
        return false;
    const QDir source(shareFolder + QStringLiteral("/lib"));
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString destination = target + QLatin1Char('/') + name;
        if (QFileInfo::exists(destination))
            continue;
        if (!QFile::copy(source.filePath(name), destination)) {
            *error = QStringLiteral("cannot copy the library file ") + name;
            return false;
        }
    }
    return true;
}

namespace {

bool seedAccounts(GatewayServer &gateway, QString *error)
{
    const GatewayConfig &config = gateway.config();
    if (QFileInfo::exists(config.dataFolder + kCredentialsFile))
        return true;

    const QList<DemoAccount> accounts = {
        {roleName(AccountRole::User), config.defaultClient, QStringLiteral("demo@kivo.example"),
         randomPassword(kDemoPasswordLength)},
        {roleName(AccountRole::Publisher), QStringLiteral("QOR"), QStringLiteral("publisher@kivo.example"),
         randomPassword(kDemoPasswordLength)},
        {roleName(AccountRole::PublicReader), QStringLiteral("QOR"), QStringLiteral("qor-admin@kivo.example"),
         randomPassword(kDemoPasswordLength)},
    };
    QByteArray text = "# kivo-gateway demo accounts: role~client~e-mail~password~\n";
    for (const DemoAccount &a : accounts) {
        if (!gateway.accounts().addOrReplace(*roleFromName(a.role), a.client, a.email, a.password, error))
            return false;
        text += (a.role + QLatin1Char('~') + a.client + QLatin1Char('~') + a.email + QLatin1Char('~') + a.password +
                 QStringLiteral("~\n"))
                    .toUtf8();
    }
    if (!writePublicReaderCredentials(config.dataFolder, {accounts[2].email, accounts[2].password}, error))
        return false;
    // Written last: its presence means the seeding is complete.
    return writeFileAtomically(config.dataFolder + kCredentialsFile, text, 0600, error);
}

} // namespace

bool seedDemo(GatewayServer &gateway, QStringList *printed, QString *error)
{
    if (!seedAccounts(gateway, error))
        return false;
    const GatewayConfig &config = gateway.config();
    DemoAccount user;
    for (const DemoAccount &a : readDemoAccounts(config.dataFolder)) {
        if (a.role == roleName(AccountRole::User))
            user = a;
    }
    const SapSqlDemo sapSql = seedSapSqlDemo(config.dataFolder, user.email);
    if (!sapSql.ok()) {
        *error = sapSql.error;
        return false;
    }
    *printed << sapSqlDemoInstructions(config.dataFolder);
    // The connection object goes in once; a user who changed or deleted it keeps that.
    const QString marker = config.dataFolder + QStringLiteral("/.demo-connection-seeded");
    if (!sapSql.connectionDocument.isEmpty() && !QFileInfo::exists(marker)) {
        const QString reply = gateway.repository().upload(Location::Private, user.client, sapSql.connectionFolder,
                                                          sapSql.connectionFileName, sapSql.connectionDocument,
                                                          Actor{user.email, false});
        if (reply.startsWith(QLatin1String("Error"))) {
            *error = QStringLiteral("demo connection object: ") + reply;
            return false;
        }
        if (!writeFileAtomically(marker, QByteArray(), 0600, error))
            return false;
    }
    return true;
}

QString demoInstructions(const GatewayConfig &config)
{
    QString text;
    for (const DemoAccount &a : readDemoAccounts(config.dataFolder)) {
        if (a.role != roleName(AccountRole::User))
            continue;
        text += QStringLiteral("kivo-gateway: sign in with Gateway \"%1\", Client \"%2\", Email \"%3\", "
                               "Password \"%4\"\n")
                    .arg(config.bindAddress, a.client, a.email, a.password);
    }
    text += QStringLiteral("kivo-gateway: verification codes are printed here and written to %1/outbox/\n"
                           "kivo-gateway: all demo accounts (publisher included) are in %1%2\n"
                           "kivo-gateway: web site http://%3:%4/\n")
                .arg(config.dataFolder, kCredentialsFile, config.bindAddress)
                .arg(config.sitePort);
    return text;
}

} // namespace kivo::server
