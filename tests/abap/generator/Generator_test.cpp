#include "src/abap/generator/CodeGenerator.h"
#include "src/format/Sections.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <variant>

namespace {

using namespace kivo::generator;

const QString kFolder = QStringLiteral(KIVO_SOURCE_DIR "/tests/abap/generator");

QString readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QString::fromUtf8(file.readAll());
}

FieldTable fixture(const QString &name)
{
    return FieldTable::fromResultLines(kivo::format::splitLines(readFile(kFolder + "/fixtures/" + name)));
}

LibraryTexts libraries(const QString &folder)
{
    LibraryTexts texts;
    const QStringList names = {"sap_lib_alv.src", "sap_lib_common.src", "sap_lib_ftp.src",
                               "sap_lib_SelectOptionsGlobal01.src"};
    for (const QString &name : names)
        texts.insert(name, readFile(folder + u'/' + name));
    return texts;
}

// Short stand-ins for the library texts, so that the golden programs show where each goes.
const LibraryTexts &stubLibraries()
{
    static const LibraryTexts texts = libraries(kFolder + "/fixtures/lib");
    return texts;
}

using Kind = std::variant<Fragment, ProgramKind>;

GeneratedCode generate(Kind kind, const GeneratorInput &input, const LibraryTexts &texts = stubLibraries())
{
    if (const auto *program = std::get_if<ProgramKind>(&kind))
        return generateProgram(*program, input, texts);
    return generateFragment(std::get<Fragment>(kind), input);
}

GeneratorInput input(const QString &structure, const QString &type, const FieldTable &fields,
                     const QString &selectOptions, const QString &outputFields)
{
    return {structure, type, fields, selectOptions.split(',', Qt::SkipEmptyParts),
            outputFields.split(',', Qt::SkipEmptyParts)};
}

// A structure made up on the spot: one field per "NAME:type:length[:flags]" entry, flags
// "K" (key) and "C" (currency with reference field WAERS).
FieldTable fields(const QStringList &specs)
{
    QList<StructureField> list;
    for (const QString &spec : specs) {
        const QStringList p = spec.split(':');
        StructureField f;
        f.name = p[0];
        f.abapType = p[1];
        f.length = p[2];
        f.description = p[0].toLower() + " text";
        const QString flags = p.value(3);
        f.key = flags.contains('K') ? "X" : "";
        f.dataType = flags.contains('C') ? "CURR" : "CHAR";
        f.refField = flags.contains('C') ? "WAERS" : "";
        list.append(f);
    }
    return FieldTable(list);
}

// --- golden programs, reviewed line by line ------------------------------------------------

