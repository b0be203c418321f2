#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace kivo {

class Session;
class ToolScreen;

// What a menu command of kind "0" opens. The workspace takes the next free tab sheet,
// calls `create` with the sheet as owner, moves the screen's `pMain` panel into the sheet,
// sets `gvLocation` to "private" and the captions, and then runs `afterOpen` (the few
// tools that need an extra step once they sit in their tab, e.g. a first refresh).
struct ToolEntry
{
    std::function<ToolScreen *(Session &session, QWidget *owner)> create;
    std::function<void(ToolScreen &screen)> afterOpen; // optional
};

// Maps a menu command ("SAP_CONNECTION" …) to its tool screen. A command without an entry
// answers "Under Developement". Tools are registered in one place: registerTools()
// (src/tools/ToolRegistry.cpp).
class CommandTable
{
public:
    void add(const QString &command, ToolEntry entry);
    // nullptr when the command has no screen (yet).
    const ToolEntry *find(const QString &command) const;
    QStringList commands() const;

private:
    QHash<QString, ToolEntry> m_entries;
};

} // namespace kivo
