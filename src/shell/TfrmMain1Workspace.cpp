// The workspace half of the main window: tool menu, tab pool, counters, Lite Display.
#include "src/shell/TfrmMain1.h"

#include "src/pages/TfrmBrowser1.h"
#include "src/pages/TfrmBrowser2.h"
#include "src/session/Session.h"
#include "src/shell/DefaultsFile.h"
#include "src/shell/TfrmConfig1.h"
#include "src/ui/ToolScreen.h"
#include "src/ui/UiUtilities.h"
#include "src/ui/WebPageView.h"
#include "src/ui/Widgets.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

const QString kUnderDevelopment = QStringLiteral("Under Developement");

// Builds a titled box holding a centred, bold count that starts at "0" and is twice the label's
// point size (9 becomes 18). It adds the box to the row and returns the label so the caller can
// update the count later.
QLabel *counterBox(QWidget *parent, QHBoxLayout *row, const QString &caption, const QString &name)
{
    auto *box = new QGroupBox(caption, parent);
    auto *layout = new QVBoxLayout(box);
    auto *label = new QLabel(QStringLiteral("0"), box);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    QFont f = label->font();
    f.setPointSize(f.pointSize() * 2);
    f.setBold(true);
    label->setFont(f);
    layout->addWidget(label);
    row->addWidget(box);
    return label;
}

// Item data role holding a node's index in m_tree.nodes; trMenuDblClick reads it back to find the
// menu action.
constexpr int kMenuRole = Qt::UserRole + 1;

} // namespace

// Lays out the left menu panel and the tab area inside a horizontal splitter with the log pane
// below them, adds the hidden tab widget and the 500 ms timer, and connects the controls to their
// handlers.
void TfrmMain1::buildWorkspace()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(2, 2, 2, 2);

    m_body = new QSplitter(Qt::Horizontal, this);
    m_body->setObjectName(QStringLiteral("pcBody"));
    root->addWidget(m_body, 1);

    pcLeft = new QWidget(m_body);
    pcLeft->setObjectName(QStringLiteral("pcLeft"));
    auto *left = new QVBoxLayout(pcLeft);
    left->setContentsMargins(0, 0, 0, 0);
    auto *bMenu = button(pcLeft, "bMenu", QStringLiteral("☰"));
    bMenu->setFixedWidth(30);
    // Top-aligned: the button stays where it is when the menu area below it is hidden.
    left->addWidget(bMenu, 0, Qt::AlignLeft | Qt::AlignTop);
    m_menuArea = new QWidget(pcLeft);
    m_menuArea->setObjectName(QStringLiteral("pMenuArea"));
    auto *area = new QVBoxLayout(m_menuArea);
    area->setContentsMargins(0, 0, 0, 0);
    auto *btConfig = button(m_menuArea, "btConfig", QStringLiteral("Settings"));
    auto *bLogin = button(m_menuArea, "bLogin", QStringLiteral("Logout"));
    auto *bRefreshMenu = button(m_menuArea, "bRefreshMenu", QStringLiteral("Refresh Menu"));
    trMenu = new QTreeWidget(m_menuArea);
    trMenu->setObjectName(QStringLiteral("trMenu"));
    trMenu->setHeaderHidden(true);
    for (QWidget *w : {static_cast<QWidget *>(btConfig), static_cast<QWidget *>(bLogin),
                       static_cast<QWidget *>(bRefreshMenu), static_cast<QWidget *>(trMenu)})
        area->addWidget(w);
    left->addWidget(m_menuArea, 1);

    pcMain = new QTabWidget(m_body);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->setStyleSheet(QStringLiteral("QTabBar::tab { height: 31px; }"));
    // Created without a parent; addTab below gives it to pcMain.
    tabHome = new QWidget;
    tabHome->setObjectName(QStringLiteral("tabHome"));
    auto *home = new QVBoxLayout(tabHome);
    auto *counters = new QHBoxLayout;
    lbHitsSAP = counterBox(tabHome, counters, QStringLiteral("SAP"), QStringLiteral("lbHitsSAP"));
    lbHitsSQL = counterBox(tabHome, counters, QStringLiteral("SQL"), QStringLiteral("lbHitsSQL"));
    lbHitsFTP = counterBox(tabHome, counters, QStringLiteral("FTP"), QStringLiteral("lbHitsFTP"));
    home->addLayout(counters);
    lbInfo1 = new QLabel(tabHome);
    lbInfo1->setObjectName(QStringLiteral("lbInfo1"));
    home->addWidget(lbInfo1);
    auto *info = new QGroupBox(QStringLiteral("Information"), tabHome);
    auto *infoLayout = new QVBoxLayout(info);
    EdgeBrowser1 = new WebPageView(info);
    EdgeBrowser1->setObjectName(QStringLiteral("EdgeBrowser1"));
    infoLayout->addWidget(EdgeBrowser1);
    home->addWidget(info, 1);
    pcMain->addTab(tabHome, QStringLiteral("🏠 Home"));

    m_body->addWidget(pcLeft);
    m_body->addWidget(pcMain);
    m_body->setStretchFactor(1, 1);
    // Starting widths only; stretch factor 1 on pane 1 gives any extra width to the tab area, not
    // the menu.
    m_body->setSizes({200, 1000});
    // Handle 1 is the one between the menu and the tab area; setDisplayMenu and liteDisplay enable
    // and hide it.
    spliter1 = m_body->handle(1);
    spliter1->setObjectName(QStringLiteral("spliter1"));

    // Never shown: closeTool moves the sheets of closed tools here, and setDisplayMenu keeps it
    // hidden.
    pcHide = new QTabWidget(this);
    pcHide->setObjectName(QStringLiteral("pcHide"));
    pcHide->hide();

    mLog = new QPlainTextEdit(this);
    mLog->setObjectName(QStringLiteral("mLog"));
    mLog->setReadOnly(true);
    mLog->setLineWrapMode(QPlainTextEdit::NoWrap);
    mLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    mLog->setStyleSheet(QStringLiteral("QPlainTextEdit { background: black; color: white; }"));
    mLog->setFixedHeight(140);
    root->addWidget(mLog);

    // Started only when liteDisplay leaves Lite Display; Timer1Timer handles its timeout.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(500);
    connect(Timer1, &QTimer::timeout, this, &TfrmMain1::Timer1Timer);

    connect(bMenu, &QPushButton::clicked, this, &TfrmMain1::bMenuClick);
    connect(btConfig, &QPushButton::clicked, this, &TfrmMain1::btConfigClick);
    connect(bLogin, &QPushButton::clicked, this, &TfrmMain1::bLoginClick);
    connect(bRefreshMenu, &QPushButton::clicked, this, &TfrmMain1::bRefreshMenuClick);
    connect(trMenu, &QTreeWidget::itemDoubleClicked, this, &TfrmMain1::trMenuDblClick);
    trMenu->installEventFilter(this); // Enter opens the entry, as a double-click does
    connect(pcMain, &QTabWidget::currentChanged, this, &TfrmMain1::pcMainChange);
}

