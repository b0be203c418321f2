/*
 * Builds and runs the editor screen for a web design: a Configuration tab with parameter fields, a
 * menu page and home and login HTML pages, plus upload, test run and local-copy commands. The menu
 * lives in a MenuTree (m_menu), and showMenu rebuilds the MenuTreeWidget from it. While the screen
 * itself changes the view, m_mirroring is set so that the view's signals do not write back into
 * m_menu. Selecting an item fills the item panel from its data list, and Set Data writes the panel
 * back. design() gathers the widgets into a WebDesign that prepareFile writes out; readDocument
 * goes the other way after prepareLoad has reset the fields. Uploads run as background tasks that
 * capture their inputs when started and re-enable their buttons in the completion callback.
 */
#include "src/webdesigner/TfrmSWFDesigner1.h"

#include "src/connections/ConnectionActions.h"
#include "src/format/DocumentValues.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/DocumentKind.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/CodeEditor.h"
#include "src/ui/UiUtilities.h"
#include "src/ui/Widgets.h"
#include "src/util/LocalTextFile.h"
#include "src/webdesigner/DesignUpload.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

using webdesigner::MenuDrop;
using webdesigner::MenuNodeId;
using webdesigner::noMenuNode;

namespace {

// Maximum lengths of the screen's line edits; kNameLength limits the file name field.
constexpr int kFieldLength = 100;
constexpr int kPasswordLength = 50;
constexpr int kNameLength = 32;
// Purpose labels passed to the task runner, one for each kind of background request.
const QString uploadPurpose = QStringLiteral("upload");
const QString sourcePurpose = QStringLiteral("source upload");
const QString tokenPurpose = QStringLiteral("token");
// The framework URL that a new screen and each load start from. localGateway is only the starting
// gateway of a load, since a new screen takes the default gateway.
const QString localFramework = QStringLiteral("http://localhost/qor/swf/01");
const QString localGateway = QStringLiteral("localhost");
const QString localCopyTitle = QStringLiteral("DIZ Aza Zezovozor");
// localCopyExtension is added to the path on save and removed from the design name on load.
const QString localCopyFilter = QStringLiteral("SWF (*.swf)");
const QString localCopyExtension = QStringLiteral(".swf");
// Each tree item stores its MenuNodeId under this role in column 0, so a view item leads back to
// its model node.
constexpr int nodeRole = Qt::UserRole;

MenuNodeId nodeOf(const QTreeWidgetItem *item)
{
    // A null item, as when nothing is current, gives noMenuNode.
    return item ? item->data(0, nodeRole).toInt() : noMenuNode;
}

// A value with its "Default" button on one row.
QWidget *withButton(QWidget *field, QPushButton *button, QPushButton *second = nullptr)
{
    // The row takes the field's current parent, and the field and buttons are reparented into it;
    // the field gets stretch 1, so the buttons keep their size.
    auto *row = new QWidget(field->parentWidget());
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    field->setParent(row);
    layout->addWidget(field, 1);
    button->setParent(row);
    layout->addWidget(button);
    if (second) {
        second->setParent(row);
        layout->addWidget(second);
    }
    return row;
}

} // namespace

// --- the tree view ---------------------------------------------------------------------------

MenuTreeWidget::MenuTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove lets the view start drags and show the drop indicator; dropEvent below keeps
    // the view from moving items itself.
    setDragDropMode(QAbstractItemView::InternalMove);
    // Captions are edited in place with the edit key or a click on an already selected item; the
    // screen's itemChanged handler copies the edit into the model.
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

void MenuTreeWidget::dropEvent(QDropEvent *event)
{
    // The dragged item is taken to be the view's current item.
    const MenuNodeId dragged = nodeOf(currentItem());
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    // The drop is the screen's to carry out; the view never moves items itself.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The indicator position computed during the drag decides which kind of drop is requested.
    switch (dropIndicatorPosition()) {
    case QAbstractItemView::OnItem:
        emit dropRequested(dragged, nodeOf(target), MenuDrop::OnItem);
        break;
    case QAbstractItemView::AboveItem:
        emit dropRequested(dragged, nodeOf(target), MenuDrop::InFront);
        break;
    case QAbstractItemView::OnViewport:
        emit dropRequested(dragged, noMenuNode, MenuDrop::EmptySpace);
        break;
    // A drop below an item emits nothing, so the menu stays as it was.
    case QAbstractItemView::BelowItem:
        break;
    }
}

// --- the screen -------------------------------------------------------------------------------

