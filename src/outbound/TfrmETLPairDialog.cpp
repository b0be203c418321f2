/*
 * Implements the shared list-of-pairs dialog. Its grid keeps row 0 as a header and holds the
 * loaded lines from row 1 on, beside a side box whose two read-only fields subclasses fill through
 * their pickers. A caller calls loadData, shows the dialog, then reads resultLines. "Set Data"
 * copies the side fields into the current row, and only "Ok" rebuilds the stored lines from the
 * grid, so "Cancel" or closing returns what was loaded. Subclasses decide how a line splits into
 * cells and what "Add" opens.
 */
#include "src/outbound/TfrmETLPairDialog.h"

#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"
#include "src/util/Utilities.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The leading column has no header and is never filled, and it sits before the two content
// columns.
constexpr int kLeadingColumnWidth = 20;

} // namespace

TfrmETLPairDialog::TfrmETLPairDialog(Session &session, const PairDialogLayout &layout, QWidget *parent)
    : QDialog(parent)
    , runModal([](QDialog &dialog) { dialog.exec(); })
    , m_session(session)
{
    setWindowTitle(layout.caption);
    m_outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    m_outer->addLayout(top, 1);

    auto *left = new QVBoxLayout;
    top->addLayout(left, 1);
    auto *buttons = new QHBoxLayout;
    bAdd = button(this, "bAdd", QStringLiteral("Add"));
    bDelete = button(this, "bDelete", QStringLiteral("Delete"));
    buttons->addWidget(bAdd);
    buttons->addWidget(bDelete);
    buttons->addStretch(1);
    left->addLayout(buttons);

    sg0 = named(new TextTableView(this), "sg0");
    sg0->setSelectionBehavior(QAbstractItemView::SelectRows);
    sg0->setSelectionMode(QAbstractItemView::SingleSelection);
    sg0->tableModel()->setEditable(true);
    const double scale = session.local().gvScaleFactor;
    sg0->tableModel()->reset([&](TextTable &grid) {
        grid.setColumnCount(3);
        grid.setRowCount(1);
        // Row 0 is the header; column 0 stays blank in it and in every data row.
        grid.setRow(0, QStringList{QString(), layout.firstHeader, layout.secondHeader});
        const int widths[] = {kLeadingColumnWidth, layout.firstWidth, layout.secondWidth};
        for (int c = 0; c < 3; ++c)
            grid.setColumnWidth(c, int(widths[c] * scale));
    });
    left->addWidget(sg0, 1);

    auto *bottom = new QHBoxLayout;
    bOk = button(this, "bOk", QStringLiteral("Ok"));
    bCancel = button(this, "bCancel", QStringLiteral("Cancel"));
    lbInfo = named(new QLabel(this), "lbInfo");
    bottom->addWidget(bOk);
    bottom->addWidget(bCancel);
    bottom->addWidget(lbInfo, 1);
    left->addLayout(bottom);

    m_sideBox = new QGroupBox(layout.sideBoxTitle, this);
    auto *side = new QGridLayout(m_sideBox);
    m_first = lineEdit(m_sideBox, layout.firstField, layout.firstMaxLength);
    // Typing cannot change either side field; pickers set them.
    m_first->setReadOnly(true);
    m_firstButton = button(m_sideBox, layout.firstButton, QStringLiteral("..."));
    m_second = lineEdit(m_sideBox, layout.secondField, layout.secondMaxLength);
    m_second->setReadOnly(true);
    m_secondButton = button(m_sideBox, layout.secondButton, QStringLiteral("..."));
    for (QPushButton *b : {m_firstButton, m_secondButton})
        b->setFixedWidth(32);
    bSetData = button(m_sideBox, "bSetData", QStringLiteral("Set Data"));
    side->addWidget(new QLabel(layout.firstLabel, m_sideBox), 0, 0, 1, 2);
    side->addWidget(m_first, 1, 0);
    side->addWidget(m_firstButton, 1, 1);
    side->addWidget(new QLabel(layout.secondLabel, m_sideBox), 2, 0, 1, 2);
    side->addWidget(m_second, 3, 0);
    side->addWidget(m_secondButton, 3, 1);
    side->addWidget(bSetData, 4, 0, 1, 2, Qt::AlignLeft);
    side->setRowStretch(5, 1);
    m_sideBox->setMinimumWidth(260);
    top->addWidget(m_sideBox);

    // The list is what the dialog is about; Enter anywhere but on another button means Ok.
    sg0->setFocus();
    bOk->setDefault(true);

    // Wide enough for the grid's columns beside the side box.
    resize(int((kLeadingColumnWidth + layout.firstWidth + layout.secondWidth) * scale) + 360, 420);

    connect(bAdd, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bDelete, &QPushButton::clicked, this, [this] { bDeleteClick(); });
    connect(bSetData, &QPushButton::clicked, this, [this] { bSetDataClick(); });
    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
}

