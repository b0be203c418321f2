#pragma once

#include "src/repository/RepositoryDialogs.h"

#include <QList>
#include <QQueue>
#include <QString>

namespace kivo::test {

// Answers the object browser and the save-location dialog from scripted queues and records
// how they were called. With nothing scripted the browser returns no name and the
// save-location dialog confirms its preselection.
class ScriptedRepositoryDialogs final : public repository::RepositoryDialogs
{
public:
    struct BrowseCall
    {
        QString location;
        QString folder;
        bool lockLocation;
        bool ownObjectsOnly;
    };
    struct BrowseAnswer
    {
        QString name;     // empty: nothing chosen
        QString location; // the location the user switched to; empty keeps the one shown
    };

    QString browseObject(QString &location, const QString &folder, bool lockLocation,
                         bool ownObjectsOnly) override
    {
        browseCalls << BrowseCall{location, folder, lockLocation, ownObjectsOnly};
        const BrowseAnswer answer = browseAnswers.isEmpty() ? BrowseAnswer{} : browseAnswers.dequeue();
        if (!answer.location.isEmpty())
            location = answer.location;
        return answer.name;
    }
    QString chooseSaveLocation(const QString &preselected) override
    {
        saveLocationCalls << preselected;
        return saveLocationAnswers.isEmpty() ? preselected : saveLocationAnswers.dequeue();
    }

    QList<BrowseCall> browseCalls;
    QQueue<BrowseAnswer> browseAnswers;
    QStringList saveLocationCalls;
    QQueue<QString> saveLocationAnswers; // "" cancels the dialog
};

} // namespace kivo::test
