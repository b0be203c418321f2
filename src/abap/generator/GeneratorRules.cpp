/*
 * Picks from the structure's fields, kept in grid order, those named in the select-options and
 * output-field lists, matching names in any letter case after fieldList has cleaned each list.
 */
#include "src/abap/generator/GeneratorRules.h"

#include <QSet>

namespace kivo::generator {

namespace {

QSet<QString> upperCaseSet(const QStringList &names)
{
    QSet<QString> set;
    set.reserve(names.size());
    // Runs the list through fieldList first, so blanks and duplicates are gone before
    // upper-casing.
    for (const QString &name : fieldList(names))
        set.insert(name.toUpper());
    return set;
}

bool mayHaveSelectOption(const StructureField &field)
{
    return !field.name.contains(u'/') && !field.name.contains(u'\\') && !field.abapType.contains(u'F') &&
           !field.abapType.contains(u'I');
}

} // namespace

QStringList fieldList(const QStringList &memoLines)
{
    QStringList names;
    QSet<QString> seen;
    for (const QString &line : memoLines) {
        const QString name = line.trimmed();
        // The first spelling of a name is the one kept.
        if (name.isEmpty() || seen.contains(name.toUpper()))
            continue;
        seen.insert(name.toUpper());
        names.append(name);
    }
    return names;
}

QList<SelectOption> selectOptions(const FieldTable &fields, const QStringList &selectOptionList)
{
    const QSet<QString> wanted = upperCaseSet(selectOptionList);
    QList<SelectOption> options;
    QSet<QString> produced;
    for (const StructureField &field : fields.fields()) {
        if (!wanted.contains(field.name.toUpper()) || !mayHaveSelectOption(field))
            continue;
        const QString name = selectOptionName(field.name);
        // Fields sharing their first six characters clash: MATERIAL_A and MATERIAL_B both give
        // S_MATERI, and only the earlier one keeps it.
        if (produced.contains(name))
            continue;
        produced.insert(name);
        options.append({field, name});
    }
    return options;
}

QList<StructureField> outputFields(const FieldTable &fields, const QStringList &outputList)
{
    const QSet<QString> wanted = upperCaseSet(outputList);
    QList<StructureField> outputs;
    for (const StructureField &field : fields.fields())
        if (wanted.contains(field.name.toUpper()))
            outputs.append(field);
    return outputs;
}

} // namespace kivo::generator
