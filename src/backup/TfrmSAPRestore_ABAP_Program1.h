#pragma once

#include "src/backup/BackupCatalog.h"
#include "src/ui/ToolScreen.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace kivo {

class TextTableView;
class TfrmSAPTools_ABAP_Editor1;
class TfrmSAPTools_ABAP_Restore1;

namespace backup {
class DeepSearchLoader;
}

// The backup browser: every backed-up program of every dated sub-folder of a main backup
// folder in one grid, a keyword search over the list, and with deep search a search of the
// source of every backup, loaded into memory by four workers. A chosen backup is shown in the
// embedded object workbench and handed to the restore dialog.
class TfrmSAPRestore_ABAP_Program1 final : public ToolScreen
{
    Q_OBJECT

public:
    explicit TfrmSAPRestore_ABAP_Program1(Session &session, QWidget *parent = nullptr);
    ~TfrmSAPRestore_ABAP_Program1() override;

    // --- widgets --------------------------------------------------------------------------
    QLineEdit *eFolder = nullptr;
    QPushButton *bFolder = nullptr;
    QCheckBox *cbAll1 = nullptr;
    QPushButton *bDownload1 = nullptr;
    QLineEdit *eFind = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bRefresh = nullptr;
    TextTableView *sg0 = nullptr;
    QLabel *lbRowCount = nullptr;
    QLineEdit *eABAPProgramName = nullptr;
    QPushButton *bGetABAP = nullptr;
    QPushButton *bRestore = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QProgressBar *ProgressBar2 = nullptr;
    QProgressBar *ProgressBar3 = nullptr;
    QProgressBar *ProgressBar4 = nullptr;
    QLabel *lbInfo = nullptr;
    QPushButton *bLite = nullptr;
    QPushButton *bClose = nullptr;
    QTimer *Timer1 = nullptr;
    TfrmSAPTools_ABAP_Editor1 *fSAPTools_ABAP_Editor1 = nullptr;

    // --- state ----------------------------------------------------------------------------
    bool gvStopDownload = true;
    QString gvProgramName;
    QString giABAPData;
    QStringList giFindResult;
    const backup::BackupCatalog &catalog() const { return m_catalog; }
    backup::DeepSearchLoader &loader() { return *m_loader; }
    QProgressBar *progressBar(int worker) const;

    // The restore dialog's connection picker; empty: the launcher list. Replaceable for tests.
    std::function<QString(const QString &location)> connectionPicker;
    // Shows the restore dialog modally; replaceable for tests.
    std::function<void(TfrmSAPTools_ABAP_Restore1 &dialog)> runRestoreDialog;

    // --- handlers ---------------------------------------------------------------------------
    void bFolderClick();
    void bDownload1Click();
    void bFindClick();
    void bRefreshClick();
    void sg0Click(int row);
    void sg0DblClick(int row);
    void bGetABAPClick();
    void bRestoreClick();
    void Timer1Timer();
    void bCloseClick() override;

signals:
    // Read Data has filled the grid (before any loading of sources).
    void readFinished();
    // The loading of sources ended, completely or by Stop.
    void loadingFinished(bool complete);

private:
    void readData(std::function<void()> then);
    void endRead();
    void startLoading();
    void showLines(const QStringList &lines);
    void showRowCount();
    void stopLoading();
    void connectLoader();

    backup::BackupCatalog m_catalog;
    backup::DeepSearchLoader *m_loader = nullptr;
    bool m_singleWorker = false;
};

} // namespace kivo
