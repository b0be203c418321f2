#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kivo::server {

// One column of a result set as the driver describes it.
struct SqlColumn
{
    QString name;
    QString label;    // the heading the driver suggests (usually the name)
    QString typeName; // the database's own type name, upper case
    qint64 size = 0;  // column size in characters (digits for numbers)
    bool key = false; // part of the primary key of the table it comes from
};

struct SqlExecution
{
    QString error; // non-empty: the statement failed; the driver's diagnostics
    bool hasResultSet = false;
    QList<SqlColumn> columns;
    qint64 affectedRows = -1; // without a result set; -1 when the driver does not know
    bool cellsCut = false;    // a value longer than the cell limit was cut
};

// A statement run once per row of values, as one transaction.
struct SqlBatchExecution
{
    QString error;            // non-empty: nothing of the batch was kept; the reason
    qsizetype failedRow = -1; // the row (from 1) the statement failed on, -1 when no row did
    qint64 affectedRows = 0;  // summed over the rows; drivers that do not know count none
};

// One ODBC connection through unixODBC (wide-character calls, so text keeps its letters).
// Not shared between threads: every request opens its own and closes it when done.
class OdbcConnection final
{
public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection &) = delete;
    OdbcConnection &operator=(const OdbcConnection &) = delete;

    // Empty text on success, otherwise the driver manager's or driver's diagnostics.
    QString open(const QString &connectionString, int loginTimeoutSeconds);
    // "SQLite 3.39.3", from the driver's own information.
    QString databaseProduct() const;

    // Runs one statement. Each fetched record is handed to onRow, its values as UTF-8 (NULL as
    // empty text), valid until the next record; onRow returns false to stop fetching. Values
    // longer than maxCellBytes are cut.
    using RowSink = std::function<bool(const QList<QByteArrayView> &values)>;
    using HeaderSink = std::function<void(const QList<SqlColumn> &columns)>;
    SqlExecution execute(const QString &statement, int queryTimeoutSeconds, qsizetype maxCellBytes,
                         const HeaderSink &onHeader, const RowSink &onRow);

    // Prepares the statement once and runs it for every row, each row's values bound to its
    // parameter markers in order (a row may hold more values than the statement takes; the
    // rest are not used). Everything is committed at the end, or rolled back when a row fails.
    // Result sets the statement produces are not read.
    SqlBatchExecution executeBatch(const QString &statement, const QList<QStringList> &rows,
                                   int queryTimeoutSeconds);

private:
    struct Handles;
    std::unique_ptr<Handles> m_h;
};

} // namespace kivo::server
