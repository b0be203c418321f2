/*
 * Helpers that need widgets: character widths, opening targets on the desktop, focus and window
 * placement, and grid loads. The grid loads feed a progress bar through progressTo and fill a
 * TextTableView's table, either as one model reset or in place followed by refresh.
 */
#include "src/ui/UiUtilities.h"

#include "src/ui/TextTableView.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QProgressBar>
#include <QRect>
#include <QUrl>
#include <QWidget>

#include <memory>

namespace kivo {

int getCharWidth(char16_t code, const QFont &font)
{
    return QFontMetrics(font).horizontalAdvance(QChar(code));
}

bool runProgram(const QString &target)
{
    // Relative paths resolve against the current directory, and text without a scheme is taken as
    // a local file.
    const QUrl url = QUrl::fromUserInput(target.trimmed(), QDir::currentPath(), QUrl::AssumeLocalFile);
    const QString scheme = url.scheme().toLower();
    if (scheme == u"file") {
        const QFileInfo file(url.toLocalFile());
        // A missing local file or an executable one is refused; directories and other existing
        // files go to the desktop.
        if (!file.exists() || (file.isFile() && file.isExecutable()))
            return false;
    } else if (scheme != u"http" && scheme != u"https") {
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool focusFirstControl(QWidget *panel)
{
    // A panel's descendants follow it in the window's focus chain.
    for (QWidget *w = panel->nextInFocusChain(); w != panel && panel->isAncestorOf(w);
         w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(panel)) {
            w->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}

QRect fitFrameInto(const QRect &frame, const QRect &available)
{
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // The size is clipped first, then the position is clamped: a 300-wide frame at left 900 in an
    // area from 0 to 999 moves to left 700.
    fitted.moveLeft(qBound(available.left(), fitted.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(qBound(available.top(), fitted.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

GridProgress progressTo(QProgressBar *bar)
{
    if (!bar)
        return {};
    // The count is shared so that each call of the returned function sees the last value shown; -1
    // means nothing has been shown yet.
    auto shown = std::make_shared<int>(-1);
    return [bar, shown](int position, int maximum) {
        if (bar->maximum() != maximum) {
            bar->setMaximum(maximum);
            *shown = -1;
        }
        // With a maximum of 5000 the step is 50. The final position, the first call, a new maximum
        // and any move backwards always update the bar.
        const int step = std::max(maximum / 100, 1);
        if (position == maximum || *shown < 0 || position - *shown >= step || position < *shown) {
            bar->setValue(position);
            *shown = position;
        }
    };
}

QString loadResultGrid(TextTableView &view, double scale, const QStringList &lines, const QString &delimiter,
                       QProgressBar *progress)
{
    QString error;
    const int widthA = getCharWidth(u'A', view.font());
    view.tableModel()->reset([&](TextTable &table) {
        error = loadResultGrid(scale, lines, table, delimiter, widthA, progressTo(progress));
    });
    return error;
}

void loadFieldGridProgress(TextTableView &view, int firstLine, int lastLine, const QStringList &lines,
                           QProgressBar *progress)
{
    // The model keeps its old shape until refresh(), so a repaint in between reads safely.
    loadFieldGridProgress(firstLine, lastLine, lines, view.table(), progressTo(progress));
    view.refresh();
}

} // namespace kivo