TfrmSWFDesigner1::TfrmSWFDesigner1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::SwfDesigner), parent)
    , openBrowser([](const QString &address) { return runProgram(address); })
    , objectPicker([this](const QString &location, const QString &folder) {
        // Both callbacks are members: openBrowser is used for a test run, and objectPicker for
        // choosing a connection or a source.
        return chooseObject(location, folder, true, false).name;
    })
{
    eFileName->setMaxLength(kNameLength);
    tsConfiguration = named(new QWidget(PageControl1), "tsConfiguration");
    auto *layout = new QVBoxLayout(tsConfiguration);
    // The command row goes first, into the QVBoxLayout just created, because buildCommandRow adds
    // itself through page->layout().
    buildCommandRow(tsConfiguration);
    pcConfiguration = named(new QTabWidget(tsConfiguration), "pcConfiguration");
    pcConfiguration->addTab(buildParametersPage(), QStringLiteral("Parameters"));
    pcConfiguration->addTab(buildMenuPage(), QStringLiteral("Menu"));
    // buildHtmlPage fills the member editor, check box and Default button through its reference
    // parameters.
    pcConfiguration->addTab(buildHtmlPage("tsHtmlHome", mHTML_Home, cbActiveHTML1, bDefaultHTML1),
                            QStringLiteral("HTML-HOME"));
    pcConfiguration->addTab(buildHtmlPage("tsHtmlLogin", mHTML_Login, cbActiveHTML2, bDefaultHTML2),
                            QStringLiteral("HTML-LOGIN"));
    layout->addWidget(pcConfiguration, 1);
    addContentTab(tsConfiguration, QStringLiteral("Configuration"));
    // Runs after all pages are built, since it connects their Default buttons.
    connectDefaults();
    for (QLineEdit *field : {eSWFRUrl, eToken, eQORGateway, eQOREmail, eQORPassword, eWebLayout, eWebTitle,
                             eWebLogo1, eWebLogo2, eWebLogo3, eMenu, eIDPage, eWebgui})
        watchKeys(field);
    publishUiState();
    // A new screen is for making a design: it may be saved locally, uploaded once it is stored.
    setDesignActionsEnabled(true);
    // Upload and test run stay off until showContent enables them, which it does only after a
    // first load has set m_everLoaded.
    bUpload->setEnabled(false);
    bTestRun->setEnabled(false);
    PageControl1->setCurrentWidget(tsConfiguration);
    // The gateway starts from the session defaults and the client folder from the signed-in
    // account; eQORClient is read-only, so the client is not edited here.
    bDefaultQORGatewayClick();
    eQORClient->setText(session.account().gvClient);
    eSWFRUrl->setText(localFramework);
}

TfrmSWFDesigner1::~TfrmSWFDesigner1() = default;

void TfrmSWFDesigner1::buildCommandRow(QWidget *page)
{
    auto *row = new QHBoxLayout;
    bUpload = button(page, "bUpload", QStringLiteral("Upload Design"));
    bTestRun = button(page, "bTestRun", QStringLiteral("Test Run"));
    bTestRun->setToolTip(QStringLiteral("Test Run (F8)"));
    bSaveToLocal = button(page, "bSaveToLocal", QStringLiteral("Save To Local"));
    bLoadFromLocal = button(page, "bLoadFromLocal", QStringLiteral("Load From Local"));
    row->addWidget(bUpload);
    row->addWidget(bTestRun);
    row->addStretch(1);
    row->addWidget(bSaveToLocal);
    row->addWidget(bLoadFromLocal);
    // The cast relies on the caller having given page a QVBoxLayout before this call.
    static_cast<QVBoxLayout *>(page->layout())->addLayout(row);
    connect(bUpload, &QPushButton::clicked, this, [this] { bUploadClick(); });
    connect(bTestRun, &QPushButton::clicked, this, [this] { bTestRunClick(); });
    connect(bSaveToLocal, &QPushButton::clicked, this, [this] { bSaveToLocalClick(); });
    connect(bLoadFromLocal, &QPushButton::clicked, this, [this] { bLoadFromLocalClick(); });
}

