/*
 * Builds a small dialog asking where to save an object: private, or public when the session's
 * account counts as the publisher. FormCreate() checks Private and enables Public only for the
 * publisher. setView() then applies a preselection, and OK or Cancel leave the answer in
 * gvLocation for chosenLocation().
 */
#include "src/repository/TfrmFileSaveDialog1.h"

#include "src/session/Session.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kivo::repository {

TfrmFileSaveDialog1::TfrmFileSaveDialog1(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
{
    setObjectName(QStringLiteral("frmFileSaveDialog1"));
    setWindowTitle(QStringLiteral("Save Object Location"));
    rb1 = new QRadioButton(QStringLiteral("Cloud - Private"));
    rb1->setObjectName(QStringLiteral("rb1"));
    rb2 = new QRadioButton(QStringLiteral("Cloud - Public (Share Object)"));
    rb2->setObjectName(QStringLiteral("rb2"));
    auto *group = new QButtonGroup(this);
    group->addButton(rb1);
    group->addButton(rb2);
    bSave = new QPushButton(QStringLiteral("OK"));
    bSave->setObjectName(QStringLiteral("bSave"));
    bSave->setDefault(true);
    bCancel = new QPushButton(QStringLiteral("Cancel"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    // Enter goes to OK even when Cancel has focus.
    bCancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bSave);
    buttons->addWidget(bCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(rb1);
    layout->addWidget(rb2);
    layout->addLayout(buttons);

    connect(bSave, &QPushButton::clicked, this, &TfrmFileSaveDialog1::bSaveClick);
    connect(bCancel, &QPushButton::clicked, this, &TfrmFileSaveDialog1::bCancelClick);
    // Runs once the radios exist; setView() relies on the enabled state of rb2 set here.
    FormCreate();
}

bool TfrmFileSaveDialog1::isPublisher(const Session &session)
{
    const QString fragment = session.local().gvPublisherEmailFragment;
    // The emptiness check matters because every address contains an empty string, so an unset
    // fragment would otherwise make everyone the publisher.
    return !fragment.isEmpty() && session.account().gvEmail.contains(fragment);
}

void TfrmFileSaveDialog1::FormCreate()
{
    rb1->setChecked(true);
    rb2->setEnabled(isPublisher(m_session));
}

void TfrmFileSaveDialog1::setView(const QString &preselected)
{
    // gvLocation holds the raw preselection until OK replaces it with the radio choice.
    gvLocation = preselected;
    // A choice the user could not make is never preselected.
    if (gvLocation == u"public" && rb2->isEnabled())
        rb2->setChecked(true);
    else
        rb1->setChecked(true);
}

void TfrmFileSaveDialog1::bSaveClick()
{
    gvLocation = rb1->isChecked() ? QStringLiteral("private") : QStringLiteral("public");
    accept();
}

void TfrmFileSaveDialog1::bCancelClick()
{
    // An empty location is how the caller tells that the dialog was cancelled.
    gvLocation.clear();
    reject();
}

} // namespace kivo::repository
