/*
 * Runs the SQL source editor screen: a statement tab where a statement, its table name, a
 * one-character separator and a stored connection are edited and saved, and an output tab that
 * shows each test run's reply raw and as a grid. A test run fetches the connection string, sends
 * the statement through gateway::sqlExeRaw, parses the reply into an SqlReply on a background task
 * and hands it to the grid model. Search, CSV export and copy then take that same reply through a
 * shared pointer, run as further tasks and report into the one progress bar. m_running,
 * m_everLoaded, m_protectedViewed and gvLock together decide which buttons work and whether the
 * editor is read-only.
 */
#include "src/sql/TfrmSQLSource1.h"

#include "src/connections/ConnectionActions.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/AccessRules.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/sql/ResultGrid.h"
#include "src/sql/ResultTools.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/TextTableView.h"
#include "src/ui/UiUtilities.h"
#include "src/ui/Widgets.h"
#include "src/util/EditorText.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kNameLength = 32;
constexpr int kTableNameLength = 40;
constexpr int kConnectionLength = 40;
// Task names: each background job is started and cancelled under one of these, so cancelling a run
// must name both the connection lookup and the run itself.
const QString runPurpose = QStringLiteral("test-run");
const QString connectionPurpose = QStringLiteral("connection");
const QString searchPurpose = QStringLiteral("search");
const QString exportPurpose = QStringLiteral("export");
const QString copyPurpose = QStringLiteral("copy");

// The five lines shown instead of a protected statement.
QString hiddenStatementText(const QString &creator)
{
    // An asterisk and 69 dashes, a 70-character rule above and below the three message lines.
    const QString rule = u'*' + QString(69, u'-');
    return QStringList{rule, QStringLiteral("-- Hidden SQL Statement."),
                       QStringLiteral("-- Please contact '") + creator + QStringLiteral("' "),
                       QStringLiteral("-- Then press 'View' button for display SQL Statement."), rule}
        .join(QStringLiteral("\r\n"));
}

QString runTimeText(qint64 milliseconds)
{
    // 1234 ms gives "1.23 s": always two decimals.
    return QStringLiteral("%1 s").arg(double(milliseconds) / 1000.0, 0, 'f', 2);
}

} // namespace

TfrmSQLSource1::TfrmSQLSource1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::SqlSource), parent)
    , SourceEditorActions(session.prompter())
    , connectionPicker([this](const QString &location) {
        // Looks in the connection folder of the given location; an empty name means nothing was
        // chosen.
        return chooseObject(location, editorKind(repository::DocumentKindId::SqlConnection).folder, true,
                            false)
            .name;
    })
{
    eFileName->setMaxLength(kNameLength);
    buildStatementTab();
    buildOutputTab();
    buildStatusBar();
    // The callbacks let the shared source actions read the file name, build the file text, load a
    // chosen local file into this screen and write log lines.
    buildSourceActions(this, mEditor,
                       {QStringLiteral("SQL (*.sql)"), QStringLiteral(".sql"), [this] { return fileName(); },
                        [this] { return prepareFile(); },
                        [this](const QString &name, const QString &text) {
                            setFileName(name);
                            loadData(name, text, true, true);
                        },
                        [this](const QString &line) { log(line); }});
    watchKeys(eTablename);
    mEditor->installEventFilter(this);
    publishUiState();
    // A new screen takes a statement and runs it at once, before it is ever saved.
    setActionsEnabled(true);
    PageControl1->setCurrentIndex(1);
}

TfrmSQLSource1::~TfrmSQLSource1() = default;

// --- building ------------------------------------------------------------------------------

