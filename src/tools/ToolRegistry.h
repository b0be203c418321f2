#pragma once

#include "src/shell/CommandTable.h"
#include "src/ui/ToolScreen.h"

namespace kivo {

// A command-table entry that creates a `T(Session &, QWidget *owner)` tool screen.
template <typename T> ToolEntry toolEntry(std::function<void(T &)> afterOpen = {})
{
    ToolEntry entry;
    entry.create = [](Session &session, QWidget *owner) -> ToolScreen * { return new T(session, owner); };
    if (afterOpen)
        entry.afterOpen = [afterOpen](ToolScreen &screen) { afterOpen(static_cast<T &>(screen)); };
    return entry;
}

// Every tool screen the menu can open, one line per command.
void registerTools(CommandTable &table);

} // namespace kivo
