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
    struct BrowseAnswer
    {
        QString name;     // empty: nothing chosen
        QString location; // the location the user switched to; empty keeps the one shown
    };

    repository::ObjectChoice browseObject(const repository::BrowseRequest &request) override
    {
        browseCalls << request;
        const BrowseAnswer answer = browseAnswers.isEmpty() ? BrowseAnswer{} : browseAnswers.dequeue();
        return {answer.name, answer.location.isEmpty() ? request.location : answer.location};
    }
    QString chooseSaveLocation(const QString &preselected) override
    {
        saveLocationCalls << preselected;
        return saveLocationAnswers.isEmpty() ? preselected : saveLocationAnswers.dequeue();
    }

    QList<repository::BrowseRequest> browseCalls;
    QQueue<BrowseAnswer> browseAnswers;
    QStringList saveLocationCalls;
    QQueue<QString> saveLocationAnswers; // "" cancels the dialog
};

} // namespace kivo::test