void TfrmSQLSource1::buildStatementTab()
{
    auto *page = named(new QWidget(PageControl1), "tsStatement");
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    eTablename = lineEdit(page, "eTablename", kTableNameLength);
    // One character, since SqlReply splits only at the separator's first character; ';' stays
    // until a document sets its own.
    eSeparator = lineEdit(page, "eSeparator", 1);
    eSeparator->setText(QStringLiteral(";"));
    eSeparator->setMaximumWidth(40);
    eConnection = lineEdit(page, "eConnection", kConnectionLength);
    // Read-only, so the name changes only through the picker or Clear and holds a chosen name or
    // nothing.
    eConnection->setReadOnly(true);
    forceUpperCase(eConnection);
    bSelectConnection = button(page, "bSelectConnection", QStringLiteral("..."));
    bSelectConnection->setFixedWidth(
        bSelectConnection->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    bClearConnection = button(page, "bClearConnection", QStringLiteral("Clear"));
    bTestRun = button(page, "bTestRun", QStringLiteral("Test Run"));
    bTestRun->setToolTip(QStringLiteral("Test Run (F8)"));
    bCancelRun = button(page, "bCancelRun", QStringLiteral("Cancel"));
    // Shown only while a run is going, by setRunning.
    bCancelRun->hide();
    lbRunning = named(new QLabel(page), "lbRunning");
    bSaveToLocal = button(page, "bSaveToLocal", QStringLiteral("Save To Local"));
    bLoadFromLocal = button(page, "bLoadFromLocal", QStringLiteral("Load From Local"));

    row->addWidget(new QLabel(QStringLiteral("Table"), page));
    row->addWidget(eTablename, 2);
    row->addWidget(new QLabel(QStringLiteral("Separator"), page));
    row->addWidget(eSeparator);
    row->addWidget(new QLabel(QStringLiteral("Connection"), page));
    row->addWidget(eConnection, 2);
    row->addWidget(bSelectConnection);
    row->addWidget(bClearConnection);
    row->addSpacing(12);
    row->addWidget(bTestRun);
    row->addWidget(bCancelRun);
    row->addWidget(lbRunning);
    row->addStretch(1);
    row->addWidget(bSaveToLocal);
    row->addWidget(bLoadFromLocal);
    layout->addLayout(row);

    mEditor = named(new CodeEditor(CodeEditor::Language::Sql, page), "mEditor");
    layout->addWidget(mEditor, 1);
    addContentTab(page, QStringLiteral("SQL Statement"));

    connect(bTestRun, &QPushButton::clicked, this, [this] { bTestRunClick(); });
    connect(bCancelRun, &QPushButton::clicked, this, [this] { bCancelRunClick(); });
    connect(bSelectConnection, &QPushButton::clicked, this, [this] { bSelectConnectionClick(); });
    connect(bClearConnection, &QPushButton::clicked, this, [this] { bClearConnectionClick(); });
    connect(bSaveToLocal, &QPushButton::clicked, this, [this] { bSaveToLocalClick(); });
    connect(bLoadFromLocal, &QPushButton::clicked, this, [this] { bLoadFromLocalClick(); });
    connect(mEditor, &CodeEditor::caretMoved, this, [this] { UpdateCursorPos(); });
    connect(mEditor, &CodeEditor::textClicked, this, [this] { UpdateCursorPos(); });
}

void TfrmSQLSource1::buildOutputTab()
{
    pcOutput = named(new QTabWidget(PageControl1), "pcOutput");
    mOutput = named(new CodeEditor(CodeEditor::Language::Plain, pcOutput), "mOutput");
    mOutput->setReadOnlyView(true);
    // The raw tab is index 0 and the grid tab index 1; showRunResult picks them by these indexes.
    pcOutput->addTab(mOutput, QStringLiteral("Raw"));

    auto *gridPage = named(new QWidget(pcOutput), "tsGrid");
    auto *layout = new QVBoxLayout(gridPage);
    auto *tools = new QHBoxLayout;
    eSearch = lineEdit(gridPage, "eSearch");
    eSearch->setPlaceholderText(QStringLiteral("Find in the result"));
    bSearch = button(gridPage, "bSearch", QStringLiteral("Go"));
    bExportCsv = button(gridPage, "bExportCsv", QStringLiteral("Export CSV"));
    bCopy = button(gridPage, "bCopy", QStringLiteral("Copy"));
    bCopy->setToolTip(QStringLiteral("Copy the selected cells as tab-separated text (Ctrl+C)"));
    bCopyWithHeader = button(gridPage, "bCopyWithHeader", QStringLiteral("Copy With Header"));
    tools->addWidget(new QLabel(QStringLiteral("Find"), gridPage));
    tools->addWidget(eSearch, 1);
    tools->addWidget(bSearch);
    tools->addSpacing(12);
    tools->addWidget(bCopy);
    tools->addWidget(bCopyWithHeader);
    tools->addWidget(bExportCsv);
    layout->addLayout(tools);
    lbCut = named(new QLabel(gridPage), "lbCut");
    lbCut->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
    lbCut->setWordWrap(true);
    lbCut->hide();
    layout->addWidget(lbCut);

    auto *split = new QSplitter(Qt::Horizontal, gridPage);
    StringGrid1 = named(new QTableView(split), "StringGrid1");
    applyGridLook(*StringGrid1);
    m_gridModel = new sql::ResultGridModel(StringGrid1);
    StringGrid1->setModel(m_gridModel);
    auto *hits = new QWidget(split);
    auto *hitLayout = new QVBoxLayout(hits);
    hitLayout->setContentsMargins(0, 0, 0, 0);
    lbFind = named(new QListWidget(hits), "lbFind");
    lbFind->setUniformItemSizes(true);
    lbFindNote = named(new QLabel(hits), "lbFindNote");
    lbFindNote->setWordWrap(true);
    lbFindNote->hide();
    hitLayout->addWidget(lbFind, 1);
    hitLayout->addWidget(lbFindNote);
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    ProgressBar1 = named(new QProgressBar(gridPage), "ProgressBar1");
    ProgressBar1->setMaximumHeight(14);
    ProgressBar1->setTextVisible(false);
    layout->addWidget(ProgressBar1);
    pcOutput->addTab(gridPage, QStringLiteral("Grid"));
    addContentTab(pcOutput, QStringLiteral("Output"));

    // Widths come from the model; the loop stops at the shorter of its width list and its column
    // count, so extra widths are ignored.
    connect(m_gridModel, &sql::ResultGridModel::columnWidthsChanged, this, [this] {
        const QList<int> &widths = m_gridModel->columnWidths();
        for (int c = 0; c < widths.size() && c < m_gridModel->columnCount(); ++c)
            StringGrid1->horizontalHeader()->resizeSection(c, widths[c]);
    });
    connect(bSearch, &QPushButton::clicked, this, [this] { bSearchClick(); });
    connect(eSearch, &QLineEdit::returnPressed, this, [this] { bSearchClick(); });
    connect(lbFind, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { lbFindClick(lbFind->row(item)); });
    connect(bExportCsv, &QPushButton::clicked, this, [this] { bExportCsvClick(); });
    connect(bCopy, &QPushButton::clicked, this, [this] { bCopyClick(false); });
    connect(bCopyWithHeader, &QPushButton::clicked, this, [this] { bCopyClick(true); });
    // Lets eventFilter turn Ctrl+C on the grid into a copy of the selected cells.
    StringGrid1->installEventFilter(this);
}

void TfrmSQLSource1::buildStatusBar()
{
    // Panel 0 shows the caret position and panel 1 the state of the last run.
    StatusBar = named(new QStatusBar(pMain()), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = named(new QLabel(StatusBar), "StatusPanel0");
    StatusPanel0->setMinimumWidth(160);
    StatusPanel1 = named(new QLabel(StatusBar), "StatusPanel1");
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1, 1);
    pMain()->layout()->addWidget(StatusBar);
}

// --- lock and tabs -------------------------------------------------------------------------

void TfrmSQLSource1::setActionsEnabled(bool enabled)
{
    // Save, Load and Test Run switch together with the editor's writability: disabled leaves the
    // editor a read-only view.
    for (QWidget *w : {static_cast<QWidget *>(bSaveToLocal), static_cast<QWidget *>(bLoadFromLocal),
                       static_cast<QWidget *>(bTestRun)})
        w->setEnabled(enabled);
    mEditor->setReadOnlyView(!enabled);
}

void TfrmSQLSource1::showContent(bool shown)
{
    if (!m_everLoaded)
        return; // the creation state holds until the first load
    if (shown && gvLock) {
        // Viewed with the object password: the real statement, still read-only; only Test Run.
        if (!m_protectedViewed) {
            m_protectedViewed = true;
            // The real statement, kept in giSource since reading, replaces the hidden-statement
            // text only on the first showing after a load; prepareLoad resets the flag.
            mEditor->setSourceText(giSource);
        }
        setActionsEnabled(false);
        bTestRun->setEnabled(!m_running);
        return;
    }
    setActionsEnabled(shown);
    // A run that is going keeps Test Run off, whatever the lock state.
    if (m_running)
        bTestRun->setEnabled(false);
}

void TfrmSQLSource1::runMainAction()
{
    // Obeys the same lock and running rules as the button, since it does nothing while Test Run is
    // disabled.
    if (bTestRun->isEnabled())
        bTestRunClick();
}

// --- the document ---------------------------------------------------------------------------

repository::SqlSource TfrmSQLSource1::content() const
{
    repository::SqlSource c;
    c.tableName = eTablename->text();
    c.separator = eSeparator->text();
    c.connectionName = eConnection->text();
    // The location comes from gvLocationConnection, not from any widget.
    c.connectionLocation = gvLocationConnection;
    c.statement = mEditor->sourceText();
    return c;
}

QList<repository::DescribedField> TfrmSQLSource1::codePageValues() const
{
    return repository::SqlSourceDocument::codePageValues(content());
}

QString TfrmSQLSource1::prepareFile()
{
    // Before saving, an empty table name is taken from the statement when getTableFromSQL finds
    // one; a name already typed is kept.
    if (eTablename->text().isEmpty()) {
        const QString table = getTableFromSQL(mEditor->sourceText());
        if (!table.isEmpty())
            eTablename->setText(table);
    }
    return repository::SqlSourceDocument::prepareFile(attributes(), saveStamp(), content());
}

void TfrmSQLSource1::prepareLoad(bool all)
{
    // Ends the creation state that showContent and setRunning test for, and forgets an earlier
    // protected viewing.
    m_everLoaded = true;
    m_protectedViewed = false;
    // The connection is cleared even for a partial load; readDocument sets it again from the
    // document.
    eConnection->clear();
    if (all)
        clearContent();
}

void TfrmSQLSource1::clearContent()
{
    mEditor->clear();
}

DocumentReading TfrmSQLSource1::readDocument(const QString &documentText, bool all)
{
    const auto loaded = repository::SqlSourceDocument::loadData(documentText, readingLocalCopy());
    // A damaged or empty document changes no field; only its attributes and damage are returned.
    if (loaded.damaged() || !loaded.content)
        return {loaded.attributes, loaded.damage};
    const repository::SqlSource &c = *loaded.content;
    // The full statement is kept even when it is hidden below, so showContent can show it once the
    // object password has been given.
    giSource = c.statement;
    eTablename->setText(c.tableName);
    eSeparator->setText(c.separator);
    eConnection->setText(c.connectionName);
    // Only a full load replaces the editor's text, trimmed.
    if (all)
        mEditor->setSourceText(giSource.trimmed());
    const repository::AccessDecision access =
        repository::decideAccess({session().account().gvEmail, loaded.attributes.createdBy,
                                  session().account().gvClient, gvLocation, loaded.attributes.protect});
    // When the access rules lock a protected document, the editor shows the five hidden-statement
    // lines naming its creator instead of the statement.
    if (access.lockedByProtect)
        mEditor->setSourceText(hiddenStatementText(loaded.attributes.createdBy));
    return {loaded.attributes, {}};
}

// --- connection ----------------------------------------------------------------------------

void TfrmSQLSource1::bSelectConnectionClick()
{
    // Without a picker the result is empty and the field is left as it was.
    const QString chosen = connectionPicker ? connectionPicker(gvLocation) : QString();
    if (!chosen.isEmpty())
        eConnection->setText(chosen);
}

void TfrmSQLSource1::bClearConnectionClick()
{
    eConnection->clear();
}

void TfrmSQLSource1::fetchConnectionString(std::function<void()> then)
{
    // An empty connection first opens the picker; if still nothing is picked, then() runs at once
    // and sendStatement finds whatever gvConString already held.
    if (eConnection->text().isEmpty())
        bSelectConnectionClick();
    const QString name = eConnection->text();
    if (name.isEmpty()) {
        then();
        return;
    }
    // The connection in this screen's own location, where the picker looks too.
    connections::fetchSqlConnection(session(), tasks(), connectionPurpose, gvLocation, name,
                                    [this, then](const connections::StoredConnection<QString> &stored) {
                                        // The string stays in gvConString for later runs until
                                        // another fetch replaces it.
                                        gvConString = stored.connection;
                                        then();
                                    });
}

// --- Test Run ------------------------------------------------------------------------------

bool TfrmSQLSource1::isRunning() const
{
    return m_running;
}

void TfrmSQLSource1::setRunning(bool running)
{
    m_running = running;
    // Test Run is allowed while not running unless the document is locked and not yet viewed;
    // before the first load it is always allowed.
    bTestRun->setEnabled(!running && (!gvLock || m_protectedViewed || !m_everLoaded));
    bCancelRun->setVisible(running);
    lbRunning->setText(running ? QStringLiteral("Running…") : QString());
    if (running) {
        ProgressBar1->setRange(0, 0); // busy until the reply comes
    } else {
        ProgressBar1->setRange(0, 100);
        ProgressBar1->setValue(0);
    }
}

void TfrmSQLSource1::bTestRunClick()
{
    // A click while running is ignored. The clock starts before the connection lookup, so the
    // shown time includes it.
    if (m_running)
        return;
    log(QStringLiteral("RUN SQL"));
    m_runClock.start();
    setRunning(true);
    fetchConnectionString([this] { sendStatement(); });
}

void TfrmSQLSource1::sendStatement()
{
    // The old raw output is cleared before the checks, so it is gone even when nothing is sent.
    mOutput->clear();
    const QString statement = mEditor->sourceText();
    if (gvConString.isEmpty() || statement.trimmed().isEmpty()) {
        // Nothing goes to the gateway without a connection string and a statement.
        endRun(QString());
        session().prompter().error(gvConString.isEmpty() ? QStringLiteral("Connection string not found !!")
                                                         : QStringLiteral("SQL statement is empty !!"));
        return;
    }
    const QString separator = eSeparator->text();
    // The worker captures the transport by reference and everything else by value, so later edits
    // on the screen do not change the statement and separator read here.
    tasks().run(
        runPurpose,
        [&transport = session().transport(), sql = session().sqlEndpoint(), connection = gvConString,
         statement, separator](const TaskControl &control) {
            gateway::CancellableTransport cancellable(transport, control.cancel());
            gateway::RawGatewayReply raw =
                gateway::sqlExeRaw(cancellable, sql, connection, statement, separator);
            // Carries the gateway's status and error text and, only when the gateway replied, the
            // parsed reply shared with the grid.
            struct Outcome
            {
                gateway::ReplyStatus status;
                QString error;
                std::shared_ptr<const sql::SqlReply> reply;
            };
            Outcome outcome{raw.status, raw.error, nullptr};
            // The body is moved into the parse on the task itself, with the same cancel token and
            // progress, so a large reply is read off the screen and stops on cancel.
            if (raw.replied()) {
                outcome.reply = std::make_shared<const sql::SqlReply>(sql::SqlReply::read(
                    std::move(raw.body), separator, control.cancel(),
                    [&control](int position, int maximum) { control.progress(position, maximum); }));
            }
            return outcome;
        },
        [this](const auto &outcome) {
            // Without a reply, the run is ended before the prompt so the buttons are usable again;
            // the gateway's error text is shown, or a fixed message when it gave none.
            if (!outcome.reply) {
                endRun(QString());
                session().prompter().error(outcome.error.isEmpty()
                                               ? QStringLiteral("No answer from the gateway !!")
                                               : outcome.error);
                return;
            }
            showRunResult(outcome.reply);
        },
        [this](int position, int maximum) { showProgress(position, maximum); });
}

void TfrmSQLSource1::showRunResult(const std::shared_ptr<const sql::SqlReply> &reply)
{
    // The raw tab receives at most RawOutputLimit bytes through outputText's head-and-tail cut.
    mOutput->setSourceText(reply->outputText(RawOutputLimit));
    log(reply->firstLine());
    log(QStringLiteral("Loading data"));
    QString state;
    // With more than three section lines the reply is shown in the grid; with fewer it falls to
    // the error or done branch. The widths come from the size line, which exists only from five
    // lines on.
    if (reply->lineCount() > 3) {
        const int charWidthA = getCharWidth(u'A', StringGrid1->font());
        const ResultColumnWidths widths =
            resultColumnWidths(session().local().gvScaleFactor, reply->sizeFields(), charWidthA);
        // The hit list belongs to the previous reply, so it is cleared with the new one.
        lbFind->clear();
        lbFindNote->hide();
        m_gridModel->setReply(reply, widths.widths);
        PageControl1->setCurrentWidget(pcOutput);
        pcOutput->setCurrentIndex(1);
        const QString cuts = sql::describeCuts(reply->cuts());
        lbCut->setText(cuts);
        lbCut->setVisible(!cuts.isEmpty());
        // Gives for example "120 record(s) in 0.84 s", followed by the cut sentences when there
        // are any.
        state = QStringLiteral("%1 record(s) in %2")
                    .arg(reply->recordCount())
                    .arg(runTimeText(m_runClock.elapsed()));
        if (!cuts.isEmpty())
            state += QStringLiteral(" - ") + cuts;
        // A width error is reported after the grid is already filled.
        if (!widths.error.isEmpty())
            session().prompter().error(widths.error);
    } else if (reply->isError()) {
        // The database's message is in the raw output: show it.
        PageControl1->setCurrentWidget(pcOutput);
        pcOutput->setCurrentIndex(0);
        state = QStringLiteral("Failed after %1").arg(runTimeText(m_runClock.elapsed()));
    } else {
        state = QStringLiteral("Done in %1").arg(runTimeText(m_runClock.elapsed()));
    }
    log(QStringLiteral("Finished"));
    endRun(state);
}

void TfrmSQLSource1::endRun(const QString &state)
{
    // Every finished, failed or cancelled run ends here: the buttons and the bar are reset, the
    // status text is set and runFinished is emitted.
    setRunning(false);
    StatusPanel1->setText(state);
    emit runFinished();
}

void TfrmSQLSource1::bCancelRunClick()
{
    if (!m_running)
        return;
    // The run may still be in its connection lookup, so both tasks are cancelled; the screen is
    // released at once.
    tasks().cancel(connectionPurpose);
    tasks().cancel(runPurpose);
    log(QStringLiteral("Cancelled"));
    endRun(QStringLiteral("Cancelled after %1").arg(runTimeText(m_runClock.elapsed())));
}

const sql::SqlReply *TfrmSQLSource1::lastReply() const
{
    return m_gridModel->reply();
}

// --- grid search, export, copy -------------------------------------------------------------

void TfrmSQLSource1::bSearchClick()
{
    lbFind->clear();
    lbFindNote->hide();
    // The shared pointer keeps this reply alive for the worker even if a new run replaces the
    // grid's reply meanwhile.
    const std::shared_ptr<const sql::SqlReply> reply = m_gridModel->sharedReply();
    if (!reply) {
        emit searchFinished();
        return;
    }
    // Old hit marks go before the search, and Go stays off until the result arrives.
    m_gridModel->setHits({});
    bSearch->setEnabled(false);
    tasks().run(
        searchPurpose,
        [reply, text = eSearch->text()](const TaskControl &control) {
            return sql::searchResult(
                *reply, text, MaxListedHits, control.cancel(),
                [&control](int position, int maximum) { control.progress(position, maximum); });
        },
        [this](const sql::GridSearch &search) {
            bSearch->setEnabled(true);
            ProgressBar1->setValue(0);
            lbFind->addItems(search.lines);
            // Marks only the listed hits in the grid, at most MaxListedHits.
            m_gridModel->setHits(search.cells);
            if (search.capped()) {
                lbFindNote->setText(sql::cappedHitsNote(search));
                lbFindNote->show();
            }
            // The first hit is selected and scrolled to at once.
            if (!search.lines.isEmpty()) {
                lbFind->setCurrentRow(0);
                lbFindClick(0);
            }
            emit searchFinished();
        },
        [this](int position, int maximum) { showProgress(position, maximum); });
}

void TfrmSQLSource1::lbFindClick(int row)
{
    const QListWidgetItem *item = lbFind->item(row);
    if (!item)
        return;
    // A hit line is "row;column;text;" and only the first two parts are read, so a ';' in the cell
    // text does no harm; a non-numeric column gives 0.
    const QStringList fields = item->text().split(u';');
    const int tableRow = fields.value(0).toInt();
    const int column = std::max(fields.value(1).toInt(), 0);
    const QModelIndex index = m_gridModel->cellIndex(tableRow, column);
    if (!index.isValid())
        return;
    StringGrid1->setCurrentIndex(index);
    StringGrid1->scrollTo(index);
}

void TfrmSQLSource1::bExportCsvClick()
{
    const std::shared_ptr<const sql::SqlReply> reply = m_gridModel->sharedReply();
    if (!reply) {
        session().prompter().info(QStringLiteral("There is no result to export !!"));
        return;
    }
    QString path = session().prompter().chooseSaveFile(
        QStringLiteral("Export CSV"), fileName().isEmpty() ? QStringLiteral("result") : fileName(),
        QStringLiteral("CSV (*.csv)"));
    if (path.isEmpty())
        return;
    // The check ignores case, so "result.CSV" is kept as it is.
    if (!path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    bExportCsv->setEnabled(false);
    tasks().run(
        exportPurpose,
        [reply, path](const TaskControl &control) {
            // QSaveFile replaces the target only on commit; the && chain skips the commit when
            // opening, writing or the export fails or is cancelled, so an existing file stays as
            // it was.
            QSaveFile file(path);
            return file.open(QIODevice::WriteOnly) &&
                   sql::writeCsv(
                       *reply, file, control.cancel(),
                       [&control](int position, int maximum) { control.progress(position, maximum); }) &&
                   file.commit();
        },
        [this, path, records = reply->recordCount()](bool written) {
            bExportCsv->setEnabled(true);
            ProgressBar1->setValue(0);
            if (written)
                log(QStringLiteral("Exported %1 record(s) to ").arg(records) + path);
            else
                session().prompter().error(QStringLiteral("File could not be written: ") + path);
            emit exportFinished();
        },
        [this](int position, int maximum) { showProgress(position, maximum); });
}

void TfrmSQLSource1::showProgress(int position, int maximum)
{
    // The one bar is shared by run, search, export and copy, and each resets it when it finishes.
    ProgressBar1->setRange(0, maximum);
    ProgressBar1->setValue(position);
}

void TfrmSQLSource1::bCopyClick(bool header)
{
    // The selection is taken now, as blocks (cheap whatever its size); its text, which for a
    // million records takes seconds, is built on a worker.
    const std::shared_ptr<const sql::SqlReply> reply = m_gridModel->sharedReply();
    QList<sql::CellBlock> blocks;
    if (reply) {
        for (const QItemSelectionRange &range : StringGrid1->selectionModel()->selection())
            blocks << sql::CellBlock{range.top() + 1, range.bottom() + 1, range.left(), range.right()};
    }
    // With no reply or no selection there is nothing to copy, and copyFinished comes at once.
    if (blocks.isEmpty()) {
        emit copyFinished();
        return;
    }
    bCopy->setEnabled(false);
    bCopyWithHeader->setEnabled(false);
    tasks().run(
        copyPurpose,
        [reply, blocks, header](const TaskControl &control) {
            const sql::SelectedLines lines = sql::selectedLines(blocks);
            return sql::tabSeparated(
                *reply, lines.rows, lines.columns, header, control.cancel(),
                [&control](int position, int maximum) { control.progress(position, maximum); });
        },
        [this](const QString &text) {
            bCopy->setEnabled(true);
            bCopyWithHeader->setEnabled(true);
            ProgressBar1->setValue(0);
            // An empty text, from a cancel, leaves the clipboard untouched.
            if (!text.isEmpty())
                QApplication::clipboard()->setText(text);
            emit copyFinished();
        },
        [this](int position, int maximum) { showProgress(position, maximum); });
}

// --- editing -------------------------------------------------------------------------------

void TfrmSQLSource1::UpdateCursorPos()
{
    StatusPanel0->setText(caretPositionText(mEditor->caretLine(), mEditor->caretColumn()));
}

void TfrmSQLSource1::mEditorKeyUp()
{
    // On each key release the table name follows the statement whenever getTableFromSQL finds one,
    // replacing what was typed there.
    const QString table = getTableFromSQL(mEditor->sourceText());
    if (!table.isEmpty())
        eTablename->setText(table);
    UpdateCursorPos();
}

bool TfrmSQLSource1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == StringGrid1 && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Only the copy key is taken from the grid; every other key goes on to the view.
        if (key->matches(QKeySequence::Copy)) {
            bCopyClick(false);
            return true;
        }
        return false;
    }
    if (watched == mEditor) {
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            return mEditorKeyDown(key->key(), key->modifiers());
        }
        if (event->type() == QEvent::KeyRelease) {
            // Auto-repeat releases are skipped, so holding a key does not re-read the statement on
            // every repeat.
            if (!static_cast<QKeyEvent *>(event)->isAutoRepeat())
                mEditorKeyUp();
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Accepting ShortcutOverride makes Qt deliver the key to the editor as a KeyPress
            // instead of firing a shortcut, so keys the screen claims reach mEditorKeyDown.
            if (screenKeyWins(*static_cast<QKeyEvent *>(event)))
                event->accept();
            return false;
        }
        return false;
    }
    return TfrmEditorBase::eventFilter(watched, event);
}

bool TfrmSQLSource1::mEditorKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Screen keys come first, and a key handleKey takes is not offered to handleSourceKey; true
    // keeps the key from the editor.
    return handleKey(key, modifiers) || handleSourceKey(key, modifiers);
}

} // namespace kivo
