/*
 * A Qt screen for building ABAP code from one structure, table or view. On creation it downloads
 * the core programs on a background task. "Get Fields" runs the structure program through the SAP
 * gateway and loads the reply into a field grid; if it is clicked while the core download is still
 * busy, it waits on m_getFieldsWaiting. Ticked fields are appended to the select-option and output
 * memos, and those memos, the grid and gvType form the generator input. A fragment is generated at
 * once. A full program is first checked without library texts, then generated again once its
 * libraries have downloaded. Successful code is appended to giReturn and the screen asks to close;
 * runCodeGenerator shows the screen in a modal dialog and returns giReturn.
 */
#include "src/abap/generator/TfrmSAPCode_Generator1.h"

#include "src/abap/generator/FieldTable.h"
#include "src/abap/generator/GatewayFetch.h"
#include "src/gateway/UtilitiesQOR_Client.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/Session.h"
#include "src/ui/TextTableLoader.h"
#include "src/ui/TextTableView.h"
#include "src/ui/UiUtilities.h"
#include "src/ui/Widgets.h"
#include "src/util/TextTableModel.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kivo {

using generator::Fragment;
using generator::ProgramKind;

namespace {

// Task names under which background work is registered; bGetFieldsClick checks kCoreTask with
// isBusy to know the core programs are still coming.
const QString kCoreTask = QStringLiteral("core programs");
const QString kFieldsTask = QStringLiteral("fields");
const QString kGridTask = QStringLiteral("field grid");
const QString kLibraryTask = QStringLiteral("library texts");

// Length limit for the structure name field.
constexpr int kStructureNameLength = 40;

// Log lines written on a worker, handed to the session's log on the user-interface thread.
class RecordedLog final : public LogSink
{
public:
    // Runs on the worker thread and only collects lines; runStructureProgram's completion replays
    // them into the session log.
    void setLog(const QString &text) override { lines.append(text); }
    QStringList lines;
};

// Result of the core task: the sources of the structure program and of the function-module
// program.
struct CorePrograms
{
    QString structure;
    QString functionModule;
};

// The structure reply together with the log lines recorded while it ran.
struct StructureRun
{
    generator::StructureReply reply;
    QStringList log;
};

} // namespace

// Controls are built before FormCreate starts the download, because its completion handler reads
// the edit field through runStructureProgram.
TfrmSAPCode_Generator1::TfrmSAPCode_Generator1(Session &session, QWidget *parent)
    : ToolScreen(session, parent)
{
    setObjectName(QStringLiteral("frmSAPCode_Generator1"));
    setCaption(generator::GeneratorCaption.toString());
    buildControls();
    FormCreate();
}

TfrmSAPCode_Generator1::~TfrmSAPCode_Generator1() = default;

