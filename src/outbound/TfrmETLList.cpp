/*
 * Turns the shared pair dialog into a list of outbound steps, a connection and a logic name per
 * row. It serves both to edit a step list and, in "select" mode, to pick one step. Clicking a row
 * fills the two edit fields and puts its step line in the info label, which selection() returns; a
 * double click or Enter also presses Ok. The two browse buttons go through replaceable pickers,
 * which the constructor points at the connection chooser and the repository browser. The SAP and
 * SQL variants differ only in captions, connection view and source folder.
 */
#include "src/outbound/TfrmETLList.h"

#include "src/connections/TfrmSGL1.h"
#include "src/repository/DocumentKind.h"
#include "src/repository/RepositoryClient.h"
#include "src/repository/RepositoryDialogsQt.h"
#include "src/ui/TextTableView.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kivo {

namespace {

// Only the caption, logic header and logic label come from the kind; widths, field names and
// length limits are the same for both lists.
PairDialogLayout stepListLayout(const StepListKind &kind)
{
    PairDialogLayout l;
    l.caption = kind.caption;
    l.firstHeader = QStringLiteral("Connection");
    l.secondHeader = kind.logicHeader;
    l.firstWidth = 150;
    l.secondWidth = 250;
    l.sideBoxTitle = QStringLiteral("Source Data");
    l.firstLabel = QStringLiteral("Connection");
    l.secondLabel = kind.logicLabel;
    l.firstField = "eConnection";
    l.firstButton = "bSelectConnection";
    l.secondField = "eSourceName";
    l.secondButton = "bOpenSource";
    l.firstMaxLength = 40;
    l.secondMaxLength = 100;
    return l;
}

} // namespace

TfrmETLList::TfrmETLList(Session &session, StepListKind kind, QWidget *parent)
    : TfrmETLPairDialog(session, stepListLayout(kind), parent)
    , m_kind(std::move(kind))
{
    eConnection = firstField();
    bSelectConnection = firstButton();
    eSourceName = secondField();
    bOpenSource = secondButton();

    // The pickers are members so they can be replaced. The browse handlers do nothing while a
    // picker is empty.
    connectionPicker = [this](const QString &location, const QString &view) {
        return TfrmSGL1::selectConnection(this->session(), this, location, view);
    };
    objectPicker = [this](const repository::BrowseRequest &request) {
        repository::RepositoryDialogsQt dialogs(this->session(), this);
        return repository::RepositoryClient(this->session(), dialogs).openObject(request);
    };

    connect(bSelectConnection, &QPushButton::clicked, this, [this] { bSelectConnectionClick(); });
    connect(bOpenSource, &QPushButton::clicked, this, [this] { bOpenSourceClick(); });
    // Model indexes become the table's own row numbers before sg0Click range-checks them.
    connect(sg0, &QTableView::clicked, this,
            [this](const QModelIndex &index) { sg0Click(sg0->tableModel()->tableRow(index)); });
    connect(sg0, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { sg0DblClick(sg0->tableModel()->tableRow(index)); });
}

QString TfrmETLList::selection() const
{
    return lbInfo->text();
}

void TfrmETLList::sg0Click(int row)
{
    // Rows below 1, or past the table's end, are ignored. The step is read from columns 1 and 2.
    if (row < 1 || row >= sg0->table().rowCount())
        return;
    const outbound::Step step{sg0->table().text(row, 1), sg0->table().text(row, 2)};
    eConnection->setText(step.connection);
    eSourceName->setText(step.logic);
    // For example "SAPDEV~ZEXTRACT~", the text that selection() hands back.
    lbInfo->setText(outbound::stepLine(step));
}

void TfrmETLList::sg0DblClick(int row)
{
    sg0Click(row);
    bOkClick();
}

void TfrmETLList::keyPressEvent(QKeyEvent *event)
{
    // Enter on a row takes it, as a double click does: a picker works without the mouse.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Only plain Enter with the grid focused is taken here; every other key, and Enter elsewhere,
    // goes to the base dialog.
    if (enter && event->modifiers() == Qt::NoModifier && sg0->hasFocus()) {
        sg0DblClick(sg0->currentTableRow());
        return;
    }
    TfrmETLPairDialog::keyPressEvent(event);
}

void TfrmETLList::bSelectConnectionClick()
{
    if (connectionPicker)
        eConnection->setText(connectionPicker(gvLocation, m_kind.connectionView));
}

void TfrmETLList::bOpenSourceClick()
{
    if (!objectPicker)
        return;
    // Browses the kind's logic folder at the dialog's location; a browse that chooses nothing
    // leaves the field unchanged.
    const repository::ObjectChoice choice = objectPicker({gvLocation, m_kind.logicFolder, true, false});
    if (choice.chosen())
        eSourceName->setText(choice.name);
}

void TfrmETLList::showEvent(QShowEvent *event)
{
    // Evaluated at each show, so gvMode must be set before the dialog appears; in select mode the
    // editing buttons are hidden.
    const bool picker = gvMode == QLatin1String("select");
    bAdd->setVisible(!picker);
    bDelete->setVisible(!picker);
    bSetData->setVisible(!picker);
    TfrmETLPairDialog::showEvent(event);
}

TfrmETLList_SAP1::TfrmETLList_SAP1(Session &session, QWidget *parent)
    : TfrmETLList(session,
                  {QStringLiteral("SAP ABAP List"), QStringLiteral("SAP Logic"),
                   QStringLiteral("SAP ABAP Logic"), QStringLiteral("SAP"),
                   repository::documentKind(repository::DocumentKindId::SapSource).folder},
                  parent)
{
}

TfrmETLList_SQL1::TfrmETLList_SQL1(Session &session, QWidget *parent)
    : TfrmETLList(session,
                  {QStringLiteral("SQL Statement List"), QStringLiteral("SQL Logic"),
                   QStringLiteral("SQL Logic"), QStringLiteral("SQL"),
                   repository::documentKind(repository::DocumentKindId::SqlSource).folder},
                  parent)
{
}

} // namespace kivo
