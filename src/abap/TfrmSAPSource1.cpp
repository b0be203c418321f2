/*
 * Builds the SAP Source screen and keeps its widgets in step with the loaded document. The
 * constructor sets the three replaceable seams, builds the header, the source and output tabs and
 * the status bar in that order, wires local save and load, and ends by starting FormCreate's
 * background fetch of keyword and template files. readDocument fills the widgets and giSource from
 * a loaded AbapSource and hides the text when protection locks it, while content() reads the
 * widgets back for saving. prepareLoad, showContent and applyCreationState decide what can be
 * edited, and eventFilter routes editor keys through mEditorKeyDown.
 */
#include "src/abap/TfrmSAPSource1.h"

#include "src/abap/SourceEditing.h"
#include "src/abap/generator/TfrmSAPCode_Generator1.h"
#include "src/connections/TfrmSGL1.h"
#include "src/format/Sections.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/AccessRules.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/WebPageView.h"
#include "src/ui/Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Longest object name eFileName accepts.
constexpr int kNameLength = 32;
// Longest connection name eConnection accepts.
constexpr int kConnectionLength = 40;

// A plain row around `widgets`. Disabling it disables them all while a gateway call runs and
// leaves their own enabled state, which the object's lock decides, as it is.
QWidget *commandBox(QWidget *parent, const char *objectName, std::initializer_list<QWidget *> widgets)
{
    auto *box = named(new QWidget(parent), objectName);
    auto *layout = new QHBoxLayout(box);
    // Zero margins keep the buttons aligned with the rest of the row they sit in.
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets)
        layout->addWidget(w);
    return box;
}

// What the gateway's library holds for the editor.
struct LibraryFiles
{
    // Raw text of the three library files, carried from the worker to the completion callback in
    // FormCreate.
    QString keywords, codeTemplates, codeTemplateDetails;
};

} // namespace

// The seams are set in the initializer list, so they exist before any button can use them.
// buildSourceActions must follow buildSourceTab because it takes mEditor, and applyCreationState
// must follow the builders because it touches their buttons.
TfrmSAPSource1::TfrmSAPSource1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::SapSource), parent)
    , SourceEditorActions(session.prompter())
    , connectionPicker([this](const QString &location) {
        // The lambdas call this->session() when they run, not when they are built.
        return TfrmSGL1::selectConnection(this->session(), this, location, QStringLiteral("SAP"));
    })
    , processStarter(connections::detachedProcessStarter())
    , codeGenerator([this](const QString &programType, const QString &sapGateway, const QString &token) {
        return runCodeGenerator(this->session(), this, programType, sapGateway, token);
    })
{
    eFileName->setMaxLength(kNameLength);
    buildHeader();
    buildSourceTab();
    buildOutputTab();
    buildStatusBar();
    // Local files use the "ABAP (*.abp)" filter. A loaded one takes its name before its text goes
    // through loadData.
    buildSourceActions(this, mEditor,
                       {QStringLiteral("ABAP (*.abp)"), QStringLiteral(".abp"), [this] { return fileName(); },
                        [this] { return prepareFile(); },
                        [this](const QString &name, const QString &text) {
                            setFileName(name);
                            loadData(name, text, true, true);
                        },
                        [this](const QString &line) { log(line); }});
    connectEditors();
    for (QWidget *field : {static_cast<QWidget *>(cbProgramType), static_cast<QWidget *>(mEditorHtml),
                           static_cast<QWidget *>(mOutput)})
        watchKeys(field);
    // The editor gets this screen as its filter directly, so every key press reaches
    // mEditorKeyDown before the editor itself.
    mEditor->installEventFilter(this);
    publishUiState();
    applyCreationState();
    // A new screen is for writing a source.
    PageControl1->setCurrentIndex(1);
    FormCreate();
}

TfrmSAPSource1::~TfrmSAPSource1() = default;

