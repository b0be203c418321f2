/*
 * Renders the five ABAP fragments from line templates whose brace placeholders are filled line by
 * line. The per-line values ({F}, {SO}, {D}) are passed with each add or fill call, while
 * templates that use {N} or {S} without passing them go through an AbapLines built from the
 * structure. Each function returns its lines alone; the caller decides where they go and what is
 * logged.
 */
#include "src/abap/generator/Fragments.h"

#include "src/abap/generator/AbapTemplate.h"

namespace kivo::generator {

namespace {

constexpr QStringView kTypesHead = u"TYPES : BEGIN OF TY_{N},";
constexpr QStringView kTypesComponent = u"          {F} TYPE {S}-{F},";
constexpr QStringView kTypesCheckBox = u"          CHBOX,";
constexpr QStringView kTypesTail[] = {
    u"        END OF TY_{N}.",
    u"DATA GI_{N} TYPE STANDARD TABLE OF ",
    u"     TY_{N} WITH HEADER LINE.",
};

constexpr QStringView kOccursHead = u"DATA : BEGIN OF GI_{N} OCCURS 0,";
constexpr QStringView kOccursComponent = u"          {F} LIKE {S}-{F},";
constexpr QStringView kOccursTail = u"       END OF GI_{N}.";

constexpr QStringView kSelectOptionLine = u"SELECT-OPTIONS {SO} FOR {S}-{F}. \" {D}";

constexpr QStringView kSelectHead = u"    SELECT ";
constexpr QStringView kSelectColumn = u"      {F}";
constexpr QStringView kSelectInto[] = {
    u"    INTO TABLE GI_{N} UP TO P_MAXR ROWS",
    u"    FROM {S}",
};
constexpr QStringView kWhereFirst = u"    WHERE {F} IN {SO} AND";
constexpr QStringView kWhereNext = u"      {F} IN {SO} AND";

constexpr QStringView kQorSelectionTitle = u"\"QOR Selection";
constexpr QStringView kQorSelectionField[] = {
    u"\" Selection : {D}",
    u"  {SO}-SIGN = 'I'. ",
    u"  {SO}-LOW = '[{SO}-LOW]'. ",
    u"  {SO}-HIGH = '[{SO}-HIGH]'. ",
    u"  IF {SO}-HIGH IS NOT INITIAL.",
    u"    {SO}-OPTION = 'BT'. ",
    u"  ELSE.",
    u"    IF {SO}-LOW CS '*'.",
    u"      {SO}-OPTION = 'CP'. ",
    u"    ELSE.",
    u"      {SO}-OPTION = 'EQ'. ",
    u"    ENDIF. ",
    u"  ENDIF. ",
    u"",
    u"  IF {SO}-LOW NE ''. ",
    u"    APPEND {SO}. ",
    u"  ENDIF. ",
    u"",
};
constexpr QStringView kQorSelectionMaxRows[] = {
    u"\" Selection : Max Rows",
    u"  P_MAXR = '[P_MAXR]'.",
    u"  IF P_MAXR IS INITIAL.",
    u"    P_MAXR = '50'.",
    u"  ENDIF.",
};

// Looks at the whole filled line, not just the field name, so LANGU or SPRAS in the select-option
// name or in the description comment also counts; the test is case-sensitive.
bool namesLanguageField(const QString &line)
{
    return line.contains(QStringLiteral("LANGU")) || line.contains(QStringLiteral("SPRAS"));
}

} // namespace

QStringList typesFragment(const QString &structure, const QStringList &fieldNames, bool withCheckBox)
{
    AbapLines out(structure);
    out.add(kTypesHead, {});
    for (const QString &name : fieldNames)
        out.add(kTypesComponent, {{u"F", name}});
    if (withCheckBox)
        out.add(kTypesCheckBox.toString());
    out.add(kTypesTail);
    return out.take();
}

QStringList itabOccursFragment(const QString &structure, const QStringList &fieldNames)
{
    AbapLines out(structure);
    out.add(kOccursHead, {});
    for (const QString &name : fieldNames)
        out.add(kOccursComponent, {{u"F", name}});
    out.add(kOccursTail, {});
    return out.take();
}

QStringList selectionScreenFragment(const QString &structure, const QList<SelectOption> &options)
{
    QStringList lines;
    for (const SelectOption &option : options) {
        QString line = fill(kSelectOptionLine, {{u"SO", option.name},
                                                {u"S", structure},
                                                {u"F", option.field.name},
                                                {u"D", option.field.description}});
        if (namesLanguageField(line))
            line.replace(u'.', QStringLiteral(" DEFAULT 'EN'."));
        lines.append(line);
    }
    return lines;
}

QStringList selectIntoFragment(const QString &structure, const QList<StructureField> &outputs,
                               const QList<SelectOption> &options)
{
    AbapLines out(structure);
    out.add(kSelectHead.toString());
    for (const StructureField &field : outputs)
        out.add(kSelectColumn, {{u"F", field.name}});
    out.add(kSelectInto);
    for (const SelectOption &option : options)
        out.add(&option == &options.first() ? kWhereFirst : kWhereNext,
                {{u"F", option.field.name}, {u"SO", option.name}});

    QStringList lines = out.take();
    // The last line always exists because the SELECT head is added first. A trailing " AND" loses
    // its AND, so "WHERE MATNR IN S_MATNR AND" ends as "WHERE MATNR IN S_MATNR ."; with no
    // conditions the FROM line gets the period, as in "FROM ZS.".
    QString &last = lines.last();
    if (last.endsWith(QStringLiteral(" AND")))
        last.replace(last.size() - 3, 3, u'.');
    else
        last += u'.';
    return lines;
}

QStringList qorSelectionFragment(const QList<SelectOption> &options)
{
    // Built without a structure, since none of its templates use {N} or {S}.
    AbapLines out;
    out.add(rule());
    out.add(kQorSelectionTitle.toString());
    out.add(rule());
    for (const SelectOption &option : options)
        out.add(kQorSelectionField, {{u"SO", option.name}, {u"D", option.field.description}});
    // After the options, P_MAXR takes its posted value and falls back to 50 when that is empty.
    out.add(kQorSelectionMaxRows);
    out.add(rule());
    out.blank();
    return out.take();
}

} // namespace kivo::generator
