#pragma once

#include "src/repository/RepositoryDialogs.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kivo {
class BackgroundTasks;
class Session;
class TextTableModel;
class TextTableView;
} // namespace kivo

namespace kivo::repository {

// "Object Browser": lists the objects of one repository folder, lets the user search them
// and pick one. The caller hands it a request with setView() and shows it; choice() holds the
// answer afterwards.
class TfrmFileBrowser1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFileBrowser1(Session &session, QWidget *parent = nullptr);

    // Shows the request's location and folder and loads the list. In mode "Open" the button
    // reads "Open" and the picked name is the answer.
    void setView(const BrowseRequest &request, const QString &mode = QStringLiteral("Open"));
    // The object picked and the location it was picked in; no name when none was.
    ObjectChoice choice() const { return {gvProgramName, gvLocation}; }

    void getFileList(const QString &location, const QString &folder);
    const TextTableModel &grid() const;
    // The list request runs here; closing the window cancels it.
    BackgroundTasks &tasks() const { return *m_tasks; }

    void bReloadClick();
    void sg0Click();
    void sg0DblClick();
    void bFindClick();
    void lbFindClick();
    void bSaveClick();
    void bCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    int selectedRow() const;
    void selectRow(int tableRow);
    void showList(const QString &reply);

    Session &m_session;
    BackgroundTasks *m_tasks;
    QString gvMode = QStringLiteral("Open");
    QString gvLocation = QStringLiteral("private");
    QString gvFolder;
    bool gvLock = false;
    bool gvFilterUser = false;
    QString gvProgramName;

    QRadioButton *rb1;
    QRadioButton *rb2;
    QCheckBox *cbAllFile;
    QPushButton *bReload;
    TextTableView *sg0;
    QLineEdit *eSearch;
    QPushButton *bFind;
    QListWidget *lbFind;
    QLineEdit *eProgramName;
    QPushButton *bSave;
    QPushButton *bCancel;
    QProgressBar *m_progress;
};

} // namespace kivo::repository
