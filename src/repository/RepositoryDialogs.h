#pragma once

#include "src/session/BackgroundTasks.h"

#include <QString>

namespace kivo::repository {

// The object the user picked in the object browser, and the location it was picked in. No
// name when the user chose nothing.
struct ObjectChoice
{
    QString name;
    QString location;

    bool chosen() const { return !name.isEmpty(); }
};

// What the object browser is asked to show.
struct BrowseRequest
{
    QString location = QStringLiteral("private"); // shown first
    QString folder;
    bool lockLocation = false;   // the other location cannot be chosen
    bool ownObjectsOnly = false; // "All File" unticked at first
};

// The two modal windows the repository flows show. The workbench shows the object browser
// and the save-location dialog; tests answer from a script.
class RepositoryDialogs
{
public:
    virtual ~RepositoryDialogs() = default;

    // The object browser in "Open" mode.
    virtual ObjectChoice browseObject(const BrowseRequest &request) = 0;
    // The save-location dialog with `preselected` checked: "private", "public", or empty
    // when the user cancelled.
    virtual QString chooseSaveLocation(const QString &preselected) = 0;
};

// The windows of a repository flow that runs on a worker: each opens on the owner's thread while
// the worker waits. A cancelled task gets "nothing chosen".
class OwnerThreadDialogs final : public RepositoryDialogs
{
public:
    OwnerThreadDialogs(RepositoryDialogs &dialogs, const TaskControl &control)
        : m_dialogs(dialogs)
        , m_control(control)
    {
    }
    ObjectChoice browseObject(const BrowseRequest &request) override
    {
        ObjectChoice choice;
        m_control.askOwner([&] { choice = m_dialogs.browseObject(request); });
        return choice;
    }
    QString chooseSaveLocation(const QString &preselected) override
    {
        QString chosen;
        m_control.askOwner([&] { chosen = m_dialogs.chooseSaveLocation(preselected); });
        return chosen;
    }

private:
    RepositoryDialogs &m_dialogs;
    const TaskControl &m_control;
};

} // namespace kivo::repository
