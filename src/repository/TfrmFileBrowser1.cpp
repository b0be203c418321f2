/*
 * Builds a dialog that loads an object list for a private or public location in the background,
 * fills a grid with it, lets the user search the grid and pick an entry, and keeps the pick for
 * choice(). setView() stores the request and starts the first load. The location radios, All File
 * and Reload each start a new load through getFileList(), whose gateway reply reaches showList()
 * on the window's thread. Grid row 0 holds the headers, so data rows count from 1, and clicks,
 * search hits and selection all use these table row numbers. Save or Cancel end the dialog and fix
 * gvLocation and gvProgramName.
 */
#include "src/repository/TfrmFileBrowser1.h"

#include "src/repository/ObjectList.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/BusyIndicator.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"
#include "src/util/TextTableModel.h"
#include "src/util/Utilities.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo::repository {

namespace {

// Column holding the object name: clicks copy it into the filename field, and search hits make it
// the current cell.
constexpr int nameColumn = 2;
constexpr int columns = 9;

} // namespace

TfrmFileBrowser1::TfrmFileBrowser1(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_tasks(new BackgroundTasks(session.tasks(), this))
{
    setObjectName(QStringLiteral("frmFileBrowser1"));
    setWindowTitle(QStringLiteral("Object Browser"));

    rb1 = named(new QRadioButton(QStringLiteral("Private")), "rb1");
    rb2 = named(new QRadioButton(QStringLiteral("Public")), "rb2");
    rb1->setChecked(true);
    auto *locations = new QButtonGroup(this);
    locations->addButton(rb1);
    locations->addButton(rb2);
    cbAllFile = named(new QCheckBox(QStringLiteral("All File")), "cbAllFile");
    bReload = named(new QPushButton(QStringLiteral("Reload Data")), "bReload");
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Location : ")));
    top->addWidget(rb1);
    top->addWidget(rb2);
    top->addWidget(cbAllFile);
    top->addStretch();
    top->addWidget(bReload);

    sg0 = named(new TextTableView, "sg0");
    sg0->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg0->setSelectionMode(QAbstractItemView::SingleSelection);
    sg0->setEditTriggers(QAbstractItemView::NoEditTriggers);

    eSearch = named(new QLineEdit, "eSearch");
    // Enter in the search field is caught in eventFilter() and runs a search instead of pressing
    // the default Save button.
    eSearch->installEventFilter(this);
    bFind = named(new QPushButton(QStringLiteral("Find")), "bFind");
    lbFind = named(new QListWidget, "lbFind");
    auto *searchBox = new QGroupBox(QStringLiteral("Search"));
    auto *searchLayout = new QVBoxLayout(searchBox);
    auto *searchLine = new QHBoxLayout;
    searchLine->addWidget(eSearch);
    searchLine->addWidget(bFind);
    searchLayout->addLayout(searchLine);
    searchLayout->addWidget(lbFind);
    searchBox->setMaximumWidth(260);
    auto *middle = new QHBoxLayout;
    middle->addWidget(sg0, 1);
    middle->addWidget(searchBox);

    eProgramName = named(new QLineEdit, "eProgramName");
    // Names longer than 40 characters can't be typed.
    eProgramName->setMaxLength(40);
    bSave = named(new QPushButton(QStringLiteral("Save")), "bSave");
    bCancel = named(new QPushButton(QStringLiteral("Cancel")), "bCancel");
    bSave->setDefault(true);
    // Only Save reacts to Enter in the dialog; without this, a focused Reload, Find or Cancel
    // would take the key.
    for (QPushButton *button : {bReload, bFind, bCancel})
        button->setAutoDefault(false);
    // Hidden except while showList() fills the grid.
    m_progress = named(new QProgressBar, "pbLoad");
    m_progress->hide();
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("Filename")));
    bottom->addWidget(eProgramName, 1);
    bottom->addWidget(bSave);
    bottom->addWidget(bCancel);
    bottom->addWidget(m_progress);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(1100, 560);

    // Starts with the header row and one empty row; each width is scaled by the session's factor,
    // e.g. 100 at factor 1.5 gives 150.
    sg0->tableModel()->reset([this](TextTable &table) {
        table.setColumnCount(columns);
        table.setRowCount(2);
        table.setRow(0, browserHeaders());
        const QList<int> widths = browserColumnWidths();
        for (int c = 0; c < widths.size(); ++c)
            table.setColumnWidth(c, int(widths.at(c) * m_session.local().gvScaleFactor));
    });

    // Switching location, toggling All File or pressing Reload each load the list again for the
    // current choices.
    connect(rb1, &QRadioButton::clicked, this, &TfrmFileBrowser1::bReloadClick);
    connect(rb2, &QRadioButton::clicked, this, &TfrmFileBrowser1::bReloadClick);
    connect(cbAllFile, &QCheckBox::clicked, this, &TfrmFileBrowser1::bReloadClick);
    connect(bReload, &QPushButton::clicked, this, &TfrmFileBrowser1::bReloadClick);
    connect(sg0, &TextTableView::clicked, this, &TfrmFileBrowser1::sg0Click);
    connect(sg0, &TextTableView::doubleClicked, this, &TfrmFileBrowser1::sg0DblClick);
    connect(bFind, &QPushButton::clicked, this, &TfrmFileBrowser1::bFindClick);
    connect(lbFind, &QListWidget::itemClicked, this, &TfrmFileBrowser1::lbFindClick);
    // textEdited fires only for user edits, so this setText() does not trigger it again; the
    // cursor is restored because setText() would move it to the end.
    connect(eProgramName, &QLineEdit::textEdited, this, [this](const QString &text) {
        const int cursor = eProgramName->cursorPosition();
        eProgramName->setText(text.toUpper());
        eProgramName->setCursorPosition(cursor);
    });
    connect(bSave, &QPushButton::clicked, this, &TfrmFileBrowser1::bSaveClick);
    connect(bCancel, &QPushButton::clicked, this, &TfrmFileBrowser1::bCancelClick);
    // The list arrives while the window paints; its controls wait for it.
    new BusyIndicator(this, *m_tasks, BusyIndicator::Controls::Disable);
}

