/*
 * Assembles a whole report from a ReportJob, which holds the structure, output columns,
 * select-options and program type, and a ReportLayout, which supplies each program kind's own
 * lines. writeReport writes the sections in fixed ABAP order, calling the fragment functions for
 * TYPES, SELECTION SCREEN, QOR Selection and SELECT INTO, then the forms and library texts, and
 * logs each generated piece in the order written.
 */
#include "src/abap/generator/ReportFrame.h"

#include "src/abap/generator/AbapTemplate.h"
#include "src/abap/generator/Fragments.h"
#include "src/format/Sections.h"

namespace kivo::generator::detail {

namespace {

constexpr QStringView kTables = u"TABLES : {S}.";
constexpr QStringView kStartPerforms[] = {
    u"  PERFORM FM_COLLECT_DATA.",
    u"  PERFORM FM_PROCESS_DATA.",
};

} // namespace

bool ReportJob::typeIs(QStringView type) const
{
    // Substring test, so "Report" matches both "SAP Report" and "QOR Report".
    return programType.contains(type);
}

QList<StructureField> ReportJob::outputs() const
{
    QList<StructureField> fields;
    fields.reserve(columns.size());
    for (const OutputColumn &column : columns)
        fields.append(column.field);
    return fields;
}

bool ReportJob::outputs(const QString &name) const
{
    // The name match is case-insensitive; an empty name never matches.
    if (name.isEmpty())
        return false;
    for (const OutputColumn &column : columns)
        if (column.field.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString generatorLog(QStringView text, const QString &structure)
{
    return QStringLiteral("[SAP Code Generator] : ") + text.toString() + structure;
}

QStringList libraryLines(const QString &text)
{
    const QStringList lines = format::splitLines(text);
    // An empty or failed library text still yields one blank line, so its place in the program
    // stays visible.
    return lines.isEmpty() ? QStringList{QString()} : lines;
}

GeneratedCode writeReport(const ReportJob &job, const ReportLayout &layout)
{
    const QString &s = job.structure;
    GeneratedCode code;
    auto log = [&](QStringView text) {
        // Empty texts are skipped, so a layout with no outputLog, or an extra form without a log,
        // adds no entry.
        if (!text.isEmpty())
            code.log.append(generatorLog(text, s));
    };

    AbapLines out(s);
    out.add(layout.reportLine, {});
    out.add(kTables, {});
    out.blank();
    QStringList componentNames;
    for (const OutputColumn &column : job.columns)
        componentNames.append(column.field.name);
    out.add(typesFragment(s, componentNames, layout.typesWithCheckBox));
    log(u"Generate \"TYPES\" ");
    out.blank();
    out.add(layout.declarations);
    out.add(selectionScreenFragment(s, job.options));
    log(u"Generate \"SELECTION SCREEN\" ");
    out.blank();
    out.add(layout.parameters);

    out.add(QStringLiteral("START-OF-SELECTION."));
    if (layout.qorSelection) {
        // Placed right after START-OF-SELECTION, so the posted values reach the select-options and
        // P_MAXR before the PERFORM of FM_COLLECT_DATA.
        out.add(qorSelectionFragment(job.options));
        log(u"Generate \"QOR Selection\" ");
    }
    out.add(kStartPerforms);
    out.add(layout.extraPerforms);
    out.blank();
    out.add(QStringLiteral("END-OF-SELECTION."));
    out.add(layout.endOfSelection);
    out.blank(2);

    out.form(u"Collect Data", QStringLiteral("FORM FM_COLLECT_DATA."),
             selectIntoFragment(s, job.outputs(), job.options));
    log(u"Generate \"SELECT INTO\" ");
    out.blank();
    out.form(u"Process Data", QStringLiteral("FORM FM_PROCESS_DATA."), {QString()});
    out.blank();
    out.form(u"Output Data", QStringLiteral("FORM FM_OUTPUT_DATA."), layout.output);
    log(layout.outputLog);
    for (const ExtraForm &extra : layout.extraForms) {
        out.blank();
        out.form(extra.title, extra.formLine, extra.body);
        log(extra.log);
    }

    for (qsizetype i = 0; i < layout.libraries.size(); ++i) {
        // Two blank lines separate the forms from the first library, and one separates each later
        // library.
        out.blank(i == 0 ? 2 : 1);
        out.add(libraryLines(layout.libraries[i]));
    }
    code.lines = out.take();
    return code;
}

} // namespace kivo::generator::detail
