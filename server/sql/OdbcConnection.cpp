#include "server/sql/OdbcConnection.h"

#include <QHash>
#include <QSet>

#include <sql.h>
#include <sqlext.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC wide characters are UTF-16 units");

namespace kivo::server {

namespace {

// One environment for the process: allocating it is the expensive, global part of ODBC and
// unixODBC allows connections from many threads under it.
SQLHENV environment()
{
    static const SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

std::vector<SQLWCHAR> wide(const QString &text)
{
    std::vector<SQLWCHAR> out(text.size() + 1, 0);
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = text.at(i).unicode();
    return out;
}

QString fromWide(const SQLWCHAR *text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(text), length);
}

// Text a driver wrote into a buffer of `capacity` units, given its length in bytes; a value
// longer than the buffer comes back cut, without its terminating NUL.
QString fromWideBytes(const SQLWCHAR *text, qint64 bytes, qsizetype capacity)
{
    return fromWide(text, qBound<qsizetype>(0, qsizetype(bytes / qint64(sizeof(SQLWCHAR))), capacity - 1));
}

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    QStringList lines;
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLWCHAR message[2048] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, state, &native, message,
                                          SQLSMALLINT(std::size(message)), &length)))
            break;
        const qsizetype shown = qMin<qsizetype>(length, qsizetype(std::size(message)) - 1);
        lines << QStringLiteral("[%1] %2").arg(fromWide(state, 5), fromWide(message, shown).trimmed());
    }
    if (lines.isEmpty())
        lines << QStringLiteral("the driver gave no reason");
    return lines.join(QStringLiteral("\r\n"));
}

QString stringAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field)
{
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT bytes = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, field, buffer, sizeof(buffer), &bytes, nullptr)))
        return {};
    return fromWideBytes(buffer, bytes, qsizetype(std::size(buffer)));
}

QString typeNameOf(SQLSMALLINT type)
{
    switch (type) {
    case SQL_CHAR:
        return QStringLiteral("CHAR");
    case SQL_VARCHAR:
        return QStringLiteral("VARCHAR");
    case SQL_LONGVARCHAR:
        return QStringLiteral("LONGVARCHAR");
    case SQL_WCHAR:
        return QStringLiteral("WCHAR");
    case SQL_WVARCHAR:
        return QStringLiteral("WVARCHAR");
    case SQL_WLONGVARCHAR:
        return QStringLiteral("WLONGVARCHAR");
    case SQL_DECIMAL:
        return QStringLiteral("DECIMAL");
    case SQL_NUMERIC:
        return QStringLiteral("NUMERIC");
    case SQL_SMALLINT:
        return QStringLiteral("SMALLINT");
    case SQL_INTEGER:
        return QStringLiteral("INTEGER");
    case SQL_BIGINT:
        return QStringLiteral("BIGINT");
    case SQL_REAL:
        return QStringLiteral("REAL");
    case SQL_FLOAT:
        return QStringLiteral("FLOAT");
    case SQL_DOUBLE:
        return QStringLiteral("DOUBLE");
    case SQL_BIT:
        return QStringLiteral("BIT");
    case SQL_TINYINT:
        return QStringLiteral("TINYINT");
    case SQL_TYPE_DATE:
        return QStringLiteral("DATE");
    case SQL_TYPE_TIME:
        return QStringLiteral("TIME");
    case SQL_TYPE_TIMESTAMP:
        return QStringLiteral("TIMESTAMP");
    case SQL_BINARY:
        return QStringLiteral("BINARY");
    case SQL_VARBINARY:
        return QStringLiteral("VARBINARY");
    case SQL_LONGVARBINARY:
        return QStringLiteral("LONGVARBINARY");
    default:
        return QStringLiteral("TYPE %1").arg(type);
    }
}

} // namespace

struct OdbcConnection::Handles
{
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    bool sqlite = false; // the database is SQLite (see execute: cancelling)
};

OdbcConnection::OdbcConnection()
    : m_h(std::make_unique<Handles>())
{
}

OdbcConnection::~OdbcConnection()
{
    if (m_h->connected)
        SQLDisconnect(m_h->dbc);
    if (m_h->dbc != SQL_NULL_HDBC)
        SQLFreeHandle(SQL_HANDLE_DBC, m_h->dbc);
}

