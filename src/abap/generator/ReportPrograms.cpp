// The list reports: ALV grid, fixed-width text list ("Display Output"), HTML table and JSON.
#include "src/abap/generator/AbapTemplate.h"
#include "src/abap/generator/ReportFrame.h"

#include <algorithm>

namespace kivo::generator::detail {

namespace {

// Added to the parameters of every ALV program and of list programs whose type is "SAP Report" or
// "QOR Report"; it declares P_MAXR with a default of 50 rows.
constexpr QStringView kMaxRowsParameter = u"PARAMETERS P_MAXR TYPE N LENGTH 10 DEFAULT 50. \" Max Row";
// displayOutputLayout fills {C} with the delimiter the Display Output list draws between its
// cells.
constexpr QStringView kDelimiterParameter = u"PARAMETERS P_DELM TYPE C DEFAULT '{C}'. \" Delimiter";
// Every kind in this file places this one line in END-OF-SELECTION, so the output form runs only
// after the selection has finished.
constexpr QStringView kOutputPerform = u"  PERFORM FM_OUTPUT_DATA.";

// --- ALV grid ---------------------------------------------------------------------------

constexpr QStringView kAlvDeclarations[] = {
    u"\"ALV Variable",
    u"DATA : GV_I_DEFAULT, GV_I_SAVE.",
    u"",
};
// Body of FM_OUTPUT_DATA for the ALV grid. No slot is given for {N}; the AbapLines these lines are
// added to is built with the structure and supplies it.
constexpr QStringView kAlvOutput[] = {
    u"  PERFORM FM_ALV_RESET_DATA.",
    u"\"  Mengatur PARAMETERS dan Data ALV",
    u"  PERFORM FM_ALV_SET_LAYOUT USING 'ALV REPORT'.",
    u"  PERFORM FM_ALV_SET_PRINT.",
    u"  PERFORM FM_ALV_SET_COLUMN.",
    u"  GV_I_DEFAULT = 'X'.",
    u"  GV_I_SAVE = 'A'.",
    u"  PERFORM FM_ALV_SHOW TABLES GI_{N}.",
};
// The catalogue is a single chained PERFORM: the head ends in "USING :", each entry ends in a
// comma, and alvCatalogue ends the chain with closeStatement after the last entry.
constexpr QStringView kAlvCatalogueHead[] = {
    u"\"  Displaying Column by Fieldname",
    u"  PERFORM FM_ALV_ADD_FIELDCAT USING :",
};
// 21 literals: field, structure, field, 2 empty, description, 10 empty, currency reference
// field, 2 empty, key flag twice.
constexpr QStringView kAlvCatalogueEntry =
    u"      '{F}' '{S}'  '{F}' '' '' '{D}' '' '' '' '' '' '' '' '' '' '' '{R}' '' '' '{X}' '{X}',";

// --- column lists shared by the text, HTML and JSON parts --------------------------------

constexpr QStringView kTotalDeclaration[] = {
    u"DATA : LV_TOTAL TYPE N LENGTH 10,",
    u"       LV_INDEX TYPE N LENGTH 10.",
    u"LV_TOTAL = LINES( GI_{N} ).",
};

// --- Display Output ------------------------------------------------------------------------

constexpr QStringView kTextListCounter[] = {
    u"  WRITE : / 'Data : ', LV_TOTAL ,' row(s)'.",
    u"  SKIP 1.",
    u"",
    u"  DATA LV_H0(10) VALUE 'NO'.",
};
constexpr QStringView kTextListHeaderCell = u"  DATA LV_H{k}({w}) VALUE '{F} - {D}'.";
constexpr QStringView kTextListHeaderHead[] = {
    u"",
    u"  \"Header",
    u"  ULINE AT 0({W}).",
    u"  WRITE : / P_DELM  NO-GAP,",
    u"            LV_H0 CENTERED, P_DELM  NO-GAP,",
};
constexpr QStringView kTextListHeaderColumn = u"            LV_H{k} CENTERED, P_DELM  NO-GAP,";
constexpr QStringView kTextListContentHead[] = {
    u"  ULINE AT /0({W}).",   u"", u"  \"Content", u"  LOOP AT GI_{N}.", u"    ADD 1 TO LV_INDEX.",
    u"    LV_H0 = LV_INDEX.",
};
constexpr QStringView kTextListMove = u"    WRITE GI_{N}-{F} TO LV_H{k}.";
constexpr QStringView kTextListMoveCurrency = u"    WRITE GI_{N}-{F} TO LV_H{k} CURRENCY GI_{N}-{R}.";
constexpr QStringView kTextListRowHead[] = {
    u"    WRITE : / P_DELM  NO-GAP,",
    u"              LV_H0 NO-ZERO, P_DELM NO-GAP,",
};
constexpr QStringView kTextListRowColumn = u"              LV_H{k}, P_DELM NO-GAP,";
constexpr QStringView kTextListTail[] = {
    u"  ENDLOOP.",
    u"  ULINE AT /0({W}).",
};

// --- HTML ------------------------------------------------------------------------------

constexpr QStringView kHtmlCounter[] = {
    u"  WRITE : / '<p>DATA : ', LV_TOTAL ,' row(s)</p>'.",
    u"  SKIP 1.",
    u"",
};
constexpr QStringView kHtmlRowHead = u"  WRITE : / '<td>', SY-TABIX,'</td>',";
constexpr QStringView kHtmlRowColumn = u"            '<td>',GI_{N}-{F},'</td>',";

// --- JSON ------------------------------------------------------------------------------

constexpr QStringView kJsonHeaderCell = u"DATA LV_H{k}({v}) VALUE '{F}'.";
constexpr QStringView kJsonMemberDeclaration = u"DATA LV_JH{k} TYPE STRING.";
constexpr QStringView kJsonLoopHead[] = {
    u"",
    u"\"JSON",
    u"WRITE : / '{\"data\" : ['.",
    u"LOOP AT GI_{N}.",
    u"  WRITE / '{'.",
    u"  ADD 1 TO LV_INDEX.",
    u"  LV_H0 = LV_INDEX.",
};
constexpr QStringView kJsonMove = u"  WRITE GI_{N}-{F} TO LV_H{k}.";
constexpr QStringView kJsonIndexMember[] = {
    u"",
    u"  CONCATENATE '\"TABIX\" : \"' LV_H0 '\",' INTO LV_JH0.",
    u"  WRITE / LV_JH0.",
};
constexpr QStringView kJsonMember[] = {
    u"  CONCATENATE '\"{F}\" : \"' LV_H{k} '\",' INTO LV_JH{k}.",
    u"  WRITE / LV_JH{k}.",
};
constexpr QStringView kJsonLoopTail[] = {
    u"",         u"  IF SY-TABIX < LV_TOTAL.", u"    WRITE / '},'.",
    u"  ELSE.",  u"    WRITE / '}'.",          u"  ENDIF.",
    u"ENDLOOP.", u"WRITE : / ']}'.",
};

// The declarations and counter lines the text and HTML parts open with, indented by two.
QStringList indentedTotal(const QString &structure)
{
    // The same declarations jsonPart adds unindented. Here each finished line is prefixed with two
    // spaces because the text and HTML parts sit inside the output FORM's indented body.
    AbapLines out(structure);
    out.add(kTotalDeclaration);
    QStringList lines = out.take();
    for (QString &line : lines)
        line.prepend(QStringLiteral("  "));
    return lines;
}

// Frame of the Display Output, HTML and JSON programs.
ReportLayout listReport(const ReportJob &job, QStringView reportLine)
{
    // Shared start of the three list kinds. P_MAXR is added only for "SAP Report" and "QOR
    // Report". The blank line is always added, so an "Outbound" job gets just that one empty
    // parameter line. QOR Selection is switched on only for "QOR Report".
    ReportLayout layout;
    layout.reportLine = reportLine.toString();
    if (job.typeIs(u"SAP Report") || job.typeIs(u"QOR Report"))
        layout.parameters.append(kMaxRowsParameter.toString());
    layout.parameters.append(QString());
    layout.qorSelection = job.typeIs(u"QOR Report");
    layout.endOfSelection = {kOutputPerform.toString()};
    return layout;
}

// One catalogue entry per output column, in grid order. A key field gets 'X' in both trailing flag
// literals. A currency field gets its reference field; every other field gets ''. With no columns
// the result is the head followed by closeStatement.
QStringList alvCatalogue(const ReportJob &job)
{
    AbapLines out(job.structure);
    out.add(kAlvCatalogueHead);
    for (const OutputColumn &column : job.columns) {
        const StructureField &f = column.field;
        const QString flag = f.isKey() ? QStringLiteral("X") : QString();
        out.add(kAlvCatalogueEntry, {{u"F", f.name},
                                     {u"D", f.description},
                                     {u"R", f.isCurrency() ? f.refField : QString()},
                                     {u"X", flag}});
    }
    out.closeStatement();
    return out.take();
}

// The WRITE … TO line of a column: with the currency of its reference field where that
// field is among the outputs (GI_<structure> has no other components to refer to).
QString textListMove(const ReportJob &job, const OutputColumn &column)
{
    const StructureField &f = column.field;
    // The CURRENCY addition may only name a component of GI_<structure>, so a currency field whose
    // reference field was not chosen as an output is written without it.
    const bool currency = f.isCurrency() && job.outputs(f.refField);
    AbapLines out(job.structure);
    out.add(currency ? kTextListMoveCurrency : kTextListMove,
            {{u"F", f.name}, {u"k", column.number}, {u"R", f.refField}});
    // The template is a single line, so the first line is the whole statement. The caller adds it
    // to its own AbapLines.
    return out.lines().first();
}

// Each column is one wider than its field length, but never narrower than 3. The rule width starts
// at 13 and grows by each column's width plus 2. Example: lengths 4 and 1 give widths 5 and 3, and
// the rule is 13 + 7 + 5 = 25, so the list draws ULINE AT 0(25).
QStringList displayOutputPart(const ReportJob &job)
{
    const QString &s = job.structure;
    QList<int> widths;
    int listWidth = 13;
    for (const OutputColumn &column : job.columns) {
        widths.append(std::max(column.length + 1, 3));
        listWidth += widths.last() + 2;
    }
    const QString w = QString::number(listWidth);

    AbapLines out(s);
    out.add(indentedTotal(s));
    out.add(kTextListCounter);
    // widths[i] was built in the same column order, so index i matches the column. Each header
    // cell LV_H<k> is declared that wide and holds "name - description".
    for (qsizetype i = 0; i < job.columns.size(); ++i) {
        const OutputColumn &column = job.columns[i];
        out.add(kTextListHeaderCell, {{u"k", column.number},
                                      {u"w", QString::number(widths[i])},
                                      {u"F", column.field.name},
                                      {u"D", column.field.description}});
    }
    // The header WRITE chain starts with the NO cell LV_H0, adds one centred cell per column, and
    // is closed by closeStatement.
    out.add(kTextListHeaderHead, {{u"W", w}});
    for (const OutputColumn &column : job.columns)
        out.add(kTextListHeaderColumn, {{u"k", column.number}});
    out.closeStatement();
    // Inside the loop, LV_INDEX counts rows into LV_H0. Every field is moved into its cell before
    // one chained WRITE prints the whole row.
    out.add(kTextListContentHead, {{u"W", w}});
    for (const OutputColumn &column : job.columns)
        out.add(textListMove(job, column));
    out.add(kTextListRowHead);
    for (const OutputColumn &column : job.columns)
        out.add(kTextListRowColumn, {{u"k", column.number}});
    out.closeStatement();
    // The bottom rule uses the same width W as the header rules, so all three lines match.
    out.add(kTextListTail, {{u"W", w}});
    return out.take();
}

// The multiplication is widened to 64 bits so that 3 × length cannot overflow int. The division
// truncates, so a length of 5 gives 7.
int oneAndAHalf(int length)
{
    return int(qint64(length) * 3 / 2);
}

QStringList htmlPart(const ReportJob &job)
{
    const QString &s = job.structure;
    // The table width is taken from the sum of the lengths, not from the sum of the rounded column
    // widths. Lengths 5 and 5 give columns of 7CH each but a table of 15CH.
    qint64 sum = 0;
    for (const OutputColumn &column : job.columns)
        sum += column.length;

    AbapLines out(s);
    out.add(indentedTotal(s));
    out.add(kHtmlCounter);
    // writeText emits each HTML fragment through the generated program, while add emits ABAP
    // statements. The two are interleaved in the order the HTML must appear.
    out.writeText(
        QStringLiteral("<table id=\"saptable\" class=\"saptable\" style=\"width: %1CH;\">").arg(sum * 3 / 2));
    out.writeText(QStringLiteral("<thead><tr>"));
    out.writeText(QStringLiteral("<th>No</th>"));
    for (const OutputColumn &column : job.columns)
        out.writeText(QStringLiteral("<th style=\"width: %1CH;\">%2 (%3)</th>")
                          .arg(QString::number(oneAndAHalf(column.length)), column.field.description.left(50),
                               column.field.name));
    out.writeText(QStringLiteral("</tr></thead>"));
    out.blank();
    out.writeText(QStringLiteral("<tbody>"));
    // An empty slot list still lets AbapLines fill {N} in the LOOP line.
    out.add(u"  LOOP AT GI_{N}.", {});
    out.writeText(QStringLiteral("<tr>"));
    // Each row opens with SY-TABIX as the number cell and adds one cell per column. closeStatement
    // turns the trailing comma of the chain into its period.
    out.add(kHtmlRowHead.toString());
    for (const OutputColumn &column : job.columns)
        out.add(kHtmlRowColumn, {{u"F", column.field.name}});
    out.closeStatement();
    out.writeText(QStringLiteral("</tr>"));
    out.add(QStringLiteral("  ENDLOOP."));
    out.writeText(QStringLiteral("</tbody>"));
    out.writeText(QStringLiteral("</table>"));
    return out.take();
}

// Unlike the text list, the JSON cells are sized max(length, 3) with no extra character. Each
// member string LV_JH<k> is built by CONCATENATE and written on its own line. The TABIX member
// comes first in every object.
QStringList jsonPart(const ReportJob &job)
{
    const QString &s = job.structure;
    AbapLines out(s);
    out.add(kTotalDeclaration);
    out.blank();
    out.add(QStringLiteral("DATA LV_H0(10) VALUE 'NO'."));
    for (const OutputColumn &column : job.columns)
        out.add(kJsonHeaderCell, {{u"k", column.number},
                                  {u"v", QString::number(std::max(column.length, 3))},
                                  {u"F", column.field.name}});
    out.add(QStringLiteral("DATA LV_JH0 TYPE STRING."));
    for (const OutputColumn &column : job.columns)
        out.add(kJsonMemberDeclaration, {{u"k", column.number}});
    out.add(kJsonLoopHead);
    for (const OutputColumn &column : job.columns)
        out.add(kJsonMove, {{u"F", column.field.name}, {u"k", column.number}});
    out.add(kJsonIndexMember);
    for (const OutputColumn &column : job.columns)
        out.add(kJsonMember, {{u"F", column.field.name}, {u"k", column.number}});
    out.add(kJsonLoopTail);
    return out.take();
}

} // namespace

// The ALV grid always gets P_MAXR, whatever the program type, and never turns on QOR Selection.
// The column catalogue goes into an extra form, FM_ALV_SET_COLUMN, which the output form calls.
ReportLayout alvGridLayout(const ReportJob &job, const LibraryTexts &libraries)
{
    ReportLayout layout;
    layout.reportLine = QStringLiteral("REPORT ALV_{N} LINE-SIZE 256.");
    layout.typesWithCheckBox = true;
    for (const QStringView line : kAlvDeclarations)
        layout.declarations.append(line.toString());
    layout.parameters = {kMaxRowsParameter.toString(), QString()};
    layout.endOfSelection = {kOutputPerform.toString()};
    AbapLines output(job.structure);
    output.add(kAlvOutput);
    layout.output = output.take();
    layout.extraForms = {{QStringLiteral("Set ALV Column"), QStringLiteral("FORM FM_ALV_SET_COLUMN."),
                          alvCatalogue(job), QStringLiteral("Generate \"OUTPUT\" ")}};
    // The ALV routines that FM_OUTPUT_DATA performs come from this library text, which writeReport
    // places after the forms.
    layout.libraries = {libraries.value(QStringLiteral("sap_lib_alv.src"))};
    return layout;
}

ReportLayout displayOutputLayout(const ReportJob &job)
{
    ReportLayout layout = listReport(job, u"REPORT TEXT_{N} NO STANDARD PAGE HEADING LINE-SIZE 1023.");
    // The delimiter is '|' for "SAP Report" and ';' for every other type. It is appended after
    // listReport's blank line and followed by its own blank line.
    layout.parameters.append(fill(kDelimiterParameter, {{u"C", job.typeIs(u"SAP Report") ? u"|" : u";"}}));
    layout.parameters.append(QString());
    layout.output = displayOutputPart(job);
    layout.outputLog = QStringLiteral("Generate \"WRITE\" ");
    return layout;
}

ReportLayout htmlLayout(const ReportJob &job)
{
    // The HTML program uses the shared list frame unchanged apart from its report line and output
    // part.
    ReportLayout layout = listReport(job, u"REPORT HTML_{N} LINE-SIZE 256.");
    layout.output = htmlPart(job);
    layout.outputLog = QStringLiteral("Generate \"OUTPUT\" ");
    return layout;
}

ReportLayout jsonLayout(const ReportJob &job)
{
    // JSON uses the same TEXT_ report prefix as Display Output, but with line size 256.
    ReportLayout layout = listReport(job, u"REPORT TEXT_{N} LINE-SIZE 256.");
    layout.output = jsonPart(job);
    layout.outputLog = QStringLiteral("Generate \"OUTPUT\" ");
    return layout;
}

} // namespace kivo::generator::detail
