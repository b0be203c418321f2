#pragma once

#include "src/util/CancelToken.h"
#include "src/util/Utilities.h"

#include <QString>

#include <functional>

namespace kivo {

class BackgroundTasks;
class TextTableModel;

// Fills a table for a grid; runs on a worker thread with an empty table of its own.
using TableFill =
    std::function<void(TextTable &table, const GridProgress &progress, const CancelToken &cancel)>;

// Loads a grid off the user-interface thread: `fill` fills a fresh table on a worker, then the
// model takes it in one reset here (TextTableModel::reset) and `loaded` runs. The worker's
// progress reaches `progress` on this thread (e.g. progressTo(bar)), about a hundred steps at
// most. A newer load of the same purpose drops an older one's table; cancelling the purpose,
// or the owner of `tasks` closing, drops it too. The model may go first: then nothing is
// handed over.
void loadTableInBackground(BackgroundTasks &tasks, const QString &purpose, TextTableModel &model,
                           TableFill fill, const GridProgress &progress = {},
                           const std::function<void()> &loaded = {});

} // namespace kivo
