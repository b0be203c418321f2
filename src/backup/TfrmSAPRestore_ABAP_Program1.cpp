/*
 * Builds the backup browser and runs its three jobs: reading a backup folder, searching it and
 * handing a chosen backup on. Read Data lists the folder's catalog on a background task and shows
 * its program lines in sg0. With deep search ticked, it then gives the catalog's files to the
 * DeepSearchLoader, whose queued signals drive the four progress bars and lbInfo. While a load
 * runs, bDownload1 reads "Stop", and that text is what bDownload1Click checks to choose between
 * reading and stopping. Picking a row fills eABAPProgramName and gvProgramName; View ABAP loads
 * that file into the workbench, and Restore hands the loaded text to the restore dialog.
 */
#include "src/backup/TfrmSAPRestore_ABAP_Program1.h"

#include "src/backup/BackupDownload.h"
#include "src/backup/BackupFile.h"
#include "src/backup/BackupFolders.h"
#include "src/backup/BackupScreenParts.h"
#include "src/backup/DeepSearch.h"
#include "src/backup/SourceSearch.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/backup/TfrmSAPTools_ABAP_Restore1.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"
#include "src/util/Utilities.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace kivo {

namespace {

// bDownload1Click compares the button's text with kStop, so these two strings must be exactly the
// ones set on the button.
const QString kReadData = QStringLiteral("Read Data");
const QString kStop = QStringLiteral("Stop");

} // namespace