// --- tab pool ---------------------------------------------------------------------------------

void TfrmMain1::createSheets()
{
    // giTab must already be empty (freeSheets empties it) so that sheet i of giTab is index i of
    // the pool that take and park use.
    m_pool.reset();
    giTab.reserve(TabPool::kSheets);
    for (int i = 0; i < TabPool::kSheets; ++i)
        giTab << new QWidget; // free: in no tab area until a tool takes it
}

void TfrmMain1::freeSheets()
{
    // Deleting a sheet takes its tab with it, and the tool screen living in it.
    const QList<QWidget *> sheets = std::exchange(giTab, {});
    qDeleteAll(sheets);
}

// Takes a free pool index and has the entry build its screen on that sheet. It moves the screen's
// pMain into the sheet, connects close and Lite Display, adds the sheet as the current tab and
// finally runs afterOpen. Returns nullptr when no index is free or when create fails.
ToolScreen *TfrmMain1::openTool(const ToolEntry &entry, const QString &caption)
{
    const int index = m_pool.take();
    // take gives a negative index once every sheet is in use.
    if (index < 0) {
        m_session.prompter().info(
            QStringLiteral("No free tab left !! Logout and login again to open more tools."));
        return nullptr;
    }
    QWidget *sheet = giTab.at(index);
    ToolScreen *screen = entry.create(m_session, sheet);
    if (!screen) {
        // A failed create hands the index back, so it does not use up a tab.
        m_pool.park(index);
        return nullptr;
    }
    // Only the screen's pMain panel is shown; the layout below moves it into the sheet.
    screen->hide();
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen->pMain());
    screen->gvLocation = QStringLiteral("private");
    screen->setCaption(caption);
    connect(screen, &ToolScreen::closeRequested, this, [this, screen] { closeTool(screen); });
    connect(screen, &ToolScreen::liteDisplayRequested, this, &TfrmMain1::liteDisplay);
    pcMain->addTab(sheet, screen->caption());
    pcMain->setCurrentWidget(sheet);
    // Runs after the tab is current; openWebPage uses it to set the page's address and load it.
    if (entry.afterOpen)
        entry.afterOpen(*screen);
    // Opened from the keyboard, the screen goes on with the keyboard.
    focusFirstControl(screen->pMain());
    return screen;
}