void TfrmSAPSource1::buildHeader()
{
    auto *row = new QHBoxLayout;
    // The cast takes pMain()'s layout to be vertical, and the header row goes in as its second
    // item.
    static_cast<QVBoxLayout *>(pMain()->layout())->insertLayout(1, row);
    cbProgramType = named(new QComboBox(pMain()), "cbProgramType");
    cbProgramType->addItems(repository::abapProgramTypes());
    eConnection = named(new QLineEdit(pMain()), "eConnection");
    eConnection->setReadOnly(true);
    eConnection->setMaxLength(kConnectionLength);
    bSelectConnection = button(pMain(), "bSelectConnection", QStringLiteral("..."));
    bClearConnection = button(pMain(), "bClearConnection", QStringLiteral("Clear"));
    bGetToken = button(pMain(), "bGetToken", QStringLiteral("Get Token"));
    lbToken = named(new QLabel(pMain()), "lbToken");
    lbToken->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbToken->setMinimumWidth(120);
    bSaveToLocal = button(pMain(), "bSaveToLocal", QStringLiteral("Save To Local"));
    bLoadFromLocal = button(pMain(), "bLoadFromLocal", QStringLiteral("Load From Local"));

    row->addWidget(new QLabel(QStringLiteral("Program Type"), pMain()));
    row->addWidget(cbProgramType);
    row->addWidget(new QLabel(QStringLiteral("Connection"), pMain()));
    row->addWidget(eConnection, 1);
    // m_commandBoxes is indexed by order of creation: 0 here, 1 and 2 in buildSourceTab, so
    // buildHeader must run first.
    m_commandBoxes << commandBox(pMain(), "connectionCommands",
                                 {bSelectConnection, bClearConnection, bGetToken});
    row->addWidget(m_commandBoxes.last());
    row->addWidget(lbToken);
    row->addStretch(1);
    row->addWidget(bSaveToLocal);
    row->addWidget(bLoadFromLocal);

    connect(bSelectConnection, &QPushButton::clicked, this, [this] { bSelectConnectionClick(); });
    connect(bClearConnection, &QPushButton::clicked, this, [this] { bClearConnectionClick(); });
    connect(bGetToken, &QPushButton::clicked, this, [this] { bGetTokenClick(); });
    connect(bSaveToLocal, &QPushButton::clicked, this, [this] { bSaveToLocalClick(); });
    connect(bLoadFromLocal, &QPushButton::clicked, this, [this] { bLoadFromLocalClick(); });
}

