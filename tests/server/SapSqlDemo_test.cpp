/*
 * Seeds the demo data from the source tree's data folder into a temporary directory and checks
 * that what it produces works. The printed SAP logon values log on through SapHandler. The stored
 * connection object decodes to demoConnectionString(), and SqlHandler runs a four-table join over
 * the demo database with it. A second seed must leave everything unchanged. The second test
 * compares the demo SQL database with the SAP tables seeded by seedAbapDemo, query by query, using
 * firstRow.
 */
#include "server/demo/AbapDemo.h"
#include "server/demo/SapSqlDemo.h"
#include "server/sap/SapHandler.h"
#include "server/sql/SqlHandler.h"
#include "src/format/Encoders.h"
#include "src/format/Sections.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace kivo::server;

// KIVO_SOURCE_DIR is a macro string joined to "/data" by literal concatenation.
const QString kShare = QStringLiteral(KIVO_SOURCE_DIR "/data");

TEST(SapSqlDemo, SeedsOnceAndWhatItPrintsWorks)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const SapSqlDemo demo = seedSapSqlDemo(kShare, data.path(), QStringLiteral("demo@kivo.local"));
    ASSERT_TRUE(demo.ok()) << demo.error.toStdString();

    // The printed SAP logon values log on.
    const QRegularExpression values(
        QStringLiteral("application server (\\S+), system number (\\d+), system ID (\\w+), "
                       "client (\\d+), user (\\w+), password (\\S+)"));
    const QStringList printed = sapSqlDemoInstructions(data.path());
    const auto m = values.match(printed.join(u'\n'));
    ASSERT_TRUE(m.hasMatch()) << printed.join(u'\n').toStdString();
    EXPECT_TRUE(printed.join(u'\n').contains(QStringLiteral("demo.db")));
    SapHandler sap(data.filePath(QStringLiteral("sap/systems")), std::make_shared<SapTokenRegistry>(), {});
    OperationRequest logon;
    logon.operation = QStringLiteral("sap_logon");
    logon.accountEmail = QStringLiteral("demo@kivo.local");
    logon.accountClient = QStringLiteral("DEMO");
    // The empty fourth line keeps the payload layout sap_logon expects.
    logon.payloadLines = {m.captured(1), m.captured(2), m.captured(3), QString(),
                          m.captured(4), m.captured(5), m.captured(6)};
    // Two fields, a message and a token, means the logon succeeded.
    EXPECT_EQ(sap.handle(logon).split(u'~').size(), 2);

    // The stored connection object points at the demo database, whose tables join up.
    EXPECT_EQ(demo.connectionFolder, QStringLiteral("sql\\connection"));
    EXPECT_EQ(demo.connectionFileName, QStringLiteral("DEMO_DB.odbc"));
    // (The end-to-end tests read the object with the workbench's own codec.)
    const QString connection = kivo::format::decodeSixBit(
        kivo::format::readSectionText(QStringLiteral("CONNECTION"), demo.connectionDocument).trimmed(), 2);
    EXPECT_EQ(connection, demoConnectionString());
    // The seeding account's address stands on its own line as the creator.
    EXPECT_TRUE(demo.connectionDocument.contains(QStringLiteral("\r\ndemo@kivo.local\r\n")));

    // Through the gateway, as users reach it: the sales orders join up with their items,
    // customers and materials.
    SqlHandler sql(data.filePath(QStringLiteral("sql")), {});
    const QString reply = sql.execute(
        connection,
        QStringLiteral(
            "select count(*), count(distinct o.sales_order), count(distinct c.customer), "
            "count(distinct m.material) from sales_order_items i join sales_orders o on o.sales_order "
            "= i.sales_order join customers c on c.customer = o.customer join materials m on "
            "m.material = i.material"),
        QStringLiteral(";"));
    EXPECT_EQ(reply.split(QStringLiteral("\r\n")).value(7), QStringLiteral("888;300;188;291;"))
        << reply.toStdString();

    // A later start prints the same password and leaves the database alone.
    const QString db = data.filePath(QStringLiteral("sql/demo.db"));
    // The modification time is taken before reseeding. An unchanged time shows the database was
    // not rebuilt.
    const QDateTime built = QFileInfo(db).lastModified();
    const SapSqlDemo again = seedSapSqlDemo(kShare, data.path(), QStringLiteral("demo@kivo.local"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(sapSqlDemoInstructions(data.path()), printed);
    EXPECT_EQ(QFileInfo(db).lastModified(), built);
    // No demo.db.partial file is left behind.
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".partial")));
}

} // namespace

