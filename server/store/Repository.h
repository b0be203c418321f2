#pragma once

#include "server/store/StoreRules.h"

#include <QString>

#include <mutex>

namespace kivo::server {

// Who asks for a change: the authenticated account.
struct Actor
{
    QString email;
    bool publisher = false; // may write the public location
};

// The object store behind the five repository operations. Private objects of a client live
// in <root>/<CLIENT>/private/<folder>/, public ones in <root>/public/<folder>/. Every method
// answers the reply text for the workbench; bad input is answered with an error text and
// touches nothing. Whether the caller may reach that client's private area at all is decided
// before (the framing argument must be the account's client).
class Repository final
{
public:
    explicit Repository(QString root);

    // A header line, then one row per object; fields are written so that a strict "~" split
    // reads them back exactly.
    QString list(Location location, const QString &client, const QString &folderText) const;
    // "File exist~<file>~<creator>~" or "File not found~~~" (no "exist" in it). The creator is
    // the account that first stored the object, as the store recorded it.
    QString check(Location location, const QString &client, const QString &folderText,
                  const QString &fileName) const;
    // The stored document; empty when there is none.
    QString download(Location location, const QString &client, const QString &folderText,
                     const QString &fileName) const;
    QByteArray downloadBytes(Location location, const QString &client, const QString &folderText,
                             const QString &fileName) const;
    // Stores UTF-8 text. The first upload records the actor as the object's creator, beside
    // the document; only that account replaces or deletes it later, and a document whose
    // "created by" line names another account is refused.
    QString upload(Location location, const QString &client, const QString &folderText,
                   const QString &fileName, QByteArrayView document, const Actor &actor);
    QString upload(Location location, const QString &client, const QString &folderText,
                   const QString &fileName, const QString &documentText, const Actor &actor);
    // "succeed" when the object was removed.
    QString remove(Location location, const QString &client, const QString &folderText,
                   const QString &fileName, const Actor &actor);

    static const QString &listHeader();

private:
    struct Target
    {
        QString error; // reply text when the request is refused
        QString folderPath;
        QString filePath;
        FolderKind kind;
    };
    Target resolve(Location location, const QString &client, const QString &folderText,
                   const QString &fileName) const;
    QString folderPath(Location location, const QString &client, const FolderKind &kind) const;
    // The recorded creator of the object (empty when nobody is recorded); *exists tells
    // whether the object itself is stored.
    QString creatorOf(const Target &target, bool *exists) const;
    static QString creatorRecordPath(const Target &target);

    QString m_root;
    std::mutex m_writeMutex; // check-then-write of one object must not interleave
};

} // namespace kivo::server