void TfrmSAPCode_Generator1::buildControls()
{
    QWidget *page = pMain();

    eStructureName = lineEdit(page, "eStructureName", kStructureNameLength);
    // textEdited fires only for user edits, so setText here does not trigger itself again. setText
    // moves the cursor to the end, so the cursor position is saved and restored.
    connect(eStructureName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = eStructureName->cursorPosition();
        eStructureName->setText(text.toUpper());
        eStructureName->setCursorPosition(cursor);
    });
    bSelectConnection = button(page, "bSelectConnection", QStringLiteral("..."));
    bSelectConnection->setMaximumWidth(40);
    bGetFields = button(page, "bGetFields", QStringLiteral("Get Fields"));
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Structure / Table / View :"), page));
    top->addWidget(eStructureName, 1);
    top->addWidget(bSelectConnection);
    top->addWidget(bGetFields);

    StringGrid1 = named(new TextTableView(page), "StringGrid1");
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid starts with its columns set up, scaled by the local scale factor, and no rows.
    StringGrid1->tableModel()->reset(
        [this](TextTable &table) { generator::setupFieldGrid(table, session().local().gvScaleFactor); });
    ProgressBar1 = named(new QProgressBar(page), "ProgressBar1");
    ProgressBar1->hide();
    bSelectAll = button(page, "bSelectAll", QStringLiteral("☑"));
    bSelectAll->setToolTip(QStringLiteral("Select All"));
    bDeselectAll = button(page, "bDeselectAll", QStringLiteral("☐"));
    bDeselectAll->setToolTip(QStringLiteral("Deselect All"));
    auto *ticks = new QHBoxLayout;
    ticks->addWidget(bSelectAll);
    ticks->addWidget(bDeselectAll);
    ticks->addWidget(ProgressBar1, 1);
    ticks->addStretch();
    auto *gridSide = new QVBoxLayout;
    gridSide->addWidget(StringGrid1, 1);
    gridSide->addLayout(ticks);

    const QIcon bin = style()->standardIcon(QStyle::SP_TrashIcon);
    // listBox builds one group box with a copy button, a bin button and a memo. It returns the
    // widgets through the pointer-reference parameters, so each call fills the matching members.
    const auto listBox = [&](const QString &title, QPushButton *&copy, const char *copyName,
                             const QString &copyCaption, QPushButton *&clear, const char *clearName,
                             const QString &clearHint, QPlainTextEdit *&memo, const char *memoName) {
        auto *box = new QGroupBox(title, page);
        copy = button(box, copyName, copyCaption);
        clear = named(new QPushButton(bin, QString(), box), clearName);
        clear->setToolTip(clearHint);
        memo = named(new QPlainTextEdit(box), memoName);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(copy, 1);
        buttons->addWidget(clear);
        auto *layout = new QVBoxLayout(box);
        layout->addLayout(buttons);
        layout->addWidget(memo, 1);
        return box;
    };
    auto *lists = new QVBoxLayout;
    lists->addWidget(listBox(QStringLiteral("Select Options (max 10)"), bSelectOptions, "bSelectOptions",
                             QStringLiteral("Select Options"), bClear1, "bClear1",
                             QStringLiteral("Clear Select Options"), mSelectOptions, "mSelectOptions"));
    lists->addWidget(listBox(QStringLiteral("Output Fields (max 150)"), Button1, "Button1",
                             QStringLiteral("Output Fields"), bClear2, "bClear2",
                             QStringLiteral("Clear Output Fields"), mOutputFields, "mOutputFields"),
                     1);

    auto *middle = new QHBoxLayout;
    middle->addLayout(gridSide, 3);
    middle->addLayout(lists, 1);

    auto *partBox = new QGroupBox(QStringLiteral("Part of Code"), page);
    bPOccurs = button(partBox, "bPOccurs", QStringLiteral("ITAB OCCURS"));
    bPTypes = button(partBox, "bPTypes", QStringLiteral("ITAB TYPES"));
    bPSelectOptions = button(partBox, "bPSelectOptions", QStringLiteral("SELECTIONS"));
    bPSelect = button(partBox, "bPSelect", QStringLiteral("SELECT INTO"));
    auto *partLayout = new QHBoxLayout(partBox);
    for (QPushButton *b : {bPOccurs, bPTypes, bPSelectOptions, bPSelect})
        partLayout->addWidget(b);

    auto *fullBox = new QGroupBox(QStringLiteral("Full Source Code"), page);
    bFDelimiterText = button(fullBox, "bFDelimiterText", QStringLiteral("Text File + FTP"));
    bFSAPALV = button(fullBox, "bFSAPALV", QStringLiteral("ALV Grid"));
    bFSAPDisplayOutput = button(fullBox, "bFSAPDisplayOutput", QStringLiteral("Display Output"));
    bFJSON = button(fullBox, "bFJSON", QStringLiteral("JSON"));
    bFHTML = button(fullBox, "bFHTML", QStringLiteral("HTML"));
    auto *fullLayout = new QHBoxLayout(fullBox);
    for (QPushButton *b : {bFDelimiterText, bFSAPALV, bFSAPDisplayOutput, bFJSON, bFHTML})
        fullLayout->addWidget(b);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(partBox);
    bottom->addWidget(fullBox, 1);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);

    // Enter in the dialog means "Get Fields"; no other button takes it over when focused.
    for (QPushButton *b : page->findChildren<QPushButton *>())
        b->setAutoDefault(false);
    // Without autoDefault on the other buttons, focus moving to one of them would not take over
    // Enter.
    bGetFields->setDefault(true);

    connect(bGetFields, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bGetFieldsClick);
    connect(bSelectConnection, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bSelectConnectionClick);
    connect(bSelectAll, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bSelectAllClick);
    connect(bDeselectAll, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bDeselectAllClick);
    connect(bSelectOptions, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bSelectOptionsClick);
    connect(Button1, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::Button1Click);
    connect(bClear1, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bClear1Click);
    connect(bClear2, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bClear2Click);
    connect(bPOccurs, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bPOccursClick);
    connect(bPTypes, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bPTypesClick);
    connect(bPSelectOptions, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bPSelectOptionsClick);
    connect(bPSelect, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bPSelectClick);
    connect(bFSAPALV, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bFSAPALVClick);
    connect(bFSAPDisplayOutput, &QPushButton::clicked, this,
            &TfrmSAPCode_Generator1::bFSAPDisplayOutputClick);
    connect(bFHTML, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bFHTMLClick);
    connect(bFJSON, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bFJSONClick);
    connect(bFDelimiterText, &QPushButton::clicked, this, &TfrmSAPCode_Generator1::bFDelimiterTextClick);
}