// Moves the log back to the end of the focus chain before each Tab or Backtab step.
bool TfrmMain1::focusNextPrevChild(bool next)
{
    keepLogLastInTabOrder();
    return QWidget::focusNextPrevChild(next);
}

void TfrmMain1::keepLogLastInTabOrder()
{
    // Widgets that join the window later (a tool's sheet put into a tab, a web page's view)
    // join its focus chain at the end, which would put them after the log pane below them.
    QWidget *last = nullptr;
    // Visits each widget of the chain once and stops on coming back to the window. For a chain
    // trMenu, mLog, toolEdit, last ends as toolEdit, and setTabOrder puts mLog after it.
    for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
        if (w != mLog && !mLog->isAncestorOf(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    }
    if (last)
        setTabOrder(last, mLog);
}

// Returns a tool's sheet to the pool: the sheet goes from pcMain to the hidden pcHide and its
// index is parked. A sheet that is no longer in pcMain is ignored. The caption is read for the log
// line before the screen is closed.
void TfrmMain1::closeTool(ToolScreen *screen)
{
    QWidget *sheet = screen->parentWidget();
    const int tab = pcMain->indexOf(sheet);
    if (tab < 0)
        return;
    pcMain->setTabText(tab, QString());
    m_session.setLog(screen->caption() + QStringLiteral(" Closed"));
    pcMain->removeTab(tab);
    pcHide->addTab(sheet, QString());
    // The sheet's position in giTab is its pool index.
    m_pool.park(int(giTab.indexOf(sheet)));
    screen->close();
}

// --- menu -------------------------------------------------------------------------------------

void TfrmMain1::setDisplayMenu()
{
    // The menu, the tab area and the splitter handle show only while signed in; pcHide stays
    // hidden either way.
    const bool in = m_session.account().gvLoggedIn;
    pcLeft->setVisible(in);
    pcMain->setVisible(in);
    spliter1->setEnabled(in);
    pcHide->hide();
}

// Rebuilds the tree from the defaults' menu text. A node's parent must come before it, because
// items.at(node.parent) looks up an item already built: node 0 with parent -1 is top level, and
// node 1 with parent 0 becomes its child. The tree built so far is shown even when an error is
// then reported with its line.
void TfrmMain1::createMenuTree()
{
    trMenu->clear();
    m_tree = kivo::createMenuTree(m_session.defaults().gvMenu, m_session.defaults().gvMenuData);
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < m_tree.nodes.size(); ++i) {
        const MenuNode &node = m_tree.nodes.at(i);
        QTreeWidgetItem *parent = node.parent < 0 ? nullptr : items.at(node.parent);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(trMenu);
        item->setText(0, node.caption);
        item->setData(0, kMenuRole, i);
        items << item;
    }
    trMenu->expandAll();
    if (!m_tree.ok())
        m_session.prompter().error(
            QStringLiteral("Menu line %1: %2").arg(m_tree.errorLine).arg(m_tree.error));
}

void TfrmMain1::trMenuDblClick()
{
    const QTreeWidgetItem *item = trMenu->currentItem();
    // Nothing to do without a selected item or with an empty tree.
    if (!item || trMenu->topLevelItemCount() == 0)
        return;
    const MenuAction action = menuActionFor(m_tree, item->data(0, kMenuRole).toInt(),
                                            m_session.defaults().gvMenu, m_session.defaults().gvMenuData);
    switch (action.kind) {
    case MenuAction::Kind::Nothing:
        return;
    case MenuAction::Kind::UnderDevelopment:
        m_session.prompter().info(kUnderDevelopment);
        return;
    case MenuAction::Kind::WebPage:
        openWebPage(action);
        return;
    case MenuAction::Kind::Tool:
        break;
    }
    // The HOME command switches to the home tab instead of opening a tool.
    if (action.command == QLatin1String("HOME")) {
        pcMain->setCurrentWidget(tabHome);
        return;
    }
    // Tool commands resolve through the command table; an unknown command gets the same message as
    // an entry under development.
    const ToolEntry *entry = m_commands.find(action.command);
    if (!entry) {
        m_session.prompter().info(kUnderDevelopment);
        return;
    }
    openTool(*entry, action.tabCaption);
}

