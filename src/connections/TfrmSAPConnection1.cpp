/*
 * Edits one SAP connection object. The constructor builds a Connection tab of form fields.
 * connection() and setConnection() copy between those fields and a repository::SapConnection,
 * which the base editor's hooks (prepareFile, readDocument, codePageValues) serialize or fill. The
 * three buttons act on the fields as they stand, not on the saved document: the logon test runs on
 * a worker through runSessionFlow and shows the returned token, SAP GUI starts through
 * processStarter, and the WebGUI opens through pageOpener.
 */
#include "src/connections/TfrmSAPConnection1.h"

#include "src/connections/ConnectionActions.h"
#include "src/connections/WebGuiWindow.h"
#include "src/session/Session.h"
#include "src/session/SessionFlow.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

// processStarter and pageOpener are plain callables set here to their defaults; the page opener
// gets this screen as the owner of the windows it opens.
TfrmSAPConnection1::TfrmSAPConnection1(Session &session, QWidget *parent)
    : TfrmEditorBase(session, editorKind(repository::DocumentKindId::SapConnection), parent)
    , processStarter(connections::detachedProcessStarter())
    , pageOpener(connections::webGuiPageOpener(session, this))
{
    showWhenBusy();
    // showContent and applyKindState dereference widget pointers that stay null until
    // buildConnectionTab sets them, so the tab is built before publishUiState.
    buildConnectionTab();
    publishUiState();
}

