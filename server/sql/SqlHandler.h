#pragma once

#include "server/core/OperationHandler.h"
#include "server/sql/ConnectionPolicy.h"

#include <functional>

namespace kivo::server {

// Called once per request with the requesting account's client (the usage counters).
using RequestCounter = std::function<void(const QString &client)>;

struct SqlLimits
{
    // Beyond these a result is cut and the status line says so: a workbench grid of more
    // rows is of no use, and the whole reply is held in memory on both sides.
    int rowLimit = 100000;
    qsizetype replyCharLimit = 32 * 1024 * 1024;
    qsizetype cellCharLimit = 64 * 1024;
    int loginTimeoutSeconds = 15;
    int queryTimeoutSeconds = 120;
};

// The SQL port: "sql_logon" and "sql_exe" through unixODBC, within the connection policy.
class SqlHandler final : public OperationHandler
{
public:
    SqlHandler(QString sqlFolder, RequestCounter count, SqlLimits limits = {});

    bool handles(const QString &operation) const override;
    QString handle(const OperationRequest &request) override;

    // The two operations on decoded values.
    QString logon(const QString &connectionString);
    QString execute(const QString &connectionString, const QString &statement, const QString &separator);

private:
    ConnectionPolicy m_policy;
    RequestCounter m_count;
    SqlLimits m_limits;
};

} // namespace kivo::server