QWidget *TfrmSWFDesigner1::buildParametersPage()
{
    auto *page = named(new QWidget(pcConfiguration), "tsParameters");
    auto *columns = new QHBoxLayout(page);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    // Each group box gets a form layout and is appended to the chosen column; the lambda returns
    // the form that rows are added to.
    const auto group = [page](const QString &title, QVBoxLayout *column) {
        auto *box = new QGroupBox(title, page);
        column->addWidget(box);
        return new QFormLayout(box);
    };

    QFormLayout *framework = group(QStringLiteral("DIZ Aza Zezovozor"), left);
    eSWFRUrl = lineEdit(page, "eSWFRUrl", kFieldLength);
    bDefaultURL1 = button(page, "bDefaultURL1", QStringLiteral("Default"));
    framework->addRow(QStringLiteral("URL"), withButton(eSWFRUrl, bDefaultURL1));

    QFormLayout *connection = group(QStringLiteral("SAP Connection"), left);
    eConnection = lineEdit(page, "eConnection", kFieldLength);
    eConnection->setReadOnly(true);
    bSelectConnection = button(page, "bSelectConnection", QStringLiteral("..."));
    // A narrow button: the width of the three dots plus 24 pixels of padding.
    bSelectConnection->setFixedWidth(
        bSelectConnection->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    bClearConnection = button(page, "bClearConnection", QStringLiteral("Clear"));
    connection->addRow(QStringLiteral("Name"), withButton(eConnection, bSelectConnection, bClearConnection));
    eToken = lineEdit(page, "eToken", kFieldLength);
    bDefaultToken = button(page, "bDefaultToken", QStringLiteral("Default"));
    bGetToken = button(page, "bGetToken", QStringLiteral("Get Token"));
    connection->addRow(QStringLiteral("Token"), withButton(eToken, bDefaultToken, bGetToken));

    QFormLayout *access = group(QStringLiteral("Default QOR Access"), left);
    eQORGateway = lineEdit(page, "eQORGateway", kFieldLength);
    bDefaultQORGateway = button(page, "bDefaultQORGateway", QStringLiteral("Default"));
    access->addRow(QStringLiteral("Gateway"), withButton(eQORGateway, bDefaultQORGateway));
    eQORClient = lineEdit(page, "eQORClient");
    eQORClient->setReadOnly(true);
    access->addRow(QStringLiteral("Client"), eQORClient);
    eQOREmail = lineEdit(page, "eQOREmail", kFieldLength);
    access->addRow(QStringLiteral("Email "), eQOREmail);
    eQORPassword = lineEdit(page, "eQORPassword", kPasswordLength);
    maskPassword(eQORPassword, true);
    cbViewQORPassword = named(new QCheckBox(QStringLiteral("View Password"), page), "cbViewQORPassword");
    // The same arrangement as withButton, with the view check box beside the field.
    auto *passwordRow = new QWidget(page);
    auto *passwordLayout = new QHBoxLayout(passwordRow);
    passwordLayout->setContentsMargins(0, 0, 0, 0);
    eQORPassword->setParent(passwordRow);
    cbViewQORPassword->setParent(passwordRow);
    passwordLayout->addWidget(eQORPassword, 1);
    passwordLayout->addWidget(cbViewQORPassword);
    access->addRow(QStringLiteral("Password"), passwordRow);
    cbQORAutomatic = named(new QCheckBox(QStringLiteral("Automatic Login"), page), "cbQORAutomatic");
    access->addRow(QString(), cbQORAutomatic);
    left->addStretch(1);

    QFormLayout *web = group(QStringLiteral("Web Attributes"), right);
    // Captures by reference and sets the member pointers through its reference parameters, so each
    // field and its Default button are assigned as they are created.
    const auto webField = [&](const QString &label, const char *name, const char *buttonName,
                              QLineEdit *&field, QPushButton *&defaults) {
        field = lineEdit(page, name, kFieldLength);
        defaults = button(page, buttonName, QStringLiteral("Default"));
        web->addRow(label, withButton(field, defaults));
    };
    webField(QStringLiteral("Layout"), "eWebLayout", "bDefaultLayout", eWebLayout, bDefaultLayout);
    webField(QStringLiteral("Title"), "eWebTitle", "bDefaultTitle", eWebTitle, bDefaultTitle);
    webField(QStringLiteral("Logo 1"), "eWebLogo1", "bDefaultLogo1", eWebLogo1, bDefaultLogo1);
    webField(QStringLiteral("Logo 2"), "eWebLogo2", "bDefaultLogo2", eWebLogo2, bDefaultLogo2);
    webField(QStringLiteral("Logo 3"), "eWebLogo3", "bDefaultLogo3", eWebLogo3, bDefaultLogo3);
    right->addStretch(1);

    // The password is masked whenever the view box is unticked.
    connect(cbViewQORPassword, &QCheckBox::toggled, this,
            [this](bool view) { maskPassword(eQORPassword, !view); });
    connect(bSelectConnection, &QPushButton::clicked, this, [this] { bSelectConnectionClick(); });
    connect(bClearConnection, &QPushButton::clicked, this, [this] { bClearConnectionClick(); });
    connect(bGetToken, &QPushButton::clicked, this, [this] { bGetTokenClick(); });
    return page;
}

QWidget *TfrmSWFDesigner1::buildMenuPage()
{
    auto *page = named(new QWidget(pcConfiguration), "tsMenu");
    auto *layout = new QHBoxLayout(page);
    auto *split = new QSplitter(Qt::Horizontal, page);
    layout->addWidget(split);

    auto *treeSide = new QWidget(split);
    auto *treeLayout = new QVBoxLayout(treeSide);
    treeLayout->setContentsMargins(0, 0, 0, 0);
    auto *commands = new QHBoxLayout;
    bAddGroup = button(treeSide, "bAddGroup", QStringLiteral("Add Group"));
    bAddItem = button(treeSide, "bAddItem", QStringLiteral("Add Item"));
    Button3 = button(treeSide, "Button3", QStringLiteral("Delete"));
    bInDent = button(treeSide, "bInDent", QStringLiteral("🡢"));
    bInDent->setToolTip(QStringLiteral("Indent"));
    bOutDent = button(treeSide, "bOutDent", QStringLiteral("🡠"));
    bOutDent->setToolTip(QStringLiteral("Outdent"));
    bMoveUp = button(treeSide, "bMoveUp", QStringLiteral("🡡"));
    bMoveUp->setToolTip(QStringLiteral("Move up"));
    bMoveDown = button(treeSide, "bMoveDown", QStringLiteral("🡣"));
    bMoveDown->setToolTip(QStringLiteral("Move down"));
    for (QPushButton *b : {bAddGroup, bAddItem, Button3})
        commands->addWidget(b);
    const std::pair<QPushButton *, QStyle::StandardPixmap> arrows[] = {{bInDent, QStyle::SP_ArrowRight},
                                                                       {bOutDent, QStyle::SP_ArrowLeft},
                                                                       {bMoveUp, QStyle::SP_ArrowUp},
                                                                       {bMoveDown, QStyle::SP_ArrowDown}};
    for (const auto &[b, arrow] : arrows) {
        // Where no font has the arrow characters, the style's arrows stand in for them.
        if (!b->fontMetrics().inFontUcs4(b->text().toUcs4().value(0))) {
            // The arrow text moves to the accessible name, so the button keeps a name once only
            // the icon shows.
            b->setAccessibleName(b->text());
            b->setText(QString());
            b->setIcon(style()->standardIcon(arrow));
        }
        // Width: two "M" characters of the button's font plus 16 pixels, whether the button shows
        // the arrow text or the icon.
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MM")) + 16);
        commands->addWidget(b);
    }
    commands->addStretch(1);
    treeLayout->addLayout(commands);
    trMenu = named(new MenuTreeWidget(treeSide), "trMenu");
    treeLayout->addWidget(trMenu, 1);

    auto *panel = named(new QWidget(split), "pMenuItem");
    auto *panelLayout = new QVBoxLayout(panel);
    auto *form = new QFormLayout;
    panelLayout->addLayout(form);
    panelLayout->addStretch(1);
    eMenu = lineEdit(panel, "eMenu", kFieldLength);
    form->addRow(QStringLiteral("Title"), eMenu);
    cbMenuHide = named(new QCheckBox(QStringLiteral("Hide"), panel), "cbMenuHide");
    form->addRow(QString(), cbMenuHide);
    eIDPage = lineEdit(panel, "eIDPage", kFieldLength);
    form->addRow(QStringLiteral("ID Page"), eIDPage);
    auto *types = new QWidget(panel);
    auto *typeRow = new QHBoxLayout(types);
    typeRow->setContentsMargins(0, 0, 0, 0);
    auto *typeGroup = new QButtonGroup(panel);
    const auto typeButton = [&](const char *name, const QString &text, int id) {
        auto *radio = named(new QRadioButton(text, types), name);
        typeGroup->addButton(radio, id);
        typeRow->addWidget(radio);
        return radio;
    };
    rb_type0 = typeButton("rb_type0", QStringLiteral("None"), 0);
    rb_type1 = typeButton("rb_type1", QStringLiteral("QOR ABAP"), 1);
    rb_type2 = typeButton("rb_type2", QStringLiteral("SAP Webgui"), 2);
    rb_type3 = typeButton("rb_type3", QStringLiteral("Custom HTML"), 3);
    rb_type0->setChecked(true);
    form->addRow(QStringLiteral("Type"), types);
    mHint = named(new QPlainTextEdit(panel), "mHint");
    mHint->setMaximumHeight(60);
    form->addRow(QStringLiteral("Hint"), mHint);

    pQORABAP = named(new QGroupBox(QStringLiteral("QOR ABAP"), panel), "pQORABAP");
    auto *qor = new QFormLayout(pQORABAP);
    eSourceName = lineEdit(pQORABAP, "eSourceName", kFieldLength);
    eSourceName->setReadOnly(true);
    bSelectSource = button(pQORABAP, "bSelectSource", QStringLiteral("..."));
    qor->addRow(QStringLiteral("Source Code"), withButton(eSourceName, bSelectSource));
    auto *outputs = new QWidget(pQORABAP);
    auto *outputRow = new QHBoxLayout(outputs);
    outputRow->setContentsMargins(0, 0, 0, 0);
    rb_html = named(new QRadioButton(QStringLiteral("HTML"), outputs), "rb_html");
    rb_text = named(new QRadioButton(QStringLiteral("Text"), outputs), "rb_text");
    rb_html->setChecked(true);
    bUploadSourceCode = button(outputs, "bUploadSourceCode", QStringLiteral("Upload"));
    outputRow->addWidget(rb_html);
    outputRow->addWidget(rb_text);
    outputRow->addStretch(1);
    outputRow->addWidget(bUploadSourceCode);
    qor->addRow(QStringLiteral("Output"), outputs);
    form->addRow(pQORABAP);

    pWebgui = named(new QGroupBox(QStringLiteral("SAP Webgui"), panel), "pWebgui");
    auto *webgui = new QFormLayout(pWebgui);
    eWebgui = lineEdit(pWebgui, "eWebgui");
    webgui->addRow(QStringLiteral("URL"), eWebgui);
    form->addRow(pWebgui);

    pCustomHTML = named(new QGroupBox(QStringLiteral("Custom HTML"), panel), "pCustomHTML");
    auto *custom = new QVBoxLayout(pCustomHTML);
    mHTML_Custom = named(new CodeEditor(CodeEditor::Language::Html, pCustomHTML), "mHTML_Custom");
    custom->addWidget(mHTML_Custom);
    form->addRow(pCustomHTML);

    bSet = button(panel, "bSet", QStringLiteral("Set Data"));
    form->addRow(QString(), bSet);
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 3);
    // All three type panels start hidden, matching the preset None radio button.
    showTypePanel(0);

    connect(bAddGroup, &QPushButton::clicked, this, [this] { bAddGroupClick(); });
    connect(bAddItem, &QPushButton::clicked, this, [this] { bAddItemClick(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    connect(bInDent, &QPushButton::clicked, this, [this] { bInDentClick(); });
    connect(bOutDent, &QPushButton::clicked, this, [this] { bOutDentClick(); });
    connect(bMoveUp, &QPushButton::clicked, this, [this] { bMoveUpClick(); });
    connect(bMoveDown, &QPushButton::clicked, this, [this] { bMoveDownClick(); });
    connect(bSet, &QPushButton::clicked, this, [this] { bSetClick(); });
    connect(bSelectSource, &QPushButton::clicked, this, [this] { bSelectSourceClick(); });
    connect(bUploadSourceCode, &QPushButton::clicked, this, [this] { bUploadSourceCodeClick(); });
    // The panel shown follows the radio buttons as itemPanel reads them back, not the clicked
    // button's id.
    connect(typeGroup, &QButtonGroup::idClicked, this, [this] { rbTypeClick(); });
    connect(trMenu, &QTreeWidget::itemSelectionChanged, this, [this] {
        // Selection changes caused by showMenu are ignored; showMenu fills the panel itself once
        // it is done.
        if (!m_mirroring)
            trMenuClick();
    });
    connect(trMenu, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_mirroring)
            return;
        // An in-place caption edit goes into the model and, when it belongs to the selected item,
        // into the title field as well.
        m_menu.setCaption(nodeOf(item), item->text(0));
        if (nodeOf(item) == selectedItem())
            eMenu->setText(item->text(0));
    });
    connect(trMenu, &MenuTreeWidget::dropRequested, this,
            [this](MenuNodeId dragged, MenuNodeId target, MenuDrop where) {
                trMenuDrop(dragged, target, where);
            });
    return page;
}

QWidget *TfrmSWFDesigner1::buildHtmlPage(const char *name, CodeEditor *&editor, QCheckBox *&active,
                                         QPushButton *&defaults)
{
    // The page name decides which object names the check box, button and editor get.
    const bool home = QByteArrayView(name) == "tsHtmlHome";
    auto *page = named(new QWidget(pcConfiguration), name);
    auto *layout = new QVBoxLayout(page);
    auto *row = new QHBoxLayout;
    active = named(new QCheckBox(QStringLiteral("Active"), page), home ? "cbActiveHTML1" : "cbActiveHTML2");
    defaults = button(page, home ? "bDefaultHTML1" : "bDefaultHTML2", QStringLiteral("Default"));
    row->addWidget(active);
    row->addStretch(1);
    row->addWidget(defaults);
    layout->addLayout(row);
    editor = named(new CodeEditor(CodeEditor::Language::Html, page), home ? "mHTML_Home" : "mHTML_Login");
    layout->addWidget(editor, 1);
    return page;
}

void TfrmSWFDesigner1::connectDefaults()
{
    const auto copy = [this](QPushButton *button, auto apply) {
        // The defaults are read at click time, so changes made to the session defaults after
        // construction take effect.
        connect(button, &QPushButton::clicked, this, [this, apply] { apply(session().defaults()); });
    };
    copy(bDefaultURL1, [this](const DefaultsValues &d) { eSWFRUrl->setText(d.gvSWFURL); });
    copy(bDefaultToken, [this](const DefaultsValues &d) { eToken->setText(d.gvSWFToken); });
    copy(bDefaultLayout, [this](const DefaultsValues &d) { eWebLayout->setText(d.gvSWFLayout); });
    copy(bDefaultTitle, [this](const DefaultsValues &d) { eWebTitle->setText(d.gvSWFTitle); });
    copy(bDefaultLogo1, [this](const DefaultsValues &d) { eWebLogo1->setText(d.gvSWFLogo1); });
    copy(bDefaultLogo2, [this](const DefaultsValues &d) { eWebLogo2->setText(d.gvSWFLogo2); });
    copy(bDefaultLogo3, [this](const DefaultsValues &d) { eWebLogo3->setText(d.gvSWFLogo); });
    copy(bDefaultHTML1, [this](const DefaultsValues &d) { mHTML_Home->setSourceText(d.gvHTMLHome); });
    copy(bDefaultHTML2, [this](const DefaultsValues &d) { mHTML_Login->setSourceText(d.gvHTMLLogin); });
    connect(bDefaultQORGateway, &QPushButton::clicked, this, [this] { bDefaultQORGatewayClick(); });
}

void TfrmSWFDesigner1::bDefaultQORGatewayClick()
{
    // Called from the constructor as well as by its button.
    eQORGateway->setText(session().defaults().gvDefaultGateway);
}

// --- lock and pages ----------------------------------------------------------------------------

void TfrmSWFDesigner1::setDesignActionsEnabled(bool enabled)
{
    for (QPushButton *b : {bUpload, bTestRun, bSaveToLocal, bLoadFromLocal})
        b->setEnabled(enabled);
}

void TfrmSWFDesigner1::showContent(bool shown)
{
    if (!m_everLoaded)
        return; // the creation state holds until the first load
    // The tab is hidden rather than disabled.
    PageControl1->setTabVisible(PageControl1->indexOf(tsConfiguration), shown);
    // Viewed with the object password the design is shown, but it is still not this user's to send.
    setDesignActionsEnabled(shown && !gvLock);
}

void TfrmSWFDesigner1::bringTabToFront(EditorTab tab)
{
    TfrmEditorBase::bringTabToFront(tab);
    if (tab == EditorTab::Content) {
        PageControl1->setCurrentWidget(tsConfiguration);
        // Index 0 is the Parameters page, the first tab added in the constructor.
        pcConfiguration->setCurrentIndex(0);
    }
}

void TfrmSWFDesigner1::runMainAction()
{
    // Runs a test run only while its button is enabled, so a locked design, or one not yet loaded
    // on a new screen, is not uploaded this way.
    if (bTestRun->isEnabled())
        bTestRunClick();
}

// --- the document ----------------------------------------------------------------------------

format::WebDesign TfrmSWFDesigner1::design() const
{
    format::WebDesign d;
    d.layout = eWebLayout->text();
    d.title = eWebTitle->text();
    d.logo1 = eWebLogo1->text();
    d.logo2 = eWebLogo2->text();
    d.logo3 = eWebLogo3->text();
    d.frameworkUrl = eSWFRUrl->text();
    d.connectionName = eConnection->text();
    d.token = eToken->text();
    d.gateway = eQORGateway->text();
    d.client = eQORClient->text();
    d.email = eQOREmail->text();
    d.password = eQORPassword->text();
    d.automaticLogin = cbQORAutomatic->isChecked();
    // The menu goes out in display order with depths, the form that fromEntries reads back.
    d.menu = m_menu.entries();
    d.homeHtml = mHTML_Home->sourceText();
    d.homeActive = cbActiveHTML1->isChecked();
    d.loginHtml = mHTML_Login->sourceText();
    d.loginActive = cbActiveHTML2->isChecked();
    return d;
}

QString TfrmSWFDesigner1::prepareFile()
{
    log(QStringLiteral("Preparing file"));
    format::WebDesign d = design();
    // Attribute lines are written with the current save stamp each time the file is prepared, so
    // uploads and local copies carry them too.
    d.attributeLines = repository::writeAttributeLines(attributes(), saveStamp());
    return format::writeWebDesign(d);
}

void TfrmSWFDesigner1::prepareLoad(bool all)
{
    // From here on showContent acts on the configuration tab instead of keeping the creation
    // state.
    m_everLoaded = true;
    eSWFRUrl->setText(localFramework);
    eConnection->clear();
    eToken->clear();
    eQORGateway->setText(localGateway);
    eQORClient->setText(session().account().gvClient);
    eQOREmail->clear();
    eQORPassword->clear();
    cbQORAutomatic->setChecked(false);
    cbActiveHTML1->setChecked(false);
    cbActiveHTML2->setChecked(false);
    eWebTitle->clear();
    // Only a full load resets the menu, source name and HTML pages; otherwise they keep what the
    // screen shows.
    if (all) {
        clearContent();
        eSourceName->clear();
        // Nothing of the design shown before stays behind when the next one lacks a page.
        mHTML_Home->clear();
        mHTML_Login->clear();
    }
}

void TfrmSWFDesigner1::clearContent()
{
    m_menu.clear();
    showMenu(noMenuNode);
    eMenu->clear();
}

DocumentReading TfrmSWFDesigner1::readDocument(const QString &documentText, bool all)
{
    const format::WebDesignReading reading = format::readWebDesign(documentText, design());
    // A failed read returns empty attributes and leaves every widget unchanged.
    if (!reading.ok())
        return {DocumentAttributes{}, reading.error};
    const repository::AttributeReading read = repository::readAttributeLines(reading.design.attributeLines);
    // Damaged attribute lines are reported with the attributes read, before any widget is filled.
    if (!read.damage.isEmpty())
        return {read.attributes, read.damage};
    const format::WebDesign &d = reading.design;
    eConnection->setText(d.connectionName);
    eToken->setText(d.token);
    eSWFRUrl->setText(d.frameworkUrl);
    eQORGateway->setText(d.gateway);
    // The client folder stays the signed-in user's: a design is uploaded to the user's own client.
    eQOREmail->setText(d.email);
    eQORPassword->setText(d.password);
    cbQORAutomatic->setChecked(d.automaticLogin);
    eWebLayout->setText(d.layout);
    eWebTitle->setText(d.title);
    eWebLogo1->setText(d.logo1);
    eWebLogo2->setText(d.logo2);
    eWebLogo3->setText(d.logo3);
    // Without all, the menu and HTML texts stay as shown, while the active flags below are still
    // taken from the document.
    if (all) {
        // The replacement tree starts its handles again at 0, so the view is rebuilt at once;
        // passing noMenuNode leaves nothing selected.
        m_menu = webdesigner::MenuTree::fromEntries(d.menu);
        showMenu(noMenuNode);
        mHTML_Home->setSourceText(d.homeHtml);
        mHTML_Login->setSourceText(d.loginHtml);
    }
    cbActiveHTML1->setChecked(d.homeActive);
    cbActiveHTML2->setChecked(d.loginActive);
    // A design read from a local copy has its attributes passed through localCopyAttributes.
    return {readingLocalCopy() ? repository::localCopyAttributes(read.attributes) : read.attributes, {}};
}

// --- the menu tree -------------------------------------------------------------------------------

void TfrmSWFDesigner1::showMenu(MenuNodeId select)
{
    // While m_mirroring is set, the handlers ignore every signal the rebuild causes.
    m_mirroring = true;
    trMenu->clear();
    QHash<MenuNodeId, QTreeWidgetItem *> items;
    items.reserve(m_menu.count());
    QTreeWidgetItem *selected = nullptr;
    // Display order lists each parent before its children, so items.value(up) already holds the
    // parent's view item.
    for (const MenuNodeId id : m_menu.displayOrder()) {
        const MenuNodeId up = m_menu.parent(id);
        auto *item = up == noMenuNode ? new QTreeWidgetItem(trMenu) : new QTreeWidgetItem(items.value(up));
        item->setText(0, m_menu.caption(id));
        item->setData(0, nodeRole, id);
        // Editable for in-place caption editing; the drag and drop flags let any item be dragged
        // or dropped on.
        item->setFlags(item->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled);
        items.insert(id, item);
        if (id == select)
            selected = item;
    }
    trMenu->expandAll();
    if (selected)
        trMenu->setCurrentItem(selected);
    m_mirroring = false;
    // The panel is filled once, after m_mirroring is cleared, since the selection signal was
    // ignored; with no item to select, the panel keeps its contents.
    if (selected)
        trMenuClick();
}

MenuNodeId TfrmSWFDesigner1::selectedItem() const
{
    const QList<QTreeWidgetItem *> chosen = trMenu->selectedItems();
    // Only the first selected item counts; no selection gives noMenuNode.
    return chosen.isEmpty() ? noMenuNode : nodeOf(chosen.first());
}

void TfrmSWFDesigner1::selectItem(MenuNodeId id)
{
    // Walks every view item until the handle matches; an unknown handle changes nothing.
    for (QTreeWidgetItemIterator it(trMenu); *it; ++it)
        if (nodeOf(*it) == id) {
            trMenu->setCurrentItem(*it);
            return;
        }
}

void TfrmSWFDesigner1::applyMenuEdit(const webdesigner::MenuEdit &edit, bool editCaption)
{
    // The message shows even when nothing changed, as for a refused command.
    if (!edit.message.isEmpty())
        session().prompter().info(edit.message);
    if (!edit.changed)
        return;
    showMenu(edit.select);
    // New items open their caption for editing at once, because showMenu has made the new item
    // current.
    if (editCaption && trMenu->currentItem())
        trMenu->editItem(trMenu->currentItem(), 0);
}

void TfrmSWFDesigner1::trMenuClick()
{
    const MenuNodeId id = selectedItem();
    // With no selection, the panel keeps its last contents.
    if (m_menu.isEmpty() || id == noMenuNode)
        return;
    eMenu->setText(m_menu.caption(id));
    const QStringList data = m_menu.data(id);
    // An item with an empty data list leaves the panel fields as they were; only the visible type
    // panel is updated.
    if (!data.isEmpty()) {
        const webdesigner::MenuItemPanel panel = webdesigner::readItemPanel(data);
        for (QRadioButton *radio : {rb_type0, rb_type1, rb_type2, rb_type3})
            radio->setChecked(false);
        QRadioButton *types[] = {rb_type0, rb_type1, rb_type2, rb_type3};
        // readItemPanel clamps the type to 0 to 3, so this index stays within the array.
        types[panel.type]->setChecked(true);
        mHint->setPlainText(panel.hint);
        eSourceName->setText(panel.sourceName);
        (panel.htmlOutput ? rb_html : rb_text)->setChecked(true);
        eWebgui->setText(panel.webguiUrl);
        mHTML_Custom->setSourceText(panel.customHtml);
        cbMenuHide->setChecked(panel.hidden);
        eIDPage->setText(panel.pageId);
    }
    // Shows the type panel that matches the radio button just set.
    rbTypeClick();
}

void TfrmSWFDesigner1::rbTypeClick()
{
    showTypePanel(itemPanel().type);
}

void TfrmSWFDesigner1::showTypePanel(int type)
{
    pQORABAP->setVisible(type == 1);
    pWebgui->setVisible(type == 2);
    pCustomHTML->setVisible(type == 3);
}

webdesigner::MenuItemPanel TfrmSWFDesigner1::itemPanel() const
{
    webdesigner::MenuItemPanel panel;
    // The first checked of types 1 to 3 wins, and none checked reads as 0.
    panel.type = rb_type1->isChecked() ? 1 : rb_type2->isChecked() ? 2 : rb_type3->isChecked() ? 3 : 0;
    panel.hint = memoText(mHint);
    panel.sourceName = eSourceName->text();
    panel.htmlOutput = !rb_text->isChecked();
    panel.webguiUrl = eWebgui->text();
    panel.customHtml = mHTML_Custom->sourceText();
    panel.hidden = cbMenuHide->isChecked();
    panel.pageId = eIDPage->text();
    return panel;
}

void TfrmSWFDesigner1::bSetClick()
{
    const MenuNodeId id = selectedItem();
    if (id == noMenuNode)
        return;
    // applyItemPanel keeps the entries after 7, so a group's extra entries survive.
    m_menu.setData(id, webdesigner::applyItemPanel(m_menu.data(id), itemPanel()));
    m_menu.setCaption(id, eMenu->text());
    // The tree text is set with m_mirroring on, so the itemChanged handler does not write the
    // caption a second time.
    m_mirroring = true;
    // selectedItems is not empty here, because selectedItem found a selection above.
    trMenu->selectedItems().first()->setText(0, eMenu->text());
    m_mirroring = false;
}

void TfrmSWFDesigner1::bAddGroupClick()
{
    // true opens the new item's caption for editing.
    applyMenuEdit(m_menu.addGroup(selectedItem()), true);
}

void TfrmSWFDesigner1::bAddItemClick()
{
    applyMenuEdit(m_menu.addItem(selectedItem()), true);
}

void TfrmSWFDesigner1::Button3Click()
{
    const MenuNodeId selected = selectedItem();
    // Checked before asking, so no question appears without a selection.
    if (const QString message = m_menu.validSelection(selected); !message.isEmpty()) {
        session().prompter().info(message);
        return;
    }
    // Only an item with children asks first; a No answer leaves the menu unchanged.
    if (!m_menu.deleteNeedsConfirmation(selected) ||
        session().prompter().askYesNo(
            QStringLiteral("There are items beneath the selected item. Delete them all?")))
        applyMenuEdit(m_menu.remove(selected));
    // Focus returns to the tree whether or not anything was deleted.
    trMenu->setFocus();
}

void TfrmSWFDesigner1::bInDentClick()
{
    applyMenuEdit(m_menu.indent(selectedItem()));
}

void TfrmSWFDesigner1::bOutDentClick()
{
    applyMenuEdit(m_menu.outdent(selectedItem()));
}

void TfrmSWFDesigner1::bMoveUpClick()
{
    applyMenuEdit(m_menu.moveUp(selectedItem()));
}

void TfrmSWFDesigner1::bMoveDownClick()
{
    applyMenuEdit(m_menu.moveDown(selectedItem()));
}

void TfrmSWFDesigner1::trMenuDrop(MenuNodeId dragged, MenuNodeId target, MenuDrop where)
{
    applyMenuEdit(m_menu.drop(dragged, target, where));
}

// --- connection, token and source ---------------------------------------------------------------

void TfrmSWFDesigner1::bSelectConnectionClick()
{
    const QString chosen =
        objectPicker ? objectPicker(gvLocation, editorKind(repository::DocumentKindId::SapConnection).folder)
                     : QString();
    if (!chosen.isEmpty())
        eConnection->setText(chosen);
}

void TfrmSWFDesigner1::bClearConnectionClick()
{
    eConnection->clear();
}

void TfrmSWFDesigner1::bSelectSourceClick()
{
    const QString chosen =
        objectPicker ? objectPicker(gvLocation, editorKind(repository::DocumentKindId::SapSource).folder)
                     : QString();
    if (!chosen.isEmpty())
        eSourceName->setText(chosen);
}

void TfrmSWFDesigner1::bGetTokenClick()
{
    // With no connection set, the picker opens first; if the field is still empty, nothing is
    // requested.
    if (eConnection->text().isEmpty())
        bSelectConnectionClick();
    const QString name = eConnection->text();
    if (name.isEmpty())
        return;
    connections::fetchConnectionToken(session(), tasks(), tokenPurpose, gvLocation, name,
                                      [this](const QString &token) {
                                          // The callback sets the token only when it is not empty,
                                          // so a failed fetch keeps the previous one.
                                          if (!token.isEmpty())
                                              eToken->setText(token);
                                      });
}

// --- local copy ----------------------------------------------------------------------------------

void TfrmSWFDesigner1::bSaveToLocalClick()
{
    QString path = session().prompter().chooseSaveFile(localCopyTitle, fileName(), localCopyFilter);
    if (path.isEmpty())
        return;
    // The extension is added unless ".swf" already appears in the path; for example, "menu"
    // becomes "menu.swf".
    if (!path.contains(localCopyExtension))
        path += localCopyExtension;
    // The copy holds the gateway password of the design: readable by its owner only.
    if (!writeOwnerOnlyFile(path, encodeLocalText(prepareFile()))) {
        session().prompter().error(QStringLiteral("File could not be written: ") + path);
        return;
    }
    log(QStringLiteral("Saved to ") + path);
}

void TfrmSWFDesigner1::bLoadFromLocalClick()
{
    const QString path = session().prompter().chooseOpenFile(localCopyTitle, QString(), localCopyFilter);
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        session().prompter().error(QStringLiteral("File could not be read: ") + path);
        return;
    }
    const QString text = decodeLocalText(file.readAll());
    // Every ".swf" in the file name is removed to form the design name, so "shop.swf" gives
    // "shop"; the folders of the path are not part of it.
    const QString name = QFileInfo(path).fileName().remove(localCopyExtension);
    setFileName(name);
    loadData(name, text, true, true);
}