void TfrmFileBrowser1::done(int result)
{
    // A closed window wants no list.
    m_tasks->cancelAll();
    QDialog::done(result);
}

void TfrmFileBrowser1::setView(const BrowseRequest &request, const QString &mode)
{
    // Any location other than "private" shows as public. With lockLocation set, only the requested
    // location's radio stays enabled: "private" with a lock leaves rb2 disabled.
    gvMode = mode;
    gvLocation = request.location;
    gvFolder = request.folder;
    gvLock = request.lockLocation;
    gvFilterUser = request.ownObjectsOnly;
    // Clears any earlier pick, so choice() has no name until one is made.
    gvProgramName.clear();
    bSave->setText(gvMode == u"Open" ? QStringLiteral("Open") : QStringLiteral("Save"));
    const bool isPrivate = gvLocation == u"private";
    (isPrivate ? rb1 : rb2)->setChecked(true);
    rb1->setEnabled(isPrivate || !gvLock);
    rb2->setEnabled(!isPrivate || !gvLock);
    // The checkbox state, together with the account e-mail, later decides in visibleEntries()
    // which entries showList() puts in the grid.
    cbAllFile->setChecked(!gvFilterUser);
    bReloadClick();
}

void TfrmFileBrowser1::bReloadClick()
{
    // The folder always comes from the request; only the location follows the radios.
    getFileList(rb1->isChecked() ? QStringLiteral("private") : QStringLiteral("public"), gvFolder);
}

void TfrmFileBrowser1::getFileList(const QString &location, const QString &folder)
{
    // The grid is emptied at once, so a reply with no objects or no visible entries leaves it
    // empty instead of showing the old list.
    sg0->tableModel()->reset([](TextTable &table) { clearGrid(table); });
    // With purpose "list", a reload made while one is under way overtakes it and only the newest
    // reply reaches showList(). The endpoint, location and folder are captured by value because
    // the call runs on another thread.
    m_tasks->runGateway(
        m_session.transport(), QStringLiteral("list"),
        [endpoint = m_session.gatewayEndpoint(), location, folder](gateway::Transport &t) {
            return gateway::fileList(t, endpoint, location, folder);
        },
        [this](const gateway::GatewayResult &result) { showList(result.text); });
}

