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
    if (m_view)
        m_view->setUrl(m_url.isEmpty() ? QUrl(QStringLiteral("about:blank")) : m_url);
}

void WebPageView::setUntrustedContent(bool untrusted)
{
    m_untrusted = untrusted;
    applySettings();
}

void WebPageView::applySettings()
{
    if (!m_view)
        return;
    QWebEngineSettings *settings = m_view->settings();
    settings->setAttribute(QWebEngineSettings::JavascriptEnabled, !m_untrusted);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, !m_untrusted);
}

void WebPageView::showEvent(QShowEvent *event)
{
    if (!m_view) {
        m_view = new QWebEngineView(this);
        // Menu pages are files written into tmp that lead on to the web site or the web
        // framework (a link, a form, a refresh), as the desktop browser controls allow.
        m_view->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
        layout()->addWidget(m_view);
        applySettings();
        if (m_url.isValid())
            m_view->setUrl(m_url);
    }
    QWidget::showEvent(event);
}

} // namespace kivo
