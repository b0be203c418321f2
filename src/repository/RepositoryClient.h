#pragma once

#include "src/repository/RepositoryDialogs.h"

#include <QString>

namespace kivo {
class Session;
}

namespace kivo::repository {

// The repository flows every editor calls: choose, save (check, confirm, upload) and delete
// an object, with the questions, messages and "[FILE - …]" log lines they carry. They keep
// no state; the only value they change is the caller's location.
class RepositoryClient
{
public:
    RepositoryClient(Session &session, RepositoryDialogs &dialogs);

    // The chosen object name, empty when none; the location follows the browser's choice.
    QString openObject(QString &location, const QString &folder, bool lockLocation, bool ownObjectsOnly);
    // The upload's reply, empty when nothing was uploaded. The location becomes the one
    // chosen for the save, or stays as it was when the user cancels.
    QString saveObject(QString &location, const QString &folder, const QString &extension,
                       const QString &objectName, const QString &documentText);
    // The delete's reply, empty when nothing was deleted.
    QString deleteObject(const QString &location, const QString &folder, const QString &extension,
                         const QString &objectName);
    // The stored document text, empty when there is none.
    QString downloadObject(const QString &location, const QString &folder, const QString &fileName);

    // "[<client>-Cloud Private]" or "[<client>-Cloud Public]".
    static QString locationTag(const QString &client, const QString &location);

private:
    Session &m_session;
    RepositoryDialogs &m_dialogs;
};

} // namespace kivo::repository
