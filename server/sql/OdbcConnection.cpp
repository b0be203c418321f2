#include "server/sql/OdbcConnection.h"

#include <QHash>
#include <QSet>
#include <QStringEncoder>

#include <sql.h>
#include <sqlext.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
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

// How text crosses to a driver. The SQLite driver has no wide interface: the driver manager
// would squeeze wide text through UCS-2 into its narrow calls and back, which loses every
// character beyond the first 65 536 (and with a non-UTF-8 locale every one beyond ASCII). So
// its text goes through the narrow calls as UTF-8, which is what it keeps; other drivers
// (PostgreSQL Unicode) get UTF-16 through the wide calls.
enum class TextCalls { Wide, Utf8 };

QString diagnostics(SQLSMALLINT type, SQLHANDLE handle, TextCalls calls = TextCalls::Wide)
{
    QStringList lines;
    for (SQLSMALLINT i = 1; i <= 20; ++i) {
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        QString state, message;
        if (calls == TextCalls::Utf8) {
            SQLCHAR narrowState[6] = {};
            SQLCHAR text[4096] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, narrowState, &native, text,
                                             SQLSMALLINT(std::size(text)), &length)))
                break;
            state = QString::fromUtf8(reinterpret_cast<const char *>(narrowState), 5);
            message = QString::fromUtf8(reinterpret_cast<const char *>(text),
                                        qMin<qsizetype>(length, qsizetype(std::size(text)) - 1));
        } else {
            SQLWCHAR wideState[6] = {};
            SQLWCHAR text[2048] = {};
            if (!SQL_SUCCEEDED(SQLGetDiagRecW(type, handle, i, wideState, &native, text,
                                              SQLSMALLINT(std::size(text)), &length)))
                break;
            state = fromWide(wideState, 5);
            message = fromWide(text, qMin<qsizetype>(length, qsizetype(std::size(text)) - 1));
        }
        lines << QStringLiteral("[%1] %2").arg(state, message.trimmed());
    }
    if (lines.isEmpty())
        lines << QStringLiteral("the driver gave no reason");
    return lines.join(QStringLiteral("\r\n"));
}

QString stringAttribute(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field, TextCalls calls)
{
    SQLSMALLINT bytes = 0;
    if (calls == TextCalls::Utf8) {
        char buffer[1024] = {};
        if (!SQL_SUCCEEDED(SQLColAttribute(stmt, column, field, buffer, sizeof(buffer), &bytes, nullptr)))
            return {};
        return QString::fromUtf8(buffer,
                                 qBound(qsizetype(0), qsizetype(bytes), qsizetype(sizeof(buffer)) - 1));
    }
    SQLWCHAR buffer[512] = {};
    if (!SQL_SUCCEEDED(SQLColAttributeW(stmt, column, field, buffer, sizeof(buffer), &bytes, nullptr)))
        return {};
    return fromWideBytes(buffer, bytes, qsizetype(std::size(buffer)));
}

