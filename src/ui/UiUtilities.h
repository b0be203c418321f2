#pragma once

#include "src/util/Utilities.h"

#include <QFont>
#include <QString>
#include <QStringList>

class QProgressBar;
class QRect;
class QWidget;

// The half of the shared utilities that needs widgets: font measures, the shell, and the grid
// loads wired to a TextTableView and a progress bar.
namespace kivo {

class TextTableView;

// The width in pixels of one character drawn in `font`.
int getCharWidth(char16_t code, const QFont &font);

// Opens a web address (http, https) or a local document with the desktop's default
// application, without waiting for it. Anything else, a local program included, is refused:
// the targets come from outside (the version file, design documents). Returns whether the
// desktop accepted the target.
bool runProgram(const QString &target);

// Gives the keyboard focus to the first control inside `panel` that takes it with Tab, so a
// screen that just opened can be used without the mouse. False when none takes it.
bool focusFirstControl(QWidget *panel);

// Where a window frame of `frame`'s size goes so that all of it lies inside `available`: as
// near its current place as possible, and shrunk where it is larger than the available area.
QRect fitFrameInto(const QRect &frame, const QRect &available);

// Feeds a progress bar from a grid load; repaints it at most about a hundred times per load.
GridProgress progressTo(QProgressBar *bar);

// loadResultGrid into the view's table with the width of "A" in the view's font, as one model
// reset. Returns the conversion error of a bad size line, or an empty text.
QString loadResultGrid(TextTableView &view, double scale, const QStringList &lines, const QString &delimiter,
                       QProgressBar *progress = nullptr);

// loadFieldGridProgress into the view's table, shown once it is complete. It runs on the
// user-interface thread and lets no events through meanwhile: a load that takes long goes
// through loadTableInBackground instead.
void loadFieldGridProgress(TextTableView &view, int firstLine, int lastLine, const QStringList &lines,
                           QProgressBar *progress = nullptr);

} // namespace kivo
