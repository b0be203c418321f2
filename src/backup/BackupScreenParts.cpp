#include "src/backup/BackupScreenParts.h"

#include "src/connections/ConnectionActions.h"
#include "src/connections/TfrmSGL1.h"
#include "src/session/Session.h"
#include "src/ui/TextTableView.h"
#include "src/ui/Widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QShortcut>

namespace kivo {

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
    bar->setContentsMargins(0, 0, 0, 0);
    bSelectConnection = button(this, "bSelectConnection", selectCaption);
    bSelectConnection->setToolTip(QStringLiteral("Choose an SAP connection"));
    eConnection = lineEdit(this, "eConnection");
    eConnection->setReadOnly(true);
    eConnection->setPlaceholderText(QStringLiteral("SAP connection"));
    bGetToken = button(this, "bGetToken", QStringLiteral("Get Token"));
    bClearConnection = button(this, "bClearConnection", QStringLiteral("Clear"));
    lbToken = named(new QLabel(this), "lbToken");
    lbToken->setMinimumWidth(80);
    bar->addWidget(bSelectConnection);
    bar->addWidget(eConnection, 1);
    bar->addWidget(bGetToken);
    bar->addWidget(bClearConnection);
    bar->addWidget(lbToken);
}

QString SapConnectionBar::token() const
{
    return lbToken->text();
}

void SapConnectionBar::selectConnection(std::function<void()> then)
{
    const QString chosen = connectionPicker ? connectionPicker(location) : QString();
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
    lbToken->clear();
    const QString name = eConnection->text();
    if (name.isEmpty()) {
        lbToken->setText(QStringLiteral("default"));
        if (then)
            then();
        return;
    }
    connections::fetchConnectionToken(m_session, m_tasks, QStringLiteral("connection-token"), location, name,
                                      [this, then = std::move(then)](const QString &token) {
                                          lbToken->setText(token);
                                          if (then)
                                              then();
                                      });
}

void SapConnectionBar::withToken(std::function<void()> then, std::function<void()> otherwise)
{
    auto checked = [this, then = std::move(then), otherwise = std::move(otherwise)] {
        if (token().isEmpty()) {
            m_session.prompter().info(QStringLiteral("Token not found !!"));
            if (otherwise)
                otherwise();
            return;
        }
        then();
    };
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
    for (const QModelIndex &index : grid.selectionModel()->selectedIndexes()) {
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
    copy->setContext(Qt::WidgetShortcut);
    QObject::connect(copy, &QShortcut::activated, grid,
                     [grid] { QApplication::clipboard()->setText(selectedCellsText(*grid)); });
}

QString rowCountText(int rows)
{
    return QStringLiteral(" Total : %1 rows").arg(rows);
}

} // namespace kivo