QString OdbcConnection::open(const QString &connectionString, int loginTimeoutSeconds)
{
    const SQLHENV env = environment();
    if (env == SQL_NULL_HENV)
        return QStringLiteral("the ODBC driver manager cannot be used on this gateway");
    if (m_h->dbc == SQL_NULL_HDBC && !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, env, &m_h->dbc)))
        return diagnostics(SQL_HANDLE_ENV, env);
    SQLSetConnectAttrW(m_h->dbc, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(loginTimeoutSeconds)), 0);
    std::vector<SQLWCHAR> text = wide(connectionString);
    const SQLRETURN rc =
        SQLDriverConnectW(m_h->dbc, nullptr, text.data(), SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc))
        return diagnostics(SQL_HANDLE_DBC, m_h->dbc);
    m_h->connected = true;
    m_h->sqlite = databaseProduct().startsWith(QStringLiteral("SQLite"));
    return {};
}

QString OdbcConnection::databaseProduct() const
{
    auto info = [this](SQLUSMALLINT what) {
        SQLWCHAR buffer[256] = {};
        SQLSMALLINT bytes = 0;
        if (!SQL_SUCCEEDED(SQLGetInfoW(m_h->dbc, what, buffer, sizeof(buffer), &bytes)))
            return QString();
        return fromWideBytes(buffer, bytes, qsizetype(std::size(buffer)));
    };
    return (info(SQL_DBMS_NAME) + u' ' + info(SQL_DBMS_VER)).trimmed();
}

namespace {

// Columns of the primary key of each table the result's columns come from. Drivers that
// cannot tell a column's table leave its key flag off.
void markKeys(SQLHDBC dbc, SQLHSTMT stmt, QList<SqlColumn> &columns)
{
    QHash<QString, QSet<QString>> keysByTable;
    for (int c = 0; c < columns.size(); ++c) {
        const QString table = stringAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_BASE_TABLE_NAME);
        QString base = stringAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_BASE_COLUMN_NAME);
        if (table.isEmpty())
            continue;
        if (base.isEmpty())
            base = columns[c].name;
        if (!keysByTable.contains(table)) {
            QSet<QString> keys;
            SQLHSTMT pk = SQL_NULL_HSTMT;
            if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &pk))) {
                std::vector<SQLWCHAR> name = wide(table);
                if (SQL_SUCCEEDED(SQLPrimaryKeysW(pk, nullptr, 0, nullptr, 0, name.data(), SQL_NTS))) {
                    while (SQL_SUCCEEDED(SQLFetch(pk))) {
                        SQLWCHAR col[256] = {};
                        SQLLEN bytes = 0;
                        if (SQL_SUCCEEDED(SQLGetData(pk, 4, SQL_C_WCHAR, col, sizeof(col), &bytes)) &&
                            bytes > 0)
                            keys.insert(fromWideBytes(col, bytes, qsizetype(std::size(col))).toUpper());
                    }
                }
                SQLFreeHandle(SQL_HANDLE_STMT, pk);
            }
            keysByTable.insert(table, keys);
        }
        columns[c].key = keysByTable.value(table).contains(base.toUpper());
    }
}

// Cancels a statement that runs longer than its time. The SQLite driver ignores the query
// time-out attribute, so without this a runaway statement would hold a gateway worker (and a
// core) for good. SQLCancel from another thread is how ODBC interrupts a running call, but
// drivers differ in what else it does, so the caller says how to cancel and when that is safe.
class CancelWatchdog final
{
public:
    CancelWatchdog(std::function<void()> cancel, int seconds, bool allowed)
        : m_allowed(allowed)
        , m_thread([this, cancel = std::move(cancel), seconds] {
            std::unique_lock lock(m_mutex);
            if (m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_finished; }))
                return;
            m_expired = true;
            if (m_allowed)
                cancel();
        })
    {
    }
    ~CancelWatchdog() { finish(); }

    // Whether a cancel may be sent now; waits for one being sent.
    void allow(bool allowed)
    {
        std::lock_guard lock(m_mutex);
        m_allowed = allowed;
    }
    // The time is up: whoever fetches stops.
    bool expired() const { return m_expired.load(); }

    // Stops watching; true when the time ran out.
    bool finish()
    {
        {
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        if (m_thread.joinable())
            m_thread.join();
        return m_expired.load();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    bool m_allowed;
    std::atomic<bool> m_expired{false};
    std::thread m_thread;
};

// Reads one value in pieces; false when the driver failed.
bool readCell(SQLHSTMT stmt, SQLUSMALLINT column, qsizetype maxChars, QString &value, bool &cut)
{
    value.clear();
    SQLWCHAR buffer[4096];
    while (true) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, SQL_C_WCHAR, buffer, sizeof(buffer), &indicator);
        if (rc == SQL_NO_DATA)
            return true;
        if (!SQL_SUCCEEDED(rc))
            return false;
        if (indicator == SQL_NULL_DATA)
            return true;
        const qsizetype capacity = qsizetype(std::size(buffer)) - 1;
        const qsizetype units =
            (indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > capacity)
                ? capacity
                : indicator / qsizetype(sizeof(SQLWCHAR));
        value += fromWide(buffer, units);
        if (value.size() > maxChars) {
            value.truncate(maxChars);
            cut = true;
            return true;
        }
        if (rc == SQL_SUCCESS)
            return true;
    }
}

} // namespace

