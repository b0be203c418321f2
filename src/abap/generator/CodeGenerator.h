#pragma once

#include "src/abap/generator/FieldTable.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// What the code generator screen and `kivo-cli generate` call: one function per button
// family, values in, lines, log texts and the message to show out.
namespace kivo::generator {

// The pieces of code a "Part of Code" button hands out (plus the two that only programs use
// on the screen: the TYPES block with its check-box column and the QOR Selection block).
enum class Fragment {
    Types,
    TypesWithCheckBox,
    ItabOccurs,
    SelectionScreen,
    SelectInto,
    QorSelection,
};

// The "Full Source Code" buttons.
enum class ProgramKind {
    AlvGrid,
    DisplayOutput,
    Html,
    Json,
    TextFileFtp,
};

struct GeneratorInput
{
    QString structure;         // as typed (the screen keeps it upper case)
    QString programType;       // "SAP Report", "QOR Report", "Outbound", "Inbound"
    FieldTable fields;         // the field grid
    QStringList selectOptions; // the select-options list, line by line, as it stands
    QStringList outputFields;  // the output-field list, line by line, as it stands
};

// Library texts by file name, as the library download gave them. A name that is missing or
// maps to an empty text is a failed download: its place in the program stays empty.
using LibraryTexts = QHash<QString, QString>;

struct GeneratedCode
{
    QStringList lines; // to append to the lines handed back to the editor
    QStringList log;   // log texts, in order ("[SAP Code Generator] : …")
    QString message;   // when not empty: show it, append nothing, keep the screen open
    bool ok() const { return message.isEmpty(); }
};

inline constexpr QStringView GeneratorCaption = u"Code Generator";
inline constexpr QStringView StructureEmptyMessage = u"Structure Empty !";
inline constexpr QStringView SelectOutputFieldsMessage = u"Please select \"Output Fields\" !";
inline constexpr QStringView SelectSelectOptionsMessage = u"Please select \"Select Options\" !";

// A piece of code, after the checks of its button: TYPES and ITAB OCCURS need output
// fields, SELECTION SCREEN needs select options, SELECT INTO needs both (select options
// first) and output fields that the grid holds; every piece needs a structure name.
GeneratedCode generateFragment(Fragment fragment, const GeneratorInput &input);

// A whole program. It needs a structure name and at least one output field that the grid
// holds; the kinds that size columns need whole-number lengths of their output fields, else
// the message is the conversion error ("'x' is not a valid integer value").
GeneratedCode generateProgram(ProgramKind kind, const GeneratorInput &input, const LibraryTexts &libraries);

// The library files a program appends, to download before generating it.
QStringList libraryFiles(ProgramKind kind);

struct ProgramButton
{
    ProgramKind kind;
    QString caption;
};
// The "Full Source Code" buttons shown for a program type, in screen order ("Display
// Output" is captioned "Text Base" for a "QOR Report").
QList<ProgramButton> offeredPrograms(const QString &programType);

} // namespace kivo::generator