TEST(GeneratorGolden, ProgramsAndFragmentsMatchTheirReviewedText)
{
    struct Case
    {
        QString golden;
        Kind kind;
        QString type;
        QString structure;
        QString fixture;
        QString selectOptions;
        QString outputFields;
    };
    const Case cases[] = {
        {"MAKT.types", Fragment::Types, "SAP Report", "MAKT", "MAKT.txt", "matnr,SPRAS", "MATNR,SPRAS,MAKTX"},
        {"MAKT.itab-occurs", Fragment::ItabOccurs, "SAP Report", "MAKT", "MAKT.txt", "matnr,SPRAS",
         "MATNR,SPRAS,MAKTX"},
        {"MAKT.selections", Fragment::SelectionScreen, "SAP Report", "MAKT", "MAKT.txt", "matnr,SPRAS",
         "MATNR,SPRAS,MAKTX"},
        {"MAKT.select-into", Fragment::SelectInto, "SAP Report", "MAKT", "MAKT.txt", "matnr,SPRAS",
         "MATNR,SPRAS,MAKTX"},
        {"MAKT.qor-selection", Fragment::QorSelection, "SAP Report", "MAKT", "MAKT.txt", "matnr,SPRAS",
         "MATNR,SPRAS,MAKTX"},
        {"VBAK.alv-grid", ProgramKind::AlvGrid, "SAP Report", "VBAK", "VBAK.txt", "VBELN,ERDAT,AUART",
         "VBELN,ERDAT,NETWR,WAERK,BSTNK"},
        {"VBAK.display-output", ProgramKind::DisplayOutput, "SAP Report", "VBAK", "VBAK.txt", "VBELN,ERDAT",
         "VBELN,ERDAT,ERZET,NETWR,WAERK,BSTNK"},
        {"VBAP.html", ProgramKind::Html, "QOR Report", "VBAP", "VBAP.txt", "VBELN,POSNR",
         "VBELN,POSNR,MATNR,KWMENG,NETWR,WAERK"},
        {"VBAP.json", ProgramKind::Json, "QOR Report", "VBAP", "VBAP.txt", "MATNR",
         "VBELN,POSNR,VRKME,NETWR"},
        {"BIC_AZSALES00.text-file-ftp", ProgramKind::TextFileFtp, "SAP Report", "/BIC/AZSALES00",
         "BIC_AZSALES00.txt", "/BIC/ZDOCNUM,CALDAY,RECCOUNT,EXRATE,RECORDMODE",
         "/BIC/ZDOCNUM,CALDAY,CREATETIME,/BIC/ZAMOUNT,CURRENCY,RECCOUNT,EXRATE,RECORDMODE"},
    };
    for (const Case &c : cases) {
        const GeneratedCode code =
            generate(c.kind, input(c.structure, c.type, fixture(c.fixture), c.selectOptions, c.outputFields));
        ASSERT_TRUE(code.ok()) << qPrintable(c.golden) << ": " << qPrintable(code.message);
        const QStringList expected =
            kivo::format::splitLines(readFile(kFolder + "/golden/" + c.golden + ".abap"));
        for (qsizetype i = 0; i < std::max(expected.size(), code.lines.size()); ++i)
            ASSERT_EQ(code.lines.value(i), expected.value(i)) << qPrintable(c.golden) << " line " << i + 1;
    }
}

// --- edge cases: lines a program must (or must not) hold -----------------------------------

