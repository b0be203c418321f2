/*
 * Builds the mapping dialog on the shared pair-dialog base and lets each side be picked from the
 * outbound's step lists. The base supplies the grid, the side fields and Ok/Cancel. The
 * constructor gives the side widgets this dialog's names and connects the two "..." buttons, which
 * the base leaves unconnected. Each button opens a step list dialog in "select" mode, loaded with
 * giSource or giTarget. The step last clicked there becomes the side field's text, which "Set
 * Data" then copies into the current row. The caller fills giSource, giTarget and gvMode before a
 * picker is used.
 */
#include "src/outbound/TfrmETLMapping1.h"

#include "src/outbound/TfrmETLList.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Both sides hold the same kind of value, a picked step line, so the two columns and the two
// fields share widths and limits; each limit comes to 142 characters.
PairDialogLayout mappingLayout()
{
    PairDialogLayout l;
    l.caption = QStringLiteral("Mapping");
    l.firstHeader = QStringLiteral("Source");
    l.secondHeader = QStringLiteral("Target");
    l.firstWidth = 350;
    l.secondWidth = 350;
    l.sideBoxTitle = QStringLiteral("Mapping");
    l.firstLabel = QStringLiteral("Source");
    l.secondLabel = QStringLiteral("Target");
    l.firstField = "eSource";
    l.firstButton = "bSelect1";
    l.secondField = "eTarget";
    l.secondButton = "bSelect2";
    l.firstMaxLength = 40 + 100 + 2; // a picked step line: connection~logic~
    l.secondMaxLength = 40 + 100 + 2;
    return l;
}

// A grid with only its header row, at the widths given (design pixels).
TextTableView *headerGrid(QWidget *parent, const char *name, const QStringList &headers,
                          const QList<int> &widths, double scale)
{
    auto *grid = named(new TextTableView(parent), name);
    grid->tableModel()->reset([&](TextTable &t) {
        t.setColumnCount(int(headers.size()));
        t.setRowCount(1);
        t.setRow(0, headers);
        // Widths are scaled by the session factor: at 1.5 the 200-pixel Description column becomes
        // 300.
        for (int c = 0; c < widths.size(); ++c)
            t.setColumnWidth(c, int(widths.at(c) * scale));
    });
    return grid;
}

} // namespace

TfrmETLMapping1::TfrmETLMapping1(Session &session, QWidget *parent)
    : TfrmETLPairDialog(session, mappingLayout(), parent)
{
    // Allows both pickers until the caller replaces it: "SAP-DB" contains both "SAP-", which
    // bSelect1Click needs, and "-DB", which bSelect2Click needs.
    gvMode = QStringLiteral("SAP-DB");
    // These are the base's side fields and buttons, only named for this dialog.
    eSource = firstField();
    bSelect1 = firstButton();
    eTarget = secondField();
    bSelect2 = secondButton();
    buildFieldMappingArea();
    // The base sizes the dialog only for the list and side box (1080 by 420 for these widths at
    // scale 1), so it is enlarged here to make room for the field-mapping area.
    resize(1100, 760);

    // The base builds the "..." buttons but connects neither, so they are connected here.
    connect(bSelect1, &QPushButton::clicked, this, [this] { bSelect1Click(); });
    connect(bSelect2, &QPushButton::clicked, this, [this] { bSelect2Click(); });
}

