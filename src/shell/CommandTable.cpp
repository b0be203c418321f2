/*
 * Maps command names to tool entries in a hash. Adding under an existing name replaces the earlier
 * entry, and lookups treat an entry without create as absent.
 */
#include "src/shell/CommandTable.h"

#include <algorithm>

namespace kivo {

void CommandTable::add(const QString &command, ToolEntry entry)
{
    m_entries.insert(command, std::move(entry));
}

const ToolEntry *CommandTable::find(const QString &command) const
{
    const auto it = m_entries.constFind(command);
    // An entry whose create is empty counts as missing, just like an unknown command.
    return it == m_entries.constEnd() || !it->create ? nullptr : &*it;
}

QStringList CommandTable::commands() const
{
    QStringList names = m_entries.keys();
    // QHash keeps no order, so the names are sorted to give a stable list.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace kivo
