/*
 * Builds the pieces that the backup screen and the restore dialog put together: the SAP connection
 * bar, the program grids, the search, folder and button rows, and the split between the list and
 * the workbench. SapConnectionBar keeps the chosen name in eConnection and keeps the token only as
 * lbToken's text. Its three connection methods chain through `then` callbacks, and obtainToken
 * hands the wait to connections::fetchConnectionToken. The grid helpers fill a TextTableView's
 * model through showGridRows and turn view indexes into table rows with tableModel()->tableRow
 * before any callback sees them. The layout helpers return plain structs of widget pointers, and
 * addWorkbench expects the parts made by listBesideWorkbench.
 */
#include "src/backup/BackupScreenParts.h"

#include "src/backup/BackupFolders.h"
#include "src/backup/TfrmSAPTools_ABAP_Editor1.h"
#include "src/connections/ConnectionActions.h"
#include "src/connections/TfrmSGL1.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

namespace kivo {

// The default picker opens the connection list with "SAP" as its last argument, this bar's window
// as parent and the bar's `location`. It reads m_session only when it is called, so it does not
// matter that m_session is set after it.
SapConnectionBar::SapConnectionBar(Session &session, BackgroundTasks &tasks, const QString &selectCaption,
                                   QWidget *parent)
    : QWidget(parent)
    , connectionPicker([this](const QString &where) {
        return TfrmSGL1::selectConnection(m_session, window(), where, QStringLiteral("SAP"));
    })
    , m_session(session)
    , m_tasks(tasks)
{
    auto *bar = new QHBoxLayout(this);
    // Zero margins let the bar sit flush in the host screen's layout.
    bar->setContentsMargins(0, 0, 0, 0);
    bSelectConnection = button(this, "bSelectConnection", selectCaption);
    bSelectConnection->setToolTip(QStringLiteral("Choose an SAP connection"));
    eConnection = lineEdit(this, "eConnection");
    // The field is read-only, so the name changes only through selectConnection and clear, and
    // both keep lbToken in step with it.
    eConnection->setReadOnly(true);
    eConnection->setPlaceholderText(QStringLiteral("SAP connection"));
    bGetToken = button(this, "bGetToken", QStringLiteral("Get Token"));
    bClearConnection = button(this, "bClearConnection", QStringLiteral("Clear"));
    lbToken = named(new QLabel(this), "lbToken");
    lbToken->setMinimumWidth(80);
    bar->addWidget(bSelectConnection);
    // Stretch 1 gives the connection field all the spare width, while the buttons and the label
    // keep their size.
    bar->addWidget(eConnection, 1);
    bar->addWidget(bGetToken);
    bar->addWidget(bClearConnection);
    bar->addWidget(lbToken);
}

QString SapConnectionBar::token() const
{
    // The token has no field of its own: whatever the label shows counts as the token, "default"
    // included, and an empty label means there is none.
    return lbToken->text();
}

void SapConnectionBar::selectConnection(std::function<void()> then)
{
    // Without a picker the result is empty, the same as any empty answer from the picker: the
    // field is then emptied and, if it held a name, the token goes with it.
    const QString chosen = connectionPicker ? connectionPicker(location) : QString();
    // Example: with "DEV" chosen and a token shown, choosing "DEV" again keeps the token and runs
    // `then` at once. Choosing "QAS" clears the label, so the check below fetches a token and
    // `then` runs from that fetch's callback.
    if (chosen != eConnection->text())
        lbToken->clear();
    eConnection->setText(chosen);
    if (!chosen.isEmpty() && token().isEmpty()) {
        obtainToken(std::move(then));
        return;
    }
    if (then)
        then();
}

void SapConnectionBar::obtainToken(std::function<void()> then)
{
    // The label is cleared first, so token() stays empty while the fetch runs, and a withToken
    // call during that time starts a fetch of its own.
    lbToken->clear();
    const QString name = eConnection->text();
    // No connection means the default destination: the literal "default" becomes the token and
    // `then` runs synchronously.
    if (name.isEmpty()) {
        lbToken->setText(QStringLiteral("default"));
        if (then)
            then();
        return;
    }
    // The fetch is asynchronous: `then` runs from the callback once the label holds the fetched
    // token, whatever text that is.
    connections::fetchConnectionToken(m_session, m_tasks, QStringLiteral("connection-token"), location, name,
                                      [this, then = std::move(then)](const QString &token) {
                                          lbToken->setText(token);
                                          if (then)
                                              then();
                                      });
}

void SapConnectionBar::withToken(std::function<void()> then, std::function<void()> otherwise)
{
    // `checked` looks at the token again after any fetch, so a fetch that leaves the label empty
    // ends in the message and `otherwise`, not in `then`.
    auto checked = [this, then = std::move(then), otherwise = std::move(otherwise)] {
        if (token().isEmpty()) {
            m_session.prompter().info(QStringLiteral("Token not found !!"));
            if (otherwise)
                otherwise();
            return;
        }
        then();
    };
    // Example: with no connection and no token, obtainToken sets "default" and `then` runs right
    // away. With a named connection, `then` runs only after the gateway answers.
    if (token().isEmpty())
        obtainToken(std::move(checked));
    else
        checked();
}

void SapConnectionBar::clear()
{
    eConnection->clear();
    lbToken->clear();
}

QString selectedCellsText(const TextTableView &grid)
{
    // Cells by table row, then column, so the text reads as the grid shows them.
    QMap<int, QMap<int, QString>> rows;
    // Selection order does not matter because QMap keeps row and column keys ascending. Selecting
    // (row 2, col 1), (1, 3) and (1, 1) gives row 1's two cells joined by a tab, CR LF, then row
    // 2's cell and CR LF.
    for (const QModelIndex &index : grid.selectionModel()->selectedIndexes()) {
        // The view index is mapped to the table's own row, and the text is read from the table
        // rather than from the view.
        const int row = grid.tableModel()->tableRow(index);
        rows[row][index.column()] = grid.table().text(row, index.column());
    }
    QString text;
    for (const QMap<int, QString> &cells : std::as_const(rows))
        text += QStringList(cells.values()).join(u'\t') + QStringLiteral("\r\n");
    return text;
}

void installGridCopy(TextTableView *grid)
{
    auto *copy = new QShortcut(QKeySequence::Copy, grid);
    // WidgetShortcut fires only while the grid itself has focus, so Ctrl+C in a line edit of the
    // same window still copies that edit's text.
    copy->setContext(Qt::WidgetShortcut);
    // The grid is the context object, so the connection ends with the grid; the shortcut is also
    // the grid's child.
    QObject::connect(copy, &QShortcut::activated, grid,
                     [grid] { QApplication::clipboard()->setText(selectedCellsText(*grid)); });
}

double screenScale(const Session &session)
{
    const double factor = session.local().gvScaleFactor;
    // A factor of zero or below counts as unset, and the widths then stay as given in units.
    return factor > 0 ? factor : 1.0;
}

void showGridRows(TextTableView *view, double scale, const GridShape &shape, const QList<QStringList> &rows,
                  int firstColumn)
{
    // reset hands the model's table to the lambda, which replaces it whole. Row 0 takes the
    // headers, so data row r goes to table row r + 1.
    view->tableModel()->reset([&](TextTable &grid) {
        grid = TextTable(int(rows.size()) + 1, shape.columns);
        grid.setRow(0, shape.headers);
        // A column gets a width only if it is below `columns` and has a unit. With units {40, 200}
        // and scale 1.5, columns 0 and 1 become 60 and 300 wide (truncated toward zero), and the
        // rest keep the default.
        for (int c = 0; c < std::min(shape.columns, int(shape.units.size())); ++c)
            grid.setColumnWidth(c, int(shape.units.at(c) * scale));
        for (int r = 0; r < rows.size(); ++r)
            grid.setRow(r + 1, rows.at(r), firstColumn);
    });
}

TextTableView *programGrid(QWidget *parent, double scale, int columns, const QList<int> &units)
{
    auto *grid = named(new TextTableView(parent), "sg0");
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Whole-row selection makes Ctrl+C copy every column of the chosen rows.
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With Tab navigation off inside the grid, Tab moves focus on to the next control.
    grid->setTabKeyNavigation(false);
    const QStringList headers = {QStringLiteral("Pos"),
                                 QStringLiteral("ABAP Program Name"),
                                 QStringLiteral("Description"),
                                 QStringLiteral("Backup Folder"),
                                 QStringLiteral("Author"),
                                 QStringLiteral("Created on"),
                                 QStringLiteral("Last changed by"),
                                 QStringLiteral("Changed On"),
                                 QStringLiteral("Location")};
    // An empty row list leaves only the header row until the screen calls showGridRows again with
    // its data.
    showGridRows(grid, scale, {columns, units, headers}, {});
    installGridCopy(grid);
    return grid;
}

void widenColumnToContents(TextTableView *grid, int column)
{
    // A width of zero is treated like a hidden column: both are left alone.
    const int width = grid->columnWidth(column);
    if (width == 0 || grid->isColumnHidden(column))
        return;
    // Example: a column 120 wide whose widest text needs 80 is shrunk to 80 here and set back to
    // 120 below. A column whose text needs 200 stays at 200.
    grid->resizeColumnToContents(column);
    if (grid->columnWidth(column) < width)
        grid->setColumnWidth(column, width);
}

void connectRowChoice(TextTableView *grid, QObject *context, std::function<void(int row)> choose,
                      std::function<void(int row)> open)
{
    // `choose` is copied into both lambdas. A click that also moves the current row reaches it
    // through both signals, so it must cope with being called twice for the same row.
    QObject::connect(grid, &QTableView::clicked, context, [grid, choose](const QModelIndex &index) {
        choose(grid->tableModel()->tableRow(index));
    });
    // currentRowChanged covers keyboard moves, which emit no clicked signal.
    QObject::connect(
        grid->selectionModel(), &QItemSelectionModel::currentRowChanged, context,
        [grid, choose](const QModelIndex &current) { choose(grid->tableModel()->tableRow(current)); });
    // All three connections end when the context object is destroyed.
    QObject::connect(grid, &QTableView::doubleClicked, context,
                     [grid, open = std::move(open)](const QModelIndex &index) {
                         open(grid->tableModel()->tableRow(index));
                     });
}

void keepUpperCase(QLineEdit *field)
{
    // textEdited fires only for the user's edits, not for setText, so the setText below does not
    // call this lambda again.
    QObject::connect(field, &QLineEdit::textEdited, field, [field](const QString &text) {
        const QString upper = text.toUpper();
        // Text that is already upper case needs nothing, and the cursor is left untouched.
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is saved and put back: typing "z"
        // between "AB" and "C" leaves the cursor after the new "Z".
        const int cursor = field->cursorPosition();
        field->setText(upper);
        field->setCursorPosition(cursor);
    });
}

SearchBar searchBar(QWidget *parent, const QString &findCaption)
{
    SearchBar bar;
    // The layout has no parent: the caller adds it to its own layout, which then owns it, while
    // the widgets belong to `parent`.
    bar.layout = new QHBoxLayout;
    bar.eFind = lineEdit(parent, "eFind");
    keepUpperCase(bar.eFind);
    bar.bFind = button(parent, "bFind", findCaption);
    bar.bRefresh = button(parent, "bRefresh", QStringLiteral("Refresh"));
    bar.layout->addWidget(bar.eFind, 1);
    bar.layout->addWidget(bar.bFind);
    bar.layout->addWidget(bar.bRefresh);
    return bar;
}

FolderField folderField(QWidget *parent, QHBoxLayout *row)
{
    FolderField field;
    field.eFolder = lineEdit(parent, "eFolder");
    field.bFolder = button(parent, "bFolder", QStringLiteral("..."));
    field.bFolder->setToolTip(QStringLiteral("Select Folder"));
    // The label, field and button are appended in that order to the end of `row`, and the field
    // takes the spare width.
    row->addWidget(new QLabel(QStringLiteral("Folder"), parent));
    row->addWidget(field.eFolder, 1);
    row->addWidget(field.bFolder);
    return field;
}

void chooseBackupFolder(Session &session, QLineEdit *field)
{
    // The chooser opens on the default backup root, not on the field's current folder.
    const QString chosen =
        session.prompter().chooseFolder(QStringLiteral("Select Folder"), backup::defaultBackupRoot());
    // An empty answer is a cancel and leaves the field as it was. A chosen path is stored with
    // native separators, which means backslashes on Windows.
    if (!chosen.isEmpty())
        field->setText(QDir::toNativeSeparators(chosen));
}

ScreenButtons liteAndCloseButtons(QWidget *parent)
{
    ScreenButtons buttons;
    buttons.bLite = button(parent, "bLite", QStringLiteral("Lite"));
    buttons.bLite->setToolTip(QStringLiteral("Lite Display"));
    buttons.bClose = button(parent, "bClose", QStringLiteral("Close"));
    buttons.bClose->setToolTip(QStringLiteral("Close Screen"));
    return buttons;
}

ListAndWorkbench listBesideWorkbench(QWidget *parent)
{
    ListAndWorkbench parts;
    // The left pane is added first and so becomes splitter index 0; addWorkbench relies on that
    // for its stretch factors.
    parts.splitter = new QSplitter(Qt::Horizontal, parent);
    parts.left = new QWidget(parts.splitter);
    parts.leftLayout = new QVBoxLayout(parts.left);
    parts.leftLayout->setContentsMargins(0, 0, 0, 0);
    parts.splitter->addWidget(parts.left);
    return parts;
}

TfrmSAPTools_ABAP_Editor1 *addWorkbench(Session &session, const ListAndWorkbench &parts)
{
    // The box becomes the splitter's second pane (index 1), after the left pane from
    // listBesideWorkbench.
    auto *program = new QGroupBox(QStringLiteral("ABAP Program"), parts.splitter);
    auto *programLayout = new QVBoxLayout(program);
    programLayout->setContentsMargins(2, 2, 2, 2);
    auto *workbench = new TfrmSAPTools_ABAP_Editor1(session, program);
    programLayout->addWidget(workbench);
    parts.splitter->addWidget(program);
    // The 2 : 3 stretch shares out extra width on resize, while setSizes sets the starting widths
    // in pixels.
    parts.splitter->setStretchFactor(0, 2);
    parts.splitter->setStretchFactor(1, 3);
    parts.splitter->setSizes({460, 640}); // the list wide enough for its name and description
    return workbench;
}

QString rowCountText(int rows)
{
    // Example: 5 gives " Total : 5 rows" with the leading space, and 1 gives " Total : 1 rows".
    return QStringLiteral(" Total : %1 rows").arg(rows);
}

} // namespace kivo