TEST(GeneratorEdgeCases, LinesThatMustAndMustNotAppear)
{
    const FieldTable vbak = fixture("VBAK.txt");
    const FieldTable bw = fixture("BIC_AZSALES00.txt");
    const FieldTable twoMaterials = fields({"MATNR_A:C:18", "MATNR_B:C:18", "WERKS:C:4"});
    const FieldTable sized = fields({"BELNR:C:10", "FLAG:C:1", "WAERS:C:5"});
    const FieldTable typed =
        fields({"DMBTR:P:7", "FLAG:C:1", "BUDAT:D:8", "CPUTM:T:6", "COUNTER:I:10", "WAERS:C:5"});
    const FieldTable currency = fields({"DMBTR:P:13:C", "WAERS:C:5"});
    const FieldTable makt = fixture("MAKT.txt");
    const FieldTable commaText({StructureField{"1", "", "F", "", "Value,", "C", "1", "", "CHAR", "", ""}});
    const FieldTable htmlSized = fields({"BELNR:C:10", "GJAHR:N:4"});

    struct Case
    {
        const char *what;
        Kind kind;
        QString type;
        QString structure;
        const FieldTable *fields;
        QString selectOptions;
        QString outputFields;
        QStringList present;
        QStringList absent;
    };
    const Case cases[] = {
        {"ALV key and currency entries",
         ProgramKind::AlvGrid,
         "SAP Report",
         "VBAK",
         &vbak,
         "",
         "VBELN,NETWR,WAERK",
         {"      'VBELN' 'VBAK'  'VBELN' '' '' 'Sales Document' '' '' '' '' '' '' '' '' '' '' '' '' '' 'X' "
          "'X',",
          "      'NETWR' 'VBAK'  'NETWR' '' '' 'Net Value of the Sales Order in Document Currency' '' '' '' "
          "'' '' "
          "'' '' '' '' '' 'WAERK' '' '' '' '',",
          "      'WAERK' 'VBAK'  'WAERK' '' '' 'SD Document Currency' '' '' '' '' '' '' '' '' '' '' '' '' '' "
          "'' ''."},
         {}},
        {"a comma in the last description stays",
         ProgramKind::AlvGrid,
         "SAP Report",
         "T",
         &commaText,
         "",
         "F",
         {"      'F' 'T'  'F' '' '' 'Value,' '' '' '' '' '' '' '' '' '' '' '' '' '' '' ''."},
         {}},
        {"Display Output widths",
         ProgramKind::DisplayOutput,
         "SAP Report",
         "T",
         &sized,
         "",
         "BELNR,FLAG",
         {"  DATA LV_H1(11) VALUE 'BELNR - belnr text'.", "  DATA LV_H2(3) VALUE 'FLAG - flag text'.",
          "  ULINE AT 0(31).", "  ULINE AT /0(31).", "            LV_H2 CENTERED, P_DELM  NO-GAP.",
          "              LV_H2, P_DELM NO-GAP.", "PARAMETERS P_DELM TYPE C DEFAULT '|'. \" Delimiter"},
         {"\"QOR Selection"}},
        {"Text Base of a QOR Report",
         ProgramKind::DisplayOutput,
         "QOR Report",
         "T",
         &sized,
         "BELNR",
         "BELNR",
         {"PARAMETERS P_DELM TYPE C DEFAULT ';'. \" Delimiter", "\"QOR Selection"},
         {}},
        {"JSON length 3",
         ProgramKind::Json,
         "QOR Report",
         "T",
         &sized,
         "",
         "FLAG,BELNR",
         {"DATA LV_H1(10) VALUE 'BELNR'.", "DATA LV_H2(3) VALUE 'FLAG'."},
         {}},
        {"HTML widths",
         ProgramKind::Html,
         "QOR Report",
         "T",
         &htmlSized,
         "",
         "BELNR,GJAHR",
         {"  WRITE : / '<table id=\"saptable\" class=\"saptable\" style=\"width: 21CH;\">'.",
          "  WRITE : / '<th style=\"width: 15CH;\">belnr text (BELNR)</th>'.",
          "  WRITE : / '<th style=\"width: 6CH;\">gjahr text (GJAHR)</th>'.",
          "            '<td>',GI_T-GJAHR,'</td>'."},
         {}},
        {"currency written with its reference only in the text list",
         ProgramKind::DisplayOutput,
         "SAP Report",
         "T",
         &currency,
         "",
         "DMBTR,WAERS",
         {"    WRITE GI_T-DMBTR TO LV_H1 CURRENCY GI_T-WAERS."},
         {}},
        {"no CURRENCY in JSON",
         ProgramKind::Json,
         "QOR Report",
         "T",
         &currency,
         "",
         "DMBTR,WAERS",
         {"  WRITE GI_T-DMBTR TO LV_H1."},
         {}},
        {"no CURRENCY in HTML",
         ProgramKind::Html,
         "QOR Report",
         "T",
         &currency,
         "",
         "DMBTR,WAERS",
         {"            '<td>',GI_T-DMBTR,'</td>',"},
         {}},
        {"a currency whose reference is no output is written plainly",
         ProgramKind::DisplayOutput,
         "SAP Report",
         "T",
         &currency,
         "",
         "DMBTR",
         {"    WRITE GI_T-DMBTR TO LV_H1."},
         {"    WRITE GI_T-DMBTR TO LV_H1 CURRENCY GI_T-WAERS."}},
        {"text file cells by type",
         ProgramKind::TextFileFtp,
         "SAP Report",
         "T",
         &typed,
         "",
         "DMBTR,FLAG,BUDAT,CPUTM,COUNTER",
         {// packed: length 30, through WRITE, CONDENSE and the number conversion
          "  DATA LV_H1(30).", "    '30'  \"#1", "      WRITE GI_T-DMBTR TO LV_H1.", "      CONDENSE LV_H1.",
          "      PERFORM FM_NUMBER_TO_STRING USING LV_H1 LV_DS.",
          // character of length 1: length 3, cleaned, "-" when empty
          "  DATA LV_H2(3).", "    '1'  \"#2", "      LV_H2 = GI_T-FLAG.",
          "      PERFORM FM_CLEAR USING LV_H2. ", "        LV_H2 = '-'.",
          // date: 19000101 when initial
          "      LV_H3 = GI_T-BUDAT.", "      IF LV_H3 IS INITIAL OR", "         LV_H3 = '00000000'.",
          "        LV_H3 = '19000101'.",
          // time: moved as it is
          "      LV_H4 = GI_T-CPUTM.",
          // integer: WRITE and the number conversion with its trailing blank
          "      WRITE GI_T-COUNTER TO LV_H5.", "      PERFORM FM_NUMBER_TO_STRING USING LV_H5 LV_DS. ",
          // key flags and the record closed by one delimiter
          "    ''    \"#1 - Non Key", "      SPACE INTO lv_tmp SEPARATED BY P_DELM."},
         {"      LV_H1 = GI_T-DMBTR.", "      CONCATENATE lv_tmp P_DELM INTO lv_tmp."}},
        {"SPRAS defaults to English",
         Fragment::SelectionScreen,
         "SAP Report",
         "MAKT",
         &makt,
         "SPRAS",
         "",
         {"SELECT-OPTIONS S_SPRAS FOR MAKT-SPRAS DEFAULT 'EN'. \" Language Key"},
         {}},
        {"S_MATNR_ once in every fragment, one WHERE condition",
         ProgramKind::DisplayOutput,
         "QOR Report",
         "T",
         &twoMaterials,
         "MATNR_A,MATNR_B",
         "MATNR_A,MATNR_B",
         {"SELECT-OPTIONS S_MATNR_ FOR T-MATNR_A. \" matnr_a text", "    WHERE MATNR_A IN S_MATNR_ .",
          "  S_MATNR_-SIGN = 'I'. "},
         {"SELECT-OPTIONS S_MATNR_ FOR T-MATNR_B. \" matnr_b text", "      MATNR_B IN S_MATNR_ ."}},
        {"/ fields and F or I types get no select-option",
         ProgramKind::DisplayOutput,
         "QOR Report",
         "/BIC/AZSALES00",
         &bw,
         "/BIC/ZDOCNUM,RECCOUNT,EXRATE,CALDAY",
         "CALDAY",
         {"SELECT-OPTIONS S_CALDAY FOR /BIC/AZSALES00-CALDAY. \" Calendar day",
          "    WHERE CALDAY IN S_CALDAY .",
          "REPORT TEXT__BIC_AZSALES00 NO STANDARD PAGE HEADING LINE-SIZE 1023."},
         {"\" Selection : Document number", "\" Selection : Record count", "\" Selection : Exchange rate"}},
        {"placeholders filled for a SAP Report",
         ProgramKind::TextFileFtp,
         "SAP Report",
         "VBAK",
         &vbak,
         "VBELN",
         "VBELN",
         {"* P_FILE 'OUTBOUND_VBAK' P_EXT 'csv' P_DWL 'X' P_FAPPS ''"},
         {"\"QOR Selection"}},
        {"placeholders kept for an Outbound program",
         ProgramKind::TextFileFtp,
         "Outbound",
         "VBAK",
         &vbak,
         "VBELN",
         "VBELN",
         {"* P_FILE '[FILENAME]' P_EXT '[P_EXT]' P_DWL '[P_DWL]' P_FAPPS '[P_FAPPS]'", "\"QOR Selection"},
         {}},
        {"SELECT INTO without select options; a name ending in AND stays whole",
         ProgramKind::DisplayOutput,
         "SAP Report",
         "ZLAND",
         &sized,
         "",
         "BELNR",
         {"    FROM ZLAND."},
         {}},
    };
    for (const Case &c : cases) {
        const GeneratedCode code =
            generate(c.kind, input(c.structure, c.type, *c.fields, c.selectOptions, c.outputFields));
        ASSERT_TRUE(code.ok()) << c.what << ": " << qPrintable(code.message);
        for (const QString &line : c.present)
            EXPECT_TRUE(code.lines.contains(line)) << c.what << "\n  missing: [" << qPrintable(line) << "]";
        for (const QString &line : c.absent)
            EXPECT_FALSE(code.lines.contains(line))
                << c.what << "\n  unexpected: [" << qPrintable(line) << "]";
    }
}

