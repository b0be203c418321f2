#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QVBoxLayout;

namespace kivo {

class BackgroundTasks;
class Session;

// The contract every tool screen (`TfrmSAPConnection1`, `TfrmSQLSource1` …) keeps with the
// workspace:
//
//  - derive from ToolScreen and take `(Session &session, QWidget *parent = nullptr)`;
//  - build every control inside `pMain()` (object name "pMain"); the workspace moves that
//    panel into a tab sheet and never shows the screen window itself. A screen may also be
//    shown as a window of its own (e.g. a page screen for the WebGUI): then pMain stays in
//    the screen's own layout;
//  - its caption is the window title (`caption()` / `setCaption()`); it logs through `log()`,
//    which writes "[" + caption + "] : " + text;
//  - "Close Screen" calls `bCloseClick()`, which emits `closeRequested`; the workspace
//    parks the sheet, logs "<caption> Closed" and hides the screen (it is not freed: it
//    lives until sign-out frees the sheets);
//  - gateway calls run off the user-interface thread through `tasks()` (BackgroundTasks):
//    closing the screen cancels them and drops their results. After `showWhenBusy()`, pMain's
//    controls are disabled while one runs, with a busy cursor and a "Cancel" button
//    (`bCancelRequest`, BusyIndicator);
//  - "Lite Display" calls `bLiteClick()` (or `requestLiteDisplay` with another size),
//    which the workspace turns into the window-size switch;
//  - `gvLocation` is set to "private" by the workspace before `afterOpen` runs.
//
// Register a new tool with one line in src/tools/ToolRegistry.cpp:
//     table.add(QStringLiteral("SAP_CONNECTION"), toolEntry<TfrmSAPConnection1>());
class ToolScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ToolScreen(Session &session, QWidget *parent = nullptr);

    Session &session() const { return m_session; }
    QWidget *pMain() const { return m_main; }
    // The screen's background tasks, made when first asked for.
    BackgroundTasks &tasks();

    QString caption() const { return windowTitle(); }
    void setCaption(const QString &caption) { setWindowTitle(caption); }

    QString gvLocation = QStringLiteral("private");

public slots:
    virtual void bCloseClick();
    virtual void bLiteClick();

signals:
    void closeRequested();
    void liteDisplayRequested(const QSize &size);

protected:
    void closeEvent(QCloseEvent *event) override;
    void requestLiteDisplay(const QSize &size) { emit liteDisplayRequested(size); }
    // Logs "[" + caption() + "] : " + text.
    void log(const QString &text) const;
    // From now on the screen shows its tasks at work (see above).
    void showWhenBusy();

private:
    Session &m_session;
    QWidget *m_main;
    BackgroundTasks *m_tasks = nullptr;
    QWidget *m_busy = nullptr;
};

} // namespace kivo
