/*
 * Measures the width a window's title bar needs and widens dialogs to it as they are polished. The
 * event filter picks top-level dialogs out of the Polish events. widen then either raises the
 * minimum width or, for a message box, adds a spacer of that width to its grid layout.
 */
#include "src/ui/TitleWidthGuard.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>

namespace kivo {

namespace {
constexpr int kTitleBarDecoration = 140; // window icon, three buttons, margins
}

int TitleWidthGuard::titleBarWidth(const QWidget &window)
{
    QFont bold = window.font();
    bold.setBold(true);
    // For example, a caption 60 pixels wide in bold needs 200 pixels.
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + kTitleBarDecoration;
}

void TitleWidthGuard::widen(QWidget &window)
{
    const int width = titleBarWidth(window);
    if (auto *box = qobject_cast<QMessageBox *>(&window)) {
        // A message box fixes its own size from its layout when shown: widen the layout.
        if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
            grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                          grid->rowCount(), 0, 1, grid->columnCount());
        return;
    }
    // A minimum width that is already larger is kept.
    if (window.minimumWidth() < width)
        window.setMinimumWidth(width);
}

bool TitleWidthGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        if (auto *dialog = qobject_cast<QDialog *>(watched); dialog && dialog->isWindow())
            widen(*dialog);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kivo