SqlExecution OdbcConnection::execute(const QString &statement, int queryTimeoutSeconds,
                                     qsizetype maxCellChars, const HeaderSink &onHeader, const RowSink &onRow)
{
    SqlExecution result;
    struct StatementGuard
    {
        SQLHSTMT h = SQL_NULL_HSTMT;
        ~StatementGuard()
        {
            if (h != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, h);
        }
    } guard, sibling;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &guard.h))) {
        result.error = diagnostics(SQL_HANDLE_DBC, m_h->dbc);
        return result;
    }
    const SQLHSTMT stmt = guard.h;

    SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeoutSeconds)), 0);
    // The SQLite driver's SQLCancel interrupts the whole connection and then closes the
    // statement it was given, under the feet of the thread still fetching from it. Given an
    // idle sibling statement instead, the interrupt still reaches the running one, and only the
    // sibling is closed, so it may be sent at any time. Other drivers (PostgreSQL) are only
    // cancelled while the statement executes: on one that is being fetched from, SQLCancel
    // closes the cursor. The fetch loop below watches the time itself.
    const bool sqlite = m_h->sqlite && SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &sibling.h));
    const SQLHSTMT cancelTarget = sqlite ? sibling.h : stmt;
    CancelWatchdog watchdog([cancelTarget] { SQLCancel(cancelTarget); }, queryTimeoutSeconds, true);
    const auto failed = [&](SQLHSTMT handle) {
        const QString reason = diagnostics(SQL_HANDLE_STMT, handle);
        // A driver that keeps the time itself (PostgreSQL's statement_timeout) may come first.
        const bool driverTimedOut = reason.contains(QStringLiteral("[HYT00]")) ||
                                    (reason.contains(QStringLiteral("[57014]")) &&
                                     reason.contains(QStringLiteral("statement timeout")));
        result.error = watchdog.finish() || driverTimedOut
                           ? QStringLiteral("the statement ran longer than %1 seconds and was cancelled")
                                 .arg(queryTimeoutSeconds)
                           : reason;
        return result;
    };
    std::vector<SQLWCHAR> text = wide(statement);
    const SQLRETURN rc = SQLExecDirectW(stmt, text.data(), SQL_NTS);
    watchdog.allow(sqlite);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        return failed(stmt);

    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    if (count <= 0) {
        SQLLEN rows = -1;
        if (SQL_SUCCEEDED(SQLRowCount(stmt, &rows)))
            result.affectedRows = rows;
        return result;
    }

    result.hasResultSet = true;
    for (SQLSMALLINT c = 1; c <= count; ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SqlColumn column;
        if (SQL_SUCCEEDED(SQLDescribeColW(stmt, SQLUSMALLINT(c), name, SQLSMALLINT(std::size(name)),
                                          &nameLength, &type, &size, &digits, &nullable)))
            column.name = fromWide(name, qMin<qsizetype>(nameLength, 255));
        column.label = stringAttribute(stmt, SQLUSMALLINT(c), SQL_DESC_LABEL);
        if (column.label.isEmpty())
            column.label = column.name;
        column.typeName = stringAttribute(stmt, SQLUSMALLINT(c), SQL_DESC_TYPE_NAME).toUpper();
        if (column.typeName.isEmpty())
            column.typeName = typeNameOf(type);
        column.size = qint64(size);
        result.columns << column;
    }
    markKeys(m_h->dbc, stmt, result.columns);
    onHeader(result.columns);

    QStringList values;
    while (true) {
        const SQLRETURN fetched = watchdog.expired() ? SQL_ERROR : SQLFetch(stmt);
        if (fetched == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(fetched))
            return failed(stmt);
        values.clear();
        for (SQLSMALLINT c = 1; c <= count; ++c) {
            QString value;
            if (!readCell(stmt, SQLUSMALLINT(c), maxCellChars, value, result.cellsCut))
                return failed(stmt);
            values << value;
        }
        if (!onRow(values))
            break;
    }
    SQLCloseCursor(stmt);
    return result;
}

} // namespace kivo::server
