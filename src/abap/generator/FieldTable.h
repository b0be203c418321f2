#pragma once

#include "src/util/TextTable.h"
#include "src/util/Utilities.h"

#include <QList>
#include <QString>
#include <QStringList>

// The code generator's field grid: a dictionary structure's fields as the structure program
// on SAP lists them, one grid row per field with a check box in column 0.
namespace kivo::generator {

// Columns of the field grid. Columns 1 to 11 hold the structure program's values in order.
namespace FieldColumn {
inline constexpr int Check = 0;
inline constexpr int Position = 1;
inline constexpr int Key = 2;
inline constexpr int Field = 3;
inline constexpr int Domain = 4;
inline constexpr int Description = 5;
inline constexpr int AbapType = 6;
inline constexpr int Length = 7;
inline constexpr int CheckTable = 8;
inline constexpr int DataType = 9;
inline constexpr int RefTable = 10;
inline constexpr int RefField = 11;
inline constexpr int Count = 12;
} // namespace FieldColumn

// The client field: never ticked, its box never enabled.
inline constexpr QStringView ClientField = u"MANDT";
// How many ticked fields one press of "Select Options" / "Output Fields" appends.
inline constexpr int SelectOptionsLimit = 10;
inline constexpr int OutputFieldsLimit = 150;

// One field row as the generators read it.
struct StructureField
{
    QString position;
    QString key; // "X" for a key field
    QString name;
    QString domain;
    QString description; // apostrophes already turned into double quotes
    QString abapType;    // one-letter ABAP type code: C, N, D, T, P, I, F …
    QString length;      // a decimal integer as delivered; generators that need it convert it
    QString checkTable;
    QString dataType; // dictionary type: CHAR, CURR …
    QString refTable;
    QString refField; // for a CURR field, its currency field

    bool isKey() const { return key == u"X"; }
    bool isCurrency() const { return dataType == u"CURR"; }
};

// The fields of one structure in grid order.
class FieldTable
{
public:
    FieldTable() = default;
    explicit FieldTable(QList<StructureField> fields)
        : m_fields(std::move(fields))
    {
    }

    // The rows of a field grid that carry a check box, in grid order.
    static FieldTable fromGrid(const TextTable &grid);
    // The structure program's result lines (header line first) loaded the way the grid
    // loads them (see loadFieldGrid).
    static FieldTable fromResultLines(const QStringList &resultLines);

    const QList<StructureField> &fields() const { return m_fields; }
    bool isEmpty() const { return m_fields.isEmpty(); }

private:
    QList<StructureField> m_fields;
};

// The empty grid as the screen opens it: 12 columns, the header row and one empty row, the
// design widths times `scale` (truncated).
void setupFieldGrid(TextTable &grid, double scale);

// Loads the structure program's result lines into the grid: line 0 is the header line and
// is skipped, blank lines carry no field, every other line fills one row (values trimmed of
// the blanks SAP pads them with). Then, row by row: key fields are ticked, the client field
// MANDT is unticked with its box disabled, and apostrophes in descriptions become double
// quotes so that a description can stand inside an ABAP literal. Without field lines the grid
// keeps its header row and one empty row. A screen loads it off the user-interface thread
// (loadTableInBackground) and shows `progress`.
void loadFieldGrid(const QStringList &resultLines, TextTable &grid, const GridProgress &progress = {});

// "Select All": every box ticked, then MANDT unticked and disabled.
void selectAllFields(TextTable &grid);
// "Deselect All": every box unticked; disabled boxes stay disabled.
void deselectAllFields(TextTable &grid);
// The field names of the ticked rows in grid order, at most `limit` of them. Rows without a
// box (the empty row of a grid not yet loaded) are passed over.
QStringList tickedFieldNames(const TextTable &grid, int limit);

// The structure program with its "[TABLENAME]" placeholders filled.
QString structureProgram(const QString &coreSource, const QString &structure);

// What the structure program answered: the "RESULT" block's lines, or the reason to load
// nothing (the reply holds "Error Code :").
struct StructureReply
{
    QStringList resultLines;
    bool failed = false;
};
StructureReply readStructureReply(const QString &reply);

} // namespace kivo::generator
