#pragma once

#include "src/abap/TestRun.h"
#include "src/connections/SapLogon.h"
#include "src/gateway/GatewayResult.h"
#include "src/repository/AbapSourceDocument.h"
#include "src/repository/TfrmEditorBase.h"
#include "src/ui/SourceEditorActions.h"

#include <QPoint>
#include <QStringList>
#include <functional>

class QAction;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace kivo {

namespace gateway {
class Transport;
}
class CodeEditor;
class WebPageView;

// "SAP Source": one ABAP program as a source object, with keyword completion, comment and
// uncomment, find, and the commands that make it do something on SAP through the gateway:
// Test Run, Check, Pretty Print, Upload, Open SE38, the report page's selection form and its
// test run on the report-page server.
class TfrmSAPSource1 final : public TfrmEditorBase, public SourceEditorActions
{
    Q_OBJECT

public:
    explicit TfrmSAPSource1(Session &session, QWidget *parent = nullptr);
    ~TfrmSAPSource1() override;

    // --- widgets --------------------------------------------------------------------------
    QPushButton *bSaveToLocal = nullptr;
    QPushButton *bLoadFromLocal = nullptr;
    QComboBox *cbProgramType = nullptr;
    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QPushButton *bClearConnection = nullptr;
    QPushButton *bGetToken = nullptr;
    QLabel *lbToken = nullptr;
    QTabWidget *pcSource = nullptr; // "ABAP", "QOR-Pages"
    QTabWidget *pcOutput = nullptr; // "Raw", "Html"
    CodeEditor *mEditor = nullptr;
    CodeEditor *mEditorHtml = nullptr;
    CodeEditor *mOutput = nullptr;
    WebPageView *EdgeBrowser1 = nullptr;
    QTreeWidget *lvProblems = nullptr;
    QLabel *lbHint = nullptr;
    QListWidget *lbABAPKeyword = nullptr;
    QPushButton *bRefreshKeyword = nullptr;
    QPushButton *bTemplate1 = nullptr;
    QPushButton *bFunctionModule = nullptr;
    QPushButton *bTemplate = nullptr;
    QPushButton *bTestRun = nullptr;
    QPushButton *bCheckSource = nullptr;
    QPushButton *bPrettyPrint = nullptr;
    QPushButton *bGenerateSelection = nullptr;
    QGroupBox *gbSAPSystem = nullptr;
    QPushButton *bUploadProgram = nullptr;
    QPushButton *bOpenSE38 = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel0 = nullptr;
    QMenu *AutoComplete = nullptr;
    QTimer *tHint = nullptr;

    // --- public state -------------------------------------------------------------------
    QString gvLocationConnection;
    QString gvURLOutput;
    QString gvKeywordSyntax;
    QString giSource;
    QString giHtmlSelection;
    QStringList giABAPResult;
    QStringList giABAPKeyword;
    QStringList giABAPKeyword_Result;
    QStringList giCodeTemplate;
    QStringList giCodeTemplate_Detail;
    QPoint cpEditor{1, 1}; // column, line; 1-based

    // --- seams ----------------------------------------------------------------------------
    // The connection picker (the launcher list in "select" mode); the chosen name or empty.
    std::function<QString(const QString &location)> connectionPicker;
    // How SAP GUI is started for Open SE38.
    connections::ProcessStarter processStarter;
    // The code generator, shown modally with the program type, the SAP gateway address and the
    // token; the lines it hands back (empty when it generated nothing).
    std::function<QStringList(const QString &programType, const QString &sapGateway, const QString &token)>
        codeGenerator;

    // --- operations -------------------------------------------------------------------------
    QString prepareFile() override;
    void UpdateCursorPos();
    // Replaces the word `text2` that ends at character offset `caretX` with the entry `text1`.
    void setKeyword(qsizetype caretX, const QString &text1, const QString &text2);
    void AutoCompletePopup();
    void AutoCompleteClick(const QString &entry);
    // Code the generator hands back: inserted at the caret's line (that line and the ones below
    // move down); the whole source then loses tabs, control characters and everything beyond
    // ASCII, and a "QOR Report" gets its selection page again.
    void insertGeneratedCode(const QStringList &lines);
    void showErrorLine(const QString &msg);
    void openSE38(const QString &programname);
    void runQORReport(const QString &qorclient, bool swf);

    // --- handlers ---------------------------------------------------------------------------
    void FormCreate();
    void bSelectConnectionClick();
    void bClearConnectionClick();
    void bGetTokenClick();
    void bRefreshKeywordClick();
    void bTemplate1Click();
    void bTestRunClick();
    void bCheckSourceClick();
    void bPrettyPrintClick();
    void bUploadProgramClick();
    void bOpenSE38Click();
    void bGenerateSelectionClick();
    void mEditorKeyUp(int key);
    void mEditorDblClick();
    void lbABAPKeywordDblClick();
    void lvProblemsClick(int row);
    void tHintTimer();

protected:
    DocumentReading readDocument(const QString &documentText, bool all) override;
    QList<repository::DescribedField> codePageValues() const override;
    void clearContent() override;
    void prepareLoad(bool all) override;
    void runMainAction() override;
    void showContent(bool shown) override;
    void bringTabToFront(EditorTab tab) override;
    BackgroundTasks *repositoryTasks() override { return &repositoryRequests(); }
    void saveStarting() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildHeader();
    void buildSourceTab();
    void buildOutputTab();
    void buildStatusBar();
    void connectEditors();
    void applyCreationState();
    void setActionsEnabled(bool enabled);
    void setEditorsReadOnly(bool readOnly);
    bool mEditorKeyDown(int key, Qt::KeyboardModifiers modifiers);

    // The screen's commands call the gateway one at a time, off the user-interface thread; while
    // a call runs their controls are disabled and their handlers do nothing.
    bool commandRunning() const { return m_commandRunning; }
    void setCommandRunning(bool running);
    void callGateway(const QString &purpose, std::function<gateway::GatewayResult(gateway::Transport &)> call,
                     std::function<void(const gateway::GatewayResult &result)> done);
    // Gets a token for the named connection into lbToken ("default" without a connection).
    void obtainToken(std::function<void()> then);
    // The connection picker; a new connection without a token gets one, then `then` runs.
    void pickConnection(std::function<void()> then);
    // The token rule of the commands that run on SAP: Get Token first when there is none.
    void withToken(std::function<void()> then);
    // The "run ABAP" routine: the source with a mode to sap_abap_exe.
    void runAbap(const QString &mode, const QString &name, const QString &second, const QString &third,
                 std::function<void(const QString &reply)> done);
    void showTestRunReply(const QString &reply, const QString &outputPath);
    void showDiagnostics(const QList<abap::Diagnostic> &diagnostics);
    repository::AbapSource content() const;
    QString tmpFolder() const;

    QList<QWidget *> m_commandBoxes;
    bool m_commandRunning = false;
    bool m_everLoaded = false;
    bool m_protectedViewed = false;
};

} // namespace kivo
