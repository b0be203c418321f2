#pragma once

#include <QObject>

class QWidget;

namespace kivo {

// Keeps every dialog and message box at least as wide as its title bar needs, so the window
// manager never cuts the caption short: a short text ("Failed !!") or two radio buttons make
// a narrow window otherwise. Installed once on the application, it widens each window when it
// is first polished, before it is shown.
class TitleWidthGuard final : public QObject
{
public:
    using QObject::QObject;

    // The width a window's title bar needs: the caption in a bold face, the window icon and
    // three title-bar buttons.
    static int titleBarWidth(const QWidget &window);
    // Widens `window` (a dialog or message box) to titleBarWidth when it is narrower.
    static void widen(QWidget &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace kivo