void TfrmSAPSource1::buildSourceTab()
{
    auto *page = named(new QWidget(PageControl1), "tsSource");
    auto *layout = new QVBoxLayout(page);

    auto *actions = new QHBoxLayout;
    bTemplate1 = button(page, "bTemplate1", QStringLiteral("Structure/Table"));
    bFunctionModule = button(page, "bFunctionModule", QStringLiteral("Function Module"));
    bTemplate = button(page, "bTemplate", QStringLiteral("Template"));
    // Neither button is connected here, and setActionsEnabled leaves both out, so its calls never
    // enable them.
    bFunctionModule->setEnabled(false);
    bTemplate->setEnabled(false);
    bTestRun = button(page, "bTestRun", QStringLiteral("Test Run"));
    bTestRun->setToolTip(QStringLiteral("Test Run (F8)"));
    bCheckSource = button(page, "bCheckSource", QStringLiteral("Check"));
    bPrettyPrint = button(page, "bPrettyPrint", QStringLiteral("Pretty Print"));
    bPrettyPrint->setToolTip(QStringLiteral("Pretty Print (Shift+F1)"));
    bGenerateSelection = button(page, "bGenerateSelection", QStringLiteral("Selection"));
    gbSAPSystem = named(new QGroupBox(QStringLiteral("SAP System"), page), "gbSAPSystem");
    auto *sapLayout = new QHBoxLayout(gbSAPSystem);
    bUploadProgram = button(gbSAPSystem, "bUploadProgram", QStringLiteral("Upload"));
    bOpenSE38 = button(gbSAPSystem, "bOpenSE38", QStringLiteral("Open SE38"));
    sapLayout->addWidget(bUploadProgram);
    sapLayout->addWidget(bOpenSE38);
    m_commandBoxes << commandBox(page, "runCommands", {bTestRun, bCheckSource, bPrettyPrint})
                   << commandBox(page, "sapCommands", {gbSAPSystem});
    for (QWidget *w : {static_cast<QWidget *>(bTemplate1), static_cast<QWidget *>(bFunctionModule),
                       static_cast<QWidget *>(bTemplate), m_commandBoxes.at(1),
                       static_cast<QWidget *>(bGenerateSelection)})
        actions->addWidget(w);
    actions->addStretch(1);
    actions->addWidget(m_commandBoxes.at(2));
    layout->addLayout(actions);

    auto *split = new QSplitter(Qt::Horizontal, page);
    pcSource = named(new QTabWidget(split), "pcSource");
    auto *abapPage = new QSplitter(Qt::Vertical, pcSource);
    // A custom menu policy lets connectEditors show AutoComplete instead of the editor's own menu.
    mEditor = named(new CodeEditor(CodeEditor::Language::Abap, abapPage), "mEditor");
    mEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    lvProblems = named(new QTreeWidget(abapPage), "lvProblems");
    lvProblems->setHeaderLabels({QStringLiteral("Line"), QStringLiteral("Column"), QStringLiteral("Severity"),
                                 QStringLiteral("Message")});
    lvProblems->setRootIsDecorated(false);
    lvProblems->header()->setStretchLastSection(true);
    lvProblems->hide();
    // Only the editor gets a stretch factor, so it takes the space when the splitter grows.
    abapPage->setStretchFactor(0, 4);
    pcSource->addTab(abapPage, QStringLiteral("ABAP"));
    mEditorHtml = named(new CodeEditor(CodeEditor::Language::Html, pcSource), "mEditorHtml");
    pcSource->addTab(mEditorHtml, QStringLiteral("QOR-Pages"));

    auto *keywords = new QWidget(split);
    auto *keywordLayout = new QVBoxLayout(keywords);
    keywordLayout->setContentsMargins(0, 0, 0, 0);
    lbHint = named(new QLabel(keywords), "lbHint");
    lbABAPKeyword = named(new QListWidget(keywords), "lbABAPKeyword");
    bRefreshKeyword = button(keywords, "bRefreshKeyword", QStringLiteral("Refresh"));
    keywordLayout->addWidget(lbHint);
    keywordLayout->addWidget(lbABAPKeyword, 1);
    keywordLayout->addWidget(bRefreshKeyword);
    // The source tabs get five parts of the width for each part the keyword list gets.
    split->setStretchFactor(0, 5);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);
    addContentTab(page, QStringLiteral("Source Code"));

    AutoComplete = named(new QMenu(this), "AutoComplete");
    tHint = named(new QTimer(this), "tHint");
    // Once started, the hint timer fires every second; nothing here starts it.
    tHint->setInterval(1000);

    connect(bTemplate1, &QPushButton::clicked, this, [this] { bTemplate1Click(); });
    connect(bTestRun, &QPushButton::clicked, this, [this] { bTestRunClick(); });
    connect(bCheckSource, &QPushButton::clicked, this, [this] { bCheckSourceClick(); });
    connect(bPrettyPrint, &QPushButton::clicked, this, [this] { bPrettyPrintClick(); });
    connect(bGenerateSelection, &QPushButton::clicked, this, [this] { bGenerateSelectionClick(); });
    connect(bUploadProgram, &QPushButton::clicked, this, [this] { bUploadProgramClick(); });
    connect(bOpenSE38, &QPushButton::clicked, this, [this] { bOpenSE38Click(); });
    connect(bRefreshKeyword, &QPushButton::clicked, this, [this] { bRefreshKeywordClick(); });
    connect(lbABAPKeyword, &QListWidget::itemDoubleClicked, this, [this] { lbABAPKeywordDblClick(); });
    // The handler gets the row as a top-level index, which matches the order the items were added.
    connect(lvProblems, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { lvProblemsClick(lvProblems->indexOfTopLevelItem(item)); });
    connect(tHint, &QTimer::timeout, this, [this] { tHintTimer(); });
}

void TfrmSAPSource1::buildOutputTab()
{
    pcOutput = named(new QTabWidget(PageControl1), "pcOutput");
    mOutput = named(new CodeEditor(CodeEditor::Language::AbapOutput, pcOutput), "mOutput");
    mOutput->setReadOnlyView(true);
    pcOutput->addTab(mOutput, QStringLiteral("Raw"));
    EdgeBrowser1 = named(new WebPageView(pcOutput), "EdgeBrowser1");
    pcOutput->addTab(EdgeBrowser1, QStringLiteral("Html"));
    addContentTab(pcOutput, QStringLiteral("Output"));
}

