#pragma once

#include "src/format/TransferText.h"
#include "src/gateway/GatewayResult.h"
#include "src/ui/ToolScreen.h"

#include <QElapsedTimer>
#include <QList>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kivo {

namespace gateway {
class Transport;
struct Endpoint;
} // namespace gateway

class SapConnectionBar;
class TextTableView;
class TfrmSAPTools_ABAP_Editor1;

// "Tools - Backup ABAP Program": lists the ABAP programs of an SAP system whose names match a
// prefix and pattern, and downloads one of them, or the whole list one program after the
// other, into a dated backup folder with its list file. A listed program can also be shown in
// the embedded object workbench without saving it.
class TfrmSAPBackup_ABAP_Program1 final : public ToolScreen
{
    Q_OBJECT

public:
    explicit TfrmSAPBackup_ABAP_Program1(Session &session, QWidget *parent = nullptr);

    // --- widgets --------------------------------------------------------------------------
    SapConnectionBar *pConnection = nullptr;
    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QPushButton *bGetToken = nullptr;
    QPushButton *bClearConnection = nullptr;
    QLabel *lbToken = nullptr;
    QLineEdit *eFolder = nullptr;
    QPushButton *bFolder = nullptr;
    QLineEdit *eSubfolder = nullptr;
    QComboBox *cbType = nullptr;
    QLineEdit *eFind = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bRefresh = nullptr;
    TextTableView *sg0 = nullptr;
    QLabel *lbRowCount = nullptr;
    QLineEdit *eABAPProgramName = nullptr;
    QPushButton *bGetABAP = nullptr;
    QCheckBox *cbAll1 = nullptr;
    QPushButton *bDownload1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *bLite = nullptr;
    QPushButton *bClose = nullptr;
    TfrmSAPTools_ABAP_Editor1 *fSAPTools_ABAP_Editor1 = nullptr;

    // --- state ----------------------------------------------------------------------------
    // True while no download of the whole list runs, or once one is asked to stop.
    bool gvStopDownload = true;
    // The transfer text of the last downloaded program.
    QString gvABAPSource;
    // The listed programs, one per grid row below the header.
    const QList<format::AbapListRecord> &programs() const { return m_programs; }
    QString targetFolder() const;

    // --- handlers ---------------------------------------------------------------------------
    void bSelectConnectionClick();
    void bGetTokenClick();
    void bClearConnectionClick();
    void bFolderClick();
    void bFindClick();
    void bRefreshClick();
    void sg0Click(int row);
    void sg0DblClick(int row);
    void bGetABAPClick();
    void bDownload1Click();
    void cbAll1Click();
    void bCloseClick() override;

signals:
    // A download of the whole list ended (by its last program or by the stop flag).
    void downloadAllFinished();

private:
    using SapCall = std::function<gateway::GatewayResult(gateway::Transport &, const gateway::Endpoint &sap,
                                                         const QString &core)>;
    void runSapCall(const QString &purpose, const QString &logLine, SapCall call,
                    std::function<void(const gateway::GatewayResult &)> done);
    void setStopFlag() { gvStopDownload = true; }
    void resetFolders();
    void showPrograms(const QList<format::AbapListRecord> &records);
    // Downloads the program of the current row into gvABAPSource; `done(true)` once there is
    // a transfer text. Nothing happens after a failed check (the user has been told).
    void startDownload_ABAPProgram(std::function<void(bool downloaded)> done);
    void downloadOne();
    void downloadAll_Local(const QString &folder);
    void downloadRow(int row, const QString &folder);
    void finishDownloadAll();
    void saveProgramList();

    QList<format::AbapListRecord> m_programs;
    QElapsedTimer m_downloadClock;
};

} // namespace kivo
