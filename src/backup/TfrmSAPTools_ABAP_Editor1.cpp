/*
 * Builds a read-only workbench for one program's transfer text and drives it. loadABAPSource2
 * parses the text into m_text. loadABAPObject then builds m_tree from it and fills the object
 * tree, the main source, the title and attribute panels, and the dictionary table list. A
 * double-click on a tree node picks a page by its parent node's text, fills that page and searches
 * for the node's name. SearchText puts the hits from backup::searchWorkbench into sgFindResult,
 * and clicking a hit opens its source or screen flow logic at the hit's line. Tree, search and
 * pages all read m_text and m_tree, so each call after a new load works on the new text.
 * CollapsiblePanel is a checkable header button that shows or hides one content widget.
 */
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"

#include "src/backup/BackupScreenParts.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/SourceFindDialog.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

using format::TransferSection;

namespace {

// Double-clicking a child of one of these parents only searches for its name and opens the first
// hit. Both spellings are listed because QStringList::contains matches whole strings exactly.
const QStringList kSearchOnlyParents = {
    QStringLiteral("Subroutines"), QStringLiteral("Dict.Structures"), QStringLiteral("Dictionary Structures"),
    QStringLiteral("Types"),       QStringLiteral("Type Groups"),     QStringLiteral("Fields"),
    QStringLiteral("Macros"),      QStringLiteral("Events"),          QStringLiteral("PBO Module"),
    QStringLiteral("PAI Module"),  QStringLiteral("PBO Modules"),     QStringLiteral("PAI Modules")};

QLineEdit *readOnlyField(QWidget *parent, const char *name)
{
    QLineEdit *field = lineEdit(parent, name);
    field->setReadOnly(true);
    return field;
}

// A combo box that shows its entry but cannot be changed, without the greyed look.
QComboBox *readOnlyCombo(QWidget *parent, const char *name, const QStringList &entries)
{
    auto *combo = named(new QComboBox(parent), name);
    combo->addItems(entries);
    combo->setFocusPolicy(Qt::NoFocus);
    // The widget stays enabled, so it isn't greyed out, but with no focus and no mouse events
    // neither keys nor clicks change the entry.
    combo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return combo;
}

QCheckBox *readOnlyFlag(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    box->setFocusPolicy(Qt::NoFocus);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    return box;
}

QGroupBox *hiddenPanel(QWidget *parent, const char *name, const QString &title)
{
    auto *panel = named(new QGroupBox(title, parent), name);
    panel->hide();
    return panel;
}

TextTableView *gridView(QWidget *parent, const char *name)
{
    auto *view = named(new TextTableView(parent), name);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return view;
}

GridShape tablesShape()
{
    // Two columns 120 and 200 units wide, with headers.
    return {2, {120, 200}, {QStringLiteral("Names"), QStringLiteral("Description")}};
}

// 45 columns of 30 units; the name, text and field-name columns wider.
GridShape elementsShape()
{
    QList<int> units(45, 30);
    // The indexes are 0-based: columns 1, 31, 32 and 39 get 200 units and column 20 gets 80.
    for (int wide : {1, 31, 32, 39})
        units[wide] = 200;
    units[20] = 80;
    return {45, units, {}};
}

void setFlag(QCheckBox *box, const std::optional<bool> &value)
{
    // An absent value leaves the box unchanged, so showAttributes overwrites only what the record
    // provides. setField below works the same way.
    if (value)
        box->setChecked(*value);
}

void setField(QLineEdit *field, const std::optional<QString> &value)
{
    if (value)
        field->setText(*value);
}

} // namespace

// --- CollapsiblePanel ------------------------------------------------------------------------

CollapsiblePanel::CollapsiblePanel(const QString &title, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_header(new QPushButton(this))
    , m_content(content)
    , m_title(title)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_header->setCheckable(true);
    m_header->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
    layout->addWidget(m_header);
    // Reparenting makes the panel own the content widget, so it is deleted with the panel.
    content->setParent(this);
    layout->addWidget(content, 1);
    // setExpanded calls setChecked, which emits toggled only when the state really changes, so
    // this connection can't loop.
    connect(m_header, &QPushButton::toggled, this, [this](bool on) { setExpanded(on); });
    // The header starts unchecked, so setChecked(false) emits nothing; the call is still needed to
    // hide the content and set the header's text.
    setExpanded(false);
}