void TfrmSAPSource1::buildStatusBar()
{
    StatusBar = named(new QStatusBar(pMain()), "StatusBar");
    StatusBar->setSizeGripEnabled(false);
    // Four panels, the third one centered. Only the first is kept as a member, for the caret
    // position.
    const int widths[] = {120, 120, 60, 50};
    for (int i = 0; i < 4; ++i) {
        auto *panel = new QLabel(StatusBar);
        panel->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panel->setMinimumWidth(widths[i]);
        if (i == 2)
            panel->setAlignment(Qt::AlignCenter);
        StatusBar->addWidget(panel);
        if (i == 0)
            StatusPanel0 = panel;
    }
    pMain()->layout()->addWidget(StatusBar);
}

void TfrmSAPSource1::connectEditors()
{
    connect(mEditor, &CodeEditor::caretMoved, this, [this] { UpdateCursorPos(); });
    connect(mEditor, &CodeEditor::textClicked, this, [this] {
        UpdateCursorPos();
        // A mouse click drops the word that Tab completion would use, so a Tab after clicking does
        // not complete a stale word.
        gvKeywordSyntax.clear();
    });
    connect(mEditor, &QsciScintillaBase::SCN_DOUBLECLICK, this, [this] { mEditorDblClick(); });
    connect(mEditor, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Nothing pops up until AutoComplete holds entries.
        if (!AutoComplete->isEmpty())
            AutoComplete->popup(mEditor->mapToGlobal(at));
    });
}

void TfrmSAPSource1::applyCreationState()
{
    // A new screen takes typing; Test Run and Check wait for the first load or save.
    setEditorsReadOnly(false);
    // Everything is enabled first and the three gateway commands are switched off after, so the
    // order of these calls matters.
    setActionsEnabled(true);
    bTestRun->setEnabled(false);
    bCheckSource->setEnabled(false);
    bPrettyPrint->setEnabled(false);
}

void TfrmSAPSource1::setActionsEnabled(bool enabled)
{
    for (QWidget *w : {static_cast<QWidget *>(bSaveToLocal), static_cast<QWidget *>(bLoadFromLocal),
                       static_cast<QWidget *>(bTestRun), static_cast<QWidget *>(bCheckSource),
                       static_cast<QWidget *>(bPrettyPrint), static_cast<QWidget *>(gbSAPSystem),
                       static_cast<QWidget *>(bGenerateSelection), static_cast<QWidget *>(bTemplate1)})
        w->setEnabled(enabled);
}

void TfrmSAPSource1::setEditorsReadOnly(bool readOnly)
{
    mEditor->setReadOnlyView(readOnly);
    mEditorHtml->setReadOnlyView(readOnly);
}

void TfrmSAPSource1::showContent(bool shown)
{
    if (!m_everLoaded)
        return; // the creation state holds until the first load
    // gvLock with the content shown means the object password opened it. giSource, kept by
    // readDocument, replaces the hidden text once per load, since prepareLoad resets
    // m_protectedViewed.
    if (shown && gvLock) {
        // Viewed with the object password: the source comes back, still read-only; only a
        // test run is possible.
        if (!m_protectedViewed) {
            m_protectedViewed = true;
            mEditor->setSourceText(giSource);
        }
        setActionsEnabled(false);
        bTestRun->setEnabled(true);
        setEditorsReadOnly(true);
        return;
    }
    // When unlocked, shown turns on every action and editing, and hidden turns them off and makes
    // both editors read-only.
    setActionsEnabled(shown);
    setEditorsReadOnly(!shown);
}

void TfrmSAPSource1::bringTabToFront(EditorTab tab)
{
    TfrmEditorBase::bringTabToFront(tab);
    // The content tab also brings the ABAP sub-tab forward rather than QOR-Pages.
    if (tab == EditorTab::Content)
        pcSource->setCurrentIndex(0);
}

void TfrmSAPSource1::runMainAction()
{
    // The main action obeys the button's enabled state, so it does nothing in the creation state
    // or whenever bTestRun is off.
    if (bTestRun->isEnabled())
        bTestRunClick();
}

