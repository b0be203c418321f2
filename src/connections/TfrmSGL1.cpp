/*
 * Lists the signed-in user's stored connections of one view in a grid and acts on the selected
 * one. bRefreshClick fetches the folder listing on a worker through the gateway, and showListing
 * fills the grid. A click copies the connection name into lbConnection, which every action reads
 * through chosenName. In a tab the actions start SAP GUI or the WebGUI from the stored SAP
 * connection, or open the stored object in an editor shown modally. In mode "select" the screen is
 * the picker behind selectConnection, run modally by runWindowModal, whose local event loop
 * ModalEnd leaves.
 */
#include "src/connections/TfrmSGL1.h"

#include "src/connections/ConnectionActions.h"
#include "src/connections/LauncherList.h"
#include "src/connections/TfrmSAPConnection1.h"
#include "src/connections/TfrmSQLConnection1.h"
#include "src/connections/WebGuiWindow.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/repository/ObjectList.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"
#include "src/util/Utilities.h"

#include <QEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace kivo {

namespace {

// Leaves a modal run once the window closes or hides.
class ModalEnd final : public QObject
{
public:
    explicit ModalEnd(QEventLoop &loop)
        : m_loop(loop)
    {
    }
    // Returning false lets the Close or Hide event go on to the window, so the filter only
    // observes and the window still closes or hides as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Close || event->type() == QEvent::Hide)
            m_loop.quit();
        return false;
    }

private:
    // A reference: the loop must outlive the filter, which runWindowModal ensures by declaring the
    // loop first.
    QEventLoop &m_loop;
};

} // namespace

void runWindowModal(QWidget &window)
{
    QEventLoop loop;
    ModalEnd end(loop);
    // Installed before show, so a window that closes or hides itself during show still quits the
    // loop.
    window.installEventFilter(&end);
    window.setWindowFlag(Qt::Dialog);
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // A window already hidden after show would never send the Hide that quits the loop, so exec
    // runs only for a visible one; while it runs, the loop delivers the application's events,
    // worker results included.
    if (window.isVisible())
        loop.exec();
    // end is a local object, so it is taken off the window before it is destroyed.
    window.removeEventFilter(&end);
}

// runModal defaults to runWindowModal; bInfoClick and selectConnection call it through the member
// so it can be swapped.
TfrmSGL1::TfrmSGL1(Session &session, QWidget *parent)
    : ToolScreen(session, parent)
    , processStarter(connections::detachedProcessStarter())
    , pageOpener(connections::webGuiPageOpener(session, this))
    , runModal(runWindowModal)
{
    showWhenBusy();
    setCaption(QStringLiteral("SAP GUI Launcher"));
    auto *layout = new QVBoxLayout(pMain());

    pTop = new QWidget(pMain());
    pTop->setObjectName(QStringLiteral("pTop"));
    auto *bar = new QHBoxLayout(pTop);
    bar->setContentsMargins(0, 0, 0, 0);
    bRefresh = button(pTop, "bRefresh", QStringLiteral("Refresh"));
    bRefresh->setToolTip(QStringLiteral("Refresh Menu"));
    bInfo = button(pTop, "bInfo", QStringLiteral("Info"));
    bOpen1 = button(pTop, "bOpen1", QStringLiteral("SAP GUI"));
    bOpen2 = button(pTop, "bOpen2", QStringLiteral("Web GUI"));
    lbConnection = named(new QLabel(pTop), "lbConnection");
    bLite = button(pTop, "bLite", QStringLiteral("Lite"));
    bLite->setToolTip(QStringLiteral("Lite Display"));
    bClose = button(pTop, "bClose", QStringLiteral("Close"));
    bClose->setToolTip(QStringLiteral("Close Screen"));
    bar->addWidget(bRefresh);
    bar->addWidget(bInfo);
    bar->addWidget(bOpen1);
    bar->addWidget(bOpen2);
    bar->addWidget(lbConnection, 1);
    bar->addWidget(bLite);
    bar->addWidget(bClose);
    layout->addWidget(pTop);

    StringGrid1 = named(new TextTableView(pMain()), "StringGrid1");
    StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // Row 0 of the table itself holds the column titles, so data rows start at 1; widths scale
    // with gvScaleFactor, e.g. 200 at a factor of 1.5 becomes 300.
    StringGrid1->tableModel()->reset([&session](TextTable &grid) {
        grid.setColumnCount(3);
        grid.setRowCount(1);
        grid.setRow(0, QStringList{QStringLiteral("Pos"), QStringLiteral("Connection"),
                                   QStringLiteral("Description")});
        const int widths[] = {40, 200, 300};
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidth(c, int(widths[c] * session.local().gvScaleFactor));
    });
    layout->addWidget(StringGrid1, 1);
    ProgressBar1 = named(new QProgressBar(pMain()), "ProgressBar1");
    ProgressBar1->hide();
    layout->addWidget(ProgressBar1);

    connect(bRefresh, &QPushButton::clicked, this, [this] { bRefreshClick(); });
    connect(bInfo, &QPushButton::clicked, this, [this] { bInfoClick(); });
    connect(bOpen1, &QPushButton::clicked, this, [this] { bOpen1Click(); });
    connect(bOpen2, &QPushButton::clicked, this, [this] { bOpen2Click(); });
    connect(bLite, &QPushButton::clicked, this, [this] { bLiteClick(); });
    connect(bClose, &QPushButton::clicked, this, [this] { bCloseClick(); });
    // tableRow maps the view's index to the row of the underlying table before the handlers check
    // it.
    connect(StringGrid1, &QTableView::clicked, this, [this](const QModelIndex &index) {
        StringGrid1Click(StringGrid1->tableModel()->tableRow(index));
    });
    connect(StringGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        StringGrid1DblClick(StringGrid1->tableModel()->tableRow(index));
    });
}

