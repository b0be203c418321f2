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

namespace {

using namespace kivo::server;

TEST(SapSqlDemo, SeedsOnceAndWhatItPrintsWorks)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const SapSqlDemo demo = seedSapSqlDemo(data.path(), QStringLiteral("demo@kivo.local"));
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
    logon.payloadLines = {m.captured(1), m.captured(2), m.captured(3), QString(),
                          m.captured(4), m.captured(5), m.captured(6)};
    EXPECT_EQ(sap.handle(logon).split(u'~').size(), 2);

    // The stored connection object points at the demo database, whose tables join up.
    EXPECT_EQ(demo.connectionFolder, QStringLiteral("sql\\connection"));
    EXPECT_EQ(demo.connectionFileName, QStringLiteral("DEMO_DB.odbc"));
    // (The end-to-end tests read the object with the workbench's own codec.)
    const QString connection = kivo::format::decodeSixBit(
        kivo::format::readSectionText(QStringLiteral("CONNECTION"), demo.connectionDocument).trimmed(), 2);
    EXPECT_EQ(connection, demoConnectionString());
    EXPECT_TRUE(demo.connectionDocument.contains(QStringLiteral("\r\ndemo@kivo.local\r\n")));

    SqlHandler sql(data.filePath(QStringLiteral("sql")), {});
    const QString reply = sql.execute(
        connection,
        QStringLiteral("select count(*), count(distinct o.order_id), count(distinct c.customer_id), "
                       "count(distinct m.material_id) from order_items i join orders o on o.order_id = "
                       "i.order_id join customers c on c.customer_id = o.customer_id join materials m on "
                       "m.material_id = i.material_id"),
        QStringLiteral(";"));
    const QStringList counts = reply.split(QStringLiteral("\r\n")).value(7).split(u';');
    ASSERT_GE(counts.size(), 4) << reply.toStdString();
    EXPECT_GT(counts[0].toInt(), 2000);
    EXPECT_EQ(counts[1].toInt(), 1500);
    EXPECT_GT(counts[2].toInt(), 300);
    EXPECT_GT(counts[3].toInt(), 100);

    // A later start prints the same password and leaves the database alone.
    const QString db = data.filePath(QStringLiteral("sql/demo.db"));
    const QDateTime built = QFileInfo(db).lastModified();
    const SapSqlDemo again = seedSapSqlDemo(data.path(), QStringLiteral("demo@kivo.local"));
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(sapSqlDemoInstructions(data.path()), printed);
    EXPECT_EQ(QFileInfo(db).lastModified(), built);
    EXPECT_FALSE(QFileInfo::exists(db + QStringLiteral(".partial")));
}

} // namespace
