#pragma once

#include <QString>

namespace kivo::server {

// The demo SAP system's ABAP side, made once per data folder from the shipped files:
// DATA/sap/db/DEM.db (dictionary and tables, from <share>/sap/DEM.sql) and the program store
// DATA/sap/programs/DEM.db (the programs of <share>/sap/programs/*.txt, transfer texts).
// Later calls find both and change nothing. Empty text on success, otherwise why not.
QString seedAbapDemo(const QString &shareFolder, const QString &dataFolder);

// A demo report for the demo client's private repository: runs against the demo tables.
QString demoReportSource();

} // namespace kivo::server
