#pragma once

#include <QString>
#include <optional>

// Text routines of the source editors (ABAP and SQL), free of widgets: the screens hand in the
// editor's text and selection and apply what comes back.
namespace kivo {

// "Line: %3d   Col: %3d", both 1-based.
QString caretPositionText(int line, int column);

// Every selected line with a double quote in front, each followed by CR LF. An empty
// selection gives nothing to replace.
std::optional<QString> commentLines(const QString &selection);
// Every selected line that starts with "*", a double quote or a blank loses that one
// character; each line is followed by CR LF.
std::optional<QString> uncommentLines(const QString &selection);

// --- find -------------------------------------------------------------------------------

// One step of the find dialog. `lastHit` is the 1-based position of the previous hit in the
// whole text, 0 to start from the top: a search goes on just after the previous hit and
// is always forward and case-insensitive.
struct FindOutcome
{
    int hit = 0;         // 1-based position of the hit; 0 when there was none
    QString missMessage; // what the user is told when there was none
};
FindOutcome findInSource(const QString &text, const QString &searchText, int lastHit);

} // namespace kivo
