/*
 * Turns one GeneratorInput into GeneratedCode, either as a code fragment or as a whole report
 * program. Both paths check the input first, and a failed check yields a result that carries only
 * the message. Fragments are built directly from the resolved field lists with one log line.
 * Programs are resolved into a ReportJob, written with the layout chosen by their ProgramKind and
 * framed by START and FINISHED log lines. libraryFiles and offeredPrograms tell which library
 * sources a kind uses and which program buttons a program type shows.
 */
#include "src/abap/generator/CodeGenerator.h"

#include "src/abap/generator/Fragments.h"
#include "src/abap/generator/GeneratorRules.h"
#include "src/abap/generator/ReportFrame.h"

#include <optional>

namespace kivo::generator {

using detail::generatorLog;
using detail::OutputColumn;
using detail::ReportJob;

namespace {

GeneratedCode messageOnly(QStringView message)
{
    // Only the message is set; nothing else is filled in.
    GeneratedCode code;
    code.message = message.toString();
    return code;
}

QStringView fragmentLogText(Fragment fragment)
{
    // Both TYPES variants share one log text, and a value outside the enum gets an empty text.
    switch (fragment) {
    case Fragment::Types:
    case Fragment::TypesWithCheckBox:
        return u"Generate \"TYPES\" ";
    case Fragment::ItabOccurs:
        return u"Generate \"ITAB OCCURS\" ";
    case Fragment::SelectionScreen:
        return u"Generate \"SELECTION SCREEN\" ";
    case Fragment::SelectInto:
        return u"Generate \"SELECT INTO\" ";
    case Fragment::QorSelection:
        return u"Generate \"QOR Selection\" ";
    }
    return {};
}

// The checks of the "Part of Code" buttons, in the order the buttons make them.
std::optional<QStringView> missingList(Fragment fragment, const GeneratorInput &input)
{
    // The structure is checked first, and a structure of whitespace only counts as empty.
    if (input.structure.trimmed().isEmpty())
        return StructureEmptyMessage;
    const bool noOutputs = fieldList(input.outputFields).isEmpty();
    const bool noSelectOptions = fieldList(input.selectOptions).isEmpty();
    switch (fragment) {
    case Fragment::Types:
    case Fragment::TypesWithCheckBox:
    case Fragment::ItabOccurs:
        if (noOutputs)
            return SelectOutputFieldsMessage;
        break;
    case Fragment::SelectionScreen:
        // The select-options are checked before the output fields here, so a lack of both reports
        // the select-options.
        if (noSelectOptions)
            return SelectSelectOptionsMessage;
        break;
    case Fragment::SelectInto:
        if (noSelectOptions)
            return SelectSelectOptionsMessage;
        // Without a field of the grid the SELECT would have no column.
        if (outputFields(input.fields, input.outputFields).isEmpty())
            return SelectOutputFieldsMessage;
        break;
    case Fragment::QorSelection:
        // QOR Selection needs only the structure.
        break;
    }
    return std::nullopt;
}

QStringList fragmentLines(Fragment fragment, const GeneratorInput &input)
{
    const QString &s = input.structure;
    switch (fragment) {
    case Fragment::Types:
    case Fragment::TypesWithCheckBox:
        // The check-box variant differs from plain TYPES only by the flag.
        return typesFragment(s, fieldList(input.outputFields), fragment == Fragment::TypesWithCheckBox);
    case Fragment::ItabOccurs:
        return itabOccursFragment(s, fieldList(input.outputFields));
    case Fragment::SelectionScreen:
        return selectionScreenFragment(s, selectOptions(input.fields, input.selectOptions));
    case Fragment::SelectInto:
        return selectIntoFragment(s, outputFields(input.fields, input.outputFields),
                                  selectOptions(input.fields, input.selectOptions));
    case Fragment::QorSelection:
        return qorSelectionFragment(selectOptions(input.fields, input.selectOptions));
    }
    return {};
}

struct ProgramText
{
    QStringView name; // as the START and FINISHED log lines call it
    // Whether prepareJob parses each field's length into its column; only the ALV grid leaves
    // every length at 0.
    bool sizesColumns;
};

ProgramText programText(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::AlvGrid:
        return {u"\"ALV REPORT\" ", false};
    case ProgramKind::DisplayOutput:
        return {u"\"SAP Display Output\" ", true};
    case ProgramKind::Html:
        return {u"\"HTML REPORT\" ", true};
    case ProgramKind::Json:
        return {u"\"JSON REPORT\" ", true};
    case ProgramKind::TextFileFtp:
        return {u"\"Delimiter TEXT\" ", true};
    }
    return {};
}

// Resolves the output fields and select-options once; the message when the program cannot
// be generated.
std::optional<QString> prepareJob(const GeneratorInput &input, bool sizesColumns, ReportJob &job)
{
    if (input.structure.trimmed().isEmpty())
        return StructureEmptyMessage.toString();
    const QList<StructureField> outputs = outputFields(input.fields, input.outputFields);
    if (outputs.isEmpty())
        return SelectOutputFieldsMessage.toString();
    job.structure = input.structure;
    job.programType = input.programType;
    job.options = selectOptions(input.fields, input.selectOptions);
    for (const StructureField &field : outputs) {
        // Columns are numbered as text from "1" in output order, so the third field gets "3".
        OutputColumn column{field, QString::number(job.columns.size() + 1), 0};
        if (sizesColumns) {
            bool ok = false;
            // A length that does not parse, an empty one included, stops the job with a message
            // that quotes it. The partly filled job is then discarded by generateProgram.
            column.length = field.length.toInt(&ok);
            if (!ok)
                return QStringLiteral("'%1' is not a valid integer value").arg(field.length);
        }
        job.columns.append(column);
    }
    return std::nullopt;
}

detail::ReportLayout layoutOf(ProgramKind kind, const ReportJob &job, const LibraryTexts &libraries)
{
    switch (kind) {
    case ProgramKind::AlvGrid:
        // Only the ALV grid and text-file layouts take the library texts.
        return detail::alvGridLayout(job, libraries);
    case ProgramKind::DisplayOutput:
        return detail::displayOutputLayout(job);
    case ProgramKind::Html:
        return detail::htmlLayout(job);
    case ProgramKind::Json:
        return detail::jsonLayout(job);
    case ProgramKind::TextFileFtp:
        return detail::textFileLayout(job, libraries);
    }
    return {};
}

} // namespace

