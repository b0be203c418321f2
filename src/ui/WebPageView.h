#pragma once

#include <QUrl>
#include <QWidget>

class QWebEngineView;

namespace kivo {

// A web view that starts its browser engine only when it is first shown, so that windows
// holding one open quickly and headless runs that never show it never start the engine.
class WebPageView final : public QWidget
{
    Q_OBJECT

public:
    explicit WebPageView(QWidget *parent = nullptr);

    // An empty address shows an empty page.
    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    // Pages whose content came from outside (a program's output written to a local file) run
    // no scripts and reach no other local file.
    void setUntrustedContent(bool untrusted);
    bool isUntrustedContent() const { return m_untrusted; }
    QWebEngineView *view() const { return m_view; } // nullptr until first shown

protected:
    void showEvent(QShowEvent *event) override;

private:
    void applySettings();

    QUrl m_url;
    bool m_untrusted = false;
    QWebEngineView *m_view = nullptr;
};

} // namespace kivo
