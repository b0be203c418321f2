/*
 * Seeds a data folder for a demo start in a fixed order. It creates the demo accounts and their
 * credentials file, then the SAP/SQL and ABAP demo systems, and then, once only, the demo objects
 * in the repository. Later steps read the accounts back through readDemoAccounts, so they depend
 * on seedAccounts having written the file first. Two files gate repeats: the credentials file
 * stops reseeding of accounts, and a marker file stops reseeding of objects. installLibraryFiles
 * copies the shipped library files without overwriting ones already there.
 */
#include "server/Seeding.h"

#include "server/GatewayServer.h"
#include "server/auth/Secrets.h"
#include "server/core/AtomicFile.h"
#include "server/demo/AbapDemo.h"
#include "server/demo/SapSqlDemo.h"
#include "server/demo/SeedDocument.h"
#include "server/site/Site.h"
#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kivo::server {

namespace {

constexpr int kDemoPasswordLength = 16;

} // namespace

bool installLibraryFiles(const QString &shareFolder, const QString &dataFolder, QString *error)
{
    const QString target = dataFolder + QStringLiteral("/lib");
    if (!ensureFolder(target, error))
        return false;
    const QDir source(shareFolder + QStringLiteral("/lib"));
    for (const QString &name : source.entryList(QDir::Files)) {
        const QString destination = target + QLatin1Char('/') + name;
        // A file already in the data folder is kept, so local changes survive a restart.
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
    // An existing credentials file means the accounts were seeded before, and their passwords are
    // not replaced.
    if (QFileInfo::exists(demoCredentialsPath(config.dataFolder)))
        return true;

    const QList<DemoAccount> accounts = {
        {roleName(AccountRole::User), config.defaultClient, QStringLiteral("demo@kivo.example"),
         randomPassword(kDemoPasswordLength)},
        {roleName(AccountRole::Publisher), QStringLiteral("QOR"), QStringLiteral("publisher@kivo.example"),
         randomPassword(kDemoPasswordLength)},
        {roleName(AccountRole::PublicReader), QStringLiteral("QOR"), QStringLiteral("qor-admin@kivo.example"),
         randomPassword(kDemoPasswordLength)},
    };
    for (const DemoAccount &a : accounts) {
        // The role names come from roleName, so roleFromName always finds them here and the
        // dereference holds.
        if (!gateway.accounts().addOrReplace(*roleFromName(a.role), a.client, a.email, a.password, error))
            return false;
    }
    // This uses accounts[2], the public reader in the list above.
    if (!writePublicReaderCredentials(config.dataFolder, {accounts[2].email, accounts[2].password}, error))
        return false;
    // Written last: its presence means the seeding is complete.
    return writeFileAtomically(demoCredentialsPath(config.dataFolder), demoCredentialsText(accounts), 0600,
                               error);
}

} // namespace