void TfrmSAPConnection1::buildConnectionTab()
{
    // The page is parented to the base editor's tab widget and becomes a tab only through
    // addContentTab at the end.
    auto *page = named(new QWidget(PageControl1), "tsConnection");
    auto *pageLayout = new QVBoxLayout(page);

    auto *actions = new QHBoxLayout;
    bTestCon = button(page, "bTestCon", QStringLiteral("Test Connection"));
    bSAPGUI = button(page, "bSAPGUI", QStringLiteral("Open SAP GUI"));
    bWEBGUI = button(page, "bWEBGUI", QStringLiteral("Open WEB GUI"));
    actions->addWidget(bTestCon);
    actions->addWidget(bSAPGUI);
    actions->addWidget(bWEBGUI);
    actions->addStretch(1);
    pageLayout->addLayout(actions);

    pConnection = named(new QWidget(page), "pConnection");
    auto *form = new QFormLayout(pConnection);
    eSAPApps = lineEdit(pConnection, "eSAPApps", 60);
    eSAPSysNO = lineEdit(pConnection, "eSAPSysNO");
    digitsOnly(eSAPSysNO, 2);
    eSAPSysID = lineEdit(pConnection, "eSAPSysID", 3);
    forceUpperCase(eSAPSysID);
    eSAPRouter = lineEdit(pConnection, "eSAPRouter", 100);
    eSAPWebguiURL = lineEdit(pConnection, "eSAPWebguiURL");
    // Both radio buttons share the parent pConnection, so Qt's auto-exclusivity makes them one
    // group; rb1 starts checked, so a new connection reads internetExplorer as true.
    rb1 = named(new QRadioButton(QStringLiteral("Internet Explorer"), pConnection), "rb1");
    rb2 = named(new QRadioButton(QStringLiteral("Microsoft Edge"), pConnection), "rb2");
    rb1->setChecked(true);
    auto *browser = new QHBoxLayout;
    browser->addWidget(rb1);
    browser->addWidget(rb2);
    eSAPClient = lineEdit(pConnection, "eSAPClient");
    digitsOnly(eSAPClient, 3);
    eSAPUsername = lineEdit(pConnection, "eSAPUsername", 12);
    forceUpperCase(eSAPUsername);
    eSAPPassword = lineEdit(pConnection, "eSAPPassword", 30);
    // The password starts masked; cbViewPasswordClick unmasks it only while the check box is
    // ticked.
    maskPassword(eSAPPassword, true);
    cbViewPassword = named(new QCheckBox(QStringLiteral("View Password"), pConnection), "cbViewPassword");
    auto *password = new QHBoxLayout;
    password->addWidget(eSAPPassword);
    password->addWidget(cbViewPassword);
    mTCodeParameter = new QPlainTextEdit(pConnection);
    // Tab moves focus out of the parameter box instead of typing a tab character.
    mTCodeParameter->setTabChangesFocus(true);
    mTCodeParameter->setObjectName(QStringLiteral("mTCodeParameter"));
    lbToken = named(new QLabel(pConnection), "lbToken");
    // The token label is read-only but selectable, so a token from the logon test can be copied.
    lbToken->setTextInteractionFlags(Qt::TextSelectableByMouse);

    form->addRow(QStringLiteral("Application Server"), eSAPApps);
    form->addRow(QStringLiteral("System Number"), eSAPSysNO);
    form->addRow(QStringLiteral("System ID"), eSAPSysID);
    form->addRow(QStringLiteral("SAP Router"), eSAPRouter);
    form->addRow(QStringLiteral("WebGUI URL"), eSAPWebguiURL);
    form->addRow(QStringLiteral("Browser"), browser);
    form->addRow(QStringLiteral("Client"), eSAPClient);
    form->addRow(QStringLiteral("User Name"), eSAPUsername);
    form->addRow(QStringLiteral("Password"), password);
    form->addRow(QStringLiteral("tCode Parameter"), mTCodeParameter);
    form->addRow(QStringLiteral("Token"), lbToken);
    pageLayout->addWidget(pConnection, 1);
    addContentTab(page, QStringLiteral("Connection"));

    // Only the editable text fields are watched; the radio buttons, the check box and the token
    // label are not.
    for (QWidget *field : {static_cast<QWidget *>(eSAPApps), static_cast<QWidget *>(eSAPSysNO),
                           static_cast<QWidget *>(eSAPSysID), static_cast<QWidget *>(eSAPRouter),
                           static_cast<QWidget *>(eSAPWebguiURL), static_cast<QWidget *>(eSAPClient),
                           static_cast<QWidget *>(eSAPUsername), static_cast<QWidget *>(eSAPPassword),
                           static_cast<QWidget *>(mTCodeParameter)})
        watchKeys(field);

    connect(bTestCon, &QPushButton::clicked, this, [this] { bTestConClick(); });
    connect(bSAPGUI, &QPushButton::clicked, this, [this] { bSAPGUIClick(); });
    connect(bWEBGUI, &QPushButton::clicked, this, [this] { bWEBGUIClick(); });
    connect(cbViewPassword, &QCheckBox::clicked, this, [this] { cbViewPasswordClick(); });
}

// Reads every field as it stands; the token label is not part of the connection, and the browser
// choice is stored as rb1's state alone.
repository::SapConnection TfrmSAPConnection1::connection() const
{
    repository::SapConnection c;
    c.applicationServer = eSAPApps->text();
    c.systemNumber = eSAPSysNO->text();
    c.systemId = eSAPSysID->text();
    c.router = eSAPRouter->text();
    c.client = eSAPClient->text();
    c.user = eSAPUsername->text();
    c.password = eSAPPassword->text();
    c.webguiUrl = eSAPWebguiURL->text();
    c.internetExplorer = rb1->isChecked();
    c.tCodeParameter = memoText(mTCodeParameter);
    return c;
}

// The inverse of connection(): checking one radio button unchecks the other, and the token label
// keeps whatever it showed.
void TfrmSAPConnection1::setConnection(const repository::SapConnection &c)
{
    eSAPApps->setText(c.applicationServer);
    eSAPSysNO->setText(c.systemNumber);
    eSAPSysID->setText(c.systemId);
    eSAPRouter->setText(c.router);
    eSAPClient->setText(c.client);
    eSAPUsername->setText(c.user);
    eSAPPassword->setText(c.password);
    eSAPWebguiURL->setText(c.webguiUrl);
    (c.internetExplorer ? rb1 : rb2)->setChecked(true);
    mTCodeParameter->setPlainText(c.tCodeParameter);
}