void TfrmETLMapping1::buildFieldMappingArea()
{
    const double scale = session().local().gvScaleFactor;
    auto *area = new QHBoxLayout;
    // Added below the list row with the same stretch of 1, so the two share the extra height
    // equally.
    outerLayout()->addLayout(area, 1);

    auto *sourceBox = new QGroupBox(QStringLiteral("Source Fields"), this);
    auto *sourceLayout = new QVBoxLayout(sourceBox);
    sgSourceFields =
        headerGrid(sourceBox, "sgSourceFields",
                   {QStringLiteral("Pos"), QStringLiteral("Key"), QStringLiteral("Field"),
                    QStringLiteral("Data Type"), QStringLiteral("Length"), QStringLiteral("Description")},
                   {30, 30, 100, 70, 60, 200}, scale);
    sourceLayout->addWidget(sgSourceFields);
    // Source gets stretch 1 and target 2, so the target box takes two thirds of the width the
    // tools panel leaves.
    area->addWidget(sourceBox, 1);

    auto *targetBox = new QGroupBox(QStringLiteral("Target Mapping"), this);
    auto *targetLayout = new QVBoxLayout(targetBox);
    auto *targetButtons = new QHBoxLayout;
    bAdd2 = button(targetBox, "bAdd2", QStringLiteral("Add"));
    bDelete2 = button(targetBox, "bDelete2", QStringLiteral("Delete"));
    targetButtons->addWidget(bAdd2);
    targetButtons->addWidget(bDelete2);
    targetButtons->addStretch(1);
    targetLayout->addLayout(targetButtons);

    auto *setup = new QGroupBox(QStringLiteral("Setup"), targetBox);
    auto *setupLayout = new QFormLayout(setup);
    // Small numbers and a short choice: fields as wide as their content, not the whole box.
    setupLayout->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    cbProcessType = named(new QComboBox(setup), "cbProcessType");
    cbProcessType->addItems({QStringLiteral("Delete->Insert"), QStringLiteral("Insert->Update")});
    eMaxRow = named(new QSpinBox(setup), "eMaxRow");
    // Accepts 0 to 999999999 and starts at 0; the batch size below accepts 1 to 1000 and starts at
    // 1.
    eMaxRow->setRange(0, 999999999);
    eMaxRow->setValue(0);
    eDataPerBatch = named(new QSpinBox(setup), "eDataPerBatch");
    eDataPerBatch->setRange(1, 1000);
    eDataPerBatch->setValue(1);
    setupLayout->addRow(QStringLiteral("Process Type"), cbProcessType);
    setupLayout->addRow(QStringLiteral("Max Row"), eMaxRow);
    setupLayout->addRow(QStringLiteral("Data perBatch"), eDataPerBatch);
    targetLayout->addWidget(setup);

    auto *fieldsBox = new QGroupBox(QStringLiteral("Target Fileds"), targetBox);
    auto *fieldsLayout = new QVBoxLayout(fieldsBox);
    sgTargetFields =
        headerGrid(fieldsBox, "sgTargetFields",
                   {QStringLiteral("Pos"), QStringLiteral("Key"), QStringLiteral("SQL-Field"),
                    QStringLiteral("Data Type"), QStringLiteral("Length"), QStringLiteral("Function"),
                    QStringLiteral("Value 1"), QStringLiteral("Value 2"), QStringLiteral("Value 3")},
                   {30, 30, 100, 70, 60, 80, 100, 100, 100}, scale);
    fieldsLayout->addWidget(sgTargetFields, 1);
    auto *fieldButtons = new QHBoxLayout;
    cbMultiSelect = named(new QCheckBox(QStringLiteral("Multi Select"), fieldsBox), "cbMultiSelect");
    bCopy = button(fieldsBox, "bCopy", QStringLiteral("Copy"));
    bPaste = button(fieldsBox, "bPaste", QStringLiteral("Paste"));
    // Both start disabled, and nothing in this dialog enables them.
    bCopy->setEnabled(false);
    bPaste->setEnabled(false);
    fieldButtons->addWidget(cbMultiSelect);
    fieldButtons->addStretch(1);
    fieldButtons->addWidget(bCopy);
    fieldButtons->addWidget(bPaste);
    fieldsLayout->addLayout(fieldButtons);
    targetLayout->addWidget(fieldsBox, 1);
    area->addWidget(targetBox, 2);

    pcTools = named(new QTabWidget(this), "pcTools");
    auto *functions = new QWidget(pcTools);
    auto *functionsLayout = new QVBoxLayout(functions);
    lbFunctions = named(new QListWidget(functions), "lbFunctions");
    for (const char *name :
         {"counterkey", "data1", "data2", "data3", "date", "datetime", "lookup1", "lookup2", "text", "time"})
        lbFunctions->addItem(QLatin1String(name) + u'\t');
    functionsLayout->addWidget(lbFunctions);
    pcTools->addTab(functions, QStringLiteral("Functions"));
    auto *find = new QWidget(pcTools);
    auto *findLayout = new QVBoxLayout(find);
    eFindWord = lineEdit(find, "eFindWord");
    lbFindWord = named(new QListWidget(find), "lbFindWord");
    findLayout->addWidget(eFindWord);
    findLayout->addWidget(lbFindWord, 1);
    pcTools->addTab(find, QStringLiteral("Find Word"));
    // Capped at 200 pixels, so the tools panel never takes the width the two grids stretch into.
    pcTools->setMaximumWidth(200);
    area->addWidget(pcTools);

    // The second pair does what the first does.
    connect(bAdd2, &QPushButton::clicked, this, [this] { bAddClick(); });
    connect(bDelete2, &QPushButton::clicked, this, [this] { bDeleteClick(); });
}

outbound::ListRow TfrmETLMapping1::cellsOf(const QString &line) const
{
    // Each side holds a whole picked step line, which itself contains "~", so the split is left to
    // outbound::mappingCells instead of the base's first-two-fields rule.
    return outbound::mappingCells(line);
}

QString TfrmETLMapping1::pick(TfrmETLList &picker, const QStringList &steps)
{
    // The picker chooses in the same repository location and shares runModal, so a test's
    // replacement also drives the nested dialog.
    picker.gvLocation = gvLocation;
    // Used only as a picker: nothing here reads its resultLines, so the given steps are never
    // changed by it.
    picker.gvMode = QStringLiteral("select");
    picker.runModal = runModal;
    picker.loadData(steps);
    showModal(picker);
    // Empty if no step was clicked, and the caller then sets the side field to empty.
    return picker.selection();
}

void TfrmETLMapping1::bSelect1Click()
{
    // Without "SAP-" in gvMode the click does nothing and eSource keeps its text; the list offered
    // is always the SAP step list.
    if (!gvMode.contains(QLatin1String("SAP-")))
        return;
    TfrmETLList_SAP1 picker(session(), this);
    eSource->setText(pick(picker, giSource));
}

void TfrmETLMapping1::bSelect2Click()
{
    // Likewise for the target: only a gvMode containing "-DB" opens the SQL step list.
    if (!gvMode.contains(QLatin1String("-DB")))
        return;
    TfrmETLList_SQL1 picker(session(), this);
    eTarget->setText(pick(picker, giTarget));
}

} // namespace kivo