// A column's name as the driver describes it, with its type and size.
QString describeColumn(SQLHSTMT stmt, SQLUSMALLINT column, TextCalls calls, SQLSMALLINT &type, SQLULEN &size)
{
    SQLSMALLINT length = 0, digits = 0, nullable = 0;
    if (calls == TextCalls::Utf8) {
        SQLCHAR name[1024] = {};
        if (!SQL_SUCCEEDED(SQLDescribeCol(stmt, column, name, SQLSMALLINT(std::size(name)), &length, &type,
                                          &size, &digits, &nullable)))
            return {};
        return QString::fromUtf8(reinterpret_cast<const char *>(name),
                                 qBound(qsizetype(0), qsizetype(length), qsizetype(std::size(name)) - 1));
    }
    SQLWCHAR name[256] = {};
    if (!SQL_SUCCEEDED(SQLDescribeColW(stmt, column, name, SQLSMALLINT(std::size(name)), &length, &type,
                                       &size, &digits, &nullable)))
        return {};
    return fromWide(name, qBound(qsizetype(0), qsizetype(length), qsizetype(std::size(name)) - 1));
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
    bool sqlite = false;              // the database is SQLite (see execute: cancelling, TextCalls)
    bool rereadsBoundColumns = false; // SQLGetData may read a bound column again
    TextCalls calls = TextCalls::Wide;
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
    m_h->calls = m_h->sqlite ? TextCalls::Utf8 : TextCalls::Wide;
    SQLUINTEGER getData = 0;
    const SQLUINTEGER rereads = SQL_GD_BOUND | SQL_GD_ANY_COLUMN | SQL_GD_ANY_ORDER;
    m_h->rereadsBoundColumns =
        SQL_SUCCEEDED(SQLGetInfoW(m_h->dbc, SQL_GETDATA_EXTENSIONS, &getData, sizeof getData, nullptr)) &&
        (getData & rereads) == rereads;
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
void markKeys(SQLHDBC dbc, SQLHSTMT stmt, TextCalls calls, QList<SqlColumn> &columns)
{
    QHash<QString, QSet<QString>> keysByTable;
    for (int c = 0; c < columns.size(); ++c) {
        const QString table = stringAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_BASE_TABLE_NAME, calls);
        QString base = stringAttribute(stmt, SQLUSMALLINT(c + 1), SQL_DESC_BASE_COLUMN_NAME, calls);
        if (table.isEmpty())
            continue;
        if (base.isEmpty())
            base = columns[c].name;
        if (!keysByTable.contains(table)) {
            QSet<QString> keys;
            SQLHSTMT pk = SQL_NULL_HSTMT;
            if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &pk))) {
                const QByteArray narrowName = table.toUtf8();
                std::vector<SQLWCHAR> wideName = wide(table);
                const SQLRETURN listed =
                    calls == TextCalls::Utf8
                        ? SQLPrimaryKeys(
                              pk, nullptr, 0, nullptr, 0,
                              reinterpret_cast<SQLCHAR *>(const_cast<char *>(narrowName.constData())),
                              SQL_NTS)
                        : SQLPrimaryKeysW(pk, nullptr, 0, nullptr, 0, wideName.data(), SQL_NTS);
                if (SQL_SUCCEEDED(listed)) {
                    while (SQL_SUCCEEDED(SQLFetch(pk))) {
                        SQLLEN bytes = 0;
                        if (calls == TextCalls::Utf8) {
                            char col[1024] = {};
                            if (SQL_SUCCEEDED(SQLGetData(pk, 4, SQL_C_CHAR, col, sizeof(col), &bytes)) &&
                                bytes > 0)
                                keys.insert(QString::fromUtf8(col, qMin<qsizetype>(bytes, sizeof(col) - 1))
                                                .toUpper());
                        } else {
                            SQLWCHAR col[256] = {};
                            if (SQL_SUCCEEDED(SQLGetData(pk, 4, SQL_C_WCHAR, col, sizeof(col), &bytes)) &&
                                bytes > 0)
                                keys.insert(fromWideBytes(col, bytes, qsizetype(std::size(col))).toUpper());
                        }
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

QStringView wideView(const SQLWCHAR *text, qsizetype units)
{
    return QStringView(reinterpret_cast<const char16_t *>(text), units);
}

void appendUtf8(std::string &out, QStringView text, QStringEncoder &encoder)
{
    const size_t at = out.size();
    out.resize(at + size_t(encoder.requiredSpace(text.size())));
    char *end = encoder.appendToBuffer(out.data() + at, text);
    out.resize(size_t(end - out.data()));
}

// Reads values as UTF-8, in pieces, into buffers kept from record to record. The SQLite driver
// hands its text over as stored (UTF-8) when asked for characters; other drivers are asked for
// UTF-16, which is encoded here, so a value is never held as a string object of its own.
class CellReader final
{
public:
    explicit CellReader(bool narrowIsUtf8)
        : m_narrowIsUtf8(narrowIsUtf8)
    {
    }

    // False when the driver failed. A value beyond maxBytes is cut at a character boundary.
    bool read(SQLHSTMT stmt, SQLUSMALLINT column, qsizetype maxBytes, std::string &value, bool &cut)
    {
        value.clear();
        if (!m_narrowIsUtf8)
            m_encoder.resetState();
        while (true) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = m_narrowIsUtf8 ? SQLGetData(stmt, column, SQL_C_CHAR, m_bytes.data(),
                                                             SQLLEN(m_bytes.size()), &indicator)
                                                : SQLGetData(stmt, column, SQL_C_WCHAR, m_wide.data(),
                                                             SQLLEN(sizeof(m_wide)), &indicator);
            if (rc == SQL_NO_DATA)
                return true;
            if (!SQL_SUCCEEDED(rc))
                return false;
            if (indicator == SQL_NULL_DATA)
                return true;
            if (m_narrowIsUtf8)
                value.append(m_bytes.data(), size_t(piece(indicator, 1, qsizetype(m_bytes.size()))));
            else
                appendUtf8(
                    value,
                    wideView(m_wide.data(), piece(indicator, sizeof(SQLWCHAR), qsizetype(m_wide.size()))),
                    m_encoder);
            if (qsizetype(value.size()) > maxBytes) {
                qsizetype keep = maxBytes;
                while (keep > 0 && (static_cast<unsigned char>(value[size_t(keep)]) & 0xC0) == 0x80)
                    --keep; // not inside a character
                value.resize(size_t(keep));
                cut = true;
                return true;
            }
            if (rc == SQL_SUCCESS)
                return true;
        }
    }

private:
    // How many units of a buffer of `capacity` (its terminating NUL included) the driver filled.
    static qsizetype piece(SQLLEN indicatorBytes, qsizetype unitBytes, qsizetype capacity)
    {
        const qsizetype room = capacity - 1;
        if (indicatorBytes == SQL_NO_TOTAL || indicatorBytes / unitBytes > room)
            return room;
        return qsizetype(indicatorBytes) / unitBytes;
    }

    const bool m_narrowIsUtf8;
    std::array<char, 1024> m_bytes{};
    std::array<SQLWCHAR, 8192> m_wide{};
    QStringEncoder m_encoder{QStringEncoder::Utf8}; // keeps a surrogate split between pieces
};

// Reads the values of each fetched record. Where the driver may read a bound column again
// (SQLite's may), every column is bound to a small buffer, so one call fetches the whole record
// and only values that do not fit are read again, in pieces; this halves the time a large
// result takes. Elsewhere each value is read in pieces.
class RecordReader final
{
public:
    RecordReader(SQLHSTMT stmt, SQLSMALLINT columns, bool narrowIsUtf8, bool bind, qsizetype maxCellBytes)
        : m_stmt(stmt)
        , m_narrowIsUtf8(narrowIsUtf8)
        , m_maxCellBytes(maxCellBytes)
        , m_cells(size_t(columns))
        , m_values(columns)
        , m_reader(narrowIsUtf8)
    {
        if (!bind)
            return;
        m_bound.resize(size_t(columns));
        for (SQLSMALLINT c = 0; c < columns; ++c) {
            Bound &b = m_bound[size_t(c)];
            const SQLRETURN rc = m_narrowIsUtf8
                                     ? SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_CHAR, b.bytes.data(),
                                                  SQLLEN(b.bytes.size()), &b.indicator)
                                     : SQLBindCol(stmt, SQLUSMALLINT(c + 1), SQL_C_WCHAR, b.wide.data(),
                                                  SQLLEN(sizeof(b.wide)), &b.indicator);
            if (!SQL_SUCCEEDED(rc)) {
                SQLFreeStmt(stmt, SQL_UNBIND);
                m_bound.clear();
                return;
            }
        }
    }

    // The values of the record just fetched, valid until the next one; false when the driver failed.
    bool read(const QList<QByteArrayView> *&values, bool &cut)
    {
        for (qsizetype c = 0; c < m_values.size(); ++c) {
            if (!m_bound.empty() && takeBound(c))
                continue;
            std::string &cell = m_cells[size_t(c)];
            if (!m_reader.read(m_stmt, SQLUSMALLINT(c + 1), m_maxCellBytes, cell, cut))
                return false;
            m_values[c] = QByteArrayView(cell.data(), qsizetype(cell.size()));
        }
        values = &m_values;
        return true;
    }

private:
    static constexpr qsizetype kBoundUnits = 64;

    struct Bound
    {
        std::array<char, kBoundUnits> bytes{};
        std::array<SQLWCHAR, kBoundUnits> wide{};
        SQLLEN indicator = 0;
    };

    // Whether the bound buffer holds the whole value (then it is taken).
    bool takeBound(qsizetype c)
    {
        const Bound &b = m_bound[size_t(c)];
        if (b.indicator == SQL_NULL_DATA) {
            m_values[c] = QByteArrayView();
            return true;
        }
        if (b.indicator == SQL_NO_TOTAL || b.indicator < 0)
            return false;
        if (m_narrowIsUtf8) {
            if (b.indicator >= kBoundUnits || b.indicator > m_maxCellBytes)
                return false;
            m_values[c] = QByteArrayView(b.bytes.data(), qsizetype(b.indicator));
            return true;
        }
        const qsizetype units = qsizetype(b.indicator) / qsizetype(sizeof(SQLWCHAR));
        if (units >= kBoundUnits)
            return false;
        std::string &cell = m_cells[size_t(c)];
        cell.clear();
        m_encoder.resetState();
        appendUtf8(cell, wideView(b.wide.data(), units), m_encoder);
        if (qsizetype(cell.size()) > m_maxCellBytes)
            return false;
        m_values[c] = QByteArrayView(cell.data(), qsizetype(cell.size()));
        return true;
    }

    const SQLHSTMT m_stmt;
    const bool m_narrowIsUtf8;
    const qsizetype m_maxCellBytes;
    std::vector<std::string> m_cells;
    QList<QByteArrayView> m_values;
    std::vector<Bound> m_bound; // empty: nothing bound
    CellReader m_reader;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
};

} // namespace

