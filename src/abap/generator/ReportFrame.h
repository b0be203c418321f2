#pragma once

#include "src/abap/generator/CodeGenerator.h"
#include "src/abap/generator/GeneratorRules.h"

#include <QList>
#include <QString>
#include <QStringList>

// The one report shape every program kind fills in (internal to the generator).
namespace kivo::generator::detail {

// One output field with its number (1, 2, 3 … in grid order) and, for the kinds that size
// columns, its length.
struct OutputColumn
{
    StructureField field;
    QString number;
    int length = 0;
};

// Everything a program is generated from, resolved once.
struct ReportJob
{
    QString structure;
    QString programType;
    QList<OutputColumn> columns;
    QList<SelectOption> options;

    bool typeIs(QStringView programType) const;
    QList<StructureField> outputs() const;
    // Whether `name` is one of the output fields, so GI_<structure>-<name> exists.
    bool outputs(const QString &name) const;
};

// A FORM after the output form.
struct ExtraForm
{
    QString title;
    QString formLine;
    QStringList body;
    QString log;
};

// The kind-specific parts of a report; writeReport places them:
//   report line, TABLES, TYPES, declarations, selection screen, parameters,
//   START-OF-SELECTION (QOR Selection, the collect and process PERFORMs, extra PERFORMs),
//   END-OF-SELECTION, the Collect Data, Process Data and Output Data forms, extra forms,
//   library texts.
struct ReportLayout
{
    QString reportLine; // with "{S}"
    bool typesWithCheckBox = false;
    QStringList declarations; // after TYPES and its blank line
    QStringList parameters;   // after the selection screen and its blank line
    bool qorSelection = false;
    QStringList extraPerforms;
    QStringList endOfSelection;
    QStringList output; // body of FM_OUTPUT_DATA
    QString outputLog;
    QList<ExtraForm> extraForms;
    QStringList libraries; // texts, each as one block
};

GeneratedCode writeReport(const ReportJob &job, const ReportLayout &layout);

// "[SAP Code Generator] : " + text + structure.
QString generatorLog(QStringView text, const QString &structure);
// A library text as lines; a failed download leaves one empty line in its place.
QStringList libraryLines(const QString &text);

// The kinds.
ReportLayout alvGridLayout(const ReportJob &job, const LibraryTexts &libraries);
ReportLayout displayOutputLayout(const ReportJob &job);
ReportLayout htmlLayout(const ReportJob &job);
ReportLayout jsonLayout(const ReportJob &job);
ReportLayout textFileLayout(const ReportJob &job, const LibraryTexts &libraries);

} // namespace kivo::generator::detail