TfrmETLPairDialog::~TfrmETLPairDialog() = default;

outbound::ListRow TfrmETLPairDialog::cellsOf(const QString &line) const
{
    return outbound::rowsFromLines({line}).value(0);
}

void TfrmETLPairDialog::loadData(const QStringList &lines)
{
    // Kept as the result until Ok replaces it, which is how Cancel gives back the lines as loaded.
    m_data = lines;
    sg0->tableModel()->reset([&](TextTable &grid) {
        clearGrid(grid);
        // One grid row per line plus the header: three lines make four rows, and the lines go to
        // rows 1 to 3.
        grid.setRowCount(int(lines.size()) + 1);
        for (int i = 0; i < lines.size(); ++i) {
            const outbound::ListRow cells = cellsOf(lines.at(i));
            grid.setRow(i + 1, QStringList{QString(), cells.first, cells.second});
        }
    });
    // Selects the first data row so Set Data and Delete have a target at once; an empty list
    // leaves the selection alone.
    if (!lines.isEmpty())
        sg0->setCurrentTableRow(1);
}

void TfrmETLPairDialog::bAddClick()
{
    // The current row count is the new row's index: with a header and two lines it is 3.
    const int row = sg0->table().rowCount();
    sg0->tableModel()->reset([](TextTable &grid) { grid.setRowCount(grid.rowCount() + 1); });
    sg0->setCurrentTableRow(row);
    // The side fields are cleared first, so Set Data writes only what the picker leaves there, or
    // nothing at all.
    m_first->clear();
    m_second->clear();
    runFirstPicker();
}

void TfrmETLPairDialog::bDeleteClick()
{
    const int row = sg0->currentTableRow();
    // Anything below 1, the header row included, does nothing.
    if (row < 1)
        return;
    sg0->tableModel()->reset([row](TextTable &grid) { deleteGridRow(grid, row); });
    // Keeps the same index selected, or else the new last row: deleting row 3 of three leaves rows
    // 1 and 2 and selects row 2. With only the header left, no row is set.
    if (sg0->table().rowCount() > 1)
        sg0->setCurrentTableRow(qMin(row, sg0->table().rowCount() - 1));
}

void TfrmETLPairDialog::bSetDataClick()
{
    const int row = sg0->currentTableRow();
    if (row < 1)
        return;
    // Writes straight into the table, not through a reset, so refresh() is needed to show the new
    // text.
    sg0->table().setText(row, 1, m_first->text());
    sg0->table().setText(row, 2, m_second->text());
    sg0->refresh();
}

QList<outbound::ListRow> TfrmETLPairDialog::rows() const
{
    QList<outbound::ListRow> rows;
    const TextTable &grid = sg0->table();
    // Skips the header row; a row added by Add without Set Data still counts, as an empty pair.
    for (int r = 1; r < grid.rowCount(); ++r)
        rows << outbound::ListRow{grid.text(r, 1), grid.text(r, 2)};
    return rows;
}

void TfrmETLPairDialog::bOkClick()
{
    // The only place m_data changes after loadData.
    m_data = outbound::linesFromRows(rows());
    accept();
}

void TfrmETLPairDialog::bCancelClick()
{
    reject();
}

void TfrmETLPairDialog::showModal(QDialog &dialog)
{
    // If runModal has been cleared, nested dialogs are not shown at all.
    if (runModal)
        runModal(dialog);
}

} // namespace kivo
