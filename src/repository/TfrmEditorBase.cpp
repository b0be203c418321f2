/*
 * Builds the Qt widgets that every repository document editor shares and connects them to the
 * EditorBase lifecycle. The constructor sets up the dialogs, the top bar, the Attributes tab and a
 * floating password panel, and installs this screen as an event filter so editor keys and
 * name-character rules apply. The kind then adds its content tabs. EditorBase drives the view
 * through the overridden hooks: attributes and setAttributes move DocumentAttributes between the
 * fields, and uiStateChanged applies an EditorUiState to enable, show and label widgets before
 * calling applyKindState. Repository requests run on a BackgroundTasks object made on first use
 * and cancelled when the screen closes.
 */
#include "src/repository/TfrmEditorBase.h"

#include "src/repository/RepositoryDialogsQt.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/BusyIndicator.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

constexpr int kNameLength = 40;
constexpr int kObjectPasswordLength = 10;
// The long-text memo is cut back to this many characters whenever its text grows past it.
constexpr int kLongTextLength = 1024;

} // namespace

TfrmEditorBase::TfrmEditorBase(Session &session, EditorKind kind, QWidget *parent)
    : ToolScreen(session, parent)
    , EditorBase(session, std::move(kind))
{
    setCaption(EditorBase::kind().caption);
    // The screen owns the dialogs through m_qtDialogs; EditorBase gets only the raw pointer, which
    // stays valid for the screen's lifetime.
    m_qtDialogs = std::make_unique<repository::RepositoryDialogsQt>(session, this);
    setRepositoryDialogs(m_qtDialogs.get());
    // The layout must exist before buildTopBar, which fetches it through pMain()->layout() and
    // casts it to QVBoxLayout.
    auto *mainLayout = new QVBoxLayout(pMain());
    buildTopBar();
    PageControl1 = new QTabWidget(pMain());
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    mainLayout->addWidget(PageControl1);
    buildAttributesTab();
    buildPasswordPanel();

    // Only pMain and the name field are filtered here; kinds add their own fields through
    // watchKeys.
    pMain()->installEventFilter(this);
    eFileName->installEventFilter(this);
    // The kind finishes its widgets and then applies the first state (publishUiState).
}

TfrmEditorBase::~TfrmEditorBase() = default;

