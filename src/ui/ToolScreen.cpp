#include "src/ui/ToolScreen.h"

#include "src/session/Session.h"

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

void ToolScreen::log(const QString &text) const
{
    m_session.log(caption(), text);
}

void ToolScreen::bCloseClick()
{
    emit closeRequested();
}

void ToolScreen::bLiteClick()
{
    emit liteDisplayRequested(QSize(1280, 720));
}

} // namespace kivo