// --- uploads -------------------------------------------------------------------------------------

void TfrmSWFDesigner1::bUploadClick()
{
    runQORReport01(false);
}

void TfrmSWFDesigner1::bTestRunClick()
{
    runQORReport01(true);
}

void TfrmSWFDesigner1::runQORReport01(bool open)
{
    const QString url = eSWFRUrl->text();
    const QString folder = eQORClient->text();
    log(QStringLiteral("Uploading Config to Report"));
    const QString document = prepareFile();
    // The ID uses the signed-in account's e-mail, not the design's e-mail field, together with the
    // current file name.
    const QString id = webdesigner::designId(session().account().gvEmail, fileName());
    // Both buttons stay off until the framework answers, so this screen starts no second upload
    // meanwhile.
    bUpload->setEnabled(false);
    bTestRun->setEnabled(false);
    tasks().runGateway(
        session().transport(), uploadPurpose,
        [page = webdesigner::writeFilePage(url), host = session().machine().gvHostName, folder, id, document](
            gateway::Transport &t) { return gateway::postDesignReport(t, page, host, folder, id, document); },
        [this, url, folder, id, open](const gateway::GatewayResult &result) {
            // Re-enabled only on an unlocked screen, whatever the outcome.
            bUpload->setEnabled(!gvLock);
            bTestRun->setEnabled(!gvLock);
            // With no reply, the transport error is shown, or a fixed message when that error is
            // empty.
            if (!result.replied()) {
                session().prompter().error(result.error.isEmpty()
                                               ? QStringLiteral("No answer from the framework !!")
                                               : result.error);
                emit uploadFinished();
                return;
            }
            log(result.text);
            // A reply containing "failed" has already been logged, and no browser opens.
            if (webdesigner::uploadFailed(result.text)) {
                emit uploadFinished();
                return;
            }
            log(QStringLiteral("Upload Config Finished"));
            // A test run opens the stored design in the browser only after a successful upload.
            if (open) {
                const QString address = webdesigner::testRunAddress(url, folder, id);
                log(QStringLiteral("Open Browser \"") + address + u'"');
                openBrowser(address);
            }
            // uploadFinished is emitted on every path, success or not.
            emit uploadFinished();
        });
}