TEST(GeneratorEdgeCases, QorSelectionWithoutQualifyingFieldIsTheMaxRowsBlock)
{
    const GeneratedCode code = generateFragment(
        Fragment::QorSelection, input("T", "QOR Report", fields({"/BIC/X:C:3", "N:I:4"}), "/BIC/X,N", "N"));
    const QString rule = '"' + QString(68, '-') + '*';
    EXPECT_EQ(code.lines,
              (QStringList{rule, "\"QOR Selection", rule, "\" Selection : Max Rows", "  P_MAXR = '[P_MAXR]'.",
                           "  IF P_MAXR IS INITIAL.", "    P_MAXR = '50'.", "  ENDIF.", rule, ""}));
}

TEST(GeneratorEdgeCases, ProgramsDeclareTheOutputsInGridOrderOnceWhateverTheList)
{
    // The SELECT fills the columns in grid order, so the line type must follow it too.
    const GeneratedCode code = generateProgram(
        ProgramKind::Json, input("T", "QOR Report", fields({"A:C:1", "B:C:1", "C:C:1"}), "", "C, b,A,c,,"),
        stubLibraries());
    const qsizetype types = code.lines.indexOf("TYPES : BEGIN OF TY_T,");
    ASSERT_GE(types, 0);
    EXPECT_EQ(code.lines.mid(types + 1, 4), (QStringList{"          A TYPE T-A,", "          B TYPE T-B,",
                                                         "          C TYPE T-C,", "        END OF TY_T."}));
    EXPECT_EQ(code.lines.mid(code.lines.indexOf("    SELECT ") + 1, 3),
              (QStringList{"      A", "      B", "      C"}));

    // The fragment keeps the list's order, without the repeat and the blank lines.
    EXPECT_EQ(
        generateFragment(Fragment::Types, input("T", "QOR Report", {}, "", "C, b,A,c,,")).lines.mid(1, 3),
        (QStringList{"          C TYPE T-C,", "          b TYPE T-b,", "          A TYPE T-A,"}));
}

