#pragma once

#include "src/format/TransferText.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The lookups the object workbench builds its views on: sources per program and include,
// attributes, the object tree, screens, GUI statuses and titles, dictionary tables and the
// keyword search. A record with fewer fields than a lookup reads gives empty text for the
// missing ones (the attribute reader stops there instead, see readProgramAttributes).
namespace kivo::backup {

using format::TransferSection;
using format::TransferText;

// Field 1 of every "SOURCE_CODE" line whose field 0 is exactly `progname`, each followed by
// CR LF; empty when none.
QString filterSourceCode(const TransferText &text, const QString &progname);
// The fields of the first "SOURCE_ATTRIBUTE" line whose field 0 is exactly `progname`.
std::optional<QStringList> filterSourceCodeAtt(const TransferText &text, const QString &progname);
// Field 1 of every "SCREENS_FLOWLOGIC" line whose field 0 contains `screen`, each followed
// by CR LF.
QString filterFlowLogic(const TransferText &text, const QString &screen);
// Field 1 (the include) of the "FUNCTIONS" line whose field 0 is `funcname`, or else of the
// first whose field 0 contains it; empty when none.
QString functionToProgram(const TransferText &text, const QString &funcname);

// The type list and the status list of the attribute view, numbered from 1.
const QStringList &programTypeNames();
const QStringList &programStatusNames();

// What the attribute view shows. A field that was not read (the reading stopped before it)
// holds no value: the view keeps what it showed.
struct ProgramAttributes
{
    std::optional<QString> language;
    std::optional<QString> createdOn, createdBy, changedOn, changedBy;
    std::optional<int> type;           // 1 to 7
    std::optional<int> statusIndex;    // 1 to 5, when the status field is a number in range
    std::optional<QString> statusText; // any other non-empty status
    std::optional<QString> authorizationGroup, logicalDatabase, selectionScreen;
    std::optional<bool> editorLock, unicodeCheck, fixedPointArithmetic, startUsingVariant;
};
// Reads the attribute fields in the view's order: language, created, changed, type, status,
// authorization group, logical database, selection screen, the four flags. The type "F"
// reads as 5, and "I" as 3 when `chosenInclude` (the attributes of a chosen include, not
// those shown at load). A type that is no number from 1 to 7, or a field the record lacks,
// ends the reading there.
ProgramAttributes readProgramAttributes(const QStringList &fields, bool chosenInclude);

// The object tree from "OBJECTTREE": first-level nodes, their children and grandchildren.
struct ObjectTreeNode
{
    QString text;
    QList<ObjectTreeNode> children;

    bool operator==(const ObjectTreeNode &) const = default;
};
struct ObjectTree
{
    QList<ObjectTreeNode> roots;
    QString progname;        // the main program (first-level node text)
    QStringList programList; // names the search walks: main program, includes, function includes
    QStringList screenList;  // screens the search walks
};
// Builds the tree and the search lists. For a function group (type 5 in the first attribute
// line) the main program becomes the include of the function module whose name holds it.
ObjectTree buildObjectTree(const TransferText &text);

// The screen page of one screen.
struct ScreenAttributes
{
    QString description, language;
    QString nextScreen, screenGroup, linesOccupied, columnsOccupied, linesMaintenance, columnsMaintenance;
    QString cursorPosition, lastChangedOn, lastChangedBy;
};
ScreenAttributes screenAttributes(const TransferText &text, const QString &screen);
// Rows of the element grid: fields 1 onward of each element line of the screen, trimmed.
QList<QStringList> screenElements(const TransferText &text, const QString &screen);
// Rows of the status grid: fields 2 onward of each function-key line of the status, trimmed.
QList<QStringList> statusFunctionKeys(const TransferText &text, const QString &status);
// Rows of the title grid: fields 3 and 6 of each "MENUTEXT" line whose field 3 holds the title.
QList<QStringList> titleTexts(const TransferText &text, const QString &title);
// Rows of the table list: name (field 0) and description (field 4).
QList<QStringList> tableList(const TransferText &text);
// Rows of the field grid: the row number k, then fields 1 onward of each "TABLES" line of
// the table, trimmed.
QList<QStringList> tableFields(const TransferText &text, const QString &table);

// One line found by the workbench search.
struct WorkbenchHit
{
    int line = 0; // from 0
    QString kind; // "Source Code" or "Flow Logic"
    QString name; // program, include or screen
    QString text;

    bool operator==(const WorkbenchHit &) const = default;
};
// Every line of the listed programs' sources and screens' flow logic whose upper-case form
// holds the upper-case, trimmed word. `zyOnly` skips programs with neither "Z" nor "Y" in
// their name. An empty word finds nothing.
QList<WorkbenchHit> searchWorkbench(const TransferText &text, const ObjectTree &tree, const QString &word,
                                    bool zyOnly);

} // namespace kivo::backup
