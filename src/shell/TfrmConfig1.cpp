#include "src/shell/TfrmConfig1.h"

#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/session/Session.h"
#include "src/ui/BusyIndicator.h"
#include "src/ui/MaskedEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kivo {

TfrmConfig1::TfrmConfig1(Session &session, QWidget *parent)
    : QDialog(parent)
    , m_session(session)
    , m_tasks(new BackgroundTasks(session.tasks(), this))
{
    setObjectName(QStringLiteral("frmConfig1"));
    setWindowTitle(QStringLiteral("Config"));
    auto *layout = new QVBoxLayout(this);

    auto *userRow = new QFormLayout;
    m_user = new QLineEdit(session.account().gvClient + QLatin1Char('\\') + session.account().gvEmail, this);
    m_user->setObjectName(QStringLiteral("eUser"));
    m_user->setReadOnly(true);
    userRow->addRow(QStringLiteral("User"), m_user);
    layout->addLayout(userRow);

    auto *tabs = new QTabWidget(this);
    auto *general = new QWidget;
    tabs->addTab(general, QStringLiteral("General"));
    layout->addWidget(tabs);
    auto *generalLayout = new QVBoxLayout(general);
    auto *box = new QGroupBox(QStringLiteral("Change Password"), general);
    generalLayout->addWidget(box);
    auto *form = new QFormLayout(box);

    // Created in layout order, which is the order Tab follows.
    m_old = makeMaskedEdit(QStringLiteral("ePassOld"), 50, box);
    auto *view1 = new QCheckBox(QStringLiteral("View Password"), box);
    view1->setObjectName(QStringLiteral("cbViewPassword1"));
    m_new = makeMaskedEdit(QStringLiteral("ePassNew"), 50, box);
    auto *view2 = new QCheckBox(QStringLiteral("View Password"), box);
    view2->setObjectName(QStringLiteral("cbViewPassword2"));
    bindViewPassword(view1, m_old);
    bindViewPassword(view2, m_new);
    form->addRow(QStringLiteral("Old Pass"), m_old);
    form->addRow(QString(), view1);
    form->addRow(QStringLiteral("New"), m_new);
    form->addRow(QString(), view2);

    auto *change = new QPushButton(QStringLiteral("Change"), box);
    change->setObjectName(QStringLiteral("bChangePass"));
    change->setAutoDefault(false);
    form->addRow(QString(), change);
    connect(change, &QPushButton::clicked, this, &TfrmConfig1::bChangePassClick);

    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("bClose"));
    close->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // While the gateway takes its time the window paints, its controls show as disabled
    // (one change at a time) and the change can be stopped.
    new BusyIndicator(this, *m_tasks, BusyIndicator::Controls::Disable);

    // Room for the longest password the fields take, shown as ">" or in clear.
    for (QLineEdit *e : {m_old, m_new})
        e->setMinimumWidth(textWidthFor(*e, e->maxLength()));
    m_old->setFocus(Qt::OtherFocusReason);
}

void TfrmConfig1::bChangePassClick()
{
    // The change takes effect at the next sign-in: gvPassword stays as it is.
    gateway::Endpoint endpoint = m_session.gatewayEndpoint();
    endpoint.password = m_old->text();
    const QString fresh = m_new->text();
    m_tasks->runGateway(
        m_session.transport(), QStringLiteral("change-password"),
        [endpoint, fresh](gateway::Transport &t) { return gateway::userChangePassword(t, endpoint, fresh); },
        [this](const gateway::GatewayResult &result) { m_session.prompter().info(result.text); });
}

void TfrmConfig1::done(int result)
{
    // A closed window wants no answer.
    m_tasks->cancelAll();
    QDialog::done(result);
}

} // namespace kivo
