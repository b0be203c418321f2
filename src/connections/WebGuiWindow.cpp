#include "src/connections/WebGuiWindow.h"

#include "src/pages/TfrmBrowser1.h"
#include "src/pages/TfrmBrowser2.h"

#include <QPointer>

namespace kivo::connections {

PageOpener webGuiPageOpener(Session &session, QWidget *owner)
{
    QPointer<QWidget> guardedOwner(owner);
    return [&session, guardedOwner](bool internetExplorer, const QString &url) {
        PageScreen *page = internetExplorer
                               ? static_cast<PageScreen *>(new TfrmBrowser1(session, guardedOwner))
                               : static_cast<PageScreen *>(new TfrmBrowser2(session, guardedOwner));
        // A window of its own that goes with its owner, or when the user closes it.
        page->setWindowFlag(Qt::Window);
        page->setAttribute(Qt::WA_DeleteOnClose);
        page->gvURL = url;
        page->showAsWindow();
    };
}

} // namespace kivo::connections
