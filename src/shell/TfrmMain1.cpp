/*
 * Main window. The constructor builds the workspace and the sign-in panel, then starts a chain of
 * calls: setVar, then loadDefaults, then finishStartUp, then checkVersion. The first show starts
 * Timer1, which maximises the window and shows the sign-in panel. Get Code goes through SignInFlow
 * and a background request to codeReplied, which starts the tCode countdown. Login loads the
 * defaults again and then builds the menu. All shared values live in the Session; background
 * requests run through m_siteTasks and m_signInTasks, which are cancelled on close and at
 * destruction.
 */
#include "src/shell/TfrmMain1.h"

#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/shell/DefaultsFile.h"
#include "src/shell/MachineFacts.h"
#include "src/shell/UpdateCheck.h"
#include "src/ui/BusyIndicator.h"
#include "src/ui/MaskedEdit.h"
#include "src/ui/UiUtilities.h"
#include "src/ui/WebPageView.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

namespace kivo {

namespace {

// Window title, caption of every log line this window writes, and the caption handed to
// SignInFlow.
const QString kCaption = QStringLiteral("KIVO rOvud 8");
// How long the closing window gives cancelled background tasks to end: a cancelled request
// ends within about a second.
constexpr int kExitWaitMs = 2000;

// Client names are upper case whatever is typed.
class UpperCaseValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Upper-cases the text in place and always accepts it, so nothing typed is ever refused.
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

} // namespace

TfrmMain1::TfrmMain1(Session &session, StartOptions options, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_options(std::move(options))
    , m_commands(std::move(m_options.commands))
    , m_signIn(session, kCaption)
    , m_hits(session)
{
    setObjectName(QStringLiteral("frmMain1"));
    setWindowTitle(kCaption);
    setMinimumSize(640, 480);
    resize(1280, 800);
    // Without an injected generator, the system one is used.
    if (!m_options.random)
        m_options.random = systemRandom();

    // FormCreate
    buildWorkspace();
    // mLog and m_hits' labels are used by the connects below, so both builders run first.
    buildSignInPanel();
    connect(&m_session, &Session::logAppended, mLog, &QPlainTextEdit::appendPlainText);
    connect(&m_hits, &HitCounter::hitsReady, this, [this](const HitCounts &c) {
        lbHitsSAP->setText(c.sap);
        lbHitsSQL->setText(c.sql);
        lbHitsFTP->setText(c.ftp);
    });
    gvMenuExpanded = true;
    // The panel stays hidden until Timer1Timer runs after the first show.
    pcLogin->hide();
    setDisplayMenu();
    createSheets();
    if (!m_options.runProgram)
        m_options.runProgram = [](const QString &target) { runProgram(target); };
    // Must exist before setVar, whose loadDefaults call runs its request on it.
    m_siteTasks = new BackgroundTasks(m_session.tasks(), this);
    // The web site's files come while the window shows "Loading parameters"; the version check
    // follows the defaults, as it always did.
    setVar();
}

TfrmMain1::~TfrmMain1()
{
    // Cut before the sheets are freed, so signals pcMain sends while its pages go no longer reach
    // this window's slots.
    pcMain->disconnect(this);
    freeSheets();
    // The program ends: whatever still runs in the background is cancelled, and gets a moment to
    // end; a gateway that does not answer is not waited for.
    m_session.tasks().cancelAll();
    // Waits at most kExitWaitMs for the cancelled tasks, then destruction continues.
    m_session.tasks().waitForIdle(kExitWaitMs);
}

void TfrmMain1::log(const QString &text)
{
    m_session.log(kCaption, text);
}

void TfrmMain1::buildSignInPanel()
{
    pcLogin = new QFrame(this);
    pcLogin->setObjectName(QStringLiteral("pcLogin"));
    pcLogin->setFrameShape(QFrame::StyledPanel);
    pcLogin->setAutoFillBackground(true);
    auto *grid = new QGridLayout(pcLogin);

    // Gateway, client and e-mail take up to 100 characters, the password up to 50 and the code up
    // to 6.
    eGateway = lineEdit(pcLogin, "eGateway", 100);
    eClient = lineEdit(pcLogin, "eClient", 100);
    eClient->setValidator(new UpperCaseValidator(eClient));
    eEmail = lineEdit(pcLogin, "eEmail", 100);
    ePassword = makeMaskedEdit(QStringLiteral("ePassword"), 50, pcLogin);
    cbViewPassword = new QCheckBox(QStringLiteral("View Password"), pcLogin);
    cbViewPassword->setObjectName(QStringLiteral("cbViewPassword"));
    bindViewPassword(cbViewPassword, ePassword);
    eCode = lineEdit(pcLogin, "eCode", 6);
    // Zero to six digits, so the field can also be emptied.
    eCode->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), eCode));
    lbCounter = new QLabel(QStringLiteral("60 Seconds"), pcLogin);
    lbCounter->setObjectName(QStringLiteral("lbCounter"));

    // Enter on a focused button presses it, as in a dialog; elsewhere in the panel Enter
    // presses the default button (see signInEnterPressed).
    bGetCode = new QPushButton(QStringLiteral("Get Code"), pcLogin);
    bGetCode->setObjectName(QStringLiteral("bGetCode"));
    bGetCode->setAutoDefault(true);
    bLogon = new QPushButton(QStringLiteral("Login"), pcLogin);
    bLogon->setObjectName(QStringLiteral("bLogon"));
    bLogon->setAutoDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"), pcLogin);
    bCancel->setObjectName(QStringLiteral("bCancel"));
    bCancel->setAutoDefault(true);
    // At start, Login is disabled and Get Code is the default button.
    setLoginReady(false);

    int row = 0;
    // Each row has its caption in column 0 and the widget spanning columns 1 and 2; row moves on
    // after each one.
    auto addRow = [&](const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, pcLogin), row, 0);
        grid->addWidget(w, row++, 1, 1, 2);
    };
    addRow(QStringLiteral("Gateway"), eGateway);
    addRow(QStringLiteral("Client"), eClient);
    addRow(QStringLiteral("Email "), eEmail);
    addRow(QStringLiteral("Password"), ePassword);
    grid->addWidget(cbViewPassword, row++, 1, 1, 2);
    addRow(QStringLiteral("Verification"), eCode);
    grid->addWidget(lbCounter, row, 1);
    grid->addWidget(bGetCode, row++, 2);
    // While Get Code waits for the gateway: a moving bar and a way to stop waiting.
    m_signInTasks = new BackgroundTasks(m_session.tasks(), this);
    pSignInBusy = new BusyIndicator(pcLogin, *m_signInTasks, BusyIndicator::Controls::Keep,
                                    BusyIndicator::Placement::InLayout);
    grid->addWidget(pSignInBusy, row++, 1, 1, 2, Qt::AlignRight);
    grid->addWidget(bLogon, row, 1);
    grid->addWidget(bCancel, row, 2);
    pcLogin->setFixedSize(380, 310);
    // A stopped request gives no answer: Get Code may be asked for again.
    connect(m_signInTasks, &BackgroundTasks::busyChanged, this, [this](bool busy) {
        // Get Code comes back only when no countdown runs. After a code arrives, tCode is running
        // and the button stays off until the countdown ends.
        if (!busy && !tCode->isActive())
            bGetCode->setEnabled(true);
    });

    tCode = new QTimer(this);
    tCode->setObjectName(QStringLiteral("tCode"));
    tCode->setInterval(1000);
    connect(tCode, &QTimer::timeout, this, &TfrmMain1::tCodeTimer);
    connect(bGetCode, &QPushButton::clicked, this, &TfrmMain1::bGetCodeClick);
    connect(bLogon, &QPushButton::clicked, this, &TfrmMain1::bLogonClick);
    connect(bCancel, &QPushButton::clicked, this, &TfrmMain1::bCancelClick);
    // Fields and the check box leave Enter to their parent: the panel.
    pcLogin->installEventFilter(this);
}

