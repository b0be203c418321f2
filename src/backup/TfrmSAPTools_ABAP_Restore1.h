#pragma once

#include "src/backup/RestorePlan.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

class BackgroundTasks;
class SapConnectionBar;
class Session;
class TextTableView;

// "ABAP-Restore": sends a backed-up program back to an SAP system through the gateway's
// inbound operation, under new names if the user gives them, into a chosen package, with the
// chosen parts. The backup browser opens it modally for the program last viewed there.
class TfrmSAPTools_ABAP_Restore1 final : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSAPTools_ABAP_Restore1(Session &session, QWidget *parent = nullptr);
    ~TfrmSAPTools_ABAP_Restore1() override;

    SapConnectionBar *pConnection = nullptr;
    QLineEdit *eConnection = nullptr;
    QLabel *lbToken = nullptr;
    QLineEdit *eProgram = nullptr;
    QLineEdit *eDevclass = nullptr;
    TextTableView *StringGrid1 = nullptr;
    QPushButton *bReplaceZY = nullptr;
    QPushButton *bResetZY = nullptr;
    QCheckBox *cbSourceCode1 = nullptr;
    QCheckBox *cbScreen1 = nullptr;
    QCheckBox *cbPFStatus1 = nullptr;
    QCheckBox *cbTextElement1 = nullptr;
    QCheckBox *cbReplace = nullptr;
    QPushButton *bUpload = nullptr;

    QString gvLocation = QStringLiteral("private");
    // The transfer text handed over by the browser.
    QString giABAPDataOri;
    // The upload text of the last Start Upload.
    QString giABAPDataUpload;

    BackgroundTasks &tasks() { return *m_tasks; }
    // The rows of the name grid below its header: old and new names.
    QList<backup::SourceRename> renameRows() const;
    backup::RestoreOptions options() const;

    void loadFirst();
    void bSelectConnectionClick();
    void bGetTokenClick();
    void bClearConnectionClick();
    void bReplaceZYClick();
    void bResetZYClick();
    void bUploadClick();

signals:
    // The gateway's answer to an upload, as it was shown.
    void uploaded(const QString &reply);

private:
    void fillNameGrid(const QList<backup::SourceRename> &rows);
    void upload();

    Session &m_session;
    BackgroundTasks *m_tasks;
};

} // namespace kivo
