/*
 * Lists ABAP programs from an SAP connection and backs them up, one or all, into a dated folder,
 * or loads one into the embedded editor. bFindClick sends the type prefix plus the find text
 * through runSapCall and gives the parsed reply to showPrograms. showPrograms keeps the records in
 * m_programs, whose order matches the grid rows below its header row. Single downloads go through
 * startDownload_ABAPProgram, which leaves the reply in gvABAPSource for its callback. The
 * download-all loop chains downloadRow calls through worker completions, and while it runs the
 * Download button reads "Stop"; each step checks gvStopDownload before it starts the next program.
 */
#include "src/backup/TfrmSAPBackup_ABAP_Program1.h"

#include "src/backup/BackupDownload.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/BackupScreenParts.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Passed as the mode argument of every list and download call made by this screen.
const QString kMode = QStringLiteral("RUN");

// Grid column indexes; Columns is their count and sizes both the grid and its width list.
enum Column {
    Pos,
    Name,
    Description,
    BackupFolder,
    Author,
    CreatedOn,
    ChangedBy,
    ChangedOn,
    Location,
    Columns
};

// The empty entries fill BackupFolder and Location, so the values must stay in Column order.
QStringList gridRow(const format::AbapListRecord &r)
{
    return {r.position, r.name, r.description, {}, r.author, r.createdOn, r.changedBy, r.changedOn, {}};
}

} // namespace