TfrmSAPRestore_ABAP_Program1::TfrmSAPRestore_ABAP_Program1(Session &session, QWidget *parent)
    : ToolScreen(session, parent)
    , runRestoreDialog([](TfrmSAPTools_ABAP_Restore1 &dialog) { dialog.exec(); })
    , m_loader(new backup::DeepSearchLoader(this))
{
    setCaption(QStringLiteral("Tools - Restore ABAP Program"));
    auto *layout = new QVBoxLayout(pMain());

    auto *top = new QHBoxLayout;
    const FolderField folder = folderField(pMain(), top);
    eFolder = folder.eFolder;
    eFolder->setText(backup::defaultBackupRoot());
    bFolder = folder.bFolder;
    cbAll1 = named(new QCheckBox(QStringLiteral("Activated Deep Search for Source Code"), pMain()), "cbAll1");
    bDownload1 = button(pMain(), "bDownload1", kReadData);
    const ScreenButtons screenButtons = liteAndCloseButtons(pMain());
    bLite = screenButtons.bLite;
    bClose = screenButtons.bClose;
    top->addWidget(cbAll1);
    top->addWidget(bDownload1);
    top->addWidget(bLite);
    top->addWidget(bClose);
    layout->addLayout(top);

    auto *bars = new QGridLayout;
    ProgressBar1 = named(new QProgressBar(pMain()), "ProgressBar1");
    ProgressBar2 = named(new QProgressBar(pMain()), "ProgressBar2");
    ProgressBar3 = named(new QProgressBar(pMain()), "ProgressBar3");
    ProgressBar4 = named(new QProgressBar(pMain()), "ProgressBar4");
    // Workers are numbered 1 to 4 and take grid columns 0 to 3; lbInfo takes column 4.
    for (int worker = 1; worker <= 4; ++worker) {
        progressBar(worker)->setValue(0);
        progressBar(worker)->setMaximumHeight(14);
        progressBar(worker)->setTextVisible(false);
        bars->addWidget(progressBar(worker), 0, worker - 1);
    }
    lbInfo = named(new QLabel(pMain()), "lbInfo");
    bars->addWidget(lbInfo, 0, 4);
    layout->addLayout(bars);

    const ListAndWorkbench parts = listBesideWorkbench(pMain());
    QWidget *left = parts.left;
    QVBoxLayout *leftLayout = parts.leftLayout;
    const SearchBar find = searchBar(left, QStringLiteral("Search"));
    eFind = find.eFind;
    eFind->setPlaceholderText(QStringLiteral("Keyword"));
    bFind = find.bFind;
    bRefresh = find.bRefresh;
    leftLayout->addLayout(find.layout);

    sg0 = programGrid(left, screenScale(session), backup::ProgramColumn::Count,
                      {40, 150, 250, 90, 90, 80, 90, 80, 300});
    leftLayout->addWidget(sg0, 1);
    // The count leaves out the header row, as showRowCount does by subtracting 1.
    lbRowCount = named(new QLabel(rowCountText(0), left), "lbRowCount");
    leftLayout->addWidget(lbRowCount);
    auto *chosen = new QHBoxLayout;
    eABAPProgramName = lineEdit(left, "eABAPProgramName");
    // Only sg0Click writes this field, using the grid's Path column, and bGetABAPClick reads the
    // file path from it.
    eABAPProgramName->setReadOnly(true);
    bGetABAP = button(left, "bGetABAP", QStringLiteral("View ABAP"));
    bRestore = button(left, "bRestore", QStringLiteral("Restore/Upload"));
    chosen->addWidget(eABAPProgramName, 1);
    chosen->addWidget(bGetABAP);
    chosen->addWidget(bRestore);
    leftLayout->addLayout(chosen);

    fSAPTools_ABAP_Editor1 = addWorkbench(session, parts);
    layout->addWidget(parts.splitter, 1);

    Timer1 = named(new QTimer(this), "Timer1");
    // One-shot, one second. It is started only when a load with a single worker ends, and
    // Timer1Timer then redraws the grid from the full program list.
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);

    connect(bFolder, &QPushButton::clicked, this, [this] { bFolderClick(); });
    // Editing the folder empties the grid to its header row; m_catalog keeps the last read until
    // Read Data runs again.
    connect(eFolder, &QLineEdit::textChanged, this, [this] { showLines({}); });
    connect(bDownload1, &QPushButton::clicked, this, [this] { bDownload1Click(); });
    connect(bFind, &QPushButton::clicked, this, [this] { bFindClick(); });
    connect(eFind, &QLineEdit::returnPressed, this, [this] { bFindClick(); });
    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connectRowChoice(
        sg0, this, [this](int row) { sg0Click(row); }, [this](int row) { sg0DblClick(row); });
    connect(bGetABAP, &QPushButton::clicked, this, [this] { bGetABAPClick(); });
    connect(bRestore, &QPushButton::clicked, this, [this] { bRestoreClick(); });
    connect(bLite, &QPushButton::clicked, this, [this] { bLiteClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connectLoader();
}

TfrmSAPRestore_ABAP_Program1::~TfrmSAPRestore_ABAP_Program1()
{
    // The workers end at their next file; their news is dropped with this screen.
    m_loader->stop();
    // wait() blocks until the worker threads have ended, so none of them is still running when the
    // screen's members are destroyed.
    m_loader->wait();
}

// Any number other than 1 to 3, 0 included, gets ProgressBar4.
QProgressBar *TfrmSAPRestore_ABAP_Program1::progressBar(int worker) const
{
    switch (worker) {
    case 1:
        return ProgressBar1;
    case 2:
        return ProgressBar2;
    case 3:
        return ProgressBar3;
    default:
        return ProgressBar4;
    }
}

void TfrmSAPRestore_ABAP_Program1::connectLoader()
{
    // The loader's signals come from its workers; connected to this screen they arrive queued.
    connect(m_loader, &backup::DeepSearchLoader::workerStarted, this,
            [this](int worker, qsizetype first, qsizetype last) {
                log(QStringLiteral("Part %1 %2 / %3").arg(worker).arg(first).arg(last));
                // The bar counts the files of this worker's slice: with first = 100 and last = 250
                // the range is 0..150, and workerProgress moves the bar within it.
                progressBar(worker)->setRange(0, int(last - first));
                progressBar(worker)->setValue(0);
            });
    connect(m_loader, &backup::DeepSearchLoader::workerProgress, this,
            [this](int worker, qsizetype done, qsizetype) { progressBar(worker)->setValue(int(done)); });
    connect(m_loader, &backup::DeepSearchLoader::counterChanged, this,
            [this](qsizetype counter, qsizetype total) {
                lbInfo->setText(QStringLiteral("%1 / %2").arg(counter).arg(total));
            });
    connect(m_loader, &backup::DeepSearchLoader::fileFailed, this,
            [this](qsizetype, const QString &path, const QString &reason) {
                log(path + QStringLiteral(" : ") + reason);
            });
    connect(m_loader, &backup::DeepSearchLoader::finished, this, [this](bool complete, qint64 elapsedMs) {
        // startLoading waits for a stopped load before starting a new one, so the old load's
        // finished signal can still be queued when the new load is running; that signal is dropped
        // here.
        if (m_loader->isRunning()) // the news of a stopped load that a new one has replaced
            return;
        // Each bar is filled to its maximum, whether the load ended completely or by Stop.
        for (int worker = 1; worker <= 4; ++worker)
            progressBar(worker)->setValue(progressBar(worker)->maximum());
        bDownload1->setText(kReadData);
        gvStopDownload = true;
        log(QStringLiteral("Execute Time = ") + backup::elapsedTextWithMilliseconds(elapsedMs));
        showRowCount();
        // m_singleWorker is set in startLoading when the files fit in one worker range.
        if (m_singleWorker)
            Timer1->start();
        emit loadingFinished(complete);
    });
}

// --- Read Data -------------------------------------------------------------------------------

void TfrmSAPRestore_ABAP_Program1::bFolderClick()
{
    chooseBackupFolder(session(), eFolder);
}

void TfrmSAPRestore_ABAP_Program1::bDownload1Click()
{
    if (bDownload1->text() == kStop) {
        stopLoading();
        session().prompter().info(QStringLiteral("Read Data stoped !"));
        return;
    }
    // No follow-up is passed, so only the read and an optional load happen.
    readData({});
}

void TfrmSAPRestore_ABAP_Program1::stopLoading()
{
    bDownload1->setText(kReadData);
    gvStopDownload = true;
    // This only asks the workers to stop. The finished handler runs later and sets the bars and
    // the log.
    m_loader->stop();
}

void TfrmSAPRestore_ABAP_Program1::readData(std::function<void()> then)
{
    // The folder is captured by value, so editing eFolder during the read doesn't change what is
    // listed.
    const QString folder = eFolder->text();
    // Listing the folders and reading their list files touches the disk: off this thread.
    tasks().run(
        QStringLiteral("read"), [folder](const TaskControl &) { return backup::readBackupCatalog(folder); },
        [this, folder, then = std::move(then)](const backup::BackupCatalog &read) {
            // When no folders are found, the grid and m_catalog keep their previous contents.
            if (read.folders.isEmpty()) {
                session().prompter().info(QStringLiteral("Folder not found !!"));
                endRead();
                return;
            }
            log(QStringLiteral("Read Backup Folder - ") + folder);
            for (const QString &problem : read.problems)
                log(problem);
            // The previous load is told to stop before m_catalog is replaced. If it is still
            // running, startLoading below waits for it.
            m_loader->stop();
            m_catalog = read;
            showLines(m_catalog.programLines);
            // Row 0 is the header, so row 1 is the first program.
            sg0->setCurrentTableRow(1);
            // With 10 files the range is 0..9; with no files max() keeps it at 0..0 instead of
            // 0..-1.
            ProgressBar1->setRange(0, std::max(0, int(m_catalog.files.size()) - 1));
            ProgressBar1->setValue(0);
            endRead();
            emit readFinished();
            // Loading starts only after readFinished has been emitted, so listeners see the grid
            // before any source is buffered.
            if (cbAll1->isChecked())
                startLoading();
            // The follow-up runs once loading has started, not once it has finished; bFindClick
            // uses this to retry its search after the list arrives.
            if (then)
                then();
        });
}

void TfrmSAPRestore_ABAP_Program1::endRead()
{
    bDownload1->setText(kReadData);
    gvStopDownload = true;
    showRowCount();
}

void TfrmSAPRestore_ABAP_Program1::startLoading()
{
    // Waiting here leaves the loader idle before start(), which the finished handler relies on to
    // tell old news from new.
    if (m_loader->isRunning()) // a stopped load still finishing its current files
        m_loader->wait();
    bDownload1->setText(kStop);
    gvStopDownload = false;
    log(QStringLiteral("Buffering Source Code"));
    lbInfo->clear();
    m_singleWorker = backup::workerRanges(m_catalog.files.size()).size() == 1;
    // If the loader refuses to start, stopLoading puts the button and the flag back to their idle
    // state.
    if (!m_loader->start(m_catalog.files))
        stopLoading();
}

void TfrmSAPRestore_ABAP_Program1::showLines(const QStringList &lines)
{
    sg0->tableModel()->reset([&lines](TextTable &grid) {
        // Lines fill the grid from row 1, column 0, with cells split at "~"; row 0 stays the
        // header.
        loadGridFromList(1, 0, lines, grid, QStringLiteral("~"));
        // An empty list shrinks the grid to its header row, so the count shows 0.
        if (lines.isEmpty())
            grid.setRowCount(1);
    });
    widenColumnToContents(sg0, backup::ProgramColumn::Name);
    showRowCount();
}

void TfrmSAPRestore_ABAP_Program1::showRowCount()
{
    lbRowCount->setText(rowCountText(sg0->table().rowCount() - 1));
}

void TfrmSAPRestore_ABAP_Program1::Timer1Timer()
{
    Timer1->stop();
    showLines(m_catalog.programLines);
}

// --- Search ----------------------------------------------------------------------------------

void TfrmSAPRestore_ABAP_Program1::bFindClick()
{
    // If nothing has been read yet, the folder is read first and the search runs again from
    // readData's follow-up.
    if (m_catalog.programLines.isEmpty()) {
        readData([this] { bFindClick(); });
        return;
    }
    QElapsedTimer clock;
    clock.start();
    giFindResult.clear();
    const QString keyword = eFind->text();
    if (keyword.isEmpty()) {
        showLines(m_catalog.programLines);
    } else {
        if (cbAll1->isChecked()) {
            // Only the sources loaded so far are searched.
            const auto sources = m_loader->sources();
            const backup::SourceMatcher matcher(keyword, {false, true});
            if (sources && matcher.isValid())
                giFindResult = backup::programLinesOfFiles(m_catalog.programLines,
                                                           backup::searchSourceFiles(*sources, matcher));
        } else {
            // Without deep search only the listed program lines are matched against the keyword.
            giFindResult = backup::findProgramLines(m_catalog.programLines, keyword);
        }
        showLines(giFindResult);
    }
    log(QStringLiteral("Execute Time = ") + backup::elapsedTextWithMilliseconds(clock.elapsed()));
}

void TfrmSAPRestore_ABAP_Program1::bRefreshClick()
{
    eFind->clear();
    bFindClick();
}

// --- the chosen backup -----------------------------------------------------------------------

void TfrmSAPRestore_ABAP_Program1::sg0Click(int row)
{
    // Clicks on the header row or past the last row are ignored.
    if (row < 1 || row >= sg0->table().rowCount())
        return;
    eABAPProgramName->setText(sg0->table().text(row, backup::ProgramColumn::Path));
    gvProgramName = sg0->table().text(row, backup::ProgramColumn::Name);
}

void TfrmSAPRestore_ABAP_Program1::sg0DblClick(int row)
{
    sg0Click(row);
    bGetABAPClick();
}

void TfrmSAPRestore_ABAP_Program1::bGetABAPClick()
{
    // This is cleared first, so after a failed read bRestoreClick passes an empty text to the
    // dialog.
    giABAPData.clear();
    const QString path = eABAPProgramName->text();
    if (path.isEmpty()) {
        session().prompter().info(QStringLiteral("Please select one program !!"));
        return;
    }
    const backup::ReadResult read = backup::readBackupFile(path);
    if (!read.ok()) {
        log(read.error);
        session().prompter().error(read.error);
        return;
    }
    giABAPData = read.text;
    log(QStringLiteral("Loading ABAP Program - ") + path);
    fSAPTools_ABAP_Editor1->loadABAPSource2(giABAPData);
    // With a keyword, the workbench searches for it and opens its first hit (row 1 of its result
    // grid).
    const QString keyword = eFind->text();
    if (keyword.isEmpty())
        return;
    fSAPTools_ABAP_Editor1->eFind->setText(keyword);
    fSAPTools_ABAP_Editor1->bFindClick();
    fSAPTools_ABAP_Editor1->sgFindResultClick(1);
}

void TfrmSAPRestore_ABAP_Program1::bRestoreClick()
{
    // The dialog lives on the stack, so it exists only until runRestoreDialog returns; the default
    // runs it with exec().
    TfrmSAPTools_ABAP_Restore1 dialog(session(), this);
    dialog.gvLocation = gvLocation;
    dialog.giABAPDataOri = giABAPData;
    // Without a picker here, the dialog keeps its own connectionPicker.
    if (connectionPicker)
        dialog.pConnection->connectionPicker = connectionPicker;
    dialog.loadFirst();
    dialog.eProgram->setText(gvProgramName);
    if (runRestoreDialog)
        runRestoreDialog(dialog);
}

void TfrmSAPRestore_ABAP_Program1::bCloseClick()
{
    // Any running load is told to stop before the screen closes.
    stopLoading();
    ToolScreen::bCloseClick();
}

} // namespace kivo
