#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace kivo::outbound {

// One step of an outbound definition: where it runs and what it runs. An extract step names
// an SAP connection and an ABAP source, a load step an SQL connection and an SQL source.
struct Step
{
    QString connection;
    QString logic;

    bool operator==(const Step &) const = default;
    bool isEmpty() const { return connection.isEmpty() && logic.isEmpty(); }
};

// connection + "~" + logic + "~"; a name holding "~" or starting with a double quote is
// quoted, so that the line reads back as it was.
QString stepLine(const Step &step);
// The first two "~"-separated fields of a line (strict splitting: blanks are data).
Step readStep(const QString &line);

// The two text columns of a list dialog's grid row.
struct ListRow
{
    QString first;
    QString second;

    bool operator==(const ListRow &) const = default;
};

// Grid rows from list lines: the first two fields of each line.
QList<ListRow> rowsFromLines(const QStringList &lines);
// List lines from grid rows: first + "~" + second + "~" (an empty row gives "~~").
QStringList linesFromRows(const QList<ListRow> &rows);

// A mapping line names an extract step and a load step. Each side holds a picked step line
// ("SAPDEV~ZEXTRACT~"), so the line quotes both sides:
//   "SAPDEV~ZEXTRACT~"~"DWH~INSERT_ORDERS~"~
// A line of the older unquoted form, SAPDEV~ZEXTRACT~~DWH~INSERT_ORDERS~~, reads the same.
ListRow mappingCells(const QString &line);
struct Mapping
{
    Step source;
    Step target;
};
Mapping readMapping(const QString &line);

// The data structure as the dialog hands it back: its non-empty lines.
QStringList structureLines(const QString &text);
// The structure as the dialog shows it: every line followed by CR LF.
QString structureText(const QStringList &lines);

} // namespace kivo::outbound