// Widgets made by the shared helpers are copied into named members so the handlers below can reach
// them directly.
TfrmSAPBackup_ABAP_Program1::TfrmSAPBackup_ABAP_Program1(Session &session, QWidget *parent)
    : ToolScreen(session, parent)
{
    setCaption(QStringLiteral("Tools - Backup ABAP Program"));
    auto *layout = new QVBoxLayout(pMain());

    // Connection, folders, Lite and Close.
    auto *top = new QHBoxLayout;
    pConnection =
        named(new SapConnectionBar(session, tasks(), QStringLiteral("Backup"), pMain()), "pConnection");
    eConnection = pConnection->eConnection;
    bSelectConnection = pConnection->bSelectConnection;
    bGetToken = pConnection->bGetToken;
    bClearConnection = pConnection->bClearConnection;
    lbToken = pConnection->lbToken;
    const ScreenButtons screenButtons = liteAndCloseButtons(pMain());
    bLite = screenButtons.bLite;
    bClose = screenButtons.bClose;
    top->addWidget(pConnection, 1);
    top->addWidget(bLite);
    top->addWidget(bClose);
    layout->addLayout(top);

    auto *folders = new QHBoxLayout;
    const FolderField folder = folderField(pMain(), folders);
    eFolder = folder.eFolder;
    bFolder = folder.bFolder;
    eSubfolder = lineEdit(pMain(), "eSubfolder");
    eSubfolder->setMaximumWidth(120);
    folders->addWidget(new QLabel(QStringLiteral("Sub-folder"), pMain()));
    folders->addWidget(eSubfolder);
    layout->addLayout(folders);

    const ListAndWorkbench parts = listBesideWorkbench(pMain());
    QWidget *left = parts.left;
    QVBoxLayout *leftLayout = parts.leftLayout;
    cbType = named(new QComboBox(left), "cbType");
    // The chosen prefix is put in front of the find text when the list is requested.
    cbType->addItems(backup::programNamePrefixes());
    cbType->setCurrentText(backup::kDefaultProgramNamePrefix);
    const SearchBar find = searchBar(left, QStringLiteral("Find"));
    eFind = find.eFind;
    // With "*" as the find text and a prefix such as "Z", the pattern sent is "Z*".
    eFind->setText(QStringLiteral("*"));
    bFind = find.bFind;
    bRefresh = find.bRefresh;
    // Index 0 places the type combo before the find field in the same row.
    find.layout->insertWidget(0, cbType);
    leftLayout->addLayout(find.layout);

    // The backup folder and the location are not known before a backup: hidden.
    sg0 = programGrid(left, screenScale(session), Columns, {40, 150, 250, 0, 90, 80, 90, 80, 0});
    leftLayout->addWidget(sg0, 1);
    lbRowCount = named(new QLabel(rowCountText(0), left), "lbRowCount");
    leftLayout->addWidget(lbRowCount);

    auto *download = new QHBoxLayout;
    eABAPProgramName = lineEdit(left, "eABAPProgramName", 40);
    // Read-only, so it is set only by a grid click or by the download-all loop.
    eABAPProgramName->setReadOnly(true);
    bGetABAP = button(left, "bGetABAP", QStringLiteral("Get ABAP"));
    bDownload1 = button(left, "bDownload1", QStringLiteral("Download"));
    download->addWidget(eABAPProgramName, 1);
    download->addWidget(bGetABAP);
    download->addWidget(bDownload1);
    leftLayout->addLayout(download);
    cbAll1 = named(new QCheckBox(QStringLiteral("Everything on the program list"), left), "cbAll1");
    leftLayout->addWidget(cbAll1);
    ProgressBar1 = named(new QProgressBar(left), "ProgressBar1");
    ProgressBar1->setValue(0);
    leftLayout->addWidget(ProgressBar1);
    fSAPTools_ABAP_Editor1 = addWorkbench(session, parts);
    layout->addWidget(parts.splitter, 1);

    connect(bSelectConnection, &QPushButton::clicked, this, [this] { bSelectConnectionClick(); });
    connect(bGetToken, &QPushButton::clicked, this, [this] { bGetTokenClick(); });
    connect(bClearConnection, &QPushButton::clicked, this, [this] { bClearConnectionClick(); });
    connect(bFolder, &QPushButton::clicked, this, [this] { bFolderClick(); });
    connect(bFind, &QPushButton::clicked, this, [this] { bFindClick(); });
    // Enter in the find field and in the sub-folder field both start a new search.
    connect(eFind, &QLineEdit::returnPressed, this, [this] { bFindClick(); });
    connect(eSubfolder, &QLineEdit::returnPressed, this, [this] { bFindClick(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connectRowChoice(
        sg0, this, [this](int row) { sg0Click(row); }, [this](int row) { sg0DblClick(row); });
    connect(bGetABAP, &QPushButton::clicked, this, [this] { bGetABAPClick(); });
    connect(bDownload1, &QPushButton::clicked, this, [this] { bDownload1Click(); });
    connect(cbAll1, &QCheckBox::clicked, this, [this] { cbAll1Click(); });
    connect(bLite, &QPushButton::clicked, this, [this] { bLiteClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });

    // No connection is chosen yet, so the folder is built for an empty connection name;
    // resetFolders replaces it once a connection is picked.
    eFolder->setText(backup::connectionBackupFolder(backup::defaultBackupRoot(), {}));
    eSubfolder->setText(backup::dateSubfolder(session.clock().now().date()));
}

QString TfrmSAPBackup_ABAP_Program1::targetFolder() const
{
    // Reads both fields each time it is called, so it returns whatever text they hold at that
    // moment.
    return backup::backupFolderPath(eFolder->text(), eSubfolder->text());
}

// --- connection and folders ----------------------------------------------------------------

void TfrmSAPBackup_ABAP_Program1::bSelectConnectionClick()
{
    setStopFlag();
    pConnection->location = gvLocation;
    pConnection->selectConnection();
    // The folder follows the newly chosen connection name, and the sub-folder takes today's date.
    resetFolders();
    // Empties the program list and the grid, so rows listed for the former connection cannot be
    // downloaded through the new one.
    showPrograms({});
}

void TfrmSAPBackup_ABAP_Program1::resetFolders()
{
    eFolder->setText(backup::connectionBackupFolder(backup::defaultBackupRoot(), eConnection->text()));
    eSubfolder->setText(backup::dateSubfolder(session().clock().now().date()));
}

void TfrmSAPBackup_ABAP_Program1::bGetTokenClick()
{
    setStopFlag();
    pConnection->location = gvLocation;
    pConnection->obtainToken();
}

void TfrmSAPBackup_ABAP_Program1::bClearConnectionClick()
{
    setStopFlag();
    pConnection->clear();
}

void TfrmSAPBackup_ABAP_Program1::bFolderClick()
{
    chooseBackupFolder(session(), eFolder);
}

// --- the program list ----------------------------------------------------------------------

void TfrmSAPBackup_ABAP_Program1::bFindClick()
{
    if (eFind->text().isEmpty()) {
        session().prompter().info(QStringLiteral("Fill program name !"));
        return;
    }
    setStopFlag();
    bDownload1->setText(QStringLiteral("Download"));
    // Four steps: 1 once the pattern is built, 2 when the reply arrives, 3 after the grid is
    // filled.
    ProgressBar1->setRange(0, 3);
    ProgressBar1->setValue(0);
    const QString pattern = cbType->currentText() + eFind->text();
    ProgressBar1->setValue(1);
    // Without a token, the literal "default" is sent in its place.
    const QString token = pConnection->token().isEmpty() ? QStringLiteral("default") : pConnection->token();
    runSapCall(
        QStringLiteral("list"), QStringLiteral("Get ABAP List"),
        [token, pattern](gateway::Transport &t, const gateway::Endpoint &sap, const QString &core) {
            // Token and pattern are captured by value because this lambda runs on a worker thread.
            return gateway::sapAbapList(t, sap, token, core, kMode, pattern);
        },
        [this](const gateway::GatewayResult &result) {
            ProgressBar1->setValue(2);
            showPrograms(backup::readAbapList(result.text));
            ProgressBar1->setValue(3);
        });
}

void TfrmSAPBackup_ABAP_Program1::showPrograms(const QList<format::AbapListRecord> &records)
{
    // Grid row i+1 shows m_programs[i]; row 0 is the header, so an empty list leaves only that
    // row.
    m_programs = records;
    sg0->tableModel()->reset([&records](TextTable &grid) {
        grid.setRowCount(1);
        grid.setRowCount(int(records.size()) + 1);
        for (int i = 0; i < records.size(); ++i)
            grid.setRow(i + 1, gridRow(records.at(i)));
    });
    // Only the Name column is widened to fit its contents.
    widenColumnToContents(sg0, Name);
    // Cleared because the earlier selection may not be on the new list.
    eABAPProgramName->clear();
    lbRowCount->setText(rowCountText(int(records.size())));
}

void TfrmSAPBackup_ABAP_Program1::bRefreshClick()
{
    eFind->clear();
    bFindClick();
}

void TfrmSAPBackup_ABAP_Program1::sg0Click(int row)
{
    // The header row and rows past the list are ignored; row 1 maps to m_programs[0].
    if (row < 1 || row > m_programs.size())
        return;
    eABAPProgramName->setText(m_programs.at(row - 1).name);
}

void TfrmSAPBackup_ABAP_Program1::sg0DblClick(int row)
{
    sg0Click(row);
    // The program opens in the editor only while gvStopDownload is set; the download-all loop
    // clears it, so during the loop a double-click only selects the row.
    if (gvStopDownload)
        bGetABAPClick();
}

// Without an SAP address the call is not made and answers empty; with one, its log line
// comes first.
void TfrmSAPBackup_ABAP_Program1::runSapCall(const QString &purpose, const QString &logLine, SapCall call,
                                             std::function<void(const gateway::GatewayResult &)> done)
{
    // The endpoint is read on the UI thread and captured by value for the worker.
    const gateway::Endpoint sap = session().sapEndpoint();
    if (!sap.url.isEmpty())
        log(logLine);
    tasks().runGateway(
        session().transport(), purpose,
        [sap, core = session().local().gvCoreName, call = std::move(call)](gateway::Transport &t) {
            // With no SAP address the result is empty but done still runs, so callers see an empty
            // reply.
            return sap.url.isEmpty() ? gateway::GatewayResult{} : call(t, sap, core);
        },
        std::move(done));
}

// --- downloads -----------------------------------------------------------------------------

void TfrmSAPBackup_ABAP_Program1::startDownload_ABAPProgram(std::function<void(bool downloaded)> done)
{
    // Needs either a selected program name or the All box checked.
    if (eABAPProgramName->text().isEmpty() && !cbAll1->isChecked()) {
        session().prompter().info(QStringLiteral("Please select/open any Program !"));
        return;
    }
    // Cleared up front, so if the token step never calls back, no earlier program's source stays
    // behind.
    gvABAPSource.clear();
    pConnection->location = gvLocation;
    pConnection->withToken([this, done = std::move(done)] {
        // The current grid row wins over the name field; for example, row 3 downloads
        // m_programs[2], and the field text is used only when no list row is current.
        const int row = sg0->currentTableRow();
        const QString program =
            row >= 1 && row <= m_programs.size() ? m_programs.at(row - 1).name : eABAPProgramName->text();
        gvABAPSource.clear();
        runSapCall(
            QStringLiteral("download"), QStringLiteral("Download ABAP - ") + program,
            [token = pConnection->token(), program](gateway::Transport &t, const gateway::Endpoint &sap,
                                                    const QString &core) {
                return gateway::sapAbapDownload(t, sap, token, core, kMode, program);
            },
            [this, done](const gateway::GatewayResult &result) {
                // Trimmed, so a reply holding only whitespace counts as not downloaded.
                gvABAPSource = result.text.trimmed();
                done(!gvABAPSource.isEmpty());
            });
    });
}

void TfrmSAPBackup_ABAP_Program1::bGetABAPClick()
{
    if (eABAPProgramName->text().isEmpty()) {
        session().prompter().info(QStringLiteral("Please select one program !!"));
        return;
    }
    setStopFlag();
    ProgressBar1->setValue(0);
    bDownload1->setText(QStringLiteral("Download"));
    // The downloaded flag is ignored, so an empty reply loads an empty source into the editor.
    startDownload_ABAPProgram([this](bool) {
        log(QStringLiteral("Loading ABAP Program - ") + eABAPProgramName->text());
        fSAPTools_ABAP_Editor1->loadABAPSource2(gvABAPSource);
    });
}

void TfrmSAPBackup_ABAP_Program1::bDownload1Click()
{
    // The button text doubles as state: "Stop" means a download-all is running, and a click here
    // ends it.
    if (bDownload1->text() == u"Stop") {
        bDownload1->setText(QStringLiteral("Download"));
        setStopFlag();
        session().prompter().info(QStringLiteral("Download stoped !"));
        return;
    }
    const QString folder = targetFolder();
    // The folder is made before either path runs, so a failure stops both single and bulk
    // downloads.
    if (!backup::makeBackupFolder(folder)) {
        session().prompter().info(QStringLiteral("Failed create folder !"));
        return;
    }
    if (cbAll1->isChecked())
        downloadAll_Local(folder);
    else
        downloadOne();
}

void TfrmSAPBackup_ABAP_Program1::downloadOne()
{
    if (eABAPProgramName->text().isEmpty()) {
        session().prompter().info(QStringLiteral("Please select/open any Program !"));
        return;
    }
    const QString name = eABAPProgramName->text();
    startDownload_ABAPProgram([this, name](bool downloaded) {
        // An empty reply writes nothing, so an earlier backup of the program stays.
        if (!downloaded)
            return;
        const backup::FileResult saved = backup::writeBackupFile(targetFolder(), name, gvABAPSource);
        if (!saved.ok()) {
            log(saved.error);
            session().prompter().error(saved.error);
            return;
        }
        // After each single download, the program list is saved again beside the backup.
        saveProgramList();
        session().prompter().info(name + QStringLiteral(" downloaded to ") + QStringLiteral("\r\n") +
                                  saved.path);
    });
}

void TfrmSAPBackup_ABAP_Program1::saveProgramList()
{
    // Uses the current folder fields and the whole current m_programs list.
    const backup::FileResult saved = backup::saveProgramList(eFolder->text(), eSubfolder->text(), m_programs);
    if (!saved.ok())
        log(saved.error);
}

void TfrmSAPBackup_ABAP_Program1::downloadAll_Local(const QString &folder)
{
    if (m_programs.isEmpty()) {
        session().prompter().info(QStringLiteral("Program not found !"));
        return;
    }
    // Switched to Stop before the token is fetched, so the user can cancel during that wait; the
    // callback then checks the text.
    bDownload1->setText(QStringLiteral("Stop"));
    saveProgramList();
    pConnection->location = gvLocation;
    pConnection->withToken(
        [this, folder] {
            if (bDownload1->text() != u"Stop") // stopped while the token was fetched
                return;
            // Cleared only here, just before the loop starts; the loop reads it before each
            // program.
            gvStopDownload = false;
            m_downloadClock.start();
            // The range equals the program count, and downloadRow sets the value to the row index,
            // so it reaches the maximum after the last row.
            ProgressBar1->setRange(0, int(m_programs.size()));
            ProgressBar1->setValue(0);
            downloadRow(0, folder);
        },
        // No token: nothing runs, so the button must not go on offering Stop.
        [this] { bDownload1->setText(QStringLiteral("Download")); });
}

// One program after the other, each on a worker; the stop flag is read before each program.
void TfrmSAPBackup_ABAP_Program1::downloadRow(int row, const QString &folder)
{
    // The value is the number of programs already handled; for example, row 2 of 5 shows 2.
    ProgressBar1->setValue(row);
    // The loop ends when stopped or once every row is done.
    if (gvStopDownload || row >= m_programs.size()) {
        finishDownloadAll();
        return;
    }
    const QString program = m_programs.at(row).name;
    // The grid row is one higher than the list index because of the header row.
    sg0->setCurrentTableRow(row + 1);
    eABAPProgramName->setText(program);
    const gateway::Endpoint sap = session().sapEndpoint();
    if (!sap.url.isEmpty())
        log(QStringLiteral("Download ABAP - ") + program);
    // The next row starts only in this call's completion, so one program is fetched at a time in
    // list order.
    tasks().runGateway(
        session().transport(), QStringLiteral("download-all"),
        [sap, token = pConnection->token(), core = session().local().gvCoreName, program,
         folder](gateway::Transport &t) {
            // With no SAP address, the fetch returns an empty string instead of calling the
            // gateway.
            const backup::FetchProgram fetch = [&](const QString &name) {
                return sap.url.isEmpty() ? QString()
                                         : gateway::sapAbapDownload(t, sap, token, core, kMode, name).text;
            };
            return backup::backupProgram(fetch, folder, program);
        },
        // A failed program is skipped and the loop goes on.
        [this, row, folder](const backup::FileResult &) { downloadRow(row + 1, folder); });
}

void TfrmSAPBackup_ABAP_Program1::finishDownloadAll()
{
    // The bar is filled even when the loop was stopped early.
    ProgressBar1->setValue(ProgressBar1->maximum());
    setStopFlag();
    bDownload1->setText(QStringLiteral("Download"));
    log(QStringLiteral("Execute Time = ") + backup::elapsedText(m_downloadClock.elapsed()));
    // Emitted after the elapsed time is logged, whether the loop finished or was stopped.
    emit downloadAllFinished();
}

void TfrmSAPBackup_ABAP_Program1::cbAll1Click()
{
    setStopFlag();
}

void TfrmSAPBackup_ABAP_Program1::bCloseClick()
{
    setStopFlag();
    // The stop flag is set before the base class closes the screen.
    ToolScreen::bCloseClick();
}

} // namespace kivo
