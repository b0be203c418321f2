/*
 * Runs a table fill as a background task. The worker lambda builds a fresh table and passes the
 * task's progress and cancel token to the fill. The completion lambda gives the table to the model
 * in one reset, then calls loaded.
 */
#include "src/ui/TextTableLoader.h"

#include "src/session/BackgroundTasks.h"
#include "src/util/TextTableModel.h"

#include <QPointer>

namespace kivo {

void loadTableInBackground(BackgroundTasks &tasks, const QString &purpose, TextTableModel &model,
                           TableFill fill, const GridProgress &progress, const std::function<void()> &loaded)
{
    QPointer<TextTableModel> target(&model);
    tasks.run(
        purpose,
        [fill = std::move(fill)](const TaskControl &control) {
            TextTable table;
            fill(
                table, [&control](int position, int maximum) { control.progress(position, maximum); },
                control.cancel());
            return table;
        },
        [target, loaded](TextTable table) {
            // A model destroyed while the worker ran gets nothing, and loaded is not called.
            if (!target)
                return;
            target->reset(std::move(table));
            if (loaded)
                loaded();
        },
        progress);
}

} // namespace kivo
