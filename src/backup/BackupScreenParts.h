#pragma once

#include <QString>
#include <QWidget>

#include <QList>
#include <QStringList>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QVBoxLayout;

namespace kivo {

class BackgroundTasks;
class Session;
class TextTableView;
class TfrmSAPTools_ABAP_Editor1;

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

// --- grids -------------------------------------------------------------------------------

// The session's scale factor for widths given in units; 1 when none is set.
double screenScale(const Session &session);

// What a grid looks like before its rows: how many columns, the widths of the first ones in
// units (the rest keep the table's default), and the header row's texts (may be empty).
struct GridShape
{
    int columns = 0;
    QList<int> units;
    QStringList headers;
};

// Gives `view` a fresh table of `shape` with one row per entry of `rows` below the header row,
// each entry's fields from column `firstColumn` on.
void showGridRows(TextTableView *view, double scale, const GridShape &shape, const QList<QStringList> &rows,
                  int firstColumn = 0);

// The program list of the backup screen and the backup browser ("sg0"): read-only, whole rows,
// Tab leaves it for the next control, Ctrl+C copies; the nine program headers.
TextTableView *programGrid(QWidget *parent, double scale, int columns, const QList<int> &units);

// Widens `column` to its widest text when that is wider than the column; a column set narrower
// by nobody but its contents is never made narrower, and a hidden one stays hidden.
void widenColumnToContents(TextTableView *grid, int column);

// A click on a row, or moving onto it with the keyboard, calls `choose`; a double click `open`.
void connectRowChoice(TextTableView *grid, QObject *context, std::function<void(int row)> choose,
                      std::function<void(int row)> open);

// --- controls -----------------------------------------------------------------------------

// Typed letters become upper case, as SAP names are.
void keepUpperCase(QLineEdit *field);

// The keyword field with its search and Refresh buttons, in one row.
struct SearchBar
{
    QHBoxLayout *layout = nullptr;
    QLineEdit *eFind = nullptr;
    QPushButton *bFind = nullptr;
    QPushButton *bRefresh = nullptr;
};
SearchBar searchBar(QWidget *parent, const QString &findCaption);

// "Folder", its field and the "..." button, appended to `row`.
struct FolderField
{
    QLineEdit *eFolder = nullptr;
    QPushButton *bFolder = nullptr;
};
FolderField folderField(QWidget *parent, QHBoxLayout *row);
// The folder chooser "Select Folder", opened on the default backup root; a chosen folder goes
// into `field`.
void chooseBackupFolder(Session &session, QLineEdit *field);

// "Lite" and "Close" of the screen's top row.
struct ScreenButtons
{
    QPushButton *bLite = nullptr;
    QPushButton *bClose = nullptr;
};
ScreenButtons liteAndCloseButtons(QWidget *parent);

// The program list on the left and the "ABAP Program" box with an embedded workbench on the
// right, side by side. The screen fills `leftLayout` first and then adds the workbench, so Tab
// goes through the list's controls before the workbench's.
struct ListAndWorkbench
{
    QSplitter *splitter = nullptr;
    QWidget *left = nullptr;
    QVBoxLayout *leftLayout = nullptr;
};
ListAndWorkbench listBesideWorkbench(QWidget *parent);
TfrmSAPTools_ABAP_Editor1 *addWorkbench(Session &session, const ListAndWorkbench &parts);

// Ctrl+C in the grid copies the selected cells: per row, the cells joined with TAB, then CR LF.
void installGridCopy(TextTableView *grid);
QString selectedCellsText(const TextTableView &grid);

// " Total : n rows".
QString rowCountText(int rows);

} // namespace kivo
