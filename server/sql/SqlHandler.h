#pragma once

#include "server/core/OperationHandler.h"
#include "server/sql/ConnectionPolicy.h"
#include "server/sql/ResultReply.h"

#include <functional>

namespace kivo::server {

// Called once per request with the requesting account's client (the usage counters).
using RequestCounter = std::function<void(const QString &client)>;

struct SqlLimits
{
    // Beyond these a result is cut and the reply says so (ResultReply): the workbench holds
    // the whole reply, so a result of many millions of records is of no use to it.
    ResultLimits result = {};
    int loginTimeoutSeconds = 15;
    // A statement still running (or still being fetched) after this is cancelled.
    int queryTimeoutSeconds = 120;
};

// The SQL port: "sql_logon" and "sql_exe" through unixODBC, within the connection policy.
// sql_exe's payload is the connection string, the statement and the column separator; lines
// after these are rows of values for the statement's parameter markers: each value Base64 of
// its UTF-8 bytes followed by "~" ("QQ==~Qg==~"). Values are bound, never put into the text.
class SqlHandler final : public OperationHandler
{
public:
    SqlHandler(QString sqlFolder, RequestCounter count, SqlLimits limits = {});

    bool handles(const QString &operation) const override;
    QString handle(const OperationRequest &request) override;
    // sql_exe streams: a result of a million records is never held in the gateway.
    OperationReply reply(const OperationRequest &request) override;

    // The two operations on decoded values; execute writes its reply as it goes.
    QString logon(const QString &connectionString);
    void execute(const QString &connectionString, const QString &statement, const QString &separator,
                 ReplyStream &out);
    QString execute(const QString &connectionString, const QString &statement, const QString &separator);
    // The statement once per row of values, bound to its parameter markers, as one transaction.
    QString executeRows(const QString &connectionString, const QString &statement,
                        const QList<QStringList> &rows);

private:
    ConnectionPolicy m_policy;
    RequestCounter m_count;
    SqlLimits m_limits;
};

} // namespace kivo::server