void TfrmSAPSource1::FormCreate()
{
    // One task fetches the three files in turn. A file that cannot be fetched leaves its list
    // empty, without a message.
    tasks().runGateway(
        session().transport(), QStringLiteral("library files"),
        [endpoint = session().gatewayEndpoint()](gateway::Transport &t) {
            // Runs on the worker with the endpoint copied into the capture, so the task reads
            // nothing from the session. The three downloads run one after another.
            const auto fetch = [&](const char *file) {
                return gateway::libDownload(t, endpoint, QString::fromLatin1(file)).text;
            };
            return LibraryFiles{fetch("sap_abap_keyword.txt"), fetch("sap_code_template.txt"),
                                fetch("sap_code_template_detail.txt")};
        },
        [this](const LibraryFiles &files) {
            // Back on the screen, the lists are split into lines, the editor learns the keywords,
            // and the keyword list is refreshed through the Refresh button's handler.
            giABAPKeyword = format::splitLines(files.keywords);
            giCodeTemplate = format::splitLines(files.codeTemplates);
            giCodeTemplate_Detail = format::splitLines(files.codeTemplateDetails);
            mEditor->addAbapKeywords(giABAPKeyword);
            bRefreshKeywordClick();
        });
}

// --- the document ------------------------------------------------------------------------

repository::AbapSource TfrmSAPSource1::content() const
{
    // A snapshot of the editable fields plus the connection's location, used both for saving and
    // for the code-page values.
    repository::AbapSource c;
    c.programType = cbProgramType->currentText();
    c.connectionName = eConnection->text();
    c.connectionLocation = gvLocationConnection;
    c.source = mEditor->sourceText();
    c.selectionPage = mEditorHtml->sourceText();
    return c;
}

QString TfrmSAPSource1::prepareFile()
{
    log(QStringLiteral("Preparing file"));
    return repository::AbapSourceDocument::prepareFile(attributes(), saveStamp(), content());
}

QList<repository::DescribedField> TfrmSAPSource1::codePageValues() const
{
    return repository::AbapSourceDocument::codePageValues(content());
}

void TfrmSAPSource1::prepareLoad(bool all)
{
    // A load resets the protected-view flag, so a locked object shows its hidden text again until
    // the next showContent.
    m_everLoaded = true;
    m_protectedViewed = false;
    eConnection->clear();
    lbToken->clear();
    mEditor->clearMarkers();
    // An empty list clears the findings of the previous object.
    showDiagnostics({});
    if (all)
        clearContent();
}

void TfrmSAPSource1::clearContent()
{
    mEditor->clear();
}

DocumentReading TfrmSAPSource1::readDocument(const QString &documentText, bool all)
{
    const auto loaded =
        repository::AbapSourceDocument::loadData(documentText, {gvLocation, readingLocalCopy()});
    // A damaged or empty document leaves every widget as it was and only reports the damage.
    if (loaded.damaged() || !loaded.content)
        return {loaded.attributes, loaded.damage};
    const repository::AbapSource &c = *loaded.content;
    // indexOf gives -1 for an unknown type, which clamps to 0, so the first program type is
    // chosen.
    cbProgramType->setCurrentIndex(std::max(0, int(repository::abapProgramTypes().indexOf(c.programType))));
    eConnection->setText(c.connectionName);
    gvLocationConnection = c.connectionLocation;
    // giSource and giHtmlSelection keep the text untrimmed. The editors get trimmed copies, and
    // only when `all` is set.
    giSource = c.source;
    giHtmlSelection = c.selectionPage;
    if (all) {
        mEditor->setSourceText(giSource.trimmed());
        mEditorHtml->setSourceText(giHtmlSelection.trimmed());
    }
    const repository::AccessDecision access =
        repository::decideAccess({session().account().gvEmail, loaded.attributes.createdBy,
                                  session().account().gvClient, gvLocation, loaded.attributes.protect});
    // When protection locks the object, both editors show the hidden text naming its creator,
    // while giSource keeps the real source for showContent.
    if (access.lockedByProtect) {
        const QString hidden = abap::hiddenSourceText(loaded.attributes.createdBy);
        mEditor->setSourceText(hidden);
        mEditorHtml->setSourceText(hidden);
    }
    return {loaded.attributes, {}};
}

void TfrmSAPSource1::saveStarting()
{
    log(QStringLiteral("Opening save dialog"));
}