// The picker lives on this stack frame. It lists the connections and runs modally until it is
// closed, then returns gvFilename; only bOpen1Click sets that, so closing without a choice yields
// an empty name.
QString TfrmSGL1::selectConnection(Session &session, QWidget *owner, const QString &location,
                                   const QString &view)
{
    TfrmSGL1 picker(session, owner);
    if (owner)
        picker.setParent(owner, Qt::Dialog);
    picker.gvLocation = location;
    // Select mode hides the whole top bar in bRefreshClick, leaving the grid, so a double click is
    // how a row is chosen.
    picker.gvMode = QStringLiteral("select");
    picker.showConnections(view);
    picker.runModal(picker);
    return picker.gvFilename;
}

void TfrmSGL1::showConnections(const QString &view)
{
    gvView = view;
    bRefreshClick();
}

void TfrmSGL1::bRefreshClick()
{
    // The SAP GUI and Web GUI buttons show only in the SAP view; the label is cleared so a name
    // from the old listing cannot be acted on while the new one loads.
    const bool sap = gvView == QLatin1String("SAP");
    bOpen1->setVisible(sap);
    bOpen2->setVisible(sap);
    pTop->setVisible(gvMode != QLatin1String("select"));
    lbConnection->clear();
    StringGrid1->tableModel()->reset([](TextTable &grid) {
        clearGrid(grid);
        grid.setRowCount(1);
    });

    // The worker lambda copies the endpoint, location and folder, and the result lambda copies the
    // view as requested, so a later change of gvView does not alter how this listing is read.
    tasks().runGateway(
        session().transport(), QStringLiteral("list"),
        [endpoint = session().gatewayEndpoint(), location = gvLocation,
         folder = connections::launcherKind(gvView).folder](gateway::Transport &t) {
            return gateway::fileList(t, endpoint, location, folder);
        },
        [this, view = gvView](const gateway::GatewayResult &result) {
            // launcherEntries receives the signed-in user's email along with the listing text.
            showListing(connections::launcherEntries(result.text, view, session().account().gvEmail));
        });
}

void TfrmSGL1::showListing(const connections::LauncherListing &listing)
{
    // A missing folder only logs; the grid keeps the single row bRefreshClick left.
    if (listing.notFound) {
        repository::logNoObjects(session());
        return;
    }
    // The bar is shown and hidden within this one call, stepping once per row while the rows are
    // written.
    ProgressBar1->setMaximum(int(listing.entries.size()));
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    StringGrid1->tableModel()->reset([&](TextTable &grid) {
        // One row per entry plus the title row: 3 entries give 4 rows, with Pos 1 to 3.
        grid.setRowCount(int(listing.entries.size()) + 1);
        for (int i = 0; i < listing.entries.size(); ++i) {
            const int row = i + 1;
            grid.setRow(row, QStringList{QString::number(row), listing.entries.at(i).name,
                                         listing.entries.at(i).description});
            ProgressBar1->setValue(row);
        }
    });
    ProgressBar1->hide();
}