bool TfrmMain1::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter are swallowed only for the panel and for trMenu; every other key and object
    // goes on to the base class.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == pcLogin) {
                signInEnterPressed();
                return true;
            }
            if (watched == trMenu) {
                trMenuDblClick();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMain1::signInEnterPressed()
{
    // Login needs both an enabled button and a typed code. Otherwise Get Code is pressed if it is
    // enabled, and if neither button is enabled Enter does nothing.
    if (bLogon->isEnabled() && !eCode->text().isEmpty())
        bLogonClick();
    else if (bGetCode->isEnabled())
        bGetCodeClick();
}

void TfrmMain1::setLoginReady(bool ready)
{
    // Exactly one of the two buttons is the default.
    bLogon->setEnabled(ready);
    bLogon->setDefault(ready);
    bGetCode->setDefault(!ready);
}

void TfrmMain1::focusFirstEmptySignInField()
{
    // Disabled fields, which are locked while a code is pending, are skipped. With none empty,
    // focus goes to the code field when Login is possible, else to Get Code.
    for (QLineEdit *e : {eGateway, eClient, eEmail, ePassword}) {
        if (e->isEnabled() && e->text().isEmpty()) {
            e->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    (bLogon->isEnabled() ? static_cast<QWidget *>(eCode) : bGetCode)->setFocus(Qt::OtherFocusReason);
}

// --- start-up ---------------------------------------------------------------------------------

void TfrmMain1::setVar()
{
    mLog->clear();
    log(QStringLiteral("Loading parameters"));
    // Temporary files go beside the program unless its folder is read-only.
    QString base = m_options.applicationDir;
    // Falls back to the per-user data folder when no program folder is given or it cannot be
    // written.
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    LocalValues local = m_options.settings.appliedTo(m_session.local());
    // gvPath always ends with a separator, because "tmp/default.cfg" is appended to it directly.
    local.gvPath = QDir::cleanPath(base) + QDir::separator();
    m_session.setLocal(local);
    ensureTmpFolder(local.gvPath);
    // Its own purpose: a Login while this still waits must not replace it, or start-up never finishes.
    loadDefaults(QStringLiteral("start-up defaults"), [this] { finishStartUp(); });
}

void TfrmMain1::finishStartUp()
{
    // Home page and version check both need the defaults loaded by setVar. Saved logon data is
    // applied after any developer pre-fill.
    getCPUID();
    log(QStringLiteral("Finished"));
    EdgeBrowser1->setUrl(QUrl::fromUserInput(m_session.defaults().gvHomeURL));
    loadLogonData();
    checkVersion();
}

void TfrmMain1::checkVersion()
{
    m_siteTasks->runGateway(
        m_session.transport(), QStringLiteral("version"),
        [url = m_session.local().gvWebURL + kVersionFilePath](gateway::Transport &t) {
            return gateway::fetchWebRaw(t, url);
        },
        [this](const gateway::GatewayResult &fetched) {
            // applyVersionFile says whether the program should end; the window only remembers that
            // and signals it.
            m_endRequested = applyVersionFile(m_session, fetched, m_options.runProgram);
            if (m_endRequested)
                emit applicationEndRequested();
        });
}

void TfrmMain1::loadDefaults(const QString &purpose, std::function<void()> then)
{
    // Taken when the request starts. On the reply, gateway and client are filled only if the panel
    // showed then and still shows, and only from non-empty defaults.
    const bool signInShowing = !pcLogin->isHidden();
    m_siteTasks->runGateway(
        m_session.transport(), purpose,
        [url = m_session.local().gvWebURL + kDefaultsFilePath](gateway::Transport &t) {
            return gateway::fetchWebText(t, url);
        },
        [this, signInShowing, then = std::move(then)](const gateway::GatewayResult &fetched) {
            applyDefaults(m_session, fetched, signInShowing);
            if (signInShowing && !pcLogin->isHidden()) {
                if (!m_session.defaults().gvDefaultGateway.isEmpty())
                    eGateway->setText(m_session.defaults().gvDefaultGateway);
                if (!m_session.defaults().gvDefaultClient.isEmpty())
                    eClient->setText(m_session.defaults().gvDefaultClient.toUpper());
            }
            // The follow-up runs after every reply, once applyDefaults has run.
            if (then)
                then();
        });
}

void TfrmMain1::getCPUID()
{
    m_session.setMachine({getHostAddress(), getLocalHostName()});
}

void TfrmMain1::loadLogonData()
{
    const Settings &s = m_options.settings;
    // The developer pre-fill comes first; saved logon data then replaces gateway, client and
    // e-mail but not the password.
    if (s.hasDeveloperAccount()) {
        eGateway->setText(s.devGateway);
        eClient->setText(s.devClient);
        eEmail->setText(s.devEmail);
        ePassword->setText(s.devPassword);
    }
    if (const auto data = kivo::loadLogonData(m_session.local().gvPath + QStringLiteral("tmp/default.cfg"))) {
        eGateway->setText(data->gateway);
        eClient->setText(data->client.toUpper()); // as typed input is
        eEmail->setText(data->email);
    }
}

void TfrmMain1::saveLogonData()
{
    // Only gateway, client and e-mail are written; the password is not.
    kivo::saveLogonData(m_session.local().gvPath + QStringLiteral("tmp/default.cfg"),
                        {eGateway->text(), eClient->text(), eEmail->text()});
}

void TfrmMain1::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs once per window, not on every show. At 144 logical dpi the scale factor is 1.5.
    if (m_shown)
        return;
    m_shown = true;
    LocalValues local = m_session.local();
    local.gvScaleFactor = logicalDpiX() / 96.0;
    m_session.setLocal(local);
    Timer1->start();
}

void TfrmMain1::Timer1Timer()
{
    // Stopped at once, so the maximise and the panel happen only once.
    Timer1->stop();
    // Without a window manager (a bare X display) maximising alone changes nothing.
    if (QScreen *s = screen())
        setGeometry(s->availableGeometry());
    showMaximized();
    if (!m_session.account().gvLoggedIn) {
        pcLogin->show();
        pcLogin->raise();
        FormResize();
        activateWindow();
        focusFirstEmptySignInField();
    }
}

void TfrmMain1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmMain1::FormResize()
{
    // Centres the panel, 50 px above the middle. In a 1280×800 window the 380×310 panel goes to
    // (450, 195).
    pcLogin->move(width() / 2 - pcLogin->width() / 2, height() / 2 - pcLogin->height() / 2 - 50);
}

void TfrmMain1::closeEvent(QCloseEvent *event)
{
    tCode->stop();
    // Cancelled before the pages are removed, so no late reply lands in a closing window.
    m_session.tasks().cancelAll();
    m_pages.removeAll();
    QWidget::closeEvent(event);
    // Page screens a tool opened as windows of their own must not keep the program alive.
    QCoreApplication::quit();
}

// --- sign-in ------------------------------------------------------------------------------------

SignInFields TfrmMain1::signInFields() const
{
    return {eGateway->text(), eClient->text(), eEmail->text(), ePassword->text(), eCode->text()};
}

void TfrmMain1::setSignInFieldsEnabled(bool enabled)
{
    for (QLineEdit *e : {eGateway, eClient, eEmail, ePassword})
        e->setEnabled(enabled);
}

void TfrmMain1::bGetCodeClick()
{
    // The fields are editable while the request is pending; codeReplied locks them only once a
    // code has arrived.
    setSignInFieldsEnabled(true);
    const SignInFields fields = signInFields();
    const gateway::Endpoint endpoint = m_signIn.startGetCode(fields);
    // Keeps a second request from starting. It is re-enabled by a failed reply or, after a stopped
    // request, by busyChanged.
    bGetCode->setEnabled(false);
    // The window keeps painting while the gateway takes its time: the log line and the
    // disabled button show at once.
    m_signInTasks->runGateway(
        m_session.transport(), QStringLiteral("get-code"),
        [endpoint](gateway::Transport &t) { return gateway::gatewayLogon(t, endpoint); },
        [this, fields](const gateway::GatewayResult &result) { codeReplied(fields, result.text); });
}

void TfrmMain1::codeReplied(const SignInFields &fields, const QString &reply)
{
    // A failed reply leaves Login as it was and allows Get Code again.
    if (!m_signIn.takeCodeReply(reply)) {
        bGetCode->setEnabled(true);
        m_signIn.codeFailed();
        return;
    }
    bGetCode->setEnabled(false);
    setLoginReady(true);
    lbCounter->setText(m_signIn.countdownText());
    // The countdown runs while the message is open.
    tCode->start();
    const Settings &s = m_options.settings;
    // The code is filled in only when all three typed values equal the developer account from the
    // settings.
    if (s.hasDeveloperAccount() && fields.gateway == s.devGateway && fields.client == s.devClient &&
        fields.email == s.devEmail)
        eCode->setText(m_signIn.verificationCode());
    m_signIn.codeSent();
    eCode->setFocus();
    // Locked so the e-mail Login compares stays the one the code was sent for.
    setSignInFieldsEnabled(false);
}

void TfrmMain1::tCodeTimer()
{
    // At 0, SignInFlow has already forgotten the code: Login is disabled and Get Code comes back.
    if (m_signIn.tick() > 0) {
        lbCounter->setText(m_signIn.countdownText());
        return;
    }
    lbCounter->setText(m_signIn.countdownText());
    bGetCode->setEnabled(true);
    setLoginReady(false);
    tCode->stop();
}

void TfrmMain1::bLogonClick()
{
    // On a mismatch the panel stays open; SignInFlow has shown the message and marked the session
    // signed out.
    if (!m_signIn.login(signInFields()))
        return;
    pcLogin->hide();
    setDisplayMenu();
    bGetCode->setEnabled(true);
    setLoginReady(false);
    tCode->stop();
    lbCounter->setText(QStringLiteral("60 Seconds")); // fresh for the next sign-in, not a stopped count
    ePassword->clear();
    eCode->clear();
    // The panel is hidden by now, so these defaults do not overwrite the gateway or client fields.
    // The purpose differs from the start-up one, so the two requests stay separate.
    loadDefaults(QStringLiteral("defaults"), [this] {
        createMenuTree();
        m_hits.getHits();
        lbInfo1->setText(QStringLiteral("Welcome : ") + m_session.account().gvClient + QLatin1Char('/') +
                         m_session.account().gvEmail);
        saveLogonData();
    });
}

void TfrmMain1::bLoginClick()
{
    // Sign-out. The sheets are rebuilt from scratch and the panel shows again, with the remaining
    // fields kept so only the password needs typing.
    m_signIn.logout();
    freeSheets();
    createSheets();
    // The generated pages carry the password of the user who just left.
    m_pages.removeAll();
    setSignInFieldsEnabled(true);
    pcLogin->show();
    pcLogin->raise();
    FormResize();
    setDisplayMenu();
    ePassword->setFocus();
}

void TfrmMain1::bCancelClick()
{
    // Closing runs closeEvent, which quits the application.
    close();
}

} // namespace kivo
