#pragma once

#include "src/shell/CommandTable.h"
#include "src/shell/HitCounter.h"
#include "src/shell/LocalFiles.h"
#include "src/shell/MenuTree.h"
#include "src/shell/PageParameters.h"
#include "src/shell/Settings.h"
#include "src/shell/SignIn.h"
#include "src/shell/TabPool.h"

#include <QList>
#include <QSize>
#include <QWidget>
#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QSplitterHandle;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace kivo {

class BackgroundTasks;
class BusyIndicator;
class Session;
class ToolScreen;
class WebPageView;

// How the workbench starts: local settings, the application folder, what the menu's tool
// commands open (the program fills it with registerTools), and how to open a program or address
// (runProgram; tests record instead of opening).
struct StartOptions
{
    Settings settings;
    CommandTable commands;
    QString applicationDir;
    std::function<void(const QString &)> runProgram;
    RandomInt random;
};

// The main window: sign-in panel, tool menu, tab pool, log and counters.
class TfrmMain1 final : public QWidget
{
    Q_OBJECT

public:
    TfrmMain1(Session &session, StartOptions options, QWidget *parent = nullptr);
    ~TfrmMain1() override;

    Session &session() const { return m_session; }
    CommandTable &commands() { return m_commands; }
    HitCounter &hits() { return m_hits; }
    // The sign-in panel's gateway request (Get Code) runs here.
    BackgroundTasks &signInTasks() const { return *m_signInTasks; }
    const TabPool &tabPool() const { return m_pool; }
    const WebPageFiles &pageFiles() const { return m_pages; }
    // The product web site's files (the defaults file, the version file) are fetched here.
    BackgroundTasks &siteTasks() const { return *m_siteTasks; }
    // A newer version was found at start-up: the application must end.
    bool endRequested() const { return m_endRequested; }

    // Opens a tool screen in the next free tab; nullptr when none is left.
    ToolScreen *openTool(const ToolEntry &entry, const QString &caption);

    // Start-up
    void setVar();
    // Fetches the defaults file off the user-interface thread and applies it; `then` runs after
    // it, whatever the fetch gave.
    // purpose: the background-task purpose; a newer fetch of the same purpose replaces a waiting one.
    void loadDefaults(const QString &purpose, std::function<void()> then = {});
    void getCPUID();
    void loadLogonData();
    void saveLogonData();

    // Sign-in panel
    void bGetCodeClick();
    void tCodeTimer();
    void bLogonClick();
    void bLoginClick(); // "Logout"
    void bCancelClick();
    void Timer1Timer();
    void FormResize();

    // Workspace
    void setDisplayMenu();
    void createMenuTree();
    void trMenuDblClick();
    void pcMainChange(int index);
    void bMenuClick();
    void bRefreshMenuClick();
    void btConfigClick();
    void liteDisplay(const QSize &target);
    void closeTool(ToolScreen *screen);

signals:
    // The version check found a newer version (after its message): the application ends.
    void applicationEndRequested();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void buildWorkspace();
    void buildSignInPanel();
    void createSheets();
    void freeSheets();
    void setSignInFieldsEnabled(bool enabled);
    void setLoginReady(bool ready);
    void codeReplied(const SignInFields &fields, const QString &reply);
    void focusFirstEmptySignInField();
    void signInEnterPressed();
    void openWebPage(const MenuAction &action);
    void keepLogLastInTabOrder();
    // Outer size of the window, frame included, kept inside the screen's available area.
    void setFrameSize(const QSize &outer, const QSize &frameMargins);
    void log(const QString &text);
    SignInFields signInFields() const;
    // Start-up after the defaults file: the machine, the home page, the sign-in state, then the
    // version check.
    void finishStartUp();
    void checkVersion();

    Session &m_session;
    StartOptions m_options;
    CommandTable m_commands;
    SignInFlow m_signIn;
    HitCounter m_hits;
    TabPool m_pool;
    WebPageFiles m_pages;
    MenuTree m_tree;
    QList<QWidget *> giTab;
    QSize m_liteSize;
    bool gvMenuExpanded = true; // the left menu panel at full width
    bool m_shown = false;
    bool m_endRequested = false;

    // workspace
    QWidget *pcLeft;
    QWidget *m_menuArea;
    QTreeWidget *trMenu;
    QSplitter *m_body;
    QSplitterHandle *spliter1;
    QTabWidget *pcMain;
    QTabWidget *pcHide;
    QWidget *tabHome;
    QLabel *lbHitsSAP;
    QLabel *lbHitsSQL;
    QLabel *lbHitsFTP;
    QLabel *lbInfo1;
    WebPageView *EdgeBrowser1;
    QPlainTextEdit *mLog;
    QTimer *Timer1;

    // sign-in panel
    QFrame *pcLogin;
    QLineEdit *eGateway;
    QLineEdit *eClient;
    QLineEdit *eEmail;
    QLineEdit *ePassword;
    QCheckBox *cbViewPassword;
    QLineEdit *eCode;
    QLabel *lbCounter;
    QPushButton *bGetCode;
    QPushButton *bLogon;
    QPushButton *bCancel;
    QTimer *tCode;
    BackgroundTasks *m_signInTasks;
    BusyIndicator *pSignInBusy;
    BackgroundTasks *m_siteTasks;
};

} // namespace kivo