// Maps each program kind to its button. nullptr is returned only for a value outside the enum;
// FormShow dereferences the result without checking.
QPushButton *TfrmSAPCode_Generator1::programButton(ProgramKind kind) const
{
    switch (kind) {
    case ProgramKind::AlvGrid:
        return bFSAPALV;
    case ProgramKind::DisplayOutput:
        return bFSAPDisplayOutput;
    case ProgramKind::Html:
        return bFHTML;
    case ProgramKind::Json:
        return bFJSON;
    case ProgramKind::TextFileFtp:
        return bFDelimiterText;
    }
    return nullptr;
}

// --- creation and showing ------------------------------------------------------------------

void TfrmSAPCode_Generator1::FormCreate()
{
    // The core programs are the publisher's public sources, read with the account the
    // defaults file names for them.
    const gateway::Endpoint publisher{session().account().gvGatewayURL, QStringLiteral("QOR"),
                                      session().defaults().gvPublisherUser,
                                      session().defaults().gvPublisherPassword};
    // The download runs on the transport off the UI thread. The completion stores both sources
    // and, if Get Fields was clicked meanwhile, runs the structure program now instead.
    tasks().runGateway(
        session().transport(), kCoreTask,
        [publisher](gateway::Transport &t) {
            return CorePrograms{
                generator::downloadStructureProgram(t, publisher),
                gateway::downloadPublicSource(t, publisher, QStringLiteral("CORE_GET_FUNCTION_MODULE.src"))};
        },
        [this](const CorePrograms &programs) {
            gvSourceGet_Structure = programs.structure;
            gvSourceGet_FunctionModule = programs.functionModule;
            if (m_getFieldsWaiting) {
                m_getFieldsWaiting = false;
                runStructureProgram();
            }
        });
}

void TfrmSAPCode_Generator1::FormShow()
{
    // Every program button is hidden first, so only the kinds offered for gvType are shown, each
    // with the caption offeredPrograms gives.
    for (ProgramKind kind : {ProgramKind::AlvGrid, ProgramKind::DisplayOutput, ProgramKind::Html,
                             ProgramKind::Json, ProgramKind::TextFileFtp})
        programButton(kind)->hide();
    for (const generator::ProgramButton &offered : generator::offeredPrograms(gvType)) {
        programButton(offered.kind)->setText(offered.caption);
        programButton(offered.kind)->show();
    }
    eStructureName->setFocus();
}

// --- the structure's fields ----------------------------------------------------------------

void TfrmSAPCode_Generator1::bGetFieldsClick()
{
    // An empty name stops here with a message; nothing is cleared or downloaded.
    if (eStructureName->text().isEmpty()) {
        session().prompter().info(generator::StructureEmptyMessage.toString());
        eStructureName->setFocus();
        return;
    }
    // Earlier results are cleared even when the run has to wait, so no stale reply remains.
    giABAPResult.clear();
    // The structure program may still be on its way: the fields follow once it is here.
    if (tasks().isBusy(kCoreTask)) {
        // FormCreate's completion handler clears this flag and starts the run.
        m_getFieldsWaiting = true;
        return;
    }
    runStructureProgram();
}

