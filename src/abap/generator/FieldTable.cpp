/*
 * Moves a structure's fields from the structure program's result lines into the text grid the
 * screen shows, and from that grid into the FieldTable the generators read. setupFieldGrid shapes
 * the grid, loadFieldGrid fills it and settles each row, and fromGrid copies out every row that
 * carries a check box; fromResultLines chains the three for callers without a screen. Row 0 is the
 * header row, so every row loop starts at 1. The selection helpers and tickedFieldNames act on the
 * same grid between loading and generating.
 */
#include "src/abap/generator/FieldTable.h"

#include "src/format/Sections.h"

#include <array>
#include <cmath>

namespace kivo::generator {

namespace {

struct ColumnHeader
{
    QStringView text;
    int width; // design pixels at 96 dots per inch
};

// "Lenght" and the second "Data Type" are the headers users know from the structure program.
constexpr std::array<ColumnHeader, FieldColumn::Count> kHeaders = {{
    {u"", 30},
    {u"Pos", 40},
    {u"Key", 30},
    {u"Field", 80},
    {u"Domain", 80},
    {u"Description", 250},
    {u"Data Type", 70},
    {u"Lenght", 60},
    {u"Check Table", 80},
    {u"Data Type", 60},
    {u"Ref Table", 120},
    {u"Ref Field", 80},
}};

// Exact, case-sensitive match on the Field column; rows that settleLoadedRow has handled are
// already trimmed.
bool isClientRow(const TextTable &grid, int row)
{
    return grid.textView(row, FieldColumn::Field) == ClientField;
}

void lockClientRow(TextTable &grid, int row)
{
    // Unticking comes before disabling, so a tick set by the key rule or by Select All does not
    // stay on a box the user can no longer change.
    grid.setChecked(row, FieldColumn::Check, false);
    grid.setCheckEnabled(row, FieldColumn::Check, false);
}

// The rules every freshly loaded row gets (see loadFieldGrid).
void settleLoadedRow(TextTable &grid, int row)
{
    QStringList values = grid.rowTexts(row);
    // Column 0 is the check box and is left alone; only the value columns from Position on are
    // trimmed.
    for (int c = FieldColumn::Position; c < values.size(); ++c)
        values[c] = values[c].trimmed();
    values[FieldColumn::Description].replace(u'\'', u'"');
    grid.setRow(row, values);
    // The key tick comes first and the client lock second, so a MANDT row marked as key still ends
    // unticked.
    if (grid.textView(row, FieldColumn::Key) == u"X")
        grid.setChecked(row, FieldColumn::Check, true);
    if (isClientRow(grid, row))
        lockClientRow(grid, row);
}

} // namespace

FieldTable FieldTable::fromGrid(const TextTable &grid)
{
    QList<StructureField> fields;
    fields.reserve(grid.rowCount());
    for (int r = 1; r < grid.rowCount(); ++r) {
        // Only a row without a check box is skipped, such as the empty row of a grid not yet
        // loaded; unticked rows are still copied.
        if (!grid.hasCheckBox(r, FieldColumn::Check))
            continue;
        fields.append({grid.text(r, FieldColumn::Position), grid.text(r, FieldColumn::Key),
                       grid.text(r, FieldColumn::Field), grid.text(r, FieldColumn::Domain),
                       grid.text(r, FieldColumn::Description), grid.text(r, FieldColumn::AbapType),
                       grid.text(r, FieldColumn::Length), grid.text(r, FieldColumn::CheckTable),
                       grid.text(r, FieldColumn::DataType), grid.text(r, FieldColumn::RefTable),
                       grid.text(r, FieldColumn::RefField)});
    }
    return FieldTable(std::move(fields));
}

FieldTable FieldTable::fromResultLines(const QStringList &resultLines)
{
    TextTable grid;
    setupFieldGrid(grid, 1.0);
    loadFieldGrid(resultLines, grid);
    return fromGrid(grid);
}

void setupFieldGrid(TextTable &grid, double scale)
{
    grid.setColumnCount(FieldColumn::Count);
    grid.setRowCount(2);
    for (int c = 0; c < FieldColumn::Count; ++c) {
        grid.setText(0, c, kHeaders[c].text.toString());
        // For example, a 250-pixel column at scale 1.25 gives 312.5, truncated to 312.
        grid.setColumnWidth(c, int(std::trunc(kHeaders[c].width * scale)));
    }
}

void loadFieldGrid(const QStringList &resultLines, TextTable &grid, const GridProgress &progress)
{
    QStringList lines;
    lines.reserve(resultLines.size());
    for (const QString &line : resultLines)
        if (lines.isEmpty() || !line.trimmed().isEmpty())
            lines.append(line);
    if (lines.size() < 2) {
        clearCheckGrid(grid);
        return;
    }
    loadFieldGridProgress(1, int(lines.size()) - 1, lines, grid, progress);
    for (int r = 1; r < grid.rowCount(); ++r)
        settleLoadedRow(grid, r);
}

void selectAllFields(TextTable &grid)
{
    for (int r = 1; r < grid.rowCount(); ++r) {
        grid.setChecked(r, FieldColumn::Check, true);
        if (isClientRow(grid, r))
            lockClientRow(grid, r);
    }
}

void deselectAllFields(TextTable &grid)
{
    for (int r = 1; r < grid.rowCount(); ++r)
        grid.setChecked(r, FieldColumn::Check, false);
}

QStringList tickedFieldNames(const TextTable &grid, int limit)
{
    QStringList names;
    // Stops as soon as `limit` names are collected; a limit of 0 gives an empty list.
    for (int r = 1; r < grid.rowCount() && names.size() < limit; ++r)
        if (grid.hasCheckBox(r, FieldColumn::Check) && grid.isChecked(r, FieldColumn::Check))
            names.append(grid.text(r, FieldColumn::Field));
    return names;
}

QString structureProgram(const QString &coreSource, const QString &structure)
{
    QString source = coreSource;
    return source.replace(QStringLiteral("[TABLENAME]"), structure);
}

StructureReply readStructureReply(const QString &reply)
{
    // Any occurrence of the error marker fails the whole reply, whatever RESULT block it also
    // holds.
    if (reply.contains(QStringLiteral("Error Code :")))
        return {{}, true};
    return {format::splitLines(format::readSection(QStringLiteral("RESULT"), format::splitLines(reply))),
            false};
}

} // namespace kivo::generator