namespace {

DemoAccount demoAccount(const QString &dataFolder, AccountRole role)
{
    // The first account with the role wins. Without one, an account with empty fields comes back.
    for (const DemoAccount &a : readDemoAccounts(dataFolder)) {
        if (a.role == roleName(role))
            return a;
    }
    return {};
}

bool uploadOrFail(Repository &repository, Location location, const QString &client, const QString &folder,
                  const QString &fileName, const QString &document, const Actor &actor, QString *error)
{
    const QString reply = repository.upload(location, client, folder, fileName, document, actor);
    // Any reply beginning with "Error" counts as a failure, and the reply text goes into the
    // error.
    if (!reply.startsWith(QLatin1String("Error")))
        return true;
    *error = QStringLiteral("demo object %1: %2").arg(fileName, reply);
    return false;
}

// An ABAP source document as the workbench writes one, for the shipped programs.
QString abapSourceDocument(const QString &source, const QString &description, const QString &creator)
{
    SeedDocument d;
    d.kindTag = QStringLiteral("SAP-SOURCE");
    d.headerLines = {QStringLiteral("SAP Report")};
    d.group = QStringLiteral("ABAP (Programming Language)");
    d.description = description;
    d.creator = creator;
    // The source is stored six-bit encoded at level 0. The connection and selection sections stay
    // empty.
    d.sections = {{QStringLiteral("CONNECTION"), {QString(), QString()}},
                  {QStringLiteral("SOURCE"), {format::encodeSixBit(source, 0)}},
                  {QStringLiteral("HTML-SELECTION"), {QString()}}};
    return composeSeedDocument(d);
}

// The demo's objects: the SQL connection to the demo database in the demo client's private
// location, and the core programs (<share>/public/sap/source/*.abap) in the public one.
bool seedDemoObjects(GatewayServer &gateway, const SapSqlDemo &sapSql, QString *error)
{
    const GatewayConfig &config = gateway.config();
    const DemoAccount user = demoAccount(config.dataFolder, AccountRole::User);
    const DemoAccount publisher = demoAccount(config.dataFolder, AccountRole::Publisher);
    // The connection object is uploaded only when the SAP/SQL demo produced a document.
    if (!sapSql.connectionDocument.isEmpty() &&
        !uploadOrFail(gateway.repository(), Location::Private, user.client, sapSql.connectionFolder,
                      sapSql.connectionFileName, sapSql.connectionDocument, Actor{user.email, false}, error))
        return false;

    // A report to try Test Run, Check and Upload with, against the demo SAP system's tables.
    if (!uploadOrFail(gateway.repository(), Location::Private, user.client, QStringLiteral("sap\\source"),
                      QStringLiteral("DEMO_SALES.src"),
                      abapSourceDocument(demoReportSource(),
                                         QStringLiteral("Demo: sales orders of company code 1000"),
                                         user.email),
                      Actor{user.email, false}, error))
        return false;

    const QDir sources(config.shareFolder + QStringLiteral("/public/sap/source"));
    // For each shipped .abap file, the base name becomes the object name, so "FOO.abap" is stored
    // as "FOO.src". It is uploaded to the public location as the publisher, with the Actor flag
    // set to true.
    for (const QString &name : sources.entryList({QStringLiteral("*.abap")}, QDir::Files)) {
        QFile file(sources.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read ") + file.fileName();
            return false;
        }
        const QString objectName = QFileInfo(name).completeBaseName();
        const QString document =
            abapSourceDocument(QString::fromUtf8(file.readAll()),
                               QStringLiteral("KIVO core program ") + objectName, publisher.email);
        if (!uploadOrFail(gateway.repository(), Location::Public, publisher.client,
                          QStringLiteral("sap\\source"), objectName + QStringLiteral(".src"), document,
                          Actor{publisher.email, true}, error))
            return false;
    }
    return true;
}

} // namespace

bool seedDemo(GatewayServer &gateway, QStringList *printed, QString *error)
{
    if (!seedAccounts(gateway, error))
        return false;
    const GatewayConfig &config = gateway.config();
    // This step needs the demo user's e-mail, so it must follow seedAccounts.
    const SapSqlDemo sapSql = seedSapSqlDemo(config.shareFolder, config.dataFolder,
                                             demoAccount(config.dataFolder, AccountRole::User).email);
    if (!sapSql.ok()) {
        *error = sapSql.error;
        return false;
    }
    if (const QString problem = seedAbapDemo(config.shareFolder, config.dataFolder); !problem.isEmpty()) {
        *error = QStringLiteral("demo ABAP system: ") + problem;
        return false;
    }
    *printed << sapSqlDemoInstructions(config.dataFolder);
    // The objects go in once; whoever changed or deleted one later keeps that.
    const QString marker = config.dataFolder + QStringLiteral("/.demo-objects-seeded");
    // Once the marker exists, the objects are not uploaded again on later starts.
    if (QFileInfo::exists(marker))
        return true;
    // The marker is written only after every upload succeeds. If an upload fails, the next start
    // uploads all the objects again.
    return seedDemoObjects(gateway, sapSql, error) && writeFileAtomically(marker, QByteArray(), 0600, error);
}

QString demoInstructions(const GatewayConfig &config)
{
    QString text;
    // Only accounts with the User role get a sign-in line; the others are named only by the path
    // of the credentials file.
    for (const DemoAccount &a : readDemoAccounts(config.dataFolder)) {
        if (a.role != roleName(AccountRole::User))
            continue;
        text += QStringLiteral("kivo-gateway: sign in with Gateway \"%1\", Client \"%2\", Email \"%3\", "
                               "Password \"%4\"\n")
                    .arg(config.bindAddress, a.client, a.email, a.password);
    }
    text += QStringLiteral("kivo-gateway: verification codes are printed here and written to %1/outbox/\n"
                           "kivo-gateway: all demo accounts (publisher included) are in %2\n"
                           "kivo-gateway: web site http://%3:%4/\n")
                .arg(config.dataFolder, demoCredentialsPath(config.dataFolder), config.bindAddress)
                .arg(config.sitePort);
    return text;
}

} // namespace kivo::server
