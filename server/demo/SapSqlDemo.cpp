/*
 * Seeds the demo SAP logon and the demo SQL database in a data folder, and builds the texts that
 * describe them. seedSapSqlDemo runs the SAP step before the database step and stops at the first
 * error; each step skips itself when its finished file already exists. The SAP step stores a
 * hashed password and writes the clear password to an owner-only logon file, which
 * sapSqlDemoInstructions reads back. The database step copies demo data out of the SAP tables into
 * a new SQLite file, and the connection document points the demo client's repository at it.
 */
#include "server/demo/SapSqlDemo.h"

#include "server/demo/SeedDocument.h"
#include "server/sap/SapSystems.h"
#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>
#include <sqlite3.h>

namespace kivo::server {

namespace {

// --- SAP ------------------------------------------------------------------------------------

SapSystem demoSystem()
{
    // Fixed logon values; seedSap adds only the password hash.
    SapSystem s;
    s.applicationServer = QStringLiteral("sap-demo.kivo.local");
    s.systemNumber = QStringLiteral("00");
    s.systemId = QStringLiteral("DEM");
    s.client = QStringLiteral("100");
    s.user = QStringLiteral("DEVELOPER");
    return s;
}

QString randomPassword()
{
    // The alphabet leaves out I, O, l, 0 and 1. sizeof minus one drops the terminating NUL, so
    // randombytes_uniform picks only letters and digits, without modulo bias.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < 16; ++i)
        out += QLatin1Char(alphabet[randombytes_uniform(sizeof(alphabet) - 1)]);
    return out;
}

QString describeLogon(const SapSystem &s, const QString &password)
{
    return QStringLiteral(
               "Demo SAP system: application server %1, system number %2, system ID %3, client %4, "
               "user %5, password %6")
        .arg(s.applicationServer, s.systemNumber, s.systemId, s.client, s.user, password);
}

QString logonFile(const QString &sapFolder)
{
    return QDir(sapFolder).filePath(QStringLiteral("demo_logon.txt"));
}

// The demo logon values, password included, are kept owner-only so every start can print them.
QString seedSap(const QString &sapFolder)
{
    // The logon file is written last, so it marks a completed seed: a run that failed earlier
    // finds it missing and makes a fresh password and system.
    if (QFile::exists(logonFile(sapFolder)))
        return {};
    // libsodium must be initialised before randombytes_uniform is used; a negative result means it
    // could not be.
    if (sodium_init() < 0)
        return QStringLiteral("no randomness for the demo SAP password");
    const QString password = randomPassword();
    SapSystem system = demoSystem();
    system.passwordHash = hashSapPassword(password);
    if (system.passwordHash.isEmpty())
        return QStringLiteral("cannot hash the demo SAP password");
    // The system record is written before the logon file, so a logon file is only created once its
    // system has been stored.
    if (const QString problem =
            SapSystemFolder(QDir(sapFolder).filePath(QStringLiteral("systems"))).write(system);
        !problem.isEmpty())
        return problem;
    QSaveFile file(logonFile(sapFolder));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Owner-only permissions are set before the password is written, and QSaveFile replaces the
    // real file only on commit.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QStringLiteral("# Logon values of the demo SAP system\n%1\n")
                   .arg(describeLogon(system, password))
                   .toUtf8());
    return file.commit() ? QString() : file.errorString();
}

// --- SQL ------------------------------------------------------------------------------------

QString readShared(const QString &path, QByteArray *text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + path;
    *text = file.readAll();
    return {};
}

QString execute(sqlite3 *db, const QByteArray &script, const QString &what)
{
    char *message = nullptr;
    const int rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    // SQLite allocates message only on failure; sqlite3_free accepts the null left on success.
    const QString error = rc == SQLITE_OK ? QString()
                                          : what + QStringLiteral(": ") +
                                                QString::fromUtf8(message ? message : "unknown error");
    sqlite3_free(message);
    return error;
}

// The SAP system's tables are loaded into memory from the shipped script, and <share>/sql/demo.sql
// copies their business data into the new database. It is built in a side file and moved into
// place when complete, so an interrupted first start never leaves a half-filled demo database.
QString seedDatabase(const QString &shareFolder, const QString &sqlFolder)
{
    const QString target = QDir(sqlFolder).filePath(QStringLiteral("demo.db"));
    if (QFile::exists(target))
        return {};
    if (!QDir().mkpath(sqlFolder))
        return QStringLiteral("cannot create ") + sqlFolder;
    const QDir share(shareFolder);
    QByteArray sapScript, demoScript;
    // The second read runs only when the first succeeded, so problem holds whichever read failed.
    if (QString problem = readShared(share.filePath(QStringLiteral("sap/DEM.sql")), &sapScript);
        !problem.isEmpty() ||
        !(problem = readShared(share.filePath(QStringLiteral("sql/demo.sql")), &demoScript)).isEmpty())
        return problem;

    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    sqlite3 *db = nullptr;
    QString error;
    // DEM.sql runs in an in-memory database, so the SAP tables are never written to disk; only the
    // attached side file is kept.
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        error = QStringLiteral("no memory for the demo SAP tables");
    } else {
        sqlite3_stmt *attach = nullptr;
        const QByteArray path = partial.toUtf8();
        error = execute(db, sapScript, QStringLiteral("sap/DEM.sql"));
        // The side file's path is bound as a parameter. SQLITE_STATIC is valid here because path
        // outlives the statement, which is finalized just below.
        if (error.isEmpty() &&
            (sqlite3_prepare_v2(db, "ATTACH ?1 AS demo", -1, &attach, nullptr) != SQLITE_OK ||
             sqlite3_bind_text(attach, 1, path.constData(), int(path.size()), SQLITE_STATIC) != SQLITE_OK ||
             sqlite3_step(attach) != SQLITE_DONE))
            error = QStringLiteral("cannot create ") + partial + QStringLiteral(": ") +
                    QString::fromUtf8(sqlite3_errmsg(db));
        // Finalizing also runs when prepare failed, because a null statement is accepted.
        sqlite3_finalize(attach);
        if (error.isEmpty())
            error = execute(db, demoScript, QStringLiteral("sql/demo.sql"));
    }
    // Closing drops the in-memory tables and detaches the side file before the side file is
    // removed or renamed.
    sqlite3_close(db);
    if (!error.isEmpty()) {
        QFile::remove(partial);
        return error;
    }
    if (!QFile::rename(partial, target))
        return QStringLiteral("cannot move the demo database into place");
    return {};
}

