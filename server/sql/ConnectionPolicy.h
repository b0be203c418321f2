#pragma once

#include <QString>
#include <QStringList>

namespace kivo::server {

// What the gateway will hand to the ODBC driver manager after checking a connection string
// a user sent. `connectionString` is rebuilt from the checked keys, so the driver sees
// exactly what was checked (no second reading of the user's text can differ from ours).
struct CheckedConnection
{
    QString error;            // non-empty: refused, and this is the reason
    QString connectionString; // what to connect with
    bool sqlite = false;      // the statement guard for SQLite applies
    QStringList keys;         // the keywords given, upper case

    bool ok() const { return error.isEmpty(); }
};

// Decides which databases users may reach through the gateway: only the drivers on the
// allow-list, SQLite files only inside the gateway's SQL folder, PostgreSQL only over the
// network, and no keyword that makes a driver read or write other files or load code.
class ConnectionPolicy final
{
public:
    // sqlFolder: DATA/sql; relative SQLite paths are taken inside it.
    explicit ConnectionPolicy(QString sqlFolder);

    CheckedConnection check(const QString &connectionString) const;

    static QStringList allowedDrivers();

private:
    // The real path of an existing file inside the SQL folder, or empty text.
    QString resolveSqliteFile(const QString &value) const;

    QString m_sqlFolder;
};

// Refuses SQLite statements that reach beyond the connected database file: ATTACH, VACUUM
// INTO and load_extension() (the SQLite ODBC driver leaves extension loading switched on).
// Comments, string literals and quoted names are read as SQLite reads them, so quoting a
// keyword does not hide it. Returns the reason, or empty text when the statement may run.
QString checkSqliteStatement(const QString &statement);

} // namespace kivo::server
