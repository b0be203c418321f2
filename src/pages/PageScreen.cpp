/*
 * Builds a screen whose main area holds a bar of two flat tool buttons above a page view that
 * fills the rest. Refresh loads gvURL into the view. showAsWindow loads the page first, hides
 * close, and shows the screen as its own 1024 by 720 window.
 */
#include "src/pages/PageScreen.h"

#include "src/ui/WebPageView.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace kivo {

namespace {
QToolButton *picture(QWidget *parent, const QString &name, QStyle::StandardPixmap pixmap, const QString &hint)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(pixmap));
    b->setToolTip(hint);
    b->setAutoRaise(true);
    return b;
}
} // namespace

PageScreen::PageScreen(Session &session, const QString &caption, QWidget *parent)
    : ToolScreen(session, parent)
{
    setCaption(caption);
    auto *layout = new QVBoxLayout(pMain());
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QHBoxLayout;
    m_refresh = picture(pMain(), QStringLiteral("bRefresh"), QStyle::SP_BrowserReload,
                        QStringLiteral("Refresh Menu"));
    m_close = picture(pMain(), QStringLiteral("bClose"), QStyle::SP_TitleBarCloseButton,
                      QStringLiteral("Close Screen"));
    bar->addWidget(m_refresh);
    // The stretch pushes the close picture to the bar's right edge.
    bar->addStretch(1);
    bar->addWidget(m_close);
    layout->addLayout(bar);
    m_browser = new WebPageView(pMain());
    m_browser->setObjectName(QStringLiteral("Browser"));
    layout->addWidget(m_browser, 1);
    connect(m_refresh, &QToolButton::clicked, this, &PageScreen::bRefreshClick);
    connect(m_close, &QToolButton::clicked, this, &PageScreen::bCloseClick);
}

void PageScreen::bRefreshClick()
{
    // A local page file or a web address.
    const bool local = !gvURL.contains(QLatin1String("://")) && QFileInfo(gvURL).isAbsolute();
    m_browser->setUrl(local ? QUrl::fromLocalFile(gvURL) : QUrl::fromUserInput(gvURL));
}

void PageScreen::showAsWindow()
{
    // gvURL must be set before this call, since the page is requested from it before the window
    // appears.
    bRefreshClick();
    m_close->hide();
    resize(1024, 720);
    show();
}

} // namespace kivo
