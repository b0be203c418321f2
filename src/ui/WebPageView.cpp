#include "src/ui/WebPageView.h"

#include <QVBoxLayout>
#include <QWebEngineView>

namespace kivo {

WebPageView::WebPageView(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebPageView::setUrl(const QUrl &url)
{
    m_url = url;
    if (m_view && m_url.isValid())
        m_view->setUrl(m_url);
}

void WebPageView::showEvent(QShowEvent *event)
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        layout()->addWidget(m_view);
        if (m_url.isValid())
            m_view->setUrl(m_url);
    }
    QWidget::showEvent(event);
}

} // namespace kivo
