#pragma once

#include "src/gateway/GatewayResult.h"
#include "src/session/SessionValues.h"

#include <QString>

namespace kivo {

class Session;

// The defaults file of the product web site ("qor/config/kivo_default.txt").
inline const QString kDefaultsFilePath = QStringLiteral("qor/config/kivo_default.txt");

// What reading a defaults file gave: the values, and why reading stopped (empty when it
// did not). The values read before a short section stay set.
struct DefaultsReading
{
    DefaultsValues values;
    QString error;
};

// Reads the sections of a defaults file over `current`, in the file's fixed order; each
// section replaces the values it carries. "QOR-LOGON" is read only while the sign-in panel
// shows.
DefaultsReading readDefaults(DefaultsValues current, const QString &text, bool signInShowing);

// getDefault: fetches the defaults file from the web site and applies it; a fetch failure or
// a short section is shown as an error. Returns false when either happened.
bool getDefault(Session &session, bool signInShowing);
// The second half of getDefault, for a file fetched elsewhere (on a worker).
bool applyDefaults(Session &session, const gateway::GatewayResult &fetched, bool signInShowing);

} // namespace kivo
