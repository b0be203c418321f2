/*
 * Shows the repository's two modal windows with Qt: the file browser and the save-location dialog.
 * Each is built on the stack with the session and parent widget and runs modally through exec().
 */
#include "src/repository/RepositoryDialogsQt.h"

#include "src/repository/TfrmFileBrowser1.h"
#include "src/repository/TfrmFileSaveDialog1.h"

namespace kivo::repository {

RepositoryDialogsQt::RepositoryDialogsQt(Session &session, QWidget *parent)
    : m_session(session)
    , m_parent(parent)
{
}

ObjectChoice RepositoryDialogsQt::browseObject(const BrowseRequest &request)
{
    TfrmFileBrowser1 browser(m_session, m_parent);
    browser.setView(request);
    // The result of exec is ignored; the browser's choice() alone decides what was picked.
    browser.exec();
    return browser.choice();
}

QString RepositoryDialogsQt::chooseSaveLocation(const QString &preselected)
{
    TfrmFileSaveDialog1 dialog(m_session, m_parent);
    dialog.setView(preselected);
    // Any result other than Accepted gives an empty location, which saveObject treats as a cancel.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenLocation();
}

} // namespace kivo::repository
