/*
 * Restores a backed-up ABAP program into an SAP system. The dialog gathers a destination
 * connection, a development class, an old-to-new name table and which parts to upload. The upload
 * text is built from the original transfer text in giABAPDataOri and sent through a background
 * gateway task. Both loadFirst and the upload need a token; without one they first run the
 * connection bar's selection, then go on in its callback. gvLocation is handed to the connection
 * bar before every select or token request.
 */
#include "src/backup/TfrmSAPTools_ABAP_Restore1.h"

#include "src/backup/BackupScreenParts.h"
#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The old names of the name grid are not for editing.
class ReadOnlyDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // With no editor, cells in the column using this delegate cannot be edited, while the grid
    // itself stays editable for the new names.
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return nullptr;
    }
};

// Builds a named check box with its starting state, so the upload-part boxes read as one line
// each.
QCheckBox *checked(QWidget *parent, const char *name, const QString &caption, bool on)
{
    auto *box = named(new QCheckBox(caption, parent), name);
    box->setChecked(on);
    return box;
}

} // namespace

TfrmSAPTools_ABAP_Restore1::TfrmSAPTools_ABAP_Restore1(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_tasks(new BackgroundTasks(session.tasks(), this))
{
    setObjectName(QStringLiteral("TfrmSAPTools_ABAP_Restore1"));
    setWindowTitle(QStringLiteral("ABAP-Restore"));
    resize(640, 520);
    auto *layout = new QVBoxLayout(this);

    auto *destination = new QGroupBox(QStringLiteral("Destination"), this);
    auto *destinationLayout = new QVBoxLayout(destination);
    pConnection =
        named(new SapConnectionBar(session, *m_tasks, QStringLiteral("..."), destination), "pConnection");
    // These are the connection bar's own widgets, kept here under the dialog's names rather than
    // as copies.
    eConnection = pConnection->eConnection;
    lbToken = pConnection->lbToken;
    destinationLayout->addWidget(pConnection);
    layout->addWidget(destination);

    auto *form = new QFormLayout;
    eProgram = lineEdit(this, "eProgram", 40);
    eProgram->setReadOnly(true);
    eDevclass = lineEdit(this, "eDevclass", 30);
    // The development class starts as $TMP until the user types another.
    eDevclass->setText(QStringLiteral("$TMP"));
    form->addRow(QStringLiteral("Program Name (Original)"), eProgram);
    form->addRow(QStringLiteral("Development Class"), eDevclass);
    layout->addLayout(form);

    auto *names = new QGroupBox(QStringLiteral("Change Program Name"), this);
    auto *namesLayout = new QVBoxLayout(names);
    StringGrid1 = named(new TextTableView(names), "StringGrid1");
    StringGrid1->tableModel()->setEditable(true);
    // Only column 0, the old names, loses its editor; column 1 stays editable.
    StringGrid1->setItemDelegateForColumn(0, new ReadOnlyDelegate(StringGrid1));
    // Row 0 is the header; rename rows start at row 1, which renameRows and fillNameGrid both rely
    // on.
    StringGrid1->tableModel()->reset([](TextTable &grid) {
        grid = TextTable(1, 2);
        grid.setRow(0, QStringList{QStringLiteral("Old Name"), QStringLiteral("New Name")});
        grid.setColumnWidth(0, 250);
        grid.setColumnWidth(1, 250);
    });
    namesLayout->addWidget(StringGrid1, 1);
    auto *nameButtons = new QHBoxLayout;
    bReplaceZY = button(names, "bReplaceZY", QStringLiteral("Z <> Y"));
    bResetZY = button(names, "bResetZY", QStringLiteral("Reset"));
    nameButtons->addWidget(bReplaceZY);
    nameButtons->addWidget(bResetZY);
    nameButtons->addStretch(1);
    namesLayout->addLayout(nameButtons);
    layout->addWidget(names, 1);

    auto *parts = new QGroupBox(QStringLiteral("Upload"), this);
    auto *partsLayout = new QGridLayout(parts);
    cbSourceCode1 = checked(parts, "cbSourceCode1", QStringLiteral("Source Code"), true);
    cbScreen1 = checked(parts, "cbScreen1", QStringLiteral("Screen Dynpro"), true);
    cbPFStatus1 = checked(parts, "cbPFStatus1", QStringLiteral("PF-Status (Menu Bar)"), true);
    cbTextElement1 = checked(parts, "cbTextElement1", QStringLiteral("Text Element"), true);
    cbReplace = checked(parts, "cbReplace", QStringLiteral("Replace Object"), false);
    partsLayout->addWidget(cbSourceCode1, 0, 0);
    partsLayout->addWidget(cbScreen1, 0, 1);
    partsLayout->addWidget(cbPFStatus1, 1, 0);
    partsLayout->addWidget(cbTextElement1, 1, 1);
    partsLayout->addWidget(cbReplace, 0, 2);
    layout->addWidget(parts);

    bUpload = button(this, "bUpload", QStringLiteral("Start Upload"));
    auto *bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(bUpload);
    layout->addLayout(bottom);

    connect(pConnection->bSelectConnection, &QPushButton::clicked, this,
            [this] { bSelectConnectionClick(); });
    connect(pConnection->bGetToken, &QPushButton::clicked, this, [this] { bGetTokenClick(); });
    connect(pConnection->bClearConnection, &QPushButton::clicked, this, [this] { bClearConnectionClick(); });
    connect(bReplaceZY, &QPushButton::clicked, this, [this] { bReplaceZYClick(); });
    connect(bResetZY, &QPushButton::clicked, this, [this] { bResetZYClick(); });
    connect(bUpload, &QPushButton::clicked, this, [this] { bUploadClick(); });
}

TfrmSAPTools_ABAP_Restore1::~TfrmSAPTools_ABAP_Restore1() = default;

QList<backup::SourceRename> TfrmSAPTools_ABAP_Restore1::renameRows() const
{
    QList<backup::SourceRename> rows;
    const TextTable &grid = StringGrid1->table();
    // Starts at 1 to skip the header, so a grid of 3 rows yields 2 renames.
    for (int r = 1; r < grid.rowCount(); ++r)
        rows << backup::SourceRename{grid.text(r, 0), grid.text(r, 1)};
    return rows;
}

backup::RestoreOptions TfrmSAPTools_ABAP_Restore1::options() const
{
    backup::RestoreOptions o;
    o.program = eProgram->text();
    o.package = eDevclass->text(); // as typed, letter case too
    o.replace = cbReplace->isChecked();
    o.sourceCode = cbSourceCode1->isChecked();
    o.screens = cbScreen1->isChecked();
    o.guiStatus = cbPFStatus1->isChecked();
    o.textElements = cbTextElement1->isChecked();
    return o;
}

void TfrmSAPTools_ABAP_Restore1::fillNameGrid(const QList<backup::SourceRename> &rows)
{
    StringGrid1->tableModel()->reset([&rows](TextTable &grid) {
        // One extra row keeps room for the header; row 0 is not rewritten here, so rows.at(0)
        // lands in grid row 1.
        grid.setRowCount(int(rows.size()) + 1);
        for (int r = 0; r < rows.size(); ++r)
            grid.setRow(r + 1, QStringList{rows.at(r).oldName, rows.at(r).newName});
    });
}

// --- destination ------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Restore1::bSelectConnectionClick()
{
    // Copies the current location first, so the bar looks up connections for where the dialog now
    // points.
    pConnection->location = gvLocation;
    pConnection->selectConnection();
}

void TfrmSAPTools_ABAP_Restore1::bGetTokenClick()
{
    pConnection->location = gvLocation;
    pConnection->obtainToken();
}

void TfrmSAPTools_ABAP_Restore1::bClearConnectionClick()
{
    pConnection->clear();
}

void TfrmSAPTools_ABAP_Restore1::loadFirst()
{
    const auto fill = [this] {
        // Checked again inside the callback, because a connection chosen without a token must not
        // fill the grid.
        if (pConnection->token().isEmpty()) {
            m_session.prompter().info(QStringLiteral("Token not found !!"));
            return;
        }
        fillNameGrid(backup::renameRows(format::TransferText::fromText(giABAPDataOri)));
    };
    // With a token already present the grid fills at once; otherwise filling waits for the
    // connection selection.
    if (!pConnection->token().isEmpty()) {
        fill();
        return;
    }
    pConnection->location = gvLocation;
    pConnection->selectConnection(fill);
}

// --- names ------------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Restore1::bReplaceZYClick()
{
    // Rebuilds the grid from the swapped list, so whatever was typed in the new-name column is the
    // input to the swap.
    fillNameGrid(backup::swapZY(renameRows()));
}

void TfrmSAPTools_ABAP_Restore1::bResetZYClick()
{
    // Rebuilds the grid from backup::resetNames applied to the current rows.
    fillNameGrid(backup::resetNames(renameRows()));
}

// --- upload -----------------------------------------------------------------------------------

void TfrmSAPTools_ABAP_Restore1::bUploadClick()
{
    // Same token gate as loadFirst: upload at once, or select a connection first and upload only
    // if a token then exists.
    if (!pConnection->token().isEmpty()) {
        upload();
        return;
    }
    pConnection->location = gvLocation;
    pConnection->selectConnection([this] {
        if (pConnection->token().isEmpty()) {
            m_session.prompter().info(QStringLiteral("Token not found !!"));
            return;
        }
        upload();
    });
}

void TfrmSAPTools_ABAP_Restore1::upload()
{
    // Built anew from the original text each time, so repeated uploads with other options or names
    // do not build on one another.
    giABAPDataUpload =
        backup::restoreUploadText(format::TransferText::fromText(giABAPDataOri), options(), renameRows());
    // Endpoint and token are taken now and captured by value, so changes in the bar while the task
    // runs do not reach it.
    const gateway::Endpoint sap = m_session.sapEndpoint();
    const QString token = pConnection->token();
    // The log entry is written only when an SAP URL is set; with none, the task below returns an
    // empty result without calling the gateway.
    if (!sap.url.isEmpty())
        m_session.log(windowTitle(), QStringLiteral("Upload data to SAP Sytem"));
    m_tasks->runGateway(
        m_session.transport(), QStringLiteral("upload"),
        [sap, token, core = m_session.local().gvCoreName, file = backup::restoreFileName(eProgram->text()),
         data = giABAPDataUpload](gateway::Transport &t) {
            if (sap.url.isEmpty())
                return gateway::GatewayResult{};
            return gateway::sapInbound(t, sap, token, core, file, data);
        },
        // Whatever came back is shown as it came, an empty text too.
        [this](const gateway::GatewayResult &result) {
            // The same result text is shown to the user and then passed on through the uploaded
            // signal.
            m_session.prompter().info(result.text);
            emit uploaded(result.text);
        });
}

} // namespace kivo
