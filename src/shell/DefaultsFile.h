#pragma once

#include <QString>

namespace kivo {

class Session;

// The defaults file of the product web site ("qor/config/kivo_default.txt").
inline const QString kDefaultsFilePath = QStringLiteral("qor/config/kivo_default.txt");

// Reads the sections of a defaults file into the session, in the file's fixed order; each
// section replaces the values it carries. "QOR-LOGON" is read only while the sign-in panel
// shows. Returns an empty text, or why reading stopped (values read before stay set).
QString applyDefaults(Session &session, const QString &text, bool signInShowing);

// getDefault: fetches the defaults file from the web site and applies it; a fetch failure or
// a short section is shown as an error. Returns false when either happened.
bool getDefault(Session &session, bool signInShowing);

} // namespace kivo
