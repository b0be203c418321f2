/*
 * Serves the sql_logon and sql_exe operations. The payload's first line holds the encoded
 * connection string, the second the encoded statement, the third the column separator, and any
 * further lines rows of parameter values. Each connection string passes the policy check before a
 * connection is opened, and each request opens its own OdbcConnection. A statement without
 * parameter rows is run through ResultReply and written to a ReplyStream as records are fetched;
 * one with rows runs as a batch and answers with one line. handle() gives the same answers as
 * whole text by collecting the stream in a buffer.
 */
#include "server/sql/SqlHandler.h"

#include "server/sql/OdbcConnection.h"
#include "src/format/Encoders.h"

namespace kivo::server {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString failure(const QString &diagnostics)
{
    return QStringLiteral("Error : ") + diagnostics + kCrLf;
}

// Unless told otherwise, a driver hands records over as the database produces them instead of
// collecting the whole result first: both drivers would otherwise build the complete result in
// memory before the first fetch (SQLite its result table, PostgreSQL every row of the query), so
// a large result would be held once more and nothing could go out before the statement is done.
QString fetchingAsItGoes(const CheckedConnection &checked)
{
    // Options are looked up in upper case among the keys the policy found; an option the caller
    // set stays as given. A SQLite string without StepAPI gets "StepAPI=1;" appended, and any
    // other string without either option gets "UseDeclareFetch=1;Fetch=10000;".
    const auto given = [&checked](const char *key) { return checked.keys.contains(QLatin1String(key)); };
    if (checked.sqlite)
        return given("STEPAPI") ? checked.connectionString
                                : checked.connectionString + QStringLiteral("StepAPI=1;");
    if (given("USEDECLAREFETCH"))
        return checked.connectionString;
    return checked.connectionString + QStringLiteral("UseDeclareFetch=1;") +
           (given("FETCH") ? QString() : QStringLiteral("Fetch=10000;"));
}

// Rows of parameter values from the payload lines after the separator. Empty lines carry no row.
struct ParameterRows
{
    QList<QStringList> rows;
    QString error;
};

ParameterRows parameterRows(const QStringList &lines)
{
    ParameterRows result;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.isEmpty())
            continue;
        // A row is Base64 fields, each followed by "~": "YQ==~Yg==~" splits into "YQ==", "Yg=="
        // and an empty last part, giving the values "a" and "b". A line without a closing "~"
        // leaves a non-empty last part and is refused; a lone "~" gives one empty value.
        QStringList fields = line.split(u'~');
        if (fields.size() < 2 || !fields.last().isEmpty()) {
            // Row numbers count only non-empty lines, so a bad line after a blank one is reported
            // by its place among the rows, not among the payload lines.
            result.error =
                QStringLiteral("parameter row %1 does not end with \"~\"").arg(result.rows.size() + 1);
            return result;
        }
        fields.removeLast();
        QStringList values;
        values.reserve(fields.size());
        for (const QString &field : std::as_const(fields)) {
            const auto decoded =
                QByteArray::fromBase64Encoding(field.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded) {
                result.error = QStringLiteral("parameter row %1 holds a value that is not Base64")
                                   .arg(result.rows.size() + 1);
                return result;
            }
            values << QString::fromUtf8(*decoded);
        }
        result.rows << values;
    }
    return result;
}

} // namespace

SqlHandler::SqlHandler(QString sqlFolder, RequestCounter count, SqlLimits limits)
    : m_policy(std::move(sqlFolder))
    , m_count(std::move(count))
    , m_limits(limits)
{
}

bool SqlHandler::handles(const QString &operation) const
{
    return operation == u"sql_logon" || operation == u"sql_exe";
}

QString SqlHandler::handle(const OperationRequest &request)
{
    OperationReply answer = reply(request);
    if (!answer.stream)
        return answer.text;
    ReplyBuffer whole;
    answer.stream(whole);
    return QString::fromUtf8(whole.bytes());
}

OperationReply SqlHandler::reply(const OperationRequest &request)
{
    // Every request is counted, including those that fail later or name an unknown operation.
    if (m_count)
        m_count(request.accountClient);
    const QString connectionString = format::decodeSixBit(request.payloadLines.value(0), 1);
    if (request.operation == u"sql_logon")
        return {logon(connectionString)};
    // Parameter rows start at the fourth payload line; if those lines are all empty, the request
    // falls through to an ordinary run that reads a result.
    if (request.operation == u"sql_exe" && request.payloadLines.size() > 3) {
        const ParameterRows values = parameterRows(request.payloadLines.mid(3));
        if (!values.error.isEmpty())
            return {failure(values.error)};
        if (!values.rows.isEmpty())
            return {executeRows(connectionString, format::decodeSixBit(request.payloadLines.value(1), 0),
                                values.rows)};
    }
    if (request.operation == u"sql_exe")
        return {QString(),
                [this, connectionString, statement = format::decodeSixBit(request.payloadLines.value(1), 0),
                 separator = request.payloadLines.value(2)](ReplyStream &out) {
                    execute(connectionString, statement, separator, out);
                }};
    return {failure(QStringLiteral("unknown SQL operation ") + request.operation)};
}