void TfrmFileBrowser1::showList(const QString &reply)
{
    const ObjectList list = parseObjectList(reply);
    if (list.noObjects) {
        logNoObjects(m_session);
        return;
    }
    const QList<ObjectListEntry> entries =
        visibleEntries(list, cbAllFile->isChecked(), m_session.account().gvEmail);
    // Nothing to show: the grid stays as getFileList() cleared it.
    if (entries.isEmpty())
        return;
    // The bar counts rows: 250 entries give the range 0..250, and it reaches 250 as the last row
    // is set.
    m_progress->setRange(0, int(entries.size()));
    m_progress->setValue(0);
    m_progress->show();
    sg0->tableModel()->reset([&](TextTable &table) {
        // One row per entry after the header row; entry i goes to table row i+1, and browserRow()
        // receives that same number.
        table.setRowCount(int(entries.size()) + 1);
        for (int i = 0; i < entries.size(); ++i) {
            table.setRow(i + 1, browserRow(i + 1, entries.at(i)));
            m_progress->setValue(i + 1);
        }
    });
    m_progress->hide();
}

const TextTableModel &TfrmFileBrowser1::grid() const
{
    return *sg0->tableModel();
}

int TfrmFileBrowser1::selectedRow() const
{
    return sg0->currentTableRow();
}

void TfrmFileBrowser1::selectRow(int tableRow)
{
    sg0->setCurrentTableRow(tableRow, nameColumn);
}

void TfrmFileBrowser1::sg0Click()
{
    const int row = selectedRow();
    // Only data rows (1 and up) fill the filename; the header row 0 is skipped.
    if (row > 0)
        eProgramName->setText(sg0->table().text(row, nameColumn));
}

void TfrmFileBrowser1::sg0DblClick()
{
    sg0Click();
    // In modes other than "Open", bSaveClick() leaves gvProgramName as it is, so there the
    // double-clicked name becomes the answer here.
    gvProgramName = eProgramName->text();
    // click() runs bSaveClick() through the signal, so logging and accept() happen just as for the
    // button.
    bSave->click();
}

void TfrmFileBrowser1::bFindClick()
{
    lbFind->clear();
    const QString found = searchGrid(sg0->table(), eSearch->text());
    sg0->refresh();
    // searchGrid() returns one hit per CRLF-separated line, each beginning with its table row and
    // a ';'. Empty lines are dropped.
    for (const QString &line : found.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lbFind->addItem(line);
    if (lbFind->count() > 0) {
        // The first hit is selected at once, both in the list and in the grid.
        lbFind->setCurrentRow(0);
        lbFindClick();
    }
}

void TfrmFileBrowser1::lbFindClick()
{
    const QListWidgetItem *item = lbFind->currentItem();
    if (!item)
        return;
    bool ok = false;
    // Takes the text before the first ';': "12;ABC" gives row 12. A line with no number there
    // selects nothing.
    const int row = item->text().section(u';', 0, 0).toInt(&ok);
    if (ok)
        selectRow(row);
}

void TfrmFileBrowser1::bSaveClick()
{
    // The location answer follows the radio at the moment of saving, whatever setView() was given.
    gvLocation = rb1->isChecked() ? QStringLiteral("private") : QStringLiteral("public");
    if (gvMode == u"Open")
        gvProgramName = eProgramName->text();
    m_session.log(QStringLiteral("FILE - Selected"), gvLocation + u'/' + eProgramName->text());
    accept();
}

void TfrmFileBrowser1::bCancelClick()
{
    // choice() then reports no name; gvLocation keeps its last value.
    gvProgramName.clear();
    reject();
}

bool TfrmFileBrowser1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == eSearch && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            bFindClick();
            // Consumed, so the key press never reaches the dialog and cannot trigger the default
            // Save button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kivo::repository
