#pragma once

#include "src/connections/SapLogon.h"

#include <QString>

#include <functional>

namespace kivo {
class BackgroundTasks;
class Session;
} // namespace kivo

// What other screens do with a stored connection, as logic: load it by name, get an SAP token
// from it, start SAP GUI with it. The ABAP and SQL editors, the code generator, the backup and
// restore screens and the launcher list call these instead of driving a connection editor.
namespace kivo::connections {

// A stored connection loaded by name. `connection` keeps empty fields when the object was
// empty, missing or damaged (the user has been told); `loaded` says it could be read.
template <typename Content> struct StoredConnection
{
    Content connection{};
    bool loaded = false;
};

// Loads SAP connection `name` from `location` as the SAP connection editor does: a download
// that gave no SAP connection document (nothing, or the gateway's error text) shows the kind's
// empty-file message with the gateway's text, a damaged document "File Error !!…". The
// editor's lock does not apply: other screens use connections they may not change. An empty
// name loads nothing and says nothing.
StoredConnection<SapConnection> loadSapConnection(Session &session, const QString &location,
                                                  const QString &name);
// The same for an SQL connection: its connection string.
StoredConnection<QString> loadSqlConnection(Session &session, const QString &location, const QString &name);

// Test Connection: nothing unless the object name and the logon values are there (the router
// may be empty); otherwise logs "[caption] : Login to SAP", sends sap_logon, shows the
// gateway's message with the token, logs the reply with the token masked and keeps the token
// as the current SAP token. Returns the token, empty when none came back.
QString requestSapToken(Session &session, const QString &caption, const QString &objectName,
                        const SapConnection &connection);

// "Load connection X from location L and get its token", as the SAP connection editor's test
// does it (its caption in the log). Empty when there is no token.
QString connectionToken(Session &session, const QString &location, const QString &name);

// The same two off the user-interface thread, as tasks of `tasks` under `purpose`: the
// messages, the log lines and `done` come on the owner's thread, "Login to SAP" before the
// logon goes out. `done` runs whatever the outcome, unless the tasks are cancelled.
void fetchSapConnection(Session &session, BackgroundTasks &tasks, const QString &purpose,
                        const QString &location, const QString &name,
                        std::function<void(const StoredConnection<SapConnection> &stored)> done);
void fetchSqlConnection(Session &session, BackgroundTasks &tasks, const QString &purpose,
                        const QString &location, const QString &name,
                        std::function<void(const StoredConnection<QString> &stored)> done);
void fetchConnectionToken(Session &session, BackgroundTasks &tasks, const QString &purpose,
                          const QString &location, const QString &name,
                          std::function<void(const QString &token)> done);

// Starts SAP GUI with the connection's logon values and `parameter`: nothing unless they are
// there; otherwise logs "[caption] : Open SAP GUI" and starts the configured executable with
// `starter`, showing an error when it cannot be started. True when SAP GUI was started.
bool startSapGui(Session &session, const ProcessStarter &starter, const QString &caption,
                 const SapConnection &connection, const QString &parameter);

// The caption the connection editors log under, for the screens that use connections.
QString sapConnectionCaption();

} // namespace kivo::connections