QString connectionDocument(const QString &demoEmail)
{
    SeedDocument d;
    d.kindTag = QStringLiteral("SQL-CONNECTION");
    d.description = QStringLiteral("Demo database (SQLite)");
    d.creator = demoEmail;
    d.longText =
        QStringLiteral("SQLite demo database of the reference gateway: the business data of the demo SAP "
                       "system DEM (company_codes, materials, material_texts, customers, vendors, "
                       "sales_orders, sales_order_items, purchase_orders, purchase_order_items, "
                       "currencies, units).\r\nTry: select * from sales_orders where customer = "
                       "'0000100001'");
    // The connection block is the connection string through the six-bit encoder at level 2.
    d.sections = {{QStringLiteral("CONNECTION"), {format::encodeSixBit(demoConnectionString(), 2)}}};
    return composeSeedDocument(d);
}

} // namespace

QString demoConnectionString()
{
    // The database is named by a relative path, without the data folder; sapSqlDemoInstructions
    // prints the full path next to it.
    return QStringLiteral("Driver={SQLite3};Database=demo.db;");
}

SapSqlDemo seedSapSqlDemo(const QString &shareFolder, const QString &dataFolder, const QString &demoEmail)
{
    SapSqlDemo demo;
    const QDir data(dataFolder);
    // Each step's error carries a prefix naming the step, and the connection fields stay empty
    // whenever error is set.
    if (const QString problem = seedSap(data.filePath(QStringLiteral("sap"))); !problem.isEmpty()) {
        demo.error = QStringLiteral("demo SAP system: ") + problem;
        return demo;
    }
    if (const QString problem = seedDatabase(shareFolder, data.filePath(QStringLiteral("sql")));
        !problem.isEmpty()) {
        demo.error = QStringLiteral("demo database: ") + problem;
        return demo;
    }
    demo.connectionFolder = QStringLiteral("sql\\connection");
    demo.connectionFileName = QStringLiteral("DEMO_DB.odbc");
    demo.connectionDocument = connectionDocument(demoEmail);
    return demo;
}

QStringList sapSqlDemoInstructions(const QString &dataFolder)
{
    QStringList lines;
    const QDir data(dataFolder);
    QFile file(logonFile(data.filePath(QStringLiteral("sap"))));
    // Only lines that begin with describeLogon's prefix are taken, so the logon file's # heading
    // is skipped. A missing logon file or database simply leaves its line out.
    if (file.open(QIODevice::ReadOnly))
        for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
            if (line.startsWith(QStringLiteral("Demo SAP system:")))
                lines << line.trimmed();
    if (QFile::exists(data.filePath(QStringLiteral("sql/demo.db"))))
        lines << QStringLiteral("Demo database: %1 (SQL connection DEMO_DB in the demo client's private "
                                "repository: %2)")
                     .arg(data.filePath(QStringLiteral("sql/demo.db")), demoConnectionString());
    return lines;
}

} // namespace kivo::server