GeneratedCode generateFragment(Fragment fragment, const GeneratorInput &input)
{
    if (const auto message = missingList(fragment, input))
        return messageOnly(*message);
    GeneratedCode code;
    code.log.append(generatorLog(fragmentLogText(fragment), input.structure));
    code.lines = fragmentLines(fragment, input);
    return code;
}

GeneratedCode generateProgram(ProgramKind kind, const GeneratorInput &input, const LibraryTexts &libraries)
{
    const ProgramText text = programText(kind);
    ReportJob job;
    if (const auto message = prepareJob(input, text.sizesColumns, job))
        return messageOnly(*message);
    // START goes ahead of the log lines the report writer made, and FINISHED goes after them.
    GeneratedCode code = detail::writeReport(job, layoutOf(kind, job, libraries));
    code.log.prepend(generatorLog(QStringLiteral("START GENERATE ") + text.name.toString(), input.structure));
    code.log.append(
        generatorLog(QStringLiteral("FINISHED GENERATE ") + text.name.toString(), input.structure));
    return code;
}

QStringList libraryFiles(ProgramKind kind)
{
    switch (kind) {
    case ProgramKind::AlvGrid:
        return {QStringLiteral("sap_lib_alv.src")};
    case ProgramKind::TextFileFtp:
        return {QStringLiteral("sap_lib_SelectOptionsGlobal01.src"), QStringLiteral("sap_lib_common.src"),
                QStringLiteral("sap_lib_ftp.src")};
    // Display Output, HTML and JSON need no library file.
    default:
        return {};
    }
}

QList<ProgramButton> offeredPrograms(const QString &programType)
{
    QList<ProgramButton> buttons;
    // The checks are substring matches, so a type naming several kinds gets every matching group
    // in this order. A type matching none gets no buttons. Display Output is offered as "Display
    // Output" for SAP reports and as "Text Base" for QOR reports.
    if (programType.contains(QStringLiteral("SAP Report")))
        buttons.append({{ProgramKind::TextFileFtp, QStringLiteral("Text File + FTP")},
                        {ProgramKind::AlvGrid, QStringLiteral("ALV Grid")},
                        {ProgramKind::DisplayOutput, QStringLiteral("Display Output")}});
    if (programType.contains(QStringLiteral("QOR Report")))
        buttons.append({{ProgramKind::DisplayOutput, QStringLiteral("Text Base")},
                        {ProgramKind::Json, QStringLiteral("JSON")},
                        {ProgramKind::Html, QStringLiteral("HTML")}});
    if (programType.contains(QStringLiteral("Outbound")))
        buttons.append({ProgramKind::TextFileFtp, QStringLiteral("Text File + FTP")});
    return buttons;
}

} // namespace kivo::generator
