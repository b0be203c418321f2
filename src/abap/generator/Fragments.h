#pragma once

#include "src/abap/generator/GeneratorRules.h"

#include <QStringList>

// The five pieces of code every program is built from, and which the "Part of Code" buttons
// hand out on their own. Each returns its lines; nothing here logs or checks lists.
namespace kivo::generator {

// TYPES block of the line type with one component per name (in the order given), the
// optional one-character CHBOX component last, and the internal table with header line.
QStringList typesFragment(const QString &structure, const QStringList &fieldNames, bool withCheckBox);

// The internal table declared with OCCURS and LIKE components.
QStringList itabOccursFragment(const QString &structure, const QStringList &fieldNames);

// One SELECT-OPTIONS line per select-option, the description as comment. A line naming a
// language field (LANGU or SPRAS) defaults to English.
QStringList selectionScreenFragment(const QString &structure, const QList<SelectOption> &options);

// SELECT of the output fields into the internal table, at most P_MAXR rows, restricted by
// every select-option.
QStringList selectIntoFragment(const QString &structure, const QList<StructureField> &outputs,
                               const QList<SelectOption> &options);

// Moves the report page's posted values ("[S_xxx-LOW]" …, "[P_MAXR]") into the
// select-options and the row limit.
QStringList qorSelectionFragment(const QList<SelectOption> &options);

} // namespace kivo::generator