void TfrmSWFDesigner1::bUploadSourceCodeClick()
{
    const QString name = eSourceName->text();
    if (name.isEmpty()) {
        session().prompter().error(QStringLiteral("Source Name empty !!"));
        return;
    }
    // From now on this framework is the one report pages of framework mode go to.
    DefaultsValues defaults = session().defaults();
    // The framework URL is stored before the upload starts, even if the upload later fails, and
    // the task posts to the page built from it.
    defaults.gvSWFURL = eSWFRUrl->text();
    session().setDefaults(defaults);

    const repository::DocumentKind &kind = repository::documentKind(repository::DocumentKindId::SapSource);
    const QString sourceCaption = kind.caption;
    session().log(sourceCaption, QStringLiteral("Uploading source code to Screen Simulator"));
    // Re-enabled in the completion callback on every outcome.
    bUploadSourceCode->setEnabled(false);
    // Everything the task needs is captured when it starts; the task downloads the source object,
    // checks it and posts it.
    tasks().run(
        sourcePurpose,
        [&transport = session().transport(), endpoint = session().gatewayEndpoint(), location = gvLocation,
         folder = kind.folder, file = repository::repositoryFileName(name, kind.extension),
         account = session().account(), page = webdesigner::writeFilePage(defaults.gvSWFURL),
         host = session().machine().gvHostName, client = eQORClient->text(),
         name](const TaskControl &control) {
            // Both the download and the post go through this transport, so cancelling the task
            // stops either step.
            gateway::CancellableTransport cancellable(transport, control.cancel());
            const gateway::GatewayResult downloaded =
                gateway::fileDownload(cancellable, endpoint, location, folder, file);
            const webdesigner::SourceReportReading reading =
                webdesigner::readSourceReport(downloaded.text, location, account.gvEmail, account.gvClient);
            if (!reading.report)
                return std::pair{gateway::GatewayResult{}, reading.message};
            return std::pair{gateway::postSourceReport(cancellable, page, host, client, name,
                                                       reading.report->source, reading.report->selectionPage),
                             QString()};
        },
        [this, sourceCaption](const std::pair<gateway::GatewayResult, QString> &outcome) {
            bUploadSourceCode->setEnabled(true);
            const auto &[result, message] = outcome;
            // A message means the source was not sent; otherwise a missing reply shows the
            // transport error, and a reply is logged.
            if (!message.isEmpty())
                session().prompter().info(message);
            else if (!result.replied())
                session().prompter().error(result.error);
            else {
                session().log(sourceCaption, result.text);
                session().log(sourceCaption, QStringLiteral("Finished"));
            }
            emit uploadFinished();
        });
}

} // namespace kivo
