#pragma once

#include "src/repository/SqlSourceDocument.h"
#include "src/repository/TfrmEditorBase.h"
#include "src/sql/SqlResult.h"
#include "src/ui/SourceEditorActions.h"

#include <QElapsedTimer>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTableView;

namespace kivo {

class CodeEditor;

namespace sql {
class ResultGridModel;
}

// "SQL Source": one SQL statement object. Test Run sends the statement through the gateway to
// the database its SQL connection names and shows the raw reply and the result table, with a
// search over the table, CSV export and copy. The run, the connection look-up, the search and
// the export happen off the user-interface thread.
class TfrmSQLSource1 final : public TfrmEditorBase, public SourceEditorActions
{
    Q_OBJECT

public:
    explicit TfrmSQLSource1(Session &session, QWidget *parent = nullptr);
    ~TfrmSQLSource1() override;

    // --- widgets --------------------------------------------------------------------------
    QLineEdit *eTablename = nullptr;
    QLineEdit *eSeparator = nullptr;
    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QPushButton *bClearConnection = nullptr;
    QPushButton *bSaveToLocal = nullptr;
    QPushButton *bLoadFromLocal = nullptr;
    QPushButton *bTestRun = nullptr;
    QPushButton *bCancelRun = nullptr;
    QLabel *lbRunning = nullptr;
    CodeEditor *mEditor = nullptr;
    QTabWidget *pcOutput = nullptr; // "Raw", "Grid"
    CodeEditor *mOutput = nullptr;
    QTableView *StringGrid1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QLabel *lbCut = nullptr;
    QLineEdit *eSearch = nullptr;
    QPushButton *bSearch = nullptr;
    QListWidget *lbFind = nullptr;
    QLabel *lbFindNote = nullptr;
    QPushButton *bExportCsv = nullptr;
    QPushButton *bCopy = nullptr;
    QPushButton *bCopyWithHeader = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *StatusPanel0 = nullptr; // caret position
    QLabel *StatusPanel1 = nullptr; // records and run time

    // --- public state -------------------------------------------------------------------
    QString gvConString;
    QString giSource;
    QString gvLocationConnection;

    // --- seams ----------------------------------------------------------------------------
    // The connection picker: the object browser on "sql\connection", location fixed. The
    // chosen name or empty.
    std::function<QString(const QString &location)> connectionPicker;

    // The raw output shows a reply up to this size whole, a longer one as head and tail.
    static constexpr qsizetype RawOutputLimit = 1 << 20;
    // The hit list holds at most this many entries.
    static constexpr int MaxListedHits = 10000;

    // --- operations -------------------------------------------------------------------------
    QString prepareFile() override;
    void UpdateCursorPos();
    // The reply of the last run, shown in the grid; none before the first result.
    const sql::SqlReply *lastReply() const;
    sql::ResultGridModel *gridModel() const { return m_gridModel; }
    bool isRunning() const;

    // --- handlers ---------------------------------------------------------------------------
    void bTestRunClick();
    void bCancelRunClick();
    void bSelectConnectionClick();
    void bClearConnectionClick();
    void bSearchClick();
    void lbFindClick(int row);
    void bExportCsvClick();
    void bCopyClick(bool header);
    void mEditorKeyUp();

signals:
    // A Test Run has ended: its grid (when it had one) is shown, or it failed or was cancelled.
    void runFinished();
    void searchFinished();
    void exportFinished();
    // The selection's text is on the clipboard (or there was nothing selected).
    void copyFinished();

protected:
    DocumentReading readDocument(const QString &documentText, bool all) override;
    void clearContent() override;
    void prepareLoad(bool all) override;
    void runMainAction() override;
    QList<repository::DescribedField> codePageValues() const override;
    void showContent(bool shown) override;
    BackgroundTasks *repositoryTasks() override { return &repositoryRequests(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildStatementTab();
    void buildOutputTab();
    void buildStatusBar();
    void setActionsEnabled(bool enabled);
    bool mEditorKeyDown(int key, Qt::KeyboardModifiers modifiers);
    repository::SqlSource content() const;
    // A worker's progress on the grid page's bar.
    void showProgress(int position, int maximum);

    // Test Run, step by step.
    void fetchConnectionString(std::function<void()> then);
    void sendStatement();
    void showRunResult(const std::shared_ptr<const sql::SqlReply> &reply);
    void endRun(const QString &state);
    void setRunning(bool running);

    sql::ResultGridModel *m_gridModel = nullptr;
    QElapsedTimer m_runClock;
    bool m_everLoaded = false;
    bool m_protectedViewed = false;
    bool m_running = false;
};

} // namespace kivo