void TfrmEditorBase::buildTopBar()
{
    auto *bar = new QHBoxLayout;
    // Added before PageControl1, so the bar sits above the tabs.
    static_cast<QVBoxLayout *>(pMain()->layout())->addLayout(bar);
    bOpen = button(pMain(), "bOpen", QStringLiteral("Open File"));
    eFileName = lineEdit(pMain(), "eFileName", kNameLength);
    bSave = button(pMain(), "bSave", QStringLiteral("Save Data"));
    bReload = button(pMain(), "bReload", QStringLiteral("Reload Data"));
    bDelete = button(pMain(), "bDelete", QStringLiteral("Delete/Reset Data (not File)"));
    lbLocation = new QLabel(pMain());
    lbLocation->setObjectName(QStringLiteral("lbLocation"));
    lbInfo = new QLabel(pMain());
    lbInfo->setObjectName(QStringLiteral("lbInfo"));
    bPassword = button(pMain(), "bPassword", QStringLiteral("View"));
    bPassword->setToolTip(QStringLiteral("Enter Password for view Source Code"));
    bPDelete = button(pMain(), "bPDelete", QStringLiteral("Permanent Deletion"));
    bLite = button(pMain(), "bLite", QStringLiteral("Lite Display"));
    bClose = button(pMain(), "bClose", QStringLiteral("Close Screen"));

    bar->addWidget(bOpen);
    bar->addWidget(new QLabel(QStringLiteral("Name"), pMain()));
    bar->addWidget(eFileName, 1);
    for (QWidget *w :
         {static_cast<QWidget *>(bSave), static_cast<QWidget *>(bReload), static_cast<QWidget *>(bDelete),
          static_cast<QWidget *>(lbLocation), static_cast<QWidget *>(lbInfo),
          static_cast<QWidget *>(bPassword), static_cast<QWidget *>(bPDelete), static_cast<QWidget *>(bLite),
          static_cast<QWidget *>(bClose)})
        bar->addWidget(w);

    // Name text is kept in upper case as it is typed; the character rule itself is applied in
    // eventFilter.
    forceUpperCase(eFileName);
    connect(bOpen, &QPushButton::clicked, this, [this] { bOpenClick(); });
    connect(bSave, &QPushButton::clicked, this, [this] { bSaveClick(); });
    connect(bReload, &QPushButton::clicked, this, [this] { bReloadClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
    connect(bPassword, &QPushButton::clicked, this, [this] { bPasswordClick(); });
    connect(bPDelete, &QPushButton::clicked, this, [this] { bPDeleteClick(); });
    connect(bLite, &QPushButton::clicked, this, [this] { bLiteClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
}

void TfrmEditorBase::buildAttributesTab()
{
    auto *page = new QWidget(PageControl1);
    page->setObjectName(QStringLiteral("tsAttributes"));
    auto *layout = new QVBoxLayout(page);

    auto *general = new QGroupBox(QStringLiteral("General"), page);
    auto *form = new QFormLayout(general);
    cbGroup = new QComboBox(general);
    cbGroup->setObjectName(QStringLiteral("cbGroup"));
    cbGroup->addItems(repository::groupNames());
    eDescription = lineEdit(general, "eDescription");
    ePassword = lineEdit(general, "ePassword", kObjectPasswordLength);
    maskPassword(ePassword, true);
    cbHide = new QCheckBox(QStringLiteral("Protect Object (Only creator can view and modify)"), general);
    cbHide->setObjectName(QStringLiteral("cbHide"));
    eCreatedBy = lineEdit(general, "eCreatedBy");
    eCreatedDate = lineEdit(general, "eCreatedDate");
    eChangedBy = lineEdit(general, "eChangedBy");
    eChangedDate = lineEdit(general, "eChangedDate");
    for (QLineEdit *e : {eCreatedBy, eCreatedDate, eChangedBy, eChangedDate})
        e->setReadOnly(true);
    auto *created = new QHBoxLayout;
    created->addWidget(eCreatedBy);
    created->addWidget(eCreatedDate);
    auto *changed = new QHBoxLayout;
    changed->addWidget(eChangedBy);
    changed->addWidget(eChangedDate);
    form->addRow(QStringLiteral("Group"), cbGroup);
    form->addRow(QStringLiteral("Description"), eDescription);
    form->addRow(QStringLiteral("Set Password"), ePassword);
    form->addRow(QString(), cbHide);
    form->addRow(QStringLiteral("Created By"), created);
    form->addRow(QStringLiteral("Changed by"), changed);
    layout->addWidget(general);

    auto *longText = new QGroupBox(QStringLiteral("Long Text"), page);
    auto *longLayout = new QVBoxLayout(longText);
    mLongText = new QPlainTextEdit(longText);
    mLongText->setObjectName(QStringLiteral("mLongText"));
    mLongText->setTabChangesFocus(true); // a note, not a source: Tab goes on to the next control
    longLayout->addWidget(mLongText);
    layout->addWidget(longText, 1);
    // Truncating calls setPlainText, which fires textChanged again. The second pass finds the text
    // within the limit and stops.
    connect(mLongText, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = mLongText->toPlainText();
        if (text.size() > kLongTextLength)
            mLongText->setPlainText(text.left(kLongTextLength));
    });

    PageControl1->addTab(page, QStringLiteral("Attributes"));
}

void TfrmEditorBase::buildPasswordPanel()
{
    // Floats over the main panel, outside its layout.
    pPassword = new QFrame(pMain());
    pPassword->setObjectName(QStringLiteral("pPassword"));
    pPassword->setFrameShape(QFrame::Box);
    pPassword->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(pPassword);
    ePassword2 = lineEdit(pPassword, "ePassword2");
    ePassword2->setPlaceholderText(QStringLiteral("Enter password"));
    ePassword2->setToolTip(QStringLiteral("Enter password"));
    maskPassword(ePassword2, true);
    bOk = button(pPassword, "bOk", QStringLiteral("Ok"));
    bCancel = button(pPassword, "bCancel", QStringLiteral("Cancel"));
    // With Cancel as default, Enter in the panel dismisses it rather than submitting the password.
    bCancel->setDefault(true);
    bCancel->setAutoDefault(true);
    layout->addWidget(ePassword2);
    layout->addWidget(bOk);
    layout->addWidget(bCancel);
    // A fixed size lets centrePasswordPanel centre the panel by its own width and height. It stays
    // hidden until uiStateChanged asks for it.
    pPassword->resize(320, 48);
    pPassword->hide();
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
    // Enter in the field answers with the default button, Cancel.
    connect(ePassword2, &QLineEdit::returnPressed, this, [this] { bCancelClick(); });
}

void TfrmEditorBase::maskPassword(QLineEdit *field, bool masked)
{
    field->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // Unmasking clears the style sheet as well as the echo mode.
    field->setStyleSheet(masked ? QStringLiteral("lineedit-password-character: 62;") : QString());
}

void TfrmEditorBase::forceUpperCase(QLineEdit *field)
{
    // Reacts to textEdited only, so its own setText does not trigger it again. The cursor is
    // restored because setText moves it to the end. For example, typing "a" in "AB|C" gives
    // "ABA|C".
    connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int cursor = field->cursorPosition();
            field->setText(upper);
            field->setCursorPosition(cursor);
        }
    });
}

