// The text-file program: the rows go into a delimited file on the application server with a
// five-line header, which is then shown or sent to an FTP server.
#include "src/abap/generator/AbapTemplate.h"
#include "src/abap/generator/ReportFrame.h"

#include <algorithm>

namespace kivo::generator::detail {

namespace {

// {RULE} is filled with rule() when textFileLayout adds these lines, and the trailing space after
// one rule is kept as written. These declarations hold the FTP connection data and the command
// results used by the FTP library routines.
constexpr QStringView kFtpDeclarations[] = {
    u"{RULE}",
    u"\" ftp variable",
    u"{RULE}",
    u"TYPES : BEGIN OF TY_FTP,",
    u"          APPS     TYPE TEXT20,",
    u"          CHOST    TYPE TEXT20,",
    u"          CUSER    TYPE TEXT30,",
    u"          PASSWORD TYPE TEXT30,",
    u"          RFCDEST  TYPE RFCDEST,",
    u"        END OF TY_FTP.",
    u"",
    u"DATA : GW_FTP TYPE TY_FTP.",
    u"",
    // The scramble key of SAP's FTP interface, with which the password is scrambled before
    // FTP_CONNECT; it is SAP's value, not ours.
    u"DATA: GV_HDL           TYPE I,",
    u"      GV_KEY           TYPE I VALUE 26101957,",
    u"      GV_SLEN          TYPE I,",
    u"      GV_COMMAND_INDEX TYPE I.",
    u"",
    u"DATA: GV_CMD(110)    TYPE C,",
    u"      GV_DIR_CMD(80) TYPE C,",
    u"      GV_SUBRC       TYPE SY-SUBRC.",
    u"",
    u"DATA: BEGIN OF GI_RESULT OCCURS 0,",
    u"        LINE(100) TYPE C,",
    u"      END OF GI_RESULT.",
    u"",
    u"{RULE} ",
    u"{RULE}",
};

// This is an extra PERFORM in START-OF-SELECTION, so the file is written before END-OF-SELECTION
// shows it or sends it.
constexpr QStringView kCreateFilePerform = u"  PERFORM FM_CREATE_FILE USING P_FILE P_EXT.";
// P_DWL = 'X' shows the file through the output form. Any other value sends it to the FTP
// directory P_FDIR.
constexpr QStringView kShowOrSend[] = {
    u"  IF P_DWL = 'X'.", u"    PERFORM FM_OUTPUT_DATA.",
    u"  ELSE.",           u"    PERFORM FM_SEND_FILE_TO_FTP USING P_FDIR P_FILE P_EXT.",
    u"  ENDIF.",
};

constexpr QStringView kFileOutput[] = {
    u"  DATA : LV_TOTAL TYPE N LENGTH 10,",          u"         LV_FILE(50).",
    u"  PERFORM FM_VIEW_FILE USING P_FILE  P_EXT.",  u"  LV_TOTAL = LINES( GI_{N} ).",
    u"  CONCATENATE P_FILE '.' P_EXT INTO LV_FILE.", u"  CONDENSE LV_FILE.",
};

// An empty file name, or one still containing the placeholder FILENAME, is replaced by the program
// name SY-REPID. {RULE75} is filled from rule75() by createFilePart.
constexpr QStringView kCreateFileHead[] = {
    u"  IF P_FILE IS INITIAL OR P_FILE CS 'FILENAME'.",
    u"    P_FILE = SY-REPID.",
    u"  ENDIF.",
    u"",
    u"  WRITE : P_FILE.",
    u"",
    u"  DATA : LV_SAP_FILE TYPE TEXT100,",
    u"         LV_TMP TYPE STRING,",
    u"         LV_HEADER1 TYPE STRING,",
    u"         LV_HEADER2 TYPE STRING,",
    u"         LV_HEADER3 TYPE STRING,",
    u"         LV_HEADER4 TYPE STRING,",
    u"         LV_HEADER5 TYPE STRING.",
    u"",
    u"  DATA : LV_TOTAL TYPE N LENGTH 10,",
    u"         LV_INDEX TYPE N LENGTH 10.",
    u"",
    u"  LV_TOTAL = LINES( GI_{N} ).",
    u"  WRITE : / 'Total :', LV_TOTAL, 'row(s)'.",
    u"{RULE75}",
    u"\" Get Decimal Separator",
    u"{RULE75}",
    u"DATA : LV_DS.",
    u"PERFORM FM_GET_DECIMAL_SEPARATOR USING LV_DS.",
    u"{RULE75}",
    u"",
    u"",
    u"\"Variable",
    u"  DATA LV_H0 TYPE STRING VALUE 'NO'.",
};
// One character cell per column; createFilePart supplies the length {u}.
constexpr QStringView kCellDeclaration = u"  DATA LV_H{k}({u}).";

// One header line of the file: a CONCATENATE of one literal per output field.
struct HeaderLine
{
    // Comment line placed above the CONCATENATE.
    QStringView title;
    // Also used for an empty value when emptyCell is empty.
    QStringView cell;      // for a field with a value
    // Used only when the value is empty and this text is not empty. The field-name and length
    // lines have none, so an empty value there still goes through cell as ''.
    QStringView emptyCell; // for a field without one
};
// Order matters: index n becomes LV_HEADER<n+1>, and headerValue picks the value by the same
// index.
constexpr HeaderLine kHeaderLines[] = {
    {u"\"--Fieldname", u"    '{V}'  \"#{k}", u""},
    {u"\"--Key Field", u"    '{V}'  \"#{k}", u"    ''    \"#{k} - Non Key"},
    {u"\"--Description", u"    '{V}'  \"#{k}", u"    '' \"#{k} - No Description"},
    {u"\"--Data Type", u"    '{V}'  \"#{k}", u"    '' \"#{k} - Unknown Data Type"},
    {u"\"--Lenght", u"    '{V}'  \"#{k}", u""},
};
// n runs 1 to 5, matching the five TRANSFER statements in kContentHead.
constexpr QStringView kHeaderInto = u"      INTO LV_HEADER{n} SEPARATED BY P_DELM.";

constexpr QStringView kContentHead[] = {
    u"",
    u"\"Content",
    u"    CONCATENATE FU_FILE '.' FU_EXT INTO LV_SAP_FILE.",
    u"    OPEN DATASET LV_SAP_FILE FOR OUTPUT IN TEXT MODE ENCODING DEFAULT.",
    u"",
    u"      TRANSFER LV_HEADER1 TO LV_SAP_FILE.",
    u"      TRANSFER LV_HEADER2 TO LV_SAP_FILE.",
    u"      TRANSFER LV_HEADER3 TO LV_SAP_FILE.",
    u"      TRANSFER LV_HEADER4 TO LV_SAP_FILE.",
    u"      TRANSFER LV_HEADER5 TO LV_SAP_FILE.",
    u"",
    u"    LOOP AT GI_{N}.",
    u"    ADD 1 TO LV_INDEX.",
};
// One operand per column in the record's CONCATENATE, in grid order. kContentTail adds the closing
// SPACE operand.
constexpr QStringView kContentJoinColumn = u"        LV_H{k}";
// The trailing SPACE is an empty operand: its separator is the one P_DELM that closes the
// record. A further CONCATENATE of P_DELM would close it twice.
constexpr QStringView kContentTail[] = {
    u"      SPACE INTO lv_tmp SEPARATED BY P_DELM.",
    u"      TRANSFER lv_tmp TO LV_SAP_FILE.",
    u"    ENDLOOP.",
    u"    CLOSE DATASET LV_SAP_FILE. ",
    u"",
};

// Conversion of one field into its text cell, by ABAP type code.
constexpr QStringView kWriteToCell = u"      WRITE GI_{N}-{F} TO LV_H{k}.";
// Used only for packed fields whose reference field is among the outputs.
constexpr QStringView kWriteCurrencyToCell = u"      WRITE GI_{N}-{F} TO LV_H{k} CURRENCY GI_{N}-{R}.";
// C, N, D and T fields are already character-like and are copied without formatting.
constexpr QStringView kMoveToCell = u"      LV_H{k} = GI_{N}-{F}.";
constexpr QStringView kNumberToStringAndBlank = u"      PERFORM FM_NUMBER_TO_STRING USING LV_H{k} LV_DS. ";
// A packed value is condensed before conversion, and its cell is the wider kPackedCellLength.
constexpr QStringView kPackedTail[] = {
    u"      CONDENSE LV_H{k}.",
    u"      PERFORM FM_NUMBER_TO_STRING USING LV_H{k} LV_DS.",
};
// After FM_CLEAR, an empty character cell becomes '-'.
constexpr QStringView kCharacterDefault[] = {
    u"      PERFORM FM_CLEAR USING LV_H{k}. ",
    u"      IF LV_H{k} IS INITIAL.",
    u"        LV_H{k} = '-'.",
    u"      ENDIF.",
};
// An empty or all-zero date cell is set to 19000101.
constexpr QStringView kDateDefault[] = {
    u"      IF LV_H{k} IS INITIAL OR",
    u"         LV_H{k} = '00000000'.",
    u"        LV_H{k} = '19000101'.",
    u"      ENDIF.",
};

// Packed cells are declared this long, and the length header line reports this value for them
// instead of the field length.
constexpr int kPackedCellLength = 30;

bool isPacked(const StructureField &field)
{
    return field.abapType == u"P";
}

// Picks the header value by line index: 0 name, 1 key, 2 description, 3 ABAP type. Any other index
// gives the length, which is 30 for packed fields.
QString headerValue(int line, const OutputColumn &column)
{
    const StructureField &f = column.field;
    switch (line) {
    case 0:
        return f.name;
    case 1:
        return f.key;
    case 2:
        return f.description;
    case 3:
        return f.abapType;
    default:
        return isPacked(f) ? QString::number(kPackedCellLength) : QString::number(column.length);
    }
}

// Each of the five header lines becomes a title comment, a CONCATENATE with one cell per column,
// INTO LV_HEADER<n>, and a 75-wide rule. Example: a non-key field numbered 3 gives "''    "#3 -
// Non Key" on the key line.
void addHeaderLines(AbapLines &out, const ReportJob &job)
{
    for (int line = 0; line < int(std::size(kHeaderLines)); ++line) {
        const HeaderLine &header = kHeaderLines[line];
        out.add(header.title.toString());
        out.add(QStringLiteral("  CONCATENATE"));
        for (const OutputColumn &column : job.columns) {
            const QString value = headerValue(line, column);
            // An empty value takes the line's special empty cell only when that line defines one.
            const bool empty = value.isEmpty() && !header.emptyCell.isEmpty();
            out.add(empty ? header.emptyCell : header.cell, {{u"V", value}, {u"k", column.number}});
        }
        out.add(kHeaderInto, {{u"n", QString::number(line + 1)}});
        out.add(rule75());
    }
}

void addConversion(AbapLines &out, const ReportJob &job, const OutputColumn &column)
{
    const StructureField &f = column.field;
    // The same three slots serve every template below; templates without {R} ignore it.
    const std::initializer_list<Slot> values = {{u"F", f.name}, {u"k", column.number}, {u"R", f.refField}};
    const QString &type = f.abapType;
    // Packed fields are tested before the type codes, so a packed field never takes the
    // direct-move branch.
    if (isPacked(f)) {
        // Through WRITE like every other number, so that FM_NUMBER_TO_STRING meets the
        // user's decimal notation it is told about; a plain move would give it a decimal
        // point that a decimal-comma user's conversion takes for a thousands separator.
        const bool currency = f.isCurrency() && job.outputs(f.refField);
        out.add(currency ? kWriteCurrencyToCell : kWriteToCell, values);
        out.add(kPackedTail, values);
    } else if (type == u"C" || type == u"N" || type == u"D" || type == u"T") {
        // Character-like types skip FM_NUMBER_TO_STRING.
        out.add(kMoveToCell, values);
    } else {
        out.add(kWriteToCell, values);
        out.add(kNumberToStringAndBlank, values);
    }
    // These defaults follow the conversion, so they test the cell as it was finally filled.
    if (type == u"C")
        out.add(kCharacterDefault, values);
    if (type == u"D")
        out.add(kDateDefault, values);
    // A blank line separates the conversions of consecutive fields.
    out.blank();
}

// Order of the FORM body: head and declarations, one cell per column, the five header lines, file
// open and header transfers, per-row conversions, then the joined record and file close.
QStringList createFilePart(const ReportJob &job)
{
    AbapLines out(job.structure);
    const QString rule75Text = rule75();
    out.add(kCreateFileHead, {{u"RULE75", rule75Text}});
    for (const OutputColumn &column : job.columns) {
        // The declared length matches headerValue's length line: 30 for packed fields, and at
        // least 3 for all other fields.
        const int cellLength = isPacked(column.field) ? kPackedCellLength : std::max(column.length, 3);
        out.add(kCellDeclaration, {{u"k", column.number}, {u"u", QString::number(cellLength)}});
    }
    out.blank();
    out.add(QStringLiteral("\"Header"));
    addHeaderLines(out, job);
    out.add(kContentHead);
    for (const OutputColumn &column : job.columns)
        addConversion(out, job, column);
    out.add(QStringLiteral("      CONCATENATE"));
    for (const OutputColumn &column : job.columns)
        out.add(kContentJoinColumn, {{u"k", column.number}});
    out.add(kContentTail);
    return out.take();
}

} // namespace

// Builds the text-file kind. The file is created among the extra PERFORMs, END-OF-SELECTION shows
// it or sends it, and the common and FTP library texts follow the forms.
ReportLayout textFileLayout(const ReportJob &job, const LibraryTexts &libraries)
{
    ReportLayout layout;
    layout.reportLine = QStringLiteral("REPORT DELIMITER_TEXT_{N} LINE-SIZE 256.");

    AbapLines declarations;
    // The AbapLines here is built without a structure; the only slot these lines use is {RULE}.
    declarations.add(kFtpDeclarations, {{u"RULE", rule()}});
    layout.declarations = declarations.take();

    // The selection screen comes from a library text with bracketed placeholders. They are
    // replaced only for "SAP Report"; other types keep the text as downloaded. Example: structure
    // MARA gives the file name OUTBOUND_ followed by structureIdentifier("MARA").
    QString parameters = libraries.value(QStringLiteral("sap_lib_SelectOptionsGlobal01.src"));
    if (job.typeIs(u"SAP Report")) {
        const std::pair<QStringView, QString> defaults[] = {
            {u"[P_MAXR]", QStringLiteral("50000")},
            {u"[P_DELM]", QStringLiteral(";")},
            {u"[FILENAME]", QStringLiteral("OUTBOUND_") + structureIdentifier(job.structure)},
            {u"[P_EXT]", QStringLiteral("csv")},
            {u"[P_DWL]", QStringLiteral("X")},
            {u"[P_FAPPS]", QString()},
            {u"[P_FHOST]", QString()},
            {u"[P_FUSER]", QString()},
            {u"[P_FPASS]", QString()},
            {u"[P_FRDEST]", QStringLiteral("SAPFTPA")},
            {u"[P_FDIR]", QString()},
        };
        for (const auto &[placeholder, value] : defaults)
            parameters.replace(placeholder.toString(), value);
    }
    // A failed download leaves a single empty line here. A blank line is then appended as the
    // separator.
    layout.parameters = libraryLines(parameters);
    layout.parameters.append(QString());

    // QOR Selection is used for "QOR Report" and also for "Outbound".
    layout.qorSelection = job.typeIs(u"QOR Report") || job.typeIs(u"Outbound");
    layout.extraPerforms = {kCreateFilePerform.toString()};
    for (const QStringView line : kShowOrSend)
        layout.endOfSelection.append(line.toString());
    AbapLines output(job.structure);
    output.add(kFileOutput);
    layout.output = output.take();
    layout.extraForms = {{QStringLiteral("Create File"),
                          QStringLiteral("FORM FM_CREATE_FILE USING FU_FILE FU_EXT."), createFilePart(job),
                          QStringLiteral("Generate \"ETL Data\" ")}};
    // The order of the list is the order writeReport places the texts.
    layout.libraries = {libraries.value(QStringLiteral("sap_lib_common.src")),
                        libraries.value(QStringLiteral("sap_lib_ftp.src"))};
    return layout;
}

} // namespace kivo::generator::detail
