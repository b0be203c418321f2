#include "src/ui/ToolScreen.h"

#include "src/session/Session.h"
#include "src/ui/BusyIndicator.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kivo {

ToolScreen::ToolScreen(Session &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_main(new QWidget(this))
{
    m_main->setObjectName(QStringLiteral("pMain"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_main);
}

BackgroundTasks &ToolScreen::tasks()
{
    if (!m_tasks)
        m_tasks = new BackgroundTasks(m_session.tasks(), this);
    return *m_tasks;
}

void ToolScreen::showWhenBusy()
{
    // While a request runs the screen paints and shows its controls disabled (one request at a
    // time), with a busy cursor and a Cancel in its corner.
    if (!m_busy)
        m_busy = new BusyIndicator(m_main, tasks(), BusyIndicator::Controls::Disable);
}

void ToolScreen::closeEvent(QCloseEvent *event)
{
    // A closed screen wants no more answers; its tasks end without being waited for.
    if (m_tasks)
        m_tasks->cancelAll();
    QWidget::closeEvent(event);
}

void ToolScreen::log(const QString &text) const
{
    m_session.log(caption(), text);
}

void ToolScreen::bCloseClick()
{
    if (m_tasks)
        m_tasks->cancelAll();
    emit closeRequested();
}

void ToolScreen::bLiteClick()
{
    emit liteDisplayRequested(QSize(1280, 720));
}

} // namespace kivo
