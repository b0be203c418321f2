#include "src/repository/RepositoryDialogsQt.h"

#include "src/repository/TfrmFileBrowser1.h"
#include "src/repository/TfrmFileSaveDialog1.h"

namespace kivo::repository {

RepositoryDialogsQt::RepositoryDialogsQt(Session &session, QWidget *parent)
    : m_session(session)
    , m_parent(parent)
{
}

QString RepositoryDialogsQt::browseObject(QString &location, const QString &folder, bool lockLocation,
                                          bool ownObjectsOnly)
{
    TfrmFileBrowser1 browser(m_session, m_parent);
    browser.gvMode = QStringLiteral("Open");
    browser.gvLocation = location;
    browser.gvFolder = folder;
    browser.gvLock = lockLocation;
    browser.gvFilterUser = ownObjectsOnly;
    browser.setView();
    browser.exec();
    if (!browser.gvProgramName.isEmpty())
        location = browser.gvLocation;
    return browser.gvProgramName;
}

QString RepositoryDialogsQt::chooseSaveLocation(const QString &preselected)
{
    TfrmFileSaveDialog1 dialog(m_session, m_parent);
    dialog.gvLocation = preselected;
    dialog.setView();
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.gvLocation;
}

} // namespace kivo::repository