TEST(GeneratorEdgeCases, FailedLibraryDownloadLeavesAnEmptyLine)
{
    const GeneratedCode code =
        generateProgram(ProgramKind::AlvGrid, input("T", "SAP Report", fields({"A:C:1"}), "", "A"), {});
    // ENDFORM, the two blank lines before the library, and the library's place.
    ASSERT_GE(code.lines.size(), 4);
    EXPECT_EQ(code.lines.mid(code.lines.size() - 4), (QStringList{"ENDFORM.", "", "", ""}));
}

// --- messages, logs and buttons --------------------------------------------------------------

TEST(GeneratorMessages, MissingInputIsAMessageAndNothingElse)
{
    const FieldTable table = fields({"BELNR:C:10", "WRBTR:P:x"});
    struct Case
    {
        Kind kind;
        QString structure;
        QString selectOptions;
        QString outputFields;
        QString message;
    };
    const QString outputs = "Please select \"Output Fields\" !";
    const QString selectOptions = "Please select \"Select Options\" !";
    const Case cases[] = {
        {Fragment::Types, "T", "BELNR", "", outputs},
        {Fragment::ItabOccurs, "T", "BELNR", " ", outputs},
        {Fragment::SelectionScreen, "T", "", "BELNR", selectOptions},
        {Fragment::SelectInto, "T", "", "", selectOptions},
        {Fragment::SelectInto, "T", "BELNR", "", outputs},
        {Fragment::SelectInto, "T", "BELNR", "NOT_IN_GRID", outputs},
        {Fragment::Types, "", "", "BELNR", "Structure Empty !"},
        {ProgramKind::AlvGrid, "", "", "BELNR", "Structure Empty !"},
        {ProgramKind::AlvGrid, "T", "", "", outputs},
        {ProgramKind::TextFileFtp, "T", "BELNR", "NOT_IN_GRID", outputs},
        {ProgramKind::DisplayOutput, "T", "", "BELNR,WRBTR", "'x' is not a valid integer value"},
        {ProgramKind::Html, "T", "", "WRBTR", "'x' is not a valid integer value"},
        {ProgramKind::Json, "T", "", "WRBTR", "'x' is not a valid integer value"},
        {ProgramKind::TextFileFtp, "T", "", "WRBTR", "'x' is not a valid integer value"},
    };
    for (const Case &c : cases) {
        const GeneratedCode code =
            generate(c.kind, input(c.structure, "SAP Report", table, c.selectOptions, c.outputFields));
        EXPECT_EQ(code.message, c.message) << qPrintable(c.outputFields);
        EXPECT_TRUE(code.lines.isEmpty());
        EXPECT_TRUE(code.log.isEmpty());
    }
    // The ALV grid reads no length.
    EXPECT_TRUE(generate(ProgramKind::AlvGrid, input("T", "SAP Report", table, "", "WRBTR")).ok());
}

