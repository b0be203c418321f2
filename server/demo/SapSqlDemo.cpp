#include "server/demo/SapSqlDemo.h"

#include "server/demo/SeedDocument.h"
#include "server/sap/SapSystems.h"
#include "server/sql/OdbcConnection.h"
#include "src/format/Encoders.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <sodium.h>

#include <random>

namespace kivo::server {

namespace {

// --- SAP ------------------------------------------------------------------------------------

SapSystem demoSystem()
{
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
    if (QFile::exists(logonFile(sapFolder)))
        return {};
    if (sodium_init() < 0)
        return QStringLiteral("no randomness for the demo SAP password");
    const QString password = randomPassword();
    SapSystem system = demoSystem();
    system.passwordHash = hashSapPassword(password);
    if (system.passwordHash.isEmpty())
        return QStringLiteral("cannot hash the demo SAP password");
    if (const QString problem =
            SapSystemFolder(QDir(sapFolder).filePath(QStringLiteral("systems"))).write(system);
        !problem.isEmpty())
        return problem;
    QSaveFile file(logonFile(sapFolder));
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QStringLiteral("# Logon values of the demo SAP system\n%1\n")
                   .arg(describeLogon(system, password))
                   .toUtf8());
    return file.commit() ? QString() : file.errorString();
}

// --- SQL ------------------------------------------------------------------------------------

struct DemoRows
{
    std::mt19937 random{20261212u}; // the same demo content on every machine

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
    template <typename T, std::size_t N> const T &pick(const T (&items)[N])
    {
        return items[between(0, int(N) - 1)];
    }
};

QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QStringLiteral("'"), QStringLiteral("''"));
    return u'\'' + t + u'\'';
}

QString money(int cents)
{
    return QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0'));
}

QStringList demoStatements()
{
    QStringList statements = {
        QStringLiteral(
            "CREATE TABLE materials (material_id VARCHAR(10) PRIMARY KEY, description VARCHAR(40) NOT NULL,"
            " material_group VARCHAR(9) NOT NULL, base_unit CHAR(3) NOT NULL, price DECIMAL(11,2) NOT NULL)"),
        QStringLiteral("CREATE TABLE customers (customer_id INTEGER PRIMARY KEY, name VARCHAR(40) NOT NULL,"
                       " city VARCHAR(30) NOT NULL, country CHAR(2) NOT NULL, created_on DATE NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE orders (order_id INTEGER PRIMARY KEY, customer_id INTEGER NOT NULL"
            " REFERENCES customers(customer_id), order_date DATE NOT NULL, status VARCHAR(10) NOT NULL,"
            " currency CHAR(3) NOT NULL)"),
        QStringLiteral(
            "CREATE TABLE order_items (order_id INTEGER NOT NULL REFERENCES orders(order_id),"
            " item_no INTEGER NOT NULL, material_id VARCHAR(10) NOT NULL REFERENCES materials(material_id),"
            " quantity INTEGER NOT NULL, net_value DECIMAL(13,2) NOT NULL, PRIMARY KEY (order_id, item_no))"),
        QStringLiteral("CREATE INDEX orders_by_customer ON orders(customer_id)"),
    };

    DemoRows r;
    static const char *const adjectives[] = {"Steel",      "Copper",  "Plastic", "Hydraulic", "Electric",
                                             "Industrial", "Compact", "Heavy",   "Precision", "Stainless"};
    static const char *const nouns[] = {"Bolt",   "Valve",   "Pump",   "Cable",  "Bearing", "Gasket", "Motor",
                                        "Sensor", "Bracket", "Filter", "Switch", "Hose",    "Panel"};
    static const char *const groups[] = {"MECH", "ELEC", "HYDR", "PACK", "RAW"};
    static const char *const units[] = {"PC", "KG", "M", "L", "BOX"};
    static const char *const firms[] = {"Alpen",  "Nordwind", "Rhein", "Baltic", "Danube", "Atlas",
                                        "Sierra", "Meridian", "Polar", "Aurora", "Summit", "Harbor"};
    static const char *const forms[] = {"GmbH", "AG", "Ltd", "Inc", "S.A.", "B.V.", "KG"};
    static const char *const trades[] = {"Maschinenbau", "Logistics", "Trading", "Systems",
                                         "Industries",   "Foods",     "Energy",  "Automotive"};
    struct Place
    {
        const char *city;
        const char *country;
    };
    static const Place places[] = {
        {"Berlin", "DE"}, {"Hamburg", "DE"}, {"Munich", "DE"},  {"Vienna", "AT"},
        {"Zurich", "CH"}, {"Paris", "FR"},   {"Lyon", "FR"},    {"Milan", "IT"},
        {"Madrid", "ES"}, {"London", "GB"},  {"Dublin", "IE"},  {"Warsaw", "PL"},
        {"Prague", "CZ"}, {"Chicago", "US"}, {"Toronto", "CA"}, {"Rotterdam", "NL"}};
    static const char *const statuses[] = {"OPEN", "SHIPPED", "SHIPPED", "INVOICED", "INVOICED", "CANCELLED"};

    // Rows go in as multi-row inserts of a few hundred rows each.
    auto flush = [&statements](const QString &head, QStringList &rows) {
        if (!rows.isEmpty())
            statements << head + rows.join(u',');
        rows.clear();
    };

    const int materialCount = 120;
    QList<int> prices;
    QStringList rows;
    const QString materialHead = QStringLiteral("INSERT INTO materials VALUES ");
    for (int i = 1; i <= materialCount; ++i) {
        const int cents = r.between(50, 250000);
        prices << cents;
        rows << QStringLiteral("('MAT-%1',%2,'%3','%4',%5)")
                    .arg(i, 5, 10, QLatin1Char('0'))
                    .arg(quoted(QStringLiteral("%1 %2 %3")
                                    .arg(QLatin1String(r.pick(adjectives)), QLatin1String(r.pick(nouns)))
                                    .arg(r.between(1, 99))),
                         QLatin1String(r.pick(groups)), QLatin1String(r.pick(units)), money(cents));
    }
    flush(materialHead, rows);

    const int customerCount = 400;
    const QString customerHead = QStringLiteral("INSERT INTO customers VALUES ");
    const QDate firstDay(2019, 1, 1);
    for (int i = 1; i <= customerCount; ++i) {
        const Place &place = r.pick(places);
        rows << QStringLiteral("(%1,%2,'%3','%4','%5')")
                    .arg(100000 + i)
                    .arg(quoted(QStringLiteral("%1 %2 %3")
                                    .arg(QLatin1String(r.pick(firms)), QLatin1String(r.pick(trades)),
                                         QLatin1String(r.pick(forms)))),
                         QLatin1String(place.city), QLatin1String(place.country),
                         firstDay.addDays(r.between(0, 1400)).toString(Qt::ISODate));
        if (rows.size() == 200)
            flush(customerHead, rows);
    }
    flush(customerHead, rows);

    const int orderCount = 1500;
    const QString orderHead = QStringLiteral("INSERT INTO orders VALUES ");
    const QString itemHead = QStringLiteral("INSERT INTO order_items VALUES ");
    QStringList items;
    for (int i = 1; i <= orderCount; ++i) {
        const qint64 orderId = 4500000000LL + i;
        rows << QStringLiteral("(%1,%2,'%3','%4','EUR')")
                    .arg(orderId)
                    .arg(100000 + r.between(1, customerCount))
                    .arg(QDate(2023, 1, 1).addDays(r.between(0, 1000)).toString(Qt::ISODate),
                         QLatin1String(r.pick(statuses)));
        const int itemCount = r.between(1, 4);
        for (int n = 1; n <= itemCount; ++n) {
            const int material = r.between(1, materialCount);
            const int quantity = r.between(1, 50);
            items << QStringLiteral("(%1,%2,'MAT-%3',%4,%5)")
                         .arg(orderId)
                         .arg(n * 10)
                         .arg(material, 5, 10, QLatin1Char('0'))
                         .arg(quantity)
                         .arg(money(prices.at(material - 1) * quantity));
        }
        if (rows.size() == 200)
            flush(orderHead, rows);
        if (items.size() >= 300)
            flush(itemHead, items);
    }
    flush(orderHead, rows);
    flush(itemHead, items);
    return statements;
}

