#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace kivo {

class BackgroundTasks;
class Session;
class TextTableView;

// The destination bar the backup screen and the restore dialog share: the chosen SAP
// connection, its token, and the commands Backup / "...", Get Token and Clear. Both gateway
// calls of Get Token (the connection's download and the SAP logon) run through `tasks`.
class SapConnectionBar final : public QWidget
{
    Q_OBJECT

public:
    SapConnectionBar(Session &session, BackgroundTasks &tasks, const QString &selectCaption,
                     QWidget *parent = nullptr);

    QLineEdit *eConnection = nullptr;
    QPushButton *bSelectConnection = nullptr;
    QPushButton *bGetToken = nullptr;
    QPushButton *bClearConnection = nullptr;
    QLabel *lbToken = nullptr;

    // The connection picker (the launcher list in "select" mode); the chosen name or empty.
    std::function<QString(const QString &location)> connectionPicker;
    QString location = QStringLiteral("private");

    QString token() const;
    // Chooses a connection; a new name forgets the token, and a named connection without a
    // token gets one. `then` runs once that is done.
    void selectConnection(std::function<void()> then = {});
    // Forgets the token and gets a new one: "default" without a connection.
    void obtainToken(std::function<void()> then = {});
    // Runs `then` with a token, getting one first when there is none; "Token not found !!"
    // and `otherwise` when there is still none.
    void withToken(std::function<void()> then, std::function<void()> otherwise = {});
    void clear();

private:
    Session &m_session;
    BackgroundTasks &m_tasks;
};

// Ctrl+C in the grid copies the selected cells: per row, the cells joined with TAB, then CR LF.
void installGridCopy(TextTableView *grid);
QString selectedCellsText(const TextTableView &grid);

// " Total : n rows".
QString rowCountText(int rows);

} // namespace kivo
