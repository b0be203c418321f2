#pragma once

#include "src/gateway/GatewayResult.h"

#include <QString>
#include <functional>

namespace kivo {

class Session;

inline const QString kVersionFilePath = QStringLiteral("qor/config/kivo_last_version.qor");

struct VersionInfo
{
    bool valid = false; // field 1 is an integer
    int version = 0;
    QString name;
    QString target; // what to open to get it
};
// "version;name;target"
VersionInfo parseVersionFile(const QString &text);

// checkUpdate: fetches the version file; when it names a newer version than gvVersion, shows
// the message and opens its target with `open`. True when the application must end.
// An unreachable file or a bad version number is shown as an error and start-up goes on.
bool checkUpdate(Session &session, const std::function<void(const QString &)> &open);
// The second half of checkUpdate, for a version file fetched elsewhere (on a worker).
bool applyVersionFile(Session &session, const gateway::GatewayResult &fetched,
                      const std::function<void(const QString &)> &open);

} // namespace kivo
