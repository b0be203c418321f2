#include "src/ui/WebPageView.h"

#include <QVBoxLayout>
#include <QWebEngineSettings>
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
        // Menu pages are files written into tmp that lead on to the web site or the web
        // framework (a link, a form, a refresh), as the desktop browser controls allow.
        m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        layout()->addWidget(m_view);
        if (m_url.isValid())
            m_view->setUrl(m_url);
    }
    QWidget::showEvent(event);
}

} // namespace kivo