bool CollapsiblePanel::isExpanded() const
{
    return m_header->isChecked();
}

void CollapsiblePanel::setExpanded(bool expanded)
{
    m_header->setChecked(expanded);
    m_content->setVisible(expanded);
    // A down-pointing triangle marks an open panel and a right-pointing one a closed panel.
    m_header->setText((expanded ? QStringLiteral("\u25BE ") : QStringLiteral("\u25B8 ")) + m_title);
}

// --- TfrmSAPTools_ABAP_Editor1 ---------------------------------------------------------------

TfrmSAPTools_ABAP_Editor1::TfrmSAPTools_ABAP_Editor1(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("fSAPTools_ABAP_Editor1"));
    setWindowTitle(QStringLiteral("ABAP Editor"));
    // Every source view built by sourceView shares this one find dialog through
    // installFindShortcut.
    FindDialog1 = new SourceFindDialog(session.prompter(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *vertical = new QSplitter(Qt::Vertical, this);
    auto *horizontal = new QSplitter(Qt::Horizontal, vertical);

    auto *left = new QWidget(horizontal);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(new QLabel(QStringLiteral("Object"), left));
    trObjectTree = named(new QTreeWidget(left), "trObjectTree");
    trObjectTree->setHeaderHidden(true);
    // Long include and function names scroll sideways instead of being cut short.
    trObjectTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    trObjectTree->header()->setStretchLastSection(false);
    leftLayout->addWidget(trObjectTree, 1);
    // buildTitles and buildAttributes create the fields and assign their members, so those members
    // exist once the panels are constructed.
    pTitles = named(new CollapsiblePanel(QStringLiteral("Titles"), buildTitles(), left), "pTitles");
    pAttributes =
        named(new CollapsiblePanel(QStringLiteral("Attributes"), buildAttributes(), left), "pAttributes");
    leftLayout->addWidget(pTitles);
    leftLayout->addWidget(pAttributes);

    pcObject = named(new QTabWidget(horizontal), "pcObject");
    pcObject->addTab(buildSourcePage(), QStringLiteral("Source Code"));
    pcObject->addTab(buildScreenPage(), QStringLiteral("Screen"));
    // buildGridPage writes the new field and grid into AttSTATUS and StringGrid2 through its
    // reference parameters.
    pcObject->addTab(buildGridPage("AttSTATUS", AttSTATUS, "StringGrid2", StringGrid2),
                     QStringLiteral("GUI Status"));
    pcObject->addTab(buildGridPage("AttTITLE", AttTITLE, "StringGrid3", StringGrid3),
                     QStringLiteral("GUI Title"));
    pcObject->addTab(buildDictionaryPage(), QStringLiteral("ABAP Dictionary"));
    horizontal->addWidget(left);
    horizontal->addWidget(pcObject);
    horizontal->setStretchFactor(0, 1);
    horizontal->setStretchFactor(1, 3);
    horizontal->setSizes({210, 510}); // room for include and screen names in the tree

    pFindResult = named(new CollapsiblePanel(QStringLiteral("Find Result"), buildFindResult(), vertical),
                        "pFindResult");
    vertical->addWidget(horizontal);
    vertical->addWidget(pFindResult);
    vertical->setStretchFactor(0, 3);
    vertical->setStretchFactor(1, 1);
    layout->addWidget(vertical);

    connect(trObjectTree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { trObjectTreeDblClick(item); });
    connect(sgFindResult, &QTableView::clicked, this, [this](const QModelIndex &index) {
        sgFindResultClick(sgFindResult->tableModel()->tableRow(index));
    });
    connect(sgTables, &QTableView::clicked, this,
            [this](const QModelIndex &index) { sgTablesClick(sgTables->tableModel()->tableRow(index)); });
    connect(bFind, &QPushButton::clicked, this, [this] { bFindClick(); });
    connect(eFind, &QLineEdit::returnPressed, this, [this] { bFindClick(); });
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildTitles()
{
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    ProgramTitle = readOnlyField(panel, "ProgramTitle");
    AttRLOAD = readOnlyField(panel, "AttRLOAD");
    AttCDAT = readOnlyField(panel, "AttCDAT");
    AttCNAM = readOnlyField(panel, "AttCNAM");
    AttUDAT = readOnlyField(panel, "AttUDAT");
    AttUNAM = readOnlyField(panel, "AttUNAM");
    // Puts two widgets side by side so that a date and a name share one form row.
    const auto pair = [panel](QWidget *a, QWidget *b) {
        auto *row = new QWidget(panel);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(a);
        h->addWidget(b);
        return row;
    };
    form->addRow(QStringLiteral("Title"), ProgramTitle);
    form->addRow(QStringLiteral("Original language"), AttRLOAD);
    form->addRow(QStringLiteral("Created"), pair(AttCDAT, AttCNAM));
    form->addRow(QStringLiteral("Last changed by"), pair(AttUDAT, AttUNAM));
    return panel;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildAttributes()
{
    auto *panel = new QWidget;
    auto *form = new QFormLayout(panel);
    AttSUBC = readOnlyCombo(panel, "AttSUBC", backup::programTypeNames());
    AttRSTAT = readOnlyCombo(panel, "AttRSTAT", backup::programStatusNames());
    // Editable so that showAttributes can show a status text that is not among the entries with
    // setEditText; the read-only line edit still blocks typing.
    AttRSTAT->setEditable(true);
    AttRSTAT->lineEdit()->setReadOnly(true);
    AttSECU = readOnlyField(panel, "AttSECU");
    AttDEVCLASS = readOnlyField(panel, "AttDEVCLASS");
    AttLDBNAME = readOnlyField(panel, "AttLDBNAME");
    AttTYPE = readOnlyField(panel, "AttTYPE");
    AttEDTX = readOnlyFlag(panel, "AttEDTX", QStringLiteral("Editor lock"));
    AttUCCHECK = readOnlyFlag(panel, "AttUCCHECK", QStringLiteral("Unicode check active"));
    AttFIXPT = readOnlyFlag(panel, "AttFIXPT", QStringLiteral("Fixed point aritmetic"));
    AttSTARTUP = readOnlyFlag(panel, "AttSTARTUP", QStringLiteral("Start using variant"));
    form->addRow(QStringLiteral("Types"), AttSUBC);
    form->addRow(QStringLiteral("Status"), AttRSTAT);
    form->addRow(QStringLiteral("Authorization Group"), AttSECU);
    form->addRow(QStringLiteral("Package"), AttDEVCLASS);
    form->addRow(QStringLiteral("Logical database"), AttLDBNAME);
    form->addRow(QStringLiteral("Selection screen"), AttTYPE);
    form->addRow(AttEDTX);
    form->addRow(AttUCCHECK);
    form->addRow(AttFIXPT);
    form->addRow(AttSTARTUP);
    return panel;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildSourcePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    mEditor = sourceView(page, "mEditor");
    StatusPanel0 = named(new QLabel(page), "StatusPanel0");
    layout->addWidget(mEditor, 1);
    layout->addWidget(StatusPanel0);
    showCaret(1, 1);
    return page;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildScreenPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *top = new QFormLayout;
    AttDYNNUMB = readOnlyField(page, "AttDYNNUMB");
    top->addRow(QStringLiteral("Screen number"), AttDYNNUMB);
    layout->addLayout(top);

    pcScreen = named(new QTabWidget(page), "pcScreen");
    auto *attributes = new QWidget;
    auto *form = new QFormLayout(attributes);
    ScrDescription = readOnlyField(attributes, "ScrDescription");
    ScrLanguage = readOnlyField(attributes, "ScrLanguage");
    ScrLastChanged = readOnlyField(attributes, "ScrLastChanged");
    ScrNextScreen = readOnlyField(attributes, "ScrNextScreen");
    ScrCursorPosition = readOnlyField(attributes, "ScrCursorPosition");
    ScrScreenGroup = readOnlyField(attributes, "ScrScreenGroup");
    ScrLinesColumns = readOnlyField(attributes, "ScrLinesColumns");
    ScrMaintenance = readOnlyField(attributes, "ScrMaintenance");
    form->addRow(QStringLiteral("Short description"), ScrDescription);
    form->addRow(QStringLiteral("Original language"), ScrLanguage);
    form->addRow(QStringLiteral("Last changed on/by"), ScrLastChanged);
    form->addRow(QStringLiteral("Next screen"), ScrNextScreen);
    form->addRow(QStringLiteral("Cursor position"), ScrCursorPosition);
    form->addRow(QStringLiteral("Screen group"), ScrScreenGroup);
    form->addRow(QStringLiteral("Lines/Columns occupied"), ScrLinesColumns);
    form->addRow(QStringLiteral("Lines/Columns maintenance"), ScrMaintenance);
    // The screen's type and settings are not in the transfer text's screen header; the panel
    // waits hidden until they are.
    pScreenTypeSetting =
        hiddenPanel(attributes, "pScreenTypeSetting", QStringLiteral("Screen Type and Setting"));
    form->addRow(pScreenTypeSetting);
    pcScreen->addTab(attributes, QStringLiteral("Attributes"));

    auto *elements = new QWidget;
    auto *elementsLayout = new QVBoxLayout(elements);
    elementsLayout->addWidget(new QLabel(QStringLiteral("Original Element"), elements));
    StringGrid1 = gridView(elements, "StringGrid1");
    elementsLayout->addWidget(StringGrid1, 1);
    pScreenElement = hiddenPanel(elements, "pScreenElement", QStringLiteral("Screen Element"));
    elementsLayout->addWidget(pScreenElement);
    pcScreen->addTab(elements, QStringLiteral("Element List"));

    // Made without a parent; addTab reparents it to pcScreen.
    mFlowLogic = sourceView(nullptr, "mFlowLogic");
    pcScreen->addTab(mFlowLogic, QStringLiteral("Flow Logic"));
    layout->addWidget(pcScreen, 1);
    return page;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildGridPage(const char *fieldName, QLineEdit *&field,
                                                  const char *gridName, TextTableView *&grid)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    field = readOnlyField(page, fieldName);
    field->setMaximumWidth(300);
    grid = gridView(page, gridName);
    layout->addWidget(field);
    layout->addWidget(grid, 1);
    return page;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildDictionaryPage()
{
    // Made without a parent; the caller's addTab reparents it.
    auto *page = new QSplitter(Qt::Horizontal);
    sgTables = gridView(page, "sgTables");
    sgTables->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With no rows, the table list first shows just its header.
    showGridRows(sgTables, scale(), tablesShape(), {});
    auto *detail = new QWidget(page);
    auto *detailLayout = new QVBoxLayout(detail);
    detailLayout->setContentsMargins(0, 0, 0, 0);
    sgTablesDetail = gridView(detail, "sgTablesDetail");
    detailLayout->addWidget(sgTablesDetail, 1);
    // The view is read-only: nothing to copy from or paste into yet.
    auto *buttons = new QHBoxLayout;
    cbMultiSelect = named(new QCheckBox(QStringLiteral("Multi Select"), detail), "cbMultiSelect");
    bCopy = button(detail, "bCopy", QStringLiteral("Copy"));
    bPaste = button(detail, "bPaste", QStringLiteral("Paste"));
    for (QWidget *inactive : std::initializer_list<QWidget *>{cbMultiSelect, bCopy, bPaste})
        inactive->setEnabled(false);
    buttons->addWidget(cbMultiSelect);
    buttons->addStretch(1);
    buttons->addWidget(bCopy);
    buttons->addWidget(bPaste);
    detailLayout->addLayout(buttons);
    page->addWidget(sgTables);
    page->addWidget(detail);
    page->setStretchFactor(1, 2);
    return page;
}

QWidget *TfrmSAPTools_ABAP_Editor1::buildFindResult()
{
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Keyword"), panel));
    eFind = lineEdit(panel, "eFind");
    bFind = button(panel, "bFind", QStringLiteral("Find Word"));
    cbZYProgram = named(new QCheckBox(QStringLiteral("Z / Y Program Only"), panel), "cbZYProgram");
    bar->addWidget(eFind, 1);
    bar->addWidget(bFind);
    bar->addWidget(cbZYProgram);
    layout->addLayout(bar);
    sgFindResult = gridView(panel, "sgFindResult");
    sgFindResult->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(sgFindResult, 1);
    return panel;
}

// A read-only ABAP view: its caret in the status bar, Ctrl+F for the find dialog.
CodeEditor *TfrmSAPTools_ABAP_Editor1::sourceView(QWidget *parent, const char *name)
{
    auto *view = named(new CodeEditor(CodeEditor::Language::Abap, parent), name);
    view->setReadOnlyView(true);
    connect(view, &CodeEditor::caretMoved, this, [this](int line, int column) { showCaret(line, column); });
    installFindShortcut(view, FindDialog1);
    return view;
}

double TfrmSAPTools_ABAP_Editor1::scale() const
{
    return screenScale(m_session);
}

void TfrmSAPTools_ABAP_Editor1::showCaret(int line, int column)
{
    // %3d pads each number to three characters, so the text keeps its width as numbers grow.
    StatusPanel0->setText(QString::asprintf("Line: %3d   Col: %3d", line, column));
}

// --- loading ------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Editor1::loadABAPSource2(const QString &text)
{
    // The whole previous text is replaced, and loadABAPObject rebuilds everything from the new
    // one.
    m_text = format::TransferText::fromText(text);
    loadABAPObject();
}

QTreeWidgetItem *TfrmSAPTools_ABAP_Editor1::addTreeNode(QTreeWidgetItem *parent, const QString &text)
{
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trObjectTree);
    item->setText(0, text);
    item->setToolTip(0, text);
    return item;
}

void TfrmSAPTools_ABAP_Editor1::loadABAPObject()
{
    for (QLineEdit *field : {ProgramTitle, AttRLOAD, AttCDAT, AttCNAM, AttUDAT, AttUNAM, AttDEVCLASS})
        field->clear();
    // A text without a main program must not go on showing the previous one's source.
    mEditor->setSourceText({});
    mEditor->setCaretLine(1);

    // The tree is kept in m_tree because SearchText passes it to backup::searchWorkbench.
    m_tree = backup::buildObjectTree(m_text);
    trObjectTree->clear();
    QString shownProgram;
    // Only three levels are added: roots, their children and grandchildren.
    for (const backup::ObjectTreeNode &root : std::as_const(m_tree.roots)) {
        QTreeWidgetItem *first = addTreeNode(nullptr, root.text);
        // The last root with text is the one whose source is shown; with roots "A" and "B", B's
        // source is shown.
        if (!root.text.isEmpty())
            shownProgram = root.text;
        for (const backup::ObjectTreeNode &child : root.children) {
            QTreeWidgetItem *second = addTreeNode(first, child.text);
            for (const backup::ObjectTreeNode &grandchild : child.children)
                addTreeNode(second, grandchild.text);
        }
    }
    if (!shownProgram.isEmpty())
        showSource(shownProgram);
    if (trObjectTree->topLevelItemCount() > 0)
        trObjectTree->topLevelItem(0)->setExpanded(true);

    const QStringList &titles = m_text.lines(TransferSection::SourceTitle);
    if (!titles.isEmpty())
        ProgramTitle->setText(format::transferField(format::transferFields(titles.first()), 2));
    const QStringList &attributes = m_text.lines(TransferSection::SourceAttribute);
    // false marks the main program's own attributes; a chosen include or the main program opened
    // from the tree passes true.
    if (!attributes.isEmpty())
        showAttributes(format::transferFields(attributes.first()), false);

    showGridRows(sgTables, scale(), tablesShape(), backup::tableList(m_text));
}

void TfrmSAPTools_ABAP_Editor1::showSource(const QString &progname)
{
    mEditor->setSourceText(backup::filterSourceCode(m_text, progname));
    mEditor->setCaretLine(1);
}

void TfrmSAPTools_ABAP_Editor1::showAttributes(const QStringList &fields, bool chosenInclude)
{
    const backup::ProgramAttributes a = backup::readProgramAttributes(fields, chosenInclude);
    setField(AttRLOAD, a.language);
    setField(AttCDAT, a.createdOn);
    setField(AttCNAM, a.createdBy);
    setField(AttUDAT, a.changedOn);
    setField(AttUNAM, a.changedBy);
    if (a.type)
        AttSUBC->setCurrentIndex(*a.type - 1);
    if (a.statusIndex)
        AttRSTAT->setCurrentIndex(*a.statusIndex - 1);
    else if (a.statusText)
        AttRSTAT->setEditText(*a.statusText);
    setField(AttSECU, a.authorizationGroup);
    setField(AttLDBNAME, a.logicalDatabase);
    setField(AttTYPE, a.selectionScreen);
    setFlag(AttEDTX, a.editorLock);
    setFlag(AttUCCHECK, a.unicodeCheck);
    setFlag(AttFIXPT, a.fixedPointArithmetic);
    setFlag(AttSTARTUP, a.startUsingVariant);
}

void TfrmSAPTools_ABAP_Editor1::showMainProgram()
{
    pcObject->setCurrentIndex(SourcePage);
    showSource(gvProgname());
    if (const auto fields = backup::filterSourceCodeAtt(m_text, gvProgname()))
        showAttributes(*fields, true);
}

// --- tree ---------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Editor1::trObjectTreeDblClick(QTreeWidgetItem *node)
{
    // Null nodes and nodes without text are ignored.
    if (!node || node->text(0).isEmpty())
        return;
    const QString text = node->text(0);
    const QString parent = node->parent() ? node->parent()->text(0) : QString();
    // Every branch leaves the node's text in eFind, the fallback to the main program included.
    eFind->setText(text);
    // The Includes and Screens branches match any parent text that contains the word; the GUI
    // Status, GUI Title and Function Modules branches need the exact text.
    if (parent.contains(u"Includes")) {
        showSource(text);
        if (const auto fields = backup::filterSourceCodeAtt(m_text, text))
            showAttributes(*fields, true);
        pcObject->setCurrentIndex(SourcePage);
        SearchText(text);
    } else if (parent.contains(u"Screens")) {
        GenerateScreen(text);
        pcObject->setCurrentIndex(ScreenPage);
        AttDYNNUMB->setText(text);
        SearchText(text);
    } else if (parent == u"GUI Status") {
        GenerateStatus(text);
        pcObject->setCurrentIndex(StatusPage);
        AttSTATUS->setText(text);
        SearchText(text);
    } else if (parent == u"GUI Title") {
        GenerateTitle(text);
        pcObject->setCurrentIndex(TitlePage);
        AttTITLE->setText(text);
        SearchText(text);
    } else if (parent == u"Function Modules") {
        // A function module is shown through the program that functionToProgram maps it to.
        showSource(backup::functionToProgram(m_text, text));
        pcObject->setCurrentIndex(SourcePage);
        SearchText(text);
    } else if (kSearchOnlyParents.contains(parent)) {
        searchAndOpenFirst(text);
    } else {
        // Anything else, root nodes included (their parent text is empty), shows the main program
        // and its attributes.
        showMainProgram();
    }
}

void TfrmSAPTools_ABAP_Editor1::searchAndOpenFirst(const QString &text)
{
    SearchText(text);
    // A row count below 2 means only the header row is there, so there is no hit to open.
    if (sgFindResult->table().rowCount() < 2)
        return;
    sgFindResult->setCurrentTableRow(1);
    sgFindResultClick(1);
}

// --- search -------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Editor1::bFindClick()
{
    SearchText(eFind->text());
}

void TfrmSAPTools_ABAP_Editor1::SearchText(const QString &word)
{
    const QList<backup::WorkbenchHit> hits =
        backup::searchWorkbench(m_text, m_tree, word, cbZYProgram->isChecked());
    QList<QStringList> rows;
    rows.reserve(hits.size());
    for (const backup::WorkbenchHit &hit : hits)
        rows.append(QStringList{QString::number(hit.line), hit.kind, hit.name, hit.text});
    showGridRows(
        sgFindResult, scale(),
        {4,
         {40, 90, 150, 500},
         {QStringLiteral("Line"), QStringLiteral("ID"), QStringLiteral("Object"), QStringLiteral("Text")}},
        rows);
    widenColumnToContents(sgFindResult, 2); // object names longer than the column
    // The result panel is opened after every search, even one with no hits.
    pFindResult->setExpanded(true);
}

void TfrmSAPTools_ABAP_Editor1::sgFindResultClick(int row)
{
    if (row < 1)
        return;
    const TextTable &grid = sgFindResult->table();
    bool isNumber = false;
    // Rows whose line cell isn't a number are ignored.
    const int line = grid.text(row, 0).toInt(&isNumber);
    if (!isNumber)
        return;
    const QString kind = grid.text(row, 1);
    const QString name = grid.text(row, 2);
    // Any kind other than "Source Code" is treated as a hit in screen flow logic.
    if (kind == u"Source Code") {
        pcObject->setCurrentIndex(SourcePage);
        showSource(name);
        mEditor->selectLineText(line + 1);
    } else {
        pcObject->setCurrentIndex(ScreenPage);
        // Tab 2 of pcScreen is Flow Logic, after Attributes (0) and Element List (1).
        pcScreen->setCurrentIndex(2);
        GenerateScreen(name);
        mFlowLogic->selectLineText(line + 1);
    }
}

// --- pages --------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Editor1::GenerateScreen(const QString &screen)
{
    const backup::ScreenAttributes s = backup::screenAttributes(m_text, screen);
    // If a section is missing, its fields keep the values of the screen shown before.
    if (!m_text.lines(TransferSection::ScreensDescription).isEmpty()) {
        ScrDescription->setText(s.description);
        ScrLanguage->setText(s.language);
    }
    if (!m_text.lines(TransferSection::Screens).isEmpty()) {
        ScrNextScreen->setText(s.nextScreen);
        ScrScreenGroup->setText(s.screenGroup);
        ScrLinesColumns->setText(s.linesOccupied + QStringLiteral(" / ") + s.columnsOccupied);
        ScrMaintenance->setText(s.linesMaintenance + QStringLiteral(" / ") + s.columnsMaintenance);
        ScrCursorPosition->setText(s.cursorPosition);
        ScrLastChanged->setText(s.lastChangedOn + QStringLiteral(" / ") + s.lastChangedBy);
    }
    mFlowLogic->setSourceText(backup::filterFlowLogic(m_text, screen));
    // Without an elements section, StringGrid1 keeps its previous rows.
    if (m_text.lines(TransferSection::ScreensElements).isEmpty())
        return;
    showGridRows(StringGrid1, scale(), elementsShape(), backup::screenElements(m_text, screen), 1);
}

void TfrmSAPTools_ABAP_Editor1::GenerateStatus(const QString &statusName)
{
    if (m_text.lines(TransferSection::StatusFunctionKeys).isEmpty())
        return;
    // 25 columns of 100 units each, except the first two, which are 25 units.
    QList<int> units(25, 100);
    units[0] = units[1] = 25;
    showGridRows(StringGrid2, scale(), {25, units, {}}, backup::statusFunctionKeys(m_text, statusName), 1);
}

void TfrmSAPTools_ABAP_Editor1::GenerateTitle(const QString &titleName)
{
    if (m_text.lines(TransferSection::MenuText).isEmpty())
        return;
    showGridRows(StringGrid3, scale(), {3, {25, 100, 500}, {}}, backup::titleTexts(m_text, titleName), 1);
}

void TfrmSAPTools_ABAP_Editor1::sgTablesClick(int row)
{
    if (row < 1)
        return;
    const QString table = sgTables->table().text(row, 0);
    const QList<QStringList> rows = backup::tableFields(m_text, table);
    int columns = 0;
    // The detail grid is as wide as the longest row: rows of 3 and 5 cells give 5 columns.
    for (const QStringList &r : rows)
        columns = std::max(columns, int(r.size()));
    // As wide as the first field line's cell; one character at least, so no column vanishes.
    QList<int> units(columns, 30);
    for (int c = 0; c < columns && !rows.isEmpty(); ++c)
        units[c] = int(30 * std::max<qsizetype>(rows.first().value(c).size(), 1));
    showGridRows(sgTablesDetail, scale(), {columns, units, {}}, rows);
    eFind->setText(table);
    // The table name is then searched for, as if it had been typed into eFind.
    SearchText(table);
}

} // namespace kivo
