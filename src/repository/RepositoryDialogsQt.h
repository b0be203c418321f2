#pragma once

#include "src/repository/RepositoryDialogs.h"

class QWidget;

namespace kivo {
class Session;
}

namespace kivo::repository {

// Shows the object browser and the save-location dialog modally over `parent`.
class RepositoryDialogsQt final : public RepositoryDialogs
{
public:
    RepositoryDialogsQt(Session &session, QWidget *parent);

    ObjectChoice browseObject(const BrowseRequest &request) override;
    QString chooseSaveLocation(const QString &preselected) override;

private:
    Session &m_session;
    QWidget *m_parent;
};

} // namespace kivo::repository