// The document text is built from the base editor's attributes, its save stamp and the current
// field values.
QString TfrmSAPConnection1::prepareFile()
{
    return repository::SapConnectionDocument::prepareFile(attributes(), saveStamp(), connection());
}

QList<repository::DescribedField> TfrmSAPConnection1::codePageValues() const
{
    return repository::SapConnectionDocument::codePageValues(connection());
}

// readWith parses the text as an SAP connection document; the lambda puts the parsed connection
// into the fields through setConnection, and all is passed through unchanged.
DocumentReading TfrmSAPConnection1::readDocument(const QString &documentText, bool all)
{
    return readWith<repository::SapConnectionDocument>(
        documentText, all, [this](const repository::SapConnection &c) { setConnection(c); });
}

void TfrmSAPConnection1::clearContent()
{
    // The browser choice and the token label stay.
    for (QLineEdit *field :
         {eSAPApps, eSAPSysNO, eSAPSysID, eSAPRouter, eSAPClient, eSAPUsername, eSAPPassword, eSAPWebguiURL})
        field->clear();
    // The tCode memo is not a QLineEdit, so it is cleared apart from the list above.
    mTCodeParameter->clear();
}

// Hiding the form also disables every action button, since each of them reads the form;
// cbViewPassword is left to applyKindState.
void TfrmSAPConnection1::showContent(bool shown)
{
    pConnection->setVisible(shown);
    bTestCon->setEnabled(shown);
    bSAPGUI->setEnabled(shown);
    bWEBGUI->setEnabled(shown);
}

void TfrmSAPConnection1::applyKindState(const EditorUiState &state)
{
    // The view-password box follows the object-password flag of the editor state; disabling it
    // leaves the current masking as it is.
    cbViewPassword->setEnabled(state.objectPasswordEnabled);
}

void TfrmSAPConnection1::cbViewPasswordClick()
{
    // Ticked means shown: maskPassword gets true only when the box is clear.
    maskPassword(eSAPPassword, !cbViewPassword->isChecked());
}

// The worker lambda captures the caption, file name and connection by value at click time, so it
// never reads the widgets, and later edits do not change a test already running; the second lambda
// receives the token the test returns.
void TfrmSAPConnection1::bTestConClick()
{
    // The logon test's messages and log lines keep their order; the screen paints meanwhile.
    runSessionFlow(
        tasks(), session(), QStringLiteral("test"),
        [caption = caption(), name = fileName(), c = connection()](Session &s, const TaskControl &) {
            return connections::requestSapToken(s, caption, name, c);
        },
        [this](const QString &token) {
            // An empty token leaves the previously shown token in place, so a test that yields
            // none does not wipe it.
            if (!token.isEmpty())
                lbToken->setText(token);
        });
}

void TfrmSAPConnection1::bSAPGUIClick()
{
    // SAP GUI gets the tCode memo as its parameter; other screens can call openSAPLogon with their
    // own text.
    openSAPLogon(memoText(mTCodeParameter));
}

void TfrmSAPConnection1::openSAPLogon(const QString &parameter)
{
    // Uses the fields as they stand, so unsaved edits take effect.
    connections::startSapGui(session(), processStarter, caption(), connection(), parameter);
}

void TfrmSAPConnection1::bWEBGUIClick()
{
    const repository::SapConnection c = connection();
    // When webGuiReady rejects the connection, nothing is logged or opened.
    if (!connections::webGuiReady(c))
        return;
    log(QStringLiteral("Open WEB GUI"));
    // pageOpener is replaceable and may be empty, so it is checked before the call; the log line
    // carries no URL.
    if (pageOpener)
        pageOpener(c.internetExplorer, connections::webGuiUrl(c));
}

} // namespace kivo
