#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace kivo::server {

// Replaces (or creates) a file so that readers only ever see the old or the new content:
// the bytes go to a hidden temporary file in the same folder, which is flushed to disk and
// renamed over the target. Creates missing parent folders (owner-only). Returns false and
// fills *error when anything fails; the target is then untouched.
bool writeFileAtomically(const QString &path, const QByteArray &data, mode_t mode, QString *error);

// Creates the folder and its parents with owner-only permissions.
bool ensureFolder(const QString &path, QString *error);

// Prefix of the temporary files, so listings can skip them.
inline constexpr char kTempFilePrefix[] = ".tmp-";

} // namespace kivo::server