// Builds the database in a side file and moves it into place when complete, so an
// interrupted first start never leaves a half-filled demo database behind.
QString seedDatabase(const QString &sqlFolder)
{
    const QString target = QDir(sqlFolder).filePath(QStringLiteral("demo.db"));
    if (QFile::exists(target))
        return {};
    if (!QDir().mkpath(sqlFolder))
        return QStringLiteral("cannot create ") + sqlFolder;
    const QString partial = target + QStringLiteral(".partial");
    QFile::remove(partial);
    {
        OdbcConnection connection;
        if (const QString problem =
                connection.open(QStringLiteral("Driver={SQLite3};Database=%1;").arg(partial), 15);
            !problem.isEmpty())
            return problem;
        for (const QString &statement : demoStatements()) {
            const SqlExecution run = connection.execute(
                statement, 60, 1024, [](const QList<SqlColumn> &) {},
                [](const QStringList &) { return true; });
            if (!run.error.isEmpty())
                return run.error;
        }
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
        QStringLiteral("SQLite demo database of the reference gateway: customers, orders, "
                       "order_items and materials.\r\nTry: select * from orders where status = 'OPEN'");
    // The connection block is the connection string through the six-bit encoder at level 2.
    d.sections = {{QStringLiteral("CONNECTION"), {format::encodeSixBit(demoConnectionString(), 2)}}};
    return composeSeedDocument(d);
}

} // namespace

QString demoConnectionString()
{
    return QStringLiteral("Driver={SQLite3};Database=demo.db;");
}

SapSqlDemo seedSapSqlDemo(const QString &dataFolder, const QString &demoEmail)
{
    SapSqlDemo demo;
    const QDir data(dataFolder);
    if (const QString problem = seedSap(data.filePath(QStringLiteral("sap"))); !problem.isEmpty()) {
        demo.error = QStringLiteral("demo SAP system: ") + problem;
        return demo;
    }
    if (const QString problem = seedDatabase(data.filePath(QStringLiteral("sql"))); !problem.isEmpty()) {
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