void TfrmEditorBase::digitsOnly(QLineEdit *field, int maxLength)
{
    field->setMaxLength(maxLength);
    // Accepts zero to maxLength digits, including empty. For example, with 2 it accepts "", "7"
    // and "42" but not "4a" or "123".
    field->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(maxLength)), field));
}

QString TfrmEditorBase::memoText(const QPlainTextEdit *memo)
{
    // QPlainTextEdit separates lines with LF, so "a\nb" becomes "a\r\nb".
    return memo->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void TfrmEditorBase::addContentTab(QWidget *page, const QString &title)
{
    PageControl1->addTab(page, title);
}

void TfrmEditorBase::watchKeys(QWidget *field)
{
    field->installEventFilter(this);
}

bool TfrmEditorBase::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses and shortcut overrides are handled; all other events pass on unchanged.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const EditorCommand command = keyCommand(key->key(), key->modifiers());
    // ShortcutOverride arrives before the KeyPress. Accepting it makes Qt deliver the key as a
    // KeyPress instead of a shortcut. Returning false lets that delivery continue, and reduced
    // kinds leave these keys alone.
    if (event->type() == QEvent::ShortcutOverride) {
        // Keep line edits from claiming Ctrl+D and friends before the key reaches us.
        if (command != EditorCommand::None && !kind().reduced)
            event->accept();
        return false;
    }
    // EditorBase decides whether the key is an editor command; true consumes it.
    if (handleKey(key->key(), key->modifiers()))
        return true;
    // A single printable character that acceptsNameCharacter rejects for the account's client is
    // swallowed. Control keys below 0x20 and multi-character text pass on.
    if (watched == eFileName) {
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).unicode() >= 0x20 &&
            !acceptsNameCharacter(text.at(0), session().account().gvClient))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString TfrmEditorBase::location() const
{
    return gvLocation;
}

void TfrmEditorBase::setLocation(const QString &location)
{
    gvLocation = location;
}

QString TfrmEditorBase::fileName() const
{
    return eFileName->text();
}

void TfrmEditorBase::setFileName(const QString &name)
{
    eFileName->setText(name);
}

DocumentAttributes TfrmEditorBase::attributes() const
{
    DocumentAttributes a;
    // With no selection the index is -1, and the group is sent as empty rather than as the combo's
    // text.
    a.group = cbGroup->currentIndex() < 0 ? QString() : cbGroup->currentText();
    a.description = eDescription->text();
    a.objectPassword = ePassword->text();
    a.protect = cbHide->isChecked();
    a.createdBy = eCreatedBy->text();
    a.createdDate = eCreatedDate->text();
    a.changedBy = eChangedBy->text();
    a.changedDate = eChangedDate->text();
    // The long text is stored with CR LF line ends.
    a.longText = memoText(mLongText);
    return a;
}