void TfrmSGL1::StringGrid1Click(int row)
{
    // Row 0 is the title row and rows past the end hold nothing, so neither changes the selection;
    // column 1 is the connection name.
    if (row < 1 || row >= StringGrid1->table().rowCount())
        return;
    lbConnection->setText(StringGrid1->table().text(row, 1));
}

void TfrmSGL1::StringGrid1DblClick(int row)
{
    // In select mode this picks the row and closes the picker; otherwise it starts SAP GUI for it.
    StringGrid1Click(row);
    bOpen1Click();
}

QString TfrmSGL1::chosenName() const
{
    const QString name = lbConnection->text();
    // An empty label means no row was clicked; the caller gets the empty name back and stops.
    if (name.isEmpty())
        session().prompter().info(QStringLiteral("Select first !!"));
    return name;
}

void TfrmSGL1::bOpen1Click()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    // In select mode the name is the picker's result; close() sends the Close event that ends the
    // modal run.
    if (gvMode == QLatin1String("select")) {
        gvFilename = name;
        close();
        return;
    }
    // Otherwise the stored connection is downloaded first, and SAP GUI starts with its saved tCode
    // parameter and the fixed SAP connection caption.
    withStoredConnection(name, [this](const repository::SapConnection &c) {
        connections::startSapGui(session(), processStarter, connections::sapConnectionCaption(), c,
                                 c.tCodeParameter);
    });
}

void TfrmSGL1::bOpen2Click()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    withStoredConnection(name, [this](const repository::SapConnection &c) {
        const QString url = connections::webGuiUrl(c);
        // The address carries the SAP password: the log gets it masked.
        log(QStringLiteral("Open WEB GUI\r\n") + connections::maskWebGuiUrl(url));
        // pageOpener is replaceable and may be empty, so it is checked.
        if (pageOpener)
            pageOpener(c.internetExplorer, url);
    });
}

// use is moved into the callback, which receives the stored object and passes on only its
// connection.
void TfrmSGL1::withStoredConnection(const QString &name,
                                    std::function<void(const repository::SapConnection &)> use)
{
    // The download runs off the user-interface thread; its messages keep their place.
    connections::fetchSapConnection(session(), tasks(), QStringLiteral("connection"), gvLocation, name,
                                    [use = std::move(use)](const auto &stored) { use(stored.connection); });
}

void TfrmSGL1::bInfoClick()
{
    const QString name = chosenName();
    if (name.isEmpty())
        return;
    std::unique_ptr<TfrmEditorBase> editor;
    // The editor type follows the view: SQL for anything but "SAP".
    if (gvView == QLatin1String("SAP"))
        editor = std::make_unique<TfrmSAPConnection1>(session(), this);
    else
        editor = std::make_unique<TfrmSQLConnection1>(session(), this);
    editor->setWindowFlag(Qt::Dialog);
    // The editor's own close button is hidden, so it is dismissed as a window; closing it sends
    // the Close that ends the modal run.
    editor->bClose->hide();
    // The object arrives while the window shows; a damaged one closes the window again.
    connect(editor.get(), &ToolScreen::closeRequested, editor.get(), &QWidget::close);
    editor->loadObject(gvLocation, name);
    // If loading already closed the editor, there is no modal run; either way the unique_ptr
    // deletes the editor when this method returns.
    if (!editor->isClosed())
        runModal(*editor);
}

void TfrmSGL1::bLiteClick()
{
    // The lite display is requested at 400 by 720.
    requestLiteDisplay(QSize(400, 720));
}

void TfrmSGL1::bCloseClick()
{
    // In select mode Close only ends the picker, without the base screen's close behaviour.
    if (gvMode == QLatin1String("select")) {
        close();
        return;
    }
    ToolScreen::bCloseClick();
}

} // namespace kivo
