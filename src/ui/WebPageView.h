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

    void setUrl(const QUrl &url);
    QUrl url() const { return m_url; }
    QWebEngineView *view() const { return m_view; } // nullptr until first shown

protected:
    void showEvent(QShowEvent *event) override;

private:
    QUrl m_url;
    QWebEngineView *m_view = nullptr;
};

} // namespace kivo