void TfrmEditorBase::setAttributes(const DocumentAttributes &a)
{
    // Fixed-string matching ignores case. An unknown group gives -1, which clears the selection so
    // attributes() reads it back as an empty group.
    cbGroup->setCurrentIndex(cbGroup->findText(a.group, Qt::MatchFixedString));
    eDescription->setText(a.description);
    ePassword->setText(a.objectPassword);
    cbHide->setChecked(a.protect);
    eCreatedBy->setText(a.createdBy);
    eCreatedDate->setText(a.createdDate);
    eChangedBy->setText(a.changedBy);
    eChangedDate->setText(a.changedDate);
    mLongText->setPlainText(a.longText);
}

QString TfrmEditorBase::enteredPassword() const
{
    return ePassword2->text();
}

void TfrmEditorBase::clearEnteredPassword()
{
    ePassword2->clear();
}

void TfrmEditorBase::uiStateChanged()
{
    const EditorUiState &s = uiState();
    bSave->setEnabled(s.saveEnabled);
    bReload->setEnabled(s.reloadEnabled);
    bDelete->setEnabled(s.deleteEnabled);
    eFileName->setEnabled(s.nameEnabled);
    ePassword->setEnabled(s.objectPasswordEnabled);
    bPassword->setVisible(s.passwordButtonVisible);
    bPDelete->setVisible(s.permanentDeleteVisible);
    lbInfo->setText(s.info);
    lbLocation->setText(s.location);
    showContent(s.contentShown);
    // The panel is centred, raised and focused only when it goes from hidden to shown, so repeated
    // state updates neither move it nor steal focus.
    if (s.passwordPanelVisible && pPassword->isHidden()) {
        centrePasswordPanel();
        pPassword->show();
        pPassword->raise();
        ePassword2->setFocus();
    } else if (!s.passwordPanelVisible) {
        pPassword->hide();
    }
    // Runs last so a kind's widgets follow, or override, the common settings.
    applyKindState(s);
}

void TfrmEditorBase::centrePasswordPanel()
{
    // Centred on pMain's size at the moment it is shown; later resizes do not move it.
    pPassword->move(pMain()->width() / 2 - pPassword->width() / 2,
                    pMain()->height() / 2 - pPassword->height() / 2);
}

void TfrmEditorBase::bringTabToFront(EditorTab tab)
{
    // Attributes is index 0 and the first content tab index 1. With no content tab the count is 1
    // and the request is ignored.
    const int index = tab == EditorTab::Attributes ? 0 : 1;
    if (index < PageControl1->count())
        PageControl1->setCurrentIndex(index);
}

void TfrmEditorBase::setTabCaption(const QString &caption)
{
    m_tabCaption = caption;
    // In the workspace pMain sits in a tab sheet: sheet -> stacked widget -> tab widget.
    if (QWidget *sheet = pMain()->parentWidget(); sheet && sheet != this) {
        for (QWidget *w = sheet->parentWidget(); w; w = w->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
                const int index = tabs->indexOf(sheet);
                if (index >= 0)
                    tabs->setTabText(index, caption);
                break;
            }
        }
    }
    emit tabCaptionChanged(caption);
}

void TfrmEditorBase::focusFileName()
{
    eFileName->setFocus();
}

void TfrmEditorBase::closeScreen()
{
    bCloseClick();
}

void TfrmEditorBase::bCloseClick()
{
    // Marks the screen closed and cancels outstanding repository requests before the base class
    // closes it.
    m_closed = true;
    if (m_repositoryRequests)
        m_repositoryRequests->cancelAll();
    ToolScreen::bCloseClick();
}

void TfrmEditorBase::closeEvent(QCloseEvent *event)
{
    // Also cancels here, covering a close that does not go through bCloseClick.
    if (m_repositoryRequests)
        m_repositoryRequests->cancelAll();
    ToolScreen::closeEvent(event);
}

BackgroundTasks &TfrmEditorBase::repositoryRequests()
{
    if (!m_repositoryRequests) {
        // Made on first request and parented on this screen. The BusyIndicator, parented on pMain,
        // disables its controls while requests run.
        m_repositoryRequests = new BackgroundTasks(session().tasks(), this);
        new BusyIndicator(pMain(), *m_repositoryRequests, BusyIndicator::Controls::Disable);
    }
    return *m_repositoryRequests;
}

} // namespace kivo