// Fills the page template with account parameters, adding the collections parameters for
// COLLECTIONS_ commands, and writes the page into the temporary folder under gvPath. It then opens
// a browser screen that loads that file once its tab is open. "COLLECTIONS_Sales" gives the
// collections value "sales".
void TfrmMain1::openWebPage(const MenuAction &action)
{
    if (action.pageTemplate.isEmpty())
        return;
    QString page = loadQORParameter(action.pageTemplate, m_session.account(), m_options.random);
    if (action.command.contains(QLatin1String("COLLECTIONS_"))) {
        const QString collections = QString(action.command).remove(QStringLiteral("COLLECTIONS_")).toLower();
        page =
            loadCLSParameter(page, m_session.account(), collections, {}, {}, m_session.clock().now().date());
    }
    const QString path = m_pages.write(ensureTmpFolder(m_session.local().gvPath), action.command, page);
    // An empty path means the page could not be written.
    if (path.isEmpty()) {
        m_session.prompter().error(QStringLiteral("Cannot write the page of \"") + action.command +
                                   QStringLiteral("\" !!"));
        return;
    }
    ToolEntry entry;
    // SAP_IDES_ECC6 opens in TfrmBrowser1 and every other page in TfrmBrowser2.
    if (action.command == QLatin1String("SAP_IDES_ECC6"))
        entry.create = [](Session &s, QWidget *owner) -> ToolScreen * { return new TfrmBrowser1(s, owner); };
    else
        entry.create = [](Session &s, QWidget *owner) -> ToolScreen * { return new TfrmBrowser2(s, owner); };
    entry.afterOpen = [path](ToolScreen &screen) {
        // Relies on both screens built by this entry being PageScreen objects.
        auto &pageScreen = static_cast<PageScreen &>(screen);
        pageScreen.gvURL = path;
        pageScreen.bRefreshClick();
    };
    openTool(entry, action.tabCaption);
}

void TfrmMain1::pcMainChange(int index)
{
    // Otherwise each tab change refreshes the counters, and a switch to the home tab reloads
    // gvHomeURL.
    if (!m_session.account().gvLoggedIn)
        return; // tabs change while the pool is rebuilt at sign-out, too
    m_hits.getHits();
    if (index >= 0 && pcMain->widget(index) == tabHome)
        EdgeBrowser1->setUrl(QUrl::fromUserInput(m_session.defaults().gvHomeURL));
}

void TfrmMain1::bMenuClick()
{
    // Toggles between the full panel (200) and the button strip (34). Collapsing fixes the width,
    // and expanding lifts both limits.
    const bool expand = !gvMenuExpanded;
    const int width = expand ? 200 : 34;
    m_menuArea->setVisible(expand);
    if (expand) {
        pcLeft->setMinimumWidth(0);
        pcLeft->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        pcLeft->setFixedWidth(width);
    }
    // The splitter keeps its own sizes: without new ones the old width stays as an empty strip.
    const int rest = m_body->width() - width - m_body->handleWidth();
    // Example: a body 1200 wide with a 5-pixel handle gives {34, 1161} when collapsing; qMax keeps
    // the tab area at least 1 wide.
    m_body->setSizes({width, qMax(rest, 1)});
    gvMenuExpanded = expand;
}

void TfrmMain1::bRefreshMenuClick()
{
    // Per loadDefaults, the tree is rebuilt after the reload whatever the fetch gave.
    loadDefaults(QStringLiteral("defaults"), [this] { createMenuTree(); });
}

void TfrmMain1::btConfigClick()
{
    TfrmConfig1 dialog(m_session, this);
    dialog.exec();
    // Counters are refreshed after the modal dialog closes.
    m_hits.getHits();
}

void TfrmMain1::liteDisplay(const QSize &target)
{
    // Sizes count the window's frame, as the user sees the window: the whole of it stays on
    // the screen, also under a window manager that adds a title bar and borders.
    const QSize frameMargins = frameGeometry().size() - size();
    // Entering saves the current frame size, hides the menu, leaves the maximized state and
    // applies target. Leaving restores the menu and the saved size, ignores target and starts
    // Timer1.
    if (!pcLeft->isHidden()) {
        m_liteSize = frameGeometry().size();
        pcLeft->hide();
        spliter1->hide();
        showNormal();
        setFrameSize(target, frameMargins);
    } else {
        pcLeft->show();
        spliter1->show();
        setFrameSize(m_liteSize, frameMargins);
        Timer1->start();
    }
}

void TfrmMain1::setFrameSize(const QSize &outer, const QSize &frameMargins)
{
    // Without a screen, the requested frame itself serves as the available area.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(QPoint(0, 0), outer);
    const QRect frame = fitFrameInto(QRect(frameGeometry().topLeft(), outer), available);
    // resize takes the inner size: an 800x600 frame with 16x39 margins gives 784x561.
    resize(frame.size() - frameMargins);
    move(frame.topLeft()); // a window's position is its frame's
}

} // namespace kivo
