#pragma once

#include "src/ui/ToolScreen.h"

class QToolButton;

namespace kivo {

class WebPageView;

// A screen that shows one web address. Both page screens share it: the menu picks one or
// the other kind, and tools open them as separate windows (showAsWindow) for the WebGUI.
class PageScreen : public ToolScreen
{
    Q_OBJECT

public:
    PageScreen(Session &session, const QString &caption, QWidget *parent = nullptr);

    QString gvURL; // address or local file path to show

    WebPageView *browser() const { return m_browser; }
    // A window of its own: the close picture is hidden, the page is loaded, shown non-modal.
    void showAsWindow();

public slots:
    void bRefreshClick();

private:
    QToolButton *m_refresh;
    QToolButton *m_close;
    WebPageView *m_browser;
};

} // namespace kivo