void TfrmSAPCode_Generator1::runStructureProgram()
{
    if (gvSourceGet_Structure.isEmpty()) {
        // Without it there is nothing to run; SAP would only answer an empty program.
        session().prompter().info(QStringLiteral("Structure program not found !!"));
        return;
    }
    // The session's SAP endpoint is used, with its URL replaced by the gateway handed in by
    // runCodeGenerator.
    gateway::Endpoint sap = session().sapEndpoint();
    sap.url = gvSAPGateway;
    tasks().runGateway(
        session().transport(), kFieldsTask,
        [sap, source = gvSourceGet_Structure, structure = eStructureName->text(), caption = caption(),
         core = session().local().gvCoreName, token = gvToken](gateway::Transport &t) {
            RecordedLog log;
            generator::StructureReply reply =
                generator::runStructureProgram(t, log, caption, sap, core, token, source, structure);
            return StructureRun{std::move(reply), log.lines};
        },
        [this](const StructureRun &run) {
            // The recorded log is replayed even for a failed reply; a failure then leaves the grid
            // and giABAPResult untouched.
            for (const QString &line : run.log)
                session().setLog(line);
            if (run.reply.failed)
                return;
            giABAPResult = run.reply.resultLines;
            showFields(giABAPResult);
        });
}

void TfrmSAPCode_Generator1::showFields(const QStringList &resultLines)
{
    // The user's column widths stay; the rows are new.
    const QList<int> widths = StringGrid1->table().columnWidths();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // The grid is filled on a background task that reports into ProgressBar1; the bar is hidden
    // when loading finishes.
    loadTableInBackground(
        tasks(), kGridTask, *StringGrid1->tableModel(),
        [resultLines, widths, scale = session().local().gvScaleFactor](
            TextTable &table, const GridProgress &progress, const CancelToken &) {
            generator::setupFieldGrid(table, scale);
            for (int c = 0; c < widths.size(); ++c)
                table.setColumnWidth(c, widths.at(c));
            generator::loadFieldGrid(resultLines, table, progress);
        },
        progressTo(ProgressBar1), [this] { ProgressBar1->hide(); });
}

void TfrmSAPCode_Generator1::bSelectAllClick()
{
    generator::selectAllFields(StringGrid1->table());
    // The table is changed directly, so the view is refreshed to show the new ticks.
    StringGrid1->refresh();
}

void TfrmSAPCode_Generator1::bDeselectAllClick()
{
    generator::deselectAllFields(StringGrid1->table());
    StringGrid1->refresh();
}

// --- the two lists -------------------------------------------------------------------------

void TfrmSAPCode_Generator1::appendToList(QPlainTextEdit *list, const QStringList &names)
{
    // Each name becomes one line; names already in the list are appended again.
    for (const QString &name : names)
        list->appendPlainText(name);
}

void TfrmSAPCode_Generator1::bSelectOptionsClick()
{
    // Ticked names are taken up to the select-options limit before appending.
    appendToList(mSelectOptions,
                 generator::tickedFieldNames(StringGrid1->table(), generator::SelectOptionsLimit));
}

void TfrmSAPCode_Generator1::Button1Click()
{
    // Same as the select options, with the output-field limit.
    appendToList(mOutputFields,
                 generator::tickedFieldNames(StringGrid1->table(), generator::OutputFieldsLimit));
}

void TfrmSAPCode_Generator1::bClear1Click()
{
    mSelectOptions->clear();
}

void TfrmSAPCode_Generator1::bClear2Click()
{
    mOutputFields->clear();
}

// --- generating ----------------------------------------------------------------------------

generator::GeneratorInput TfrmSAPCode_Generator1::input() const
{
    // Example: "A\nB\n" splits into "A", "B" and an empty string, and the empty tail is dropped.
    // An empty memo gives one empty string, which is also dropped, leaving an empty list.
    const auto lines = [](const QPlainTextEdit *memo) {
        QStringList list = memo->toPlainText().split(u'\n');
        // A memo that ends with a line break holds no further line.
        if (!list.isEmpty() && list.last().isEmpty())
            list.removeLast();
        return list;
    };
    // Order: structure name, program type, grid fields, select options, output fields.
    return {eStructureName->text(), gvType, generator::FieldTable::fromGrid(StringGrid1->table()),
            lines(mSelectOptions), lines(mOutputFields)};
}