QString TfrmSAPSource1::tmpFolder() const
{
    // The folder is created on each call, and the trailing "/" lets testRunOutputPath join a file
    // name directly.
    const QString folder = QDir(session().local().gvPath).filePath(QStringLiteral("tmp"));
    QDir().mkpath(folder);
    return folder + u'/';
}

// --- keys --------------------------------------------------------------------------------

bool TfrmSAPSource1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mEditor) {
        if (event->type() == QEvent::KeyPress) {
            // The caret and the word at the character before it are recorded before the key is
            // handled, so Tab completion sees the word as typed so far.
            auto *key = static_cast<QKeyEvent *>(event);
            UpdateCursorPos();
            gvKeywordSyntax =
                abap::wordAt(mEditor->lineText(mEditor->caretLine()), mEditor->caretColumn() - 1);
            // Returning true consumes the key; false lets the editor act on it.
            return mEditorKeyDown(key->key(), key->modifiers());
        }
        if (event->type() == QEvent::KeyRelease) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Auto-repeat releases are skipped, so a held key reports one release.
            if (!key->isAutoRepeat())
                mEditorKeyUp(key->key());
            return false;
        }
        if (event->type() == QEvent::ShortcutOverride) {
            // Our keys win over the editor's own bindings (Ctrl+D duplicates a line there).
            if (screenKeyWins(*static_cast<QKeyEvent *>(event), {Qt::Key_Space}))
                event->accept();
            // Accepting the override makes the key arrive as a KeyPress for mEditorKeyDown instead
            // of firing the editor's binding.
            return false;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Outside the editor only Shift+F1 is caught. The keypad modifier is masked out, and a
        // disabled Pretty Print lets the key pass on.
        if (key->key() == Qt::Key_F1 && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier &&
            bPrettyPrint->isEnabled()) {
            bPrettyPrintClick();
            return true;
        }
    }
    return TfrmEditorBase::eventFilter(watched, event);
}

bool TfrmSAPSource1::mEditorKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // The base screen's keys go first, then Shift+F1, the shared source keys, Ctrl+Space and Tab
    // completion.
    if (handleKey(key, modifiers))
        return true;
    const Qt::KeyboardModifiers held = modifiers & ~Qt::KeypadModifier;
    if (key == Qt::Key_F1 && held == Qt::ShiftModifier) {
        if (bPrettyPrint->isEnabled())
            bPrettyPrintClick();
        // Shift+F1 is consumed even when Pretty Print is disabled, so the editor never sees it.
        return true;
    }
    if (handleSourceKey(key, modifiers))
        return true;
    if (held == Qt::ControlModifier) {
        // Other Ctrl combinations go to the editor.
        if (key != Qt::Key_Space)
            return false;
        AutoCompletePopup();
        if (!AutoComplete->isEmpty())
            AutoComplete->popup(mEditor->caretGlobalPosition());
        return true;
    }
    if (key == Qt::Key_Tab && held == Qt::NoModifier && !gvKeywordSyntax.isEmpty() &&
        lbABAPKeyword->count() > 0) {
        const QStringList candidates = abap::keywordCandidates(giABAPKeyword, gvKeywordSyntax);
        const std::optional<QString> completion = abap::tabCompletion(candidates, gvKeywordSyntax);
        // Without a completion, the Tab goes to the editor.
        if (!completion)
            return false;
        const QString line = mEditor->lineText(mEditor->caretLine());
        const abap::WordSpan span = abap::wordSpanAt(line, mEditor->caretColumn() - 1);
        // caretColumn is 1-based, so the caret offset minus (column - 1) is the line's start. A
        // caret at offset 105 in column 6 gives 100, and a word ending at 5 within the line ends
        // at offset 105.
        const qsizetype lineStart = mEditor->caretOffset() - (mEditor->caretColumn() - 1);
        setKeyword(lineStart + span.end, *completion, line.mid(span.start, span.length()));
        return true;
    }
    return false;
}

void TfrmSAPSource1::UpdateCursorPos()
{
    // The status text is built with the line before the column.
    cpEditor = QPoint(mEditor->caretColumn(), mEditor->caretLine());
    StatusPanel0->setText(abap::caretPositionText(cpEditor.y(), cpEditor.x()));
}

} // namespace kivo
