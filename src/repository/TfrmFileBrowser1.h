#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace kivo {
class Session;
class TextTableModel;
class TextTableView;
} // namespace kivo

namespace kivo::repository {

// "Object Browser": lists the objects of one repository folder, lets the user search them
// and pick one. The caller sets the gv fields, calls setView() and shows it; gvLocation and
// gvProgramName hold the answer afterwards.
class TfrmFileBrowser1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmFileBrowser1(Session &session, QWidget *parent = nullptr);

    QString gvMode = QStringLiteral("Open");
    QString gvLocation = QStringLiteral("private");
    QString gvFolder;
    bool gvLock = false;
    bool gvFilterUser = false;
    QString gvProgramName;

    void setView();
    void getFileList(const QString &location, const QString &folder);
    const TextTableModel &grid() const;

    void bReloadClick();
    void sg0Click();
    void sg0DblClick();
    void bFindClick();
    void lbFindClick();
    void bSaveClick();
    void bCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int selectedRow() const;
    void selectRow(int tableRow);

    Session &m_session;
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