SqlExecution OdbcConnection::execute(const QString &statement, int queryTimeoutSeconds,
                                     qsizetype maxCellBytes, const HeaderSink &onHeader, const RowSink &onRow)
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
        const QString reason = diagnostics(SQL_HANDLE_STMT, handle, m_h->calls);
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
    QByteArray narrowText = statement.toUtf8();
    std::vector<SQLWCHAR> wideText =
        m_h->calls == TextCalls::Wide ? wide(statement) : std::vector<SQLWCHAR>();
    const SQLRETURN rc = m_h->calls == TextCalls::Utf8
                             ? SQLExecDirect(stmt, reinterpret_cast<SQLCHAR *>(narrowText.data()), SQL_NTS)
                             : SQLExecDirectW(stmt, wideText.data(), SQL_NTS);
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
        SQLSMALLINT type = 0;
        SQLULEN size = 0;
        SqlColumn column;
        column.name = describeColumn(stmt, SQLUSMALLINT(c), m_h->calls, type, size);
        column.label = stringAttribute(stmt, SQLUSMALLINT(c), SQL_DESC_LABEL, m_h->calls);
        if (column.label.isEmpty())
            column.label = column.name;
        column.typeName = stringAttribute(stmt, SQLUSMALLINT(c), SQL_DESC_TYPE_NAME, m_h->calls).toUpper();
        if (column.typeName.isEmpty())
            column.typeName = typeNameOf(type);
        column.size = qint64(size);
        result.columns << column;
    }
    markKeys(m_h->dbc, stmt, m_h->calls, result.columns);
    onHeader(result.columns);

    RecordReader reader(stmt, count, m_h->calls == TextCalls::Utf8, m_h->rereadsBoundColumns, maxCellBytes);
    while (true) {
        const SQLRETURN fetched = watchdog.expired() ? SQL_ERROR : SQLFetch(stmt);
        if (fetched == SQL_NO_DATA)
            break;
        // "Data truncated" is the bound buffers' business: such values are read again.
        if (!SQL_SUCCEEDED(fetched))
            return failed(stmt);
        const QList<QByteArrayView> *values = nullptr;
        if (!reader.read(values, result.cellsCut))
            return failed(stmt);
        if (!onRow(*values))
            break;
    }
    SQLCloseCursor(stmt);
    return result;
}

