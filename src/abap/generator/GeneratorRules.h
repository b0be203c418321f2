#pragma once

#include "src/abap/generator/FieldTable.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which fields take part in which part of the generated ABAP, and the select-option names.
// The other names are written into the templates: GI_<structure> (the internal table),
// TY_<structure> (its line type), P_MAXR (the row limit), with <structure> as
// structureIdentifier gives it.
namespace kivo::generator {

// "S_" + the first six characters of the field: SELECT-OPTIONS names have at most eight.
inline QString selectOptionName(const QString &field)
{
    return QStringLiteral("S_") + field.left(6);
}

// A list memo's lines the way the generators read them: trimmed, without blank lines and
// without a name that an earlier line already holds (in any letter case), so a list filled
// twice does not declare a component twice.
QStringList fieldList(const QStringList &memoLines);

struct SelectOption
{
    StructureField field;
    QString name; // selectOptionName(field.name)
};

// The fields that get a select-option, in grid order: the field is in the list (any letter
// case), its name holds no "/" and no backslash, its ABAP type code holds neither "F" nor
// "I", and no earlier field already produced the same select-option name.
QList<SelectOption> selectOptions(const FieldTable &fields, const QStringList &selectOptionList);

// The grid rows whose field is in the list (any letter case), in grid order.
QList<StructureField> outputFields(const FieldTable &fields, const QStringList &outputList);

} // namespace kivo::generator
