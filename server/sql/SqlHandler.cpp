#include "server/sql/SqlHandler.h"

#include "server/sql/OdbcConnection.h"
#include "server/sql/ResultText.h"
#include "src/format/Encoders.h"

namespace kivo::server {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString failure(const QString &diagnostics)
{
    return QStringLiteral("Error : ") + diagnostics + kCrLf;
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
    if (m_count)
        m_count(request.accountClient);
    const QString connectionString = format::decodeSixBit(request.payloadLines.value(0), 1);
    if (request.operation == u"sql_logon")
        return logon(connectionString);
    if (request.operation == u"sql_exe")
        return execute(connectionString, format::decodeSixBit(request.payloadLines.value(1), 0),
                       request.payloadLines.value(2));
    return failure(QStringLiteral("unknown SQL operation ") + request.operation);
}

QString SqlHandler::logon(const QString &connectionString)
{
    if (connectionString.trimmed().isEmpty())
        return failure(QStringLiteral("the connection string is empty"));
    const CheckedConnection checked = m_policy.check(connectionString);
    if (!checked.ok())
        return checked.error + kCrLf;
    OdbcConnection connection;
    if (const QString problem = connection.open(checked.connectionString, m_limits.loginTimeoutSeconds);
        !problem.isEmpty())
        return failure(problem);
    return QStringLiteral("Logon successful : ") + connection.databaseProduct() + kCrLf;
}

QString SqlHandler::execute(const QString &connectionString, const QString &statement,
                            const QString &separator)
{
    if (connectionString.trimmed().isEmpty())
        return failure(QStringLiteral("the connection string is empty"));
    if (statement.trimmed().isEmpty())
        return failure(QStringLiteral("the SQL statement is empty"));
    const QChar sep = separator.isEmpty() ? QChar(u';') : separator.at(0);
    if (sep == u'"' || sep == u'\r' || sep == u'\n')
        return failure(QStringLiteral("the column separator cannot be a double quote or a line break"));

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

    QString body;
    qint64 records = 0;
    bool cutByRows = false;
    bool cutBySize = false;
    const SqlExecution run = connection.execute(
        statement, m_limits.queryTimeoutSeconds, m_limits.cellCharLimit,
        [&](const QList<SqlColumn> &columns) {
            for (const QString &line : resultHeader(columns, sep))
                body += line + kCrLf;
        },
        [&](const QStringList &values) {
            if (records >= m_limits.rowLimit) {
                cutByRows = true;
                return false;
            }
            const QString line = resultLine(values, sep);
            if (body.size() + line.size() > m_limits.replyCharLimit) {
                cutBySize = true;
                return false;
            }
            body += line + kCrLf;
            ++records;
            return true;
        });
    if (!run.error.isEmpty())
        return failure(run.error);

    if (!run.hasResultSet)
        return run.affectedRows >= 0
                   ? QStringLiteral("Success : %1 row(s) affected").arg(run.affectedRows) + kCrLf
                   : QStringLiteral("Success : statement executed") + kCrLf;

    QString status = QStringLiteral("Success : %1 record(s)").arg(records);
    if (cutByRows)
        status += QStringLiteral(", cut at the gateway's limit of %1 records").arg(m_limits.rowLimit);
    if (cutBySize)
        status += QStringLiteral(", cut at the gateway's reply size limit");
    if (run.cellsCut)
        status += QStringLiteral(", values longer than %1 characters cut").arg(m_limits.cellCharLimit);
    return status + kCrLf + QStringLiteral("[RESULT]") + kCrLf + body + QStringLiteral("[END-RESULT]") +
           kCrLf;
}

} // namespace kivo::server
