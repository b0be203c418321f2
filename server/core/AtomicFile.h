#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

namespace kivo::server {

// Replaces (or creates) a file so that readers only ever see the old or the new content:
// the bytes go to a hidden temporary file in the same folder, which is flushed to disk and
// renamed over the target. Creates missing parent folders (owner-only). Returns false and
// fills *error when anything fails; the target is then untouched.
// The temporary file is locked while it is written, so a sweep can tell it from one that a
// killed process left behind.
bool writeFileAtomically(const QString &path, QByteArrayView data, mode_t mode, QString *error);

// Creates the folder and its parents with owner-only permissions.
bool ensureFolder(const QString &path, QString *error);

// Prefix of the temporary files, so listings can skip them.
inline constexpr char kTempFilePrefix[] = ".tmp-";

// Removes the temporary files under the folder that no running write holds. Returns how
// many were removed.
int sweepTemporaryFiles(const QString &folder);

// Takes every permission of group and others from the folder and everything under it
// (symbolic links are left as they are).
void restrictToOwner(const QString &folder);

} // namespace kivo::server