TEST(GeneratorMessages, LogTextsInTheOrderOfGeneration)
{
    const FieldTable table = fields({"BELNR:C:10"});
    EXPECT_EQ(generate(Fragment::ItabOccurs, input("T", "SAP Report", table, "", "BELNR")).log,
              (QStringList{"[SAP Code Generator] : Generate \"ITAB OCCURS\" T"}));
    EXPECT_EQ(generate(ProgramKind::AlvGrid, input("T", "SAP Report", table, "", "BELNR")).log,
              (QStringList{"[SAP Code Generator] : START GENERATE \"ALV REPORT\" T",
                           "[SAP Code Generator] : Generate \"TYPES\" T",
                           "[SAP Code Generator] : Generate \"SELECTION SCREEN\" T",
                           "[SAP Code Generator] : Generate \"SELECT INTO\" T",
                           "[SAP Code Generator] : Generate \"OUTPUT\" T",
                           "[SAP Code Generator] : FINISHED GENERATE \"ALV REPORT\" T"}));
    EXPECT_EQ(generate(ProgramKind::TextFileFtp, input("T", "Outbound", table, "", "BELNR")).log,
              (QStringList{"[SAP Code Generator] : START GENERATE \"Delimiter TEXT\" T",
                           "[SAP Code Generator] : Generate \"TYPES\" T",
                           "[SAP Code Generator] : Generate \"SELECTION SCREEN\" T",
                           "[SAP Code Generator] : Generate \"QOR Selection\" T",
                           "[SAP Code Generator] : Generate \"SELECT INTO\" T",
                           "[SAP Code Generator] : Generate \"ETL Data\" T",
                           "[SAP Code Generator] : FINISHED GENERATE \"Delimiter TEXT\" T"}));
    const QStringList display =
        generate(ProgramKind::DisplayOutput, input("T", "SAP Report", table, "", "BELNR")).log;
    EXPECT_TRUE(display.contains("[SAP Code Generator] : Generate \"WRITE\" T"));
    EXPECT_EQ(display.first(), "[SAP Code Generator] : START GENERATE \"SAP Display Output\" T");
}

