#pragma once

#include <QString>

namespace kivo::repository {

// The two modal windows the repository flows show. The workbench shows the object browser
// and the save-location dialog; tests answer from a script.
class RepositoryDialogs
{
public:
    virtual ~RepositoryDialogs() = default;

    // The object browser in "Open" mode. Returns the chosen object name, empty when none was
    // chosen; on a choice `location` becomes the location the user picked in the browser.
    virtual QString browseObject(QString &location, const QString &folder, bool lockLocation,
                                 bool ownObjectsOnly) = 0;
    // The save-location dialog with `preselected` checked: "private", "public", or empty
    // when the user cancelled.
    virtual QString chooseSaveLocation(const QString &preselected) = 0;
};

} // namespace kivo::repository
