/*
 * Builds the Data Structure dialog: a non-wrapping memo with Ok and Cancel, whose result is read
 * through resultText. loadData keeps the given text as the result and shows it with CR LF turned
 * into line breaks. Ok rebuilds the result from the memo, dropping empty lines and ending each
 * line with CR LF. Cancel leaves the loaded text as it was.
 */
#include "src/outbound/TfrmETLData_Structure1.h"

#include "src/outbound/OutboundLists.h"
#include "src/ui/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

TfrmETLData_Structure1::TfrmETLData_Structure1(QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Data Structure"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Structure"), this));
    mStructure = named(new QPlainTextEdit(this), "mStructure");
    mStructure->setLineWrapMode(QPlainTextEdit::NoWrap);
    mStructure->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves focus on to the buttons instead of typing a tab into the memo.
    mStructure->setTabChangesFocus(true);
    layout->addWidget(mStructure, 1);
    auto *buttons = new QHBoxLayout;
    bOk = button(this, "bOk", QStringLiteral("Ok"));
    bCancel = button(this, "bCancel", QStringLiteral("Cancel"));
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);
    resize(480, 400);

    connect(bOk, &QPushButton::clicked, this, [this] { bOkClick(); });
    connect(bCancel, &QPushButton::clicked, this, [this] { bCancelClick(); });
}

void TfrmETLData_Structure1::loadData(const QString &text)
{
    gvData = text;
    mStructure->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfrmETLData_Structure1::bOkClick()
{
    gvData = outbound::structureText(outbound::structureLines(mStructure->toPlainText()));
    accept();
}

void TfrmETLData_Structure1::bCancelClick()
{
    reject();
}

} // namespace kivo