void TfrmSAPCode_Generator1::handBack(const generator::GeneratedCode &code)
{
    // On failure the message is shown and the screen stays open. On success the log is written,
    // the lines are appended to giReturn, and the screen closes.
    if (!code.ok()) {
        session().prompter().info(code.message);
        return;
    }
    for (const QString &line : code.log)
        session().setLog(line);
    giReturn += code.lines;
    bCloseClick();
}

void TfrmSAPCode_Generator1::generateFragment(Fragment fragment)
{
    handBack(generator::generateFragment(fragment, input()));
}

void TfrmSAPCode_Generator1::generateProgram(ProgramKind kind)
{
    const generator::GeneratorInput values = input();
    // What the program needs of the screen is checked before anything is downloaded.
    const generator::GeneratedCode check = generator::generateProgram(kind, values, {});
    // A failed check is shown through handBack and no libraries are downloaded.
    if (!check.ok()) {
        handBack(check);
        return;
    }
    const gateway::Endpoint endpoint = session().gatewayEndpoint();
    // The input captured at click time is used again after the download, so edits made while it
    // runs do not reach the program.
    tasks().runGateway(
        session().transport(), kLibraryTask,
        [endpoint, files = generator::libraryFiles(kind)](gateway::Transport &t) {
            return generator::downloadLibraries(t, endpoint, files);
        },
        [this, kind, values](const generator::LibraryTexts &texts) {
            // Generated again, now with the downloaded texts, which the layouts place in the
            // program.
            handBack(generator::generateProgram(kind, values, texts));
        });
}

void TfrmSAPCode_Generator1::bPOccursClick()
{
    // Fragments need no libraries and are generated on the spot.
    generateFragment(Fragment::ItabOccurs);
}

void TfrmSAPCode_Generator1::bPTypesClick()
{
    generateFragment(Fragment::Types);
}

void TfrmSAPCode_Generator1::bPSelectOptionsClick()
{
    generateFragment(Fragment::SelectionScreen);
}

void TfrmSAPCode_Generator1::bPSelectClick()
{
    generateFragment(Fragment::SelectInto);
}

void TfrmSAPCode_Generator1::bFSAPALVClick()
{
    // Each full-program button goes through the same check, download and generate path.
    generateProgram(ProgramKind::AlvGrid);
}

void TfrmSAPCode_Generator1::bFSAPDisplayOutputClick()
{
    generateProgram(ProgramKind::DisplayOutput);
}

void TfrmSAPCode_Generator1::bFHTMLClick()
{
    generateProgram(ProgramKind::Html);
}

void TfrmSAPCode_Generator1::bFJSONClick()
{
    generateProgram(ProgramKind::Json);
}

void TfrmSAPCode_Generator1::bFDelimiterTextClick()
{
    generateProgram(ProgramKind::TextFileFtp);
}

// --- opening from the editor ---------------------------------------------------------------

QStringList runCodeGenerator(Session &session, QWidget *parent, const QString &programType,
                             const QString &sapGateway, const QString &token)
{
    // The screen is parented to the dialog and dies with it when this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("dlgSAPCode_Generator1"));
    dialog.setWindowTitle(generator::GeneratorCaption.toString());
    auto *screen = new TfrmSAPCode_Generator1(session, &dialog);
    auto *layout = new QVBoxLayout(&dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
    // These are set after construction; FormShow reads gvType, and the Get Fields run reads the
    // gateway and the token.
    screen->gvType = programType;
    screen->gvSAPGateway = sapGateway;
    screen->gvToken = token;
    // A close request from the screen accepts the dialog, which ends exec.
    QObject::connect(screen, &ToolScreen::closeRequested, &dialog, &QDialog::accept);
    dialog.resize(1180, 720);
    screen->FormShow();
    // Modal: the function returns only after the dialog closes, and giReturn is copied out before
    // the dialog and screen are destroyed.
    dialog.exec();
    // Closing the dialog drops whatever the screen was still waiting for.
    return screen->giReturn;
}

} // namespace kivo