QString SqlHandler::logon(const QString &connectionString)
{
    if (connectionString.trimmed().isEmpty())
        return failure(QStringLiteral("the connection string is empty"));
    const CheckedConnection checked = m_policy.check(connectionString);
    if (!checked.ok())
        return checked.error + kCrLf;
    // Opens the checked string as it is, without the fetching options added for sql_exe, and only
    // reports the database product.
    OdbcConnection connection;
    if (const QString problem = connection.open(checked.connectionString, m_limits.loginTimeoutSeconds);
        !problem.isEmpty())
        return failure(problem);
    return QStringLiteral("Logon successful : ") + connection.databaseProduct() + kCrLf;
}

QString SqlHandler::execute(const QString &connectionString, const QString &statement,
                            const QString &separator)
{
    ReplyBuffer whole;
    // For callers that want text: the streamed reply collected whole.
    execute(connectionString, statement, separator, whole);
    return QString::fromUtf8(whole.bytes());
}

QString SqlHandler::executeRows(const QString &connectionString, const QString &statement,
                                const QList<QStringList> &rows)
{
    if (connectionString.trimmed().isEmpty())
        return failure(QStringLiteral("the connection string is empty"));
    if (statement.trimmed().isEmpty())
        return failure(QStringLiteral("the SQL statement is empty"));
    const CheckedConnection checked = m_policy.check(connectionString);
    if (!checked.ok())
        return checked.error + kCrLf;
    if (checked.sqlite)
        if (const QString refused = checkSqliteStatement(statement); !refused.isEmpty())
            return refused + kCrLf;
    OdbcConnection connection;
    if (const QString problem = connection.open(checked.connectionString, m_limits.loginTimeoutSeconds);
        !problem.isEmpty())
        return failure(problem);
    // The batch is one transaction, so a failed row means none is kept; failedRow counts from 1,
    // giving for instance "row 3 of 10: " followed by the diagnostics.
    const SqlBatchExecution run = connection.executeBatch(statement, rows, m_limits.queryTimeoutSeconds);
    if (!run.error.isEmpty())
        return failure(run.failedRow > 0
                           ? QStringLiteral("row %1 of %2: %3 (no row of this request was written)")
                                 .arg(run.failedRow)
                                 .arg(rows.size())
                                 .arg(run.error)
                           : run.error);
    return QStringLiteral("Success : %1 row(s) affected").arg(run.affectedRows) + kCrLf;
}

void SqlHandler::execute(const QString &connectionString, const QString &statement, const QString &separator,
                         ReplyStream &out)
{
    const auto answer = [&out](const QString &text) { out.write(text.toUtf8()); };
    if (connectionString.trimmed().isEmpty())
        return answer(failure(QStringLiteral("the connection string is empty")));
    if (statement.trimmed().isEmpty())
        return answer(failure(QStringLiteral("the SQL statement is empty")));
    // An empty separator means ";"; only the first character of a longer one is used.
    const QChar sep = separator.isEmpty() ? QChar(u';') : separator.at(0);
    // A quote or line break as separator would clash with the quoting and the record lines that
    // appendResultField writes.
    if (sep == u'"' || sep == u'\r' || sep == u'\n')
        return answer(
            failure(QStringLiteral("the column separator cannot be a double quote or a line break")));

    const CheckedConnection checked = m_policy.check(connectionString);
    if (!checked.ok())
        return answer(checked.error + kCrLf);
    if (checked.sqlite)
        if (const QString refused = checkSqliteStatement(statement); !refused.isEmpty())
            return answer(refused + kCrLf);

    OdbcConnection connection;
    // Only this path adds the fetching options, since only here records are streamed while they
    // are fetched.
    if (const QString problem = connection.open(fetchingAsItGoes(checked), m_limits.loginTimeoutSeconds);
        !problem.isEmpty())
        return answer(failure(problem));

    // Failures above are written straight to out; from here on ResultReply writes the reply
    // whenever a result set comes back.
    ResultReply result(out, sep, m_limits.result);
    const SqlExecution run = connection.execute(
        statement, m_limits.queryTimeoutSeconds, m_limits.result.cellByteLimit,
        [&result](const QList<SqlColumn> &columns) { result.header(columns); },
        [&result](const QList<QByteArrayView> &values) { return result.record(values); });
    // With a result set, finish() reports both success and a failure after the header, even one
    // that comes after records went out.
    if (run.hasResultSet)
        return result.finish(run);
    if (!run.error.isEmpty())
        return answer(failure(run.error));
    // affectedRows is -1 when the driver does not know the count, and then no count is given.
    answer(run.affectedRows >= 0
               ? QStringLiteral("Success : %1 row(s) affected").arg(run.affectedRows) + kCrLf
               : QStringLiteral("Success : statement executed") + kCrLf);
}

} // namespace kivo::server
