#pragma once

#include <QString>
#include <QStringList>

namespace kivo::server {

// What --demo gets from the SAP and SQL sides: the SQL connection object to put into the demo
// client's private repository.
struct SapSqlDemo
{
    QString error;              // non-empty: seeding failed, this says why
    QString connectionFolder;   // "sql\connection"
    QString connectionFileName; // "DEMO_DB.odbc"
    QString connectionDocument; // the stored object's text

    bool ok() const { return error.isEmpty(); }
};

// Seeds, once per data folder, the demo SAP system (a random password, kept owner-only in
// DATA/sap/demo_logon.txt so later starts print it again) and the SQLite database
// DATA/sql/demo.db, which holds the SAP system's business data (<share>/sap/DEM.sql) in the
// tables of <share>/sql/demo.sql; later calls only read what is there. demoEmail becomes the
// connection object's creator.
SapSqlDemo seedSapSqlDemo(const QString &shareFolder, const QString &dataFolder, const QString &demoEmail);

// How to log on to the demo SAP system and where the demo database is, for the console;
// empty when the folder was never seeded.
QStringList sapSqlDemoInstructions(const QString &dataFolder);

// The connection string of the demo object: relative to DATA/sql, which the gateway resolves.
QString demoConnectionString();

} // namespace kivo::server