namespace {

// What a value is bound as: the parameter's own type where the driver can describe it (so that
// the database converts the text to a number or date), character data otherwise.
struct ParameterType
{
    SQLSMALLINT sqlType = SQL_VARCHAR;
    SQLULEN size = 0;
    SQLSMALLINT digits = 0;
};

ParameterType describeParameter(SQLHSTMT stmt, SQLUSMALLINT number, bool narrow)
{
    ParameterType t;
    SQLSMALLINT nullable = 0;
    if (!SQL_SUCCEEDED(SQLDescribeParam(stmt, number, &t.sqlType, &t.size, &t.digits, &nullable)) ||
        t.sqlType == SQL_UNKNOWN_TYPE)
        t = {};
    if (!narrow && (t.sqlType == SQL_VARCHAR || t.sqlType == SQL_CHAR || t.sqlType == SQL_LONGVARCHAR))
        t.sqlType = SQL_WVARCHAR;
    return t;
}

} // namespace

SqlBatchExecution OdbcConnection::executeBatch(const QString &statement, const QList<QStringList> &rows,
                                               int queryTimeoutSeconds)
{
    SqlBatchExecution result;
    struct StatementGuard
    {
        SQLHSTMT h = SQL_NULL_HSTMT;
        ~StatementGuard()
        {
            if (h != SQL_NULL_HSTMT)
                SQLFreeHandle(SQL_HANDLE_STMT, h);
        }
    } guard;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_h->dbc, &guard.h))) {
        result.error = diagnostics(SQL_HANDLE_DBC, m_h->dbc);
        return result;
    }
    const SQLHSTMT stmt = guard.h;
    const bool narrow = m_h->calls == TextCalls::Utf8;
    SQLSetStmtAttrW(stmt, SQL_ATTR_QUERY_TIMEOUT,
                    reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(queryTimeoutSeconds)), 0);

    QByteArray narrowText = statement.toUtf8();
    std::vector<SQLWCHAR> wideText = narrow ? std::vector<SQLWCHAR>() : wide(statement);
    const SQLRETURN prepared = narrow
                                   ? SQLPrepare(stmt, reinterpret_cast<SQLCHAR *>(narrowText.data()), SQL_NTS)
                                   : SQLPrepareW(stmt, wideText.data(), SQL_NTS);
    if (!SQL_SUCCEEDED(prepared)) {
        result.error = diagnostics(SQL_HANDLE_STMT, stmt, m_h->calls);
        return result;
    }
    SQLSMALLINT parameterCount = 0;
    if (!SQL_SUCCEEDED(SQLNumParams(stmt, &parameterCount)) || parameterCount <= 0) {
        result.error = QStringLiteral("the statement has no parameter markers (?) for the values");
        return result;
    }
    std::vector<ParameterType> types;
    for (SQLSMALLINT p = 1; p <= parameterCount; ++p)
        types.push_back(describeParameter(stmt, SQLUSMALLINT(p), narrow));

    // One transaction: a batch is written whole or not at all.
    SQLSetConnectAttrW(m_h->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    CancelWatchdog watchdog([stmt] { SQLCancel(stmt); }, queryTimeoutSeconds, true);
    const auto finish = [&](bool commit) {
        watchdog.finish();
        const bool ended =
            SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, m_h->dbc, commit ? SQL_COMMIT : SQL_ROLLBACK));
        if (commit && !ended && result.error.isEmpty())
            result.error = diagnostics(SQL_HANDLE_DBC, m_h->dbc, m_h->calls);
        SQLSetConnectAttrW(m_h->dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        if (!result.error.isEmpty())
            result.affectedRows = 0;
        return result;
    };

    std::vector<QByteArray> narrowValues(static_cast<size_t>(parameterCount));
    std::vector<std::vector<SQLWCHAR>> wideValues(static_cast<size_t>(parameterCount));
    std::vector<SQLLEN> lengths(static_cast<size_t>(parameterCount));
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QStringList &row = rows.at(r);
        if (watchdog.expired()) {
            result.failedRow = r + 1;
            result.error = QStringLiteral("the statement ran longer than %1 seconds and was cancelled")
                               .arg(queryTimeoutSeconds);
            return finish(false);
        }
        if (row.size() < parameterCount) {
            result.failedRow = r + 1;
            result.error =
                QStringLiteral("%1 value(s) for %2 parameter marker(s)").arg(row.size()).arg(parameterCount);
            return finish(false);
        }
        for (SQLSMALLINT p = 0; p < parameterCount; ++p) {
            const size_t i = size_t(p);
            SQLPOINTER buffer = nullptr;
            SQLLEN bytes = 0;
            if (narrow) {
                narrowValues[i] = row.at(p).toUtf8();
                buffer = narrowValues[i].data();
                bytes = SQLLEN(narrowValues[i].size());
            } else {
                wideValues[i] = wide(row.at(p));
                buffer = wideValues[i].data();
                bytes = SQLLEN((wideValues[i].size() - 1) * sizeof(SQLWCHAR)); // without the closing NUL
            }
            lengths[i] = bytes;
            const ParameterType &t = types[i];
            const SQLULEN size = t.size > 0 ? t.size : SQLULEN(qMax<SQLLEN>(bytes, 1));
            const SQLRETURN bound = SQLBindParameter(stmt, SQLUSMALLINT(p + 1), SQL_PARAM_INPUT,
                                                     narrow ? SQL_C_CHAR : SQL_C_WCHAR, t.sqlType, size,
                                                     t.digits, buffer, bytes, &lengths[i]);
            if (!SQL_SUCCEEDED(bound)) {
                result.failedRow = r + 1;
                result.error = diagnostics(SQL_HANDLE_STMT, stmt, m_h->calls);
                return finish(false);
            }
        }
        const SQLRETURN rc = SQLExecute(stmt);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
            result.failedRow = r + 1;
            result.error = watchdog.expired()
                               ? QStringLiteral("the statement ran longer than %1 seconds and was "
                                                "cancelled")
                                     .arg(queryTimeoutSeconds)
                               : diagnostics(SQL_HANDLE_STMT, stmt, m_h->calls);
            return finish(false);
        }
        SQLLEN affected = -1;
        if (SQL_SUCCEEDED(SQLRowCount(stmt, &affected)) && affected > 0)
            result.affectedRows += affected;
        SQLFreeStmt(stmt, SQL_CLOSE);
    }
    return finish(true);
}

} // namespace kivo::server