namespace {

// One number or text per query, from an SQLite file as the engine and the outbound see it.
QString firstRow(const QString &databaseFile, const QString &query)
{
    // sqlite3_close runs whether or not the open succeeded, because the open can hand back a
    // handle even when it fails. If the open fails, row stays empty.
    sqlite3 *db = nullptr;
    QString row;
    if (sqlite3_open_v2(databaseFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        sqlite3_exec(
            db, query.toUtf8().constData(),
            [](void *target, int columns, char **values, char **) {
                QStringList fields;
                for (int i = 0; i < columns; ++i)
                    fields << QString::fromUtf8(values[i] ? values[i] : "");
                *static_cast<QString *>(target) = fields.join(u'|');
                // A nonzero return makes sqlite3_exec stop after this row. Its abort result is
                // ignored.
                return 1; // the first row is enough
            },
            &row, nullptr);
    sqlite3_close(db);
    return row;
}

// Each pair asks the same question of the SAP tables (client 100) and of the demo tables. The demo
// side strips '-' from dates to match the SAP form. ebelp + 0 makes the SAP max numeric, matching
// the demo item column.
TEST(SapSqlDemo, TheDemoDatabaseHoldsTheBusinessDataOfTheDemoSapSystem)
{
    QTemporaryDir data;
    ASSERT_TRUE(seedSapSqlDemo(kShare, data.path(), QStringLiteral("demo@kivo.local")).ok());
    ASSERT_EQ(seedAbapDemo(kShare, data.path()), QString());
    const QString sap = data.filePath(QStringLiteral("sap/db/DEM.db"));
    const QString demo = data.filePath(QStringLiteral("sql/demo.db"));
    const struct
    {
        const char *sapQuery, *demoQuery;
    } pairs[] = {
        {"select bukrs, butxt, ort01, land1, waers from t001 where mandt = '100' order by bukrs",
         "select company_code, name, city, country, currency from company_codes order by company_code"},
        {"select count(*), min(matnr), max(matnr) from mara where mandt = '100'",
         "select count(*), min(material), max(material) from materials"},
        {"select maktx from makt where mandt = '100' and matnr = 'MAT-00002' and spras = 'E'",
         "select description from materials where material = 'MAT-00002'"},
        {"select count(*) from makt where mandt = '100'", "select count(*) from material_texts"},
        {"select count(*), max(name1) from kna1 where mandt = '100'",
         "select count(*), max(name) from customers"},
        {"select count(*), max(name1) from lfa1 where mandt = '100'",
         "select count(*), max(name) from vendors"},
        {"select vbeln, erdat, kunnr, netwr from vbak where mandt = '100' order by vbeln desc",
         "select sales_order, replace(created_on, '-', ''), customer, net_value from sales_orders "
         "order by sales_order desc"},
        {"select count(*), round(sum(kwmeng), 3), round(sum(netwr), 2) from vbap where mandt = '100'",
         "select count(*), round(sum(quantity), 3), round(sum(net_value), 2) from sales_order_items"},
        {"select count(*), min(bedat), max(lifnr) from ekko where mandt = '100'",
         "select count(*), replace(min(order_date), '-', ''), max(vendor) from purchase_orders"},
        {"select count(*), round(sum(netwr), 2), max(ebelp + 0) from ekpo where mandt = '100'",
         "select count(*), round(sum(net_value), 2), max(item) from purchase_order_items"},
    };
    for (const auto &p : pairs) {
        const QString fromSap = firstRow(sap, QString::fromUtf8(p.sapQuery));
        // A non-empty SAP answer keeps the check from passing when both sides return nothing.
        EXPECT_FALSE(fromSap.isEmpty()) << p.sapQuery;
        EXPECT_EQ(firstRow(demo, QString::fromUtf8(p.demoQuery)), fromSap) << p.demoQuery;
    }
    EXPECT_EQ(firstRow(demo, QStringLiteral("pragma foreign_key_check")), QString());
}

} // namespace
