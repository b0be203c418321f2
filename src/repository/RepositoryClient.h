#pragma once

#include "src/repository/RepositoryDialogs.h"

#include <QString>

namespace kivo {
class Session;
}

namespace kivo::repository {

// What a save gave: the upload's reply (empty when nothing was uploaded) and the location the
// object is now in: the one chosen for the save, or the one it had when the user cancelled.
struct SaveOutcome
{
    QString reply;
    QString location;

    // The gateway said the document was stored; anything else (a refusal, no answer, nothing
    // sent) leaves the stored object as it was.
    bool stored() const;
};

// Whether an upload's reply says the document was stored: "File saved : <name>", or a
// "succeed" as the delete answers, in the message before the first ":". Refusals and failures
// ("Error : …", "failed : …") do not, whatever file name follows.
bool uploadStored(const QString &reply);

// The repository flows every editor calls: choose, save (check, confirm, upload) and delete
// an object, with the questions, messages and "[FILE - …]" log lines they carry. They keep
// no state.
class RepositoryClient
{
public:
    RepositoryClient(Session &session, RepositoryDialogs &dialogs);

    // The chosen object and its location; no name when none was chosen.
    ObjectChoice openObject(const BrowseRequest &request);
    SaveOutcome saveObject(const QString &location, const QString &folder, const QString &extension,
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