TEST(GeneratorButtons, ProgramsOfferedByProgramType)
{
    auto captions = [](const QString &type) {
        QStringList list;
        for (const ProgramButton &b : offeredPrograms(type))
            list << b.caption;
        return list;
    };
    EXPECT_EQ(captions("SAP Report"), (QStringList{"Text File + FTP", "ALV Grid", "Display Output"}));
    EXPECT_EQ(captions("QOR Report"), (QStringList{"Text Base", "JSON", "HTML"}));
    EXPECT_EQ(captions("Outbound"), (QStringList{"Text File + FTP"}));
    EXPECT_TRUE(captions("Inbound").isEmpty());
    EXPECT_EQ(offeredPrograms("QOR Report").first().kind, ProgramKind::DisplayOutput);
    EXPECT_EQ(libraryFiles(ProgramKind::TextFileFtp),
              (QStringList{"sap_lib_SelectOptionsGlobal01.src", "sap_lib_common.src", "sap_lib_ftp.src"}));
    EXPECT_TRUE(libraryFiles(ProgramKind::Html).isEmpty());
}

// --- the library texts the programs append ---------------------------------------------------

QSet<QString> matches(const QString &text, const QString &pattern)
{
    QSet<QString> found;
    auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1).toUpper());
    return found;
}

// Names declared by PARAMETERS statements: the first word of every part between commas.
QSet<QString> declaredParameters(const QString &text)
{
    QSet<QString> names;
    auto it = QRegularExpression("^PARAMETERS\\b\\s*:?([^.]*)\\.", QRegularExpression::MultilineOption)
                  .globalMatch(text);
    while (it.hasNext())
        for (const QString &part : it.next().captured(1).split(','))
            names.insert(part.trimmed().section(QRegularExpression("[\\s(]"), 0, 0).toUpper());
    return names;
}

TEST(GeneratorLibraries, ProgramsFindEveryRoutineAndParameterTheyUse)
{
    const LibraryTexts shipped = libraries(QStringLiteral(KIVO_SOURCE_DIR "/data/lib"));
    const FieldTable vbak = fixture("VBAK.txt");
    for (const ProgramKind kind : {ProgramKind::AlvGrid, ProgramKind::TextFileFtp}) {
        for (const QString type : {"SAP Report", "Outbound"}) {
            const GeneratedCode code = generateProgram(
                kind, input("VBAK", type, vbak, "VBELN,ERDAT", "VBELN,ERDAT,NETWR,WAERK,BSTNK"), shipped);
            const QString text = code.lines.join('\n');
            const QSet<QString> performed = matches(text, "PERFORM\\s+(FM_\\w+)");
            const QSet<QString> defined = matches(text, "^FORM\\s+(FM_\\w+)");
            EXPECT_TRUE(defined.contains(performed))
                << qPrintable(type) << ": missing forms "
                << qPrintable(QStringList((performed - defined).values()).join(' '));
            const QSet<QString> used = matches(text, "\\b(P_\\w+)");
            const QSet<QString> declared = declaredParameters(text);
            EXPECT_TRUE(declared.contains(used))
                << qPrintable(type) << ": undeclared "
                << qPrintable(QStringList((used - declared).values()).join(' '));
            if (kind == ProgramKind::TextFileFtp) {
                // The parameter library holds exactly the known placeholders; a SAP Report keeps none.
                const QSet<QString> placeholders = matches(text, "(\\[(?:P_\\w+|FILENAME)\\])");
                const QSet<QString> known = {"[P_MAXR]",  "[P_DELM]",   "[FILENAME]", "[P_EXT]",
                                             "[P_DWL]",   "[P_FAPPS]",  "[P_FHOST]",  "[P_FUSER]",
                                             "[P_FPASS]", "[P_FRDEST]", "[P_FDIR]"};
                EXPECT_EQ(placeholders, type == QStringLiteral("SAP Report") ? QSet<QString>{} : known);
            }
        }
    }
}

} // namespace
