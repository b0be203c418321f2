/*
 * Tests the ABAP code generator: whole programs and fragments compared with golden files, single
 * lines that must or must not appear, messages for bad input, log texts, the offered buttons, and
 * whether the library texts supply every routine and parameter a program uses. Field tables come
 * from fixture files or from the fields helper, and input wraps them into a GeneratorInput.
 * generate dispatches on the Kind variant: programs go to generateProgram with library texts,
 * fragments to generateFragment. A GeneratedCode carries lines, a log and a message, and ok()
 * tells generated code apart from a message-only result.
 */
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

// KIVO_SOURCE_DIR is a string literal set at build time, so fixtures and golden files are read
// from the source tree wherever the test binary runs.
const QString kFolder = QStringLiteral(KIVO_SOURCE_DIR "/tests/abap/generator");

// A file that cannot be opened records a failure and returns empty text. A missing golden file
// then shows both the open error and the line mismatches.
QString readFile(const QString &path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(path);
    return QString::fromUtf8(file.readAll());
}

FieldTable fixture(const QString &name)
{
    // The fixture text is split into lines and parsed exactly like a structure program result.
    return FieldTable::fromResultLines(
        kivo::format::splitLines(readFile(kFolder + QStringLiteral("/fixtures/") + name)));
}

// Reads the four library files a program may append, keyed by the same file names that
// libraryFiles returns.
LibraryTexts libraries(const QString &folder)
{
    LibraryTexts texts;
    const QStringList names = {QStringLiteral("sap_lib_alv.src"), QStringLiteral("sap_lib_common.src"),
                               QStringLiteral("sap_lib_ftp.src"),
                               QStringLiteral("sap_lib_SelectOptionsGlobal01.src")};
    // A missing file is reported by readFile and stored as empty text under its name.
    for (const QString &name : names)
        texts.insert(name, readFile(folder + u'/' + name));
    return texts;
}

// Short stand-ins for the library texts, so that the golden programs show where each goes.
const LibraryTexts &stubLibraries()
{
    // A function-local static, so the fixture libraries are read once and shared by every test
    // that falls back on the default argument.
    static const LibraryTexts texts = libraries(kFolder + QStringLiteral("/fixtures/lib"));
    return texts;
}

using Kind = std::variant<Fragment, ProgramKind>;

GeneratedCode generate(Kind kind, const GeneratorInput &input, const LibraryTexts &texts = stubLibraries())
{
    // Only programs get library texts, since generateFragment takes no library parameter.
    if (const auto *program = std::get_if<ProgramKind>(&kind))
        return generateProgram(*program, input, texts);
    return generateFragment(std::get<Fragment>(kind), input);
}

GeneratorInput input(const QString &structure, const QString &type, const FieldTable &fields,
                     const QString &selectOptions, const QString &outputFields)
{
    // Both lists are split on commas and empty parts are dropped, but nothing is trimmed or
    // upper-cased here. "C, b,A,c,," gives C, " b", A and c, leaving the generator to handle
    // blanks, case and repeats.
    return {structure, type, fields, selectOptions.split(u',', Qt::SkipEmptyParts),
            outputFields.split(u',', Qt::SkipEmptyParts)};
}

// A structure made up on the spot: one field per "NAME:type:length[:flags]" entry, flags
// "K" (key) and "C" (currency with reference field WAERS).
FieldTable fields(const QStringList &specs)
{
    QList<StructureField> list;
    for (const QString &spec : specs) {
        const QStringList p = spec.split(u':');
        StructureField f;
        f.name = p[0];
        f.abapType = p[1];
        f.length = p[2];
        // The description is the lower-cased name plus " text". The width and HTML expectations
        // quote it, as in "belnr text".
        f.description = p[0].toLower() + QStringLiteral(" text");
        const QString flags = p.value(3);
        // Key fields carry "X", as the structure program writes it. A C flag makes the field a
        // CURR with reference WAERS; every other field is CHAR.
        f.key = flags.contains(u'K') ? QStringLiteral("X") : QString();
        f.dataType = flags.contains(u'C') ? QStringLiteral("CURR") : QStringLiteral("CHAR");
        f.refField = flags.contains(u'C') ? QStringLiteral("WAERS") : QString();
        list.append(f);
    }
    return FieldTable(list);
}

// --- golden programs, reviewed line by line ------------------------------------------------

TEST(GeneratorGolden, ProgramsAndFragmentsMatchTheirReviewedText)
{
    // One case per golden file: its name under golden/, without the .abap ending, the kind to
    // generate, the program type and the generator inputs.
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
    // The five MAKT fragments share one input whose select-option list mixes lower and upper case,
    // so their goldens also fix how such names come out. The BW structure name contains slashes,
    // while its fixture and golden file names use underscores.
    const Case cases[] = {
        {QStringLiteral("MAKT.types"), Fragment::Types, QStringLiteral("SAP Report"), QStringLiteral("MAKT"),
         QStringLiteral("MAKT.txt"), QStringLiteral("matnr,SPRAS"), QStringLiteral("MATNR,SPRAS,MAKTX")},
        {QStringLiteral("MAKT.itab-occurs"), Fragment::ItabOccurs, QStringLiteral("SAP Report"),
         QStringLiteral("MAKT"), QStringLiteral("MAKT.txt"), QStringLiteral("matnr,SPRAS"),
         QStringLiteral("MATNR,SPRAS,MAKTX")},
        {QStringLiteral("MAKT.selections"), Fragment::SelectionScreen, QStringLiteral("SAP Report"),
         QStringLiteral("MAKT"), QStringLiteral("MAKT.txt"), QStringLiteral("matnr,SPRAS"),
         QStringLiteral("MATNR,SPRAS,MAKTX")},
        {QStringLiteral("MAKT.select-into"), Fragment::SelectInto, QStringLiteral("SAP Report"),
         QStringLiteral("MAKT"), QStringLiteral("MAKT.txt"), QStringLiteral("matnr,SPRAS"),
         QStringLiteral("MATNR,SPRAS,MAKTX")},
        {QStringLiteral("MAKT.qor-selection"), Fragment::QorSelection, QStringLiteral("SAP Report"),
         QStringLiteral("MAKT"), QStringLiteral("MAKT.txt"), QStringLiteral("matnr,SPRAS"),
         QStringLiteral("MATNR,SPRAS,MAKTX")},
        {QStringLiteral("VBAK.alv-grid"), ProgramKind::AlvGrid, QStringLiteral("SAP Report"),
         QStringLiteral("VBAK"), QStringLiteral("VBAK.txt"), QStringLiteral("VBELN,ERDAT,AUART"),
         QStringLiteral("VBELN,ERDAT,NETWR,WAERK,BSTNK")},
        {QStringLiteral("VBAK.display-output"), ProgramKind::DisplayOutput, QStringLiteral("SAP Report"),
         QStringLiteral("VBAK"), QStringLiteral("VBAK.txt"), QStringLiteral("VBELN,ERDAT"),
         QStringLiteral("VBELN,ERDAT,ERZET,NETWR,WAERK,BSTNK")},
        {QStringLiteral("VBAP.html"), ProgramKind::Html, QStringLiteral("QOR Report"), QStringLiteral("VBAP"),
         QStringLiteral("VBAP.txt"), QStringLiteral("VBELN,POSNR"),
         QStringLiteral("VBELN,POSNR,MATNR,KWMENG,NETWR,WAERK")},
        {QStringLiteral("VBAP.json"), ProgramKind::Json, QStringLiteral("QOR Report"), QStringLiteral("VBAP"),
         QStringLiteral("VBAP.txt"), QStringLiteral("MATNR"), QStringLiteral("VBELN,POSNR,VRKME,NETWR")},
        {QStringLiteral("BIC_AZSALES00.text-file-ftp"), ProgramKind::TextFileFtp,
         QStringLiteral("SAP Report"), QStringLiteral("/BIC/AZSALES00"), QStringLiteral("BIC_AZSALES00.txt"),
         QStringLiteral("/BIC/ZDOCNUM,CALDAY,RECCOUNT,EXRATE,RECORDMODE"),
         QStringLiteral("/BIC/ZDOCNUM,CALDAY,CREATETIME,/BIC/ZAMOUNT,CURRENCY,RECCOUNT,EXRATE,RECORDMODE")},
    };
    for (const Case &c : cases) {
        const GeneratedCode code =
            generate(c.kind, input(c.structure, c.type, fixture(c.fixture), c.selectOptions, c.outputFields));
        // ASSERT ends the test at the first case that produced only a message, since comparing its
        // empty lines would add nothing.
        ASSERT_TRUE(code.ok()) << qPrintable(c.golden) << ": " << qPrintable(code.message);
        const QStringList expected = kivo::format::splitLines(
            readFile(kFolder + QStringLiteral("/golden/") + c.golden + QStringLiteral(".abap")));
        // The loop runs to the longer of the two lists, and value(i) gives an empty string past
        // the end. An extra or missing line is therefore reported with its 1-based line number.
        for (qsizetype i = 0; i < std::max(expected.size(), code.lines.size()); ++i)
            ASSERT_EQ(code.lines.value(i), expected.value(i)) << qPrintable(c.golden) << " line " << i + 1;
    }
}

// --- edge cases: lines a program must (or must not) hold -----------------------------------

TEST(GeneratorEdgeCases, LinesThatMustAndMustNotAppear)
{
    const FieldTable vbak = fixture(QStringLiteral("VBAK.txt"));
    const FieldTable bw = fixture(QStringLiteral("BIC_AZSALES00.txt"));
    // Two fields share the MATNR_ prefix, so both map onto one select-option name.
    const FieldTable twoMaterials =
        fields({QStringLiteral("MATNR_A:C:18"), QStringLiteral("MATNR_B:C:18"), QStringLiteral("WERKS:C:4")});
    // Lengths 10, 1 and 5 make the widths traceable: BELNR keeps 10 in JSON but gets 11 for its
    // Display Output header, and the length-1 FLAG widens to 3 in both.
    const FieldTable sized =
        fields({QStringLiteral("BELNR:C:10"), QStringLiteral("FLAG:C:1"), QStringLiteral("WAERS:C:5")});
    // One field per type the text file program treats apart: packed, character, date, time and
    // integer.
    const FieldTable typed =
        fields({QStringLiteral("DMBTR:P:7"), QStringLiteral("FLAG:C:1"), QStringLiteral("BUDAT:D:8"),
                QStringLiteral("CPUTM:T:6"), QStringLiteral("COUNTER:I:10"), QStringLiteral("WAERS:C:5")});
    const FieldTable currency = fields({QStringLiteral("DMBTR:P:13:C"), QStringLiteral("WAERS:C:5")});
    const FieldTable makt = fixture(QStringLiteral("MAKT.txt"));
    // Built field by field so the description can end in a comma. The ALV case then checks that
    // the comma stays while the last entry still ends in a period.
    const FieldTable commaText({StructureField{
        QStringLiteral("1"), QString(), QStringLiteral("F"), QString(), QStringLiteral("Value,"),
        QStringLiteral("C"), QStringLiteral("1"), QString(), QStringLiteral("CHAR"), QString(), QString()}});
    // HTML cell widths: BELNR of length 10 gets 15CH and GJAHR of length 4 gets 6CH. The table
    // width of 21CH is their sum.
    const FieldTable htmlSized = fields({QStringLiteral("BELNR:C:10"), QStringLiteral("GJAHR:N:4")});

    // present and absent lines are compared as whole lines, so leading blanks and trailing blanks
    // count. fields points at one of the tables above.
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
    // Other rules these cases fix: CURRENCY is written only in Display Output, and only when the
    // reference field is also an output. Key ALV entries end in two 'X' flags, a currency entry
    // carries WAERK, and the last entry ends in a period. SPRAS defaults to EN. Names sharing
    // MATNR_ get one S_MATNR_ and one WHERE condition. A SAP Report fills the file placeholders,
    // while Outbound keeps them and adds the QOR Selection.
    const Case cases[] = {
        {"ALV key and currency entries",
         ProgramKind::AlvGrid,
         QStringLiteral("SAP Report"),
         QStringLiteral("VBAK"),
         &vbak,
         QString(),
         QStringLiteral("VBELN,NETWR,WAERK"),
         {QStringLiteral("      'VBELN' 'VBAK'  'VBELN' '' '' 'Sales Document' '' '' '' '' '' '' '' '' '' '' "
                         "'' '' '' 'X' "
                         "'X',"),
          QStringLiteral("      'NETWR' 'VBAK'  'NETWR' '' '' 'Net Value of the Sales Order in Document "
                         "Currency' '' '' '' "
                         "'' '' "
                         "'' '' '' '' '' 'WAERK' '' '' '' '',"),
          QStringLiteral("      'WAERK' 'VBAK'  'WAERK' '' '' 'SD Document Currency' '' '' '' '' '' '' '' '' "
                         "'' '' '' '' '' "
                         "'' ''.")},
         {}},
        {"a comma in the last description stays",
         ProgramKind::AlvGrid,
         QStringLiteral("SAP Report"),
         QStringLiteral("T"),
         &commaText,
         QString(),
         QStringLiteral("F"),
         {QStringLiteral("      'F' 'T'  'F' '' '' 'Value,' '' '' '' '' '' '' '' '' '' '' '' '' '' '' ''.")},
         {}},
        {"Display Output widths",
         ProgramKind::DisplayOutput,
         QStringLiteral("SAP Report"),
         QStringLiteral("T"),
         &sized,
         QString(),
         QStringLiteral("BELNR,FLAG"),
         {QStringLiteral("  DATA LV_H1(11) VALUE 'BELNR - belnr text'."),
          QStringLiteral("  DATA LV_H2(3) VALUE 'FLAG - flag text'."), QStringLiteral("  ULINE AT 0(31)."),
          QStringLiteral("  ULINE AT /0(31)."), QStringLiteral("            LV_H2 CENTERED, P_DELM  NO-GAP."),
          QStringLiteral("              LV_H2, P_DELM NO-GAP."),
          QStringLiteral("PARAMETERS P_DELM TYPE C DEFAULT '|'. \" Delimiter")},
         {QStringLiteral("\"QOR Selection")}},
        {"Text Base of a QOR Report",
         ProgramKind::DisplayOutput,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &sized,
         QStringLiteral("BELNR"),
         QStringLiteral("BELNR"),
         {QStringLiteral("PARAMETERS P_DELM TYPE C DEFAULT ';'. \" Delimiter"),
          QStringLiteral("\"QOR Selection")},
         {}},
        {"JSON length 3",
         ProgramKind::Json,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &sized,
         QString(),
         QStringLiteral("FLAG,BELNR"),
         {QStringLiteral("DATA LV_H1(10) VALUE 'BELNR'."), QStringLiteral("DATA LV_H2(3) VALUE 'FLAG'.")},
         {}},
        {"HTML widths",
         ProgramKind::Html,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &htmlSized,
         QString(),
         QStringLiteral("BELNR,GJAHR"),
         {QStringLiteral("  WRITE : / '<table id=\"saptable\" class=\"saptable\" style=\"width: 21CH;\">'."),
          QStringLiteral("  WRITE : / '<th style=\"width: 15CH;\">belnr text (BELNR)</th>'."),
          QStringLiteral("  WRITE : / '<th style=\"width: 6CH;\">gjahr text (GJAHR)</th>'."),
          QStringLiteral("            '<td>',GI_T-GJAHR,'</td>'.")},
         {}},
        {"currency written with its reference only in the text list",
         ProgramKind::DisplayOutput,
         QStringLiteral("SAP Report"),
         QStringLiteral("T"),
         &currency,
         QString(),
         QStringLiteral("DMBTR,WAERS"),
         {QStringLiteral("    WRITE GI_T-DMBTR TO LV_H1 CURRENCY GI_T-WAERS.")},
         {}},
        {"no CURRENCY in JSON",
         ProgramKind::Json,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &currency,
         QString(),
         QStringLiteral("DMBTR,WAERS"),
         {QStringLiteral("  WRITE GI_T-DMBTR TO LV_H1.")},
         {}},
        {"no CURRENCY in HTML",
         ProgramKind::Html,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &currency,
         QString(),
         QStringLiteral("DMBTR,WAERS"),
         {QStringLiteral("            '<td>',GI_T-DMBTR,'</td>',")},
         {}},
        {"a currency whose reference is no output is written plainly",
         ProgramKind::DisplayOutput,
         QStringLiteral("SAP Report"),
         QStringLiteral("T"),
         &currency,
         QString(),
         QStringLiteral("DMBTR"),
         {QStringLiteral("    WRITE GI_T-DMBTR TO LV_H1.")},
         {QStringLiteral("    WRITE GI_T-DMBTR TO LV_H1 CURRENCY GI_T-WAERS.")}},
        {"text file cells by type",
         ProgramKind::TextFileFtp,
         QStringLiteral("SAP Report"),
         QStringLiteral("T"),
         &typed,
         QString(),
         QStringLiteral("DMBTR,FLAG,BUDAT,CPUTM,COUNTER"),
         {// packed: length 30, through WRITE, CONDENSE and the number conversion
          QStringLiteral("  DATA LV_H1(30)."), QStringLiteral("    '30'  \"#1"),
          QStringLiteral("      WRITE GI_T-DMBTR TO LV_H1."), QStringLiteral("      CONDENSE LV_H1."),
          QStringLiteral("      PERFORM FM_NUMBER_TO_STRING USING LV_H1 LV_DS."),
          // character of length 1: length 3, cleaned, "-" when empty
          QStringLiteral("  DATA LV_H2(3)."), QStringLiteral("    '1'  \"#2"),
          QStringLiteral("      LV_H2 = GI_T-FLAG."), QStringLiteral("      PERFORM FM_CLEAR USING LV_H2. "),
          QStringLiteral("        LV_H2 = '-'."),
          // date: 19000101 when initial
          QStringLiteral("      LV_H3 = GI_T-BUDAT."), QStringLiteral("      IF LV_H3 IS INITIAL OR"),
          QStringLiteral("         LV_H3 = '00000000'."), QStringLiteral("        LV_H3 = '19000101'."),
          // time: moved as it is
          QStringLiteral("      LV_H4 = GI_T-CPUTM."),
          // integer: WRITE and the number conversion with its trailing blank
          QStringLiteral("      WRITE GI_T-COUNTER TO LV_H5."),
          QStringLiteral("      PERFORM FM_NUMBER_TO_STRING USING LV_H5 LV_DS. "),
          // key flags and the record closed by one delimiter
          QStringLiteral("    ''    \"#1 - Non Key"),
          QStringLiteral("      SPACE INTO lv_tmp SEPARATED BY P_DELM.")},
         {QStringLiteral("      LV_H1 = GI_T-DMBTR."),
          QStringLiteral("      CONCATENATE lv_tmp P_DELM INTO lv_tmp.")}},
        {"SPRAS defaults to English",
         Fragment::SelectionScreen,
         QStringLiteral("SAP Report"),
         QStringLiteral("MAKT"),
         &makt,
         QStringLiteral("SPRAS"),
         QString(),
         {QStringLiteral("SELECT-OPTIONS S_SPRAS FOR MAKT-SPRAS DEFAULT 'EN'. \" Language Key")},
         {}},
        {"S_MATNR_ once in every fragment, one WHERE condition",
         ProgramKind::DisplayOutput,
         QStringLiteral("QOR Report"),
         QStringLiteral("T"),
         &twoMaterials,
         QStringLiteral("MATNR_A,MATNR_B"),
         QStringLiteral("MATNR_A,MATNR_B"),
         {QStringLiteral("SELECT-OPTIONS S_MATNR_ FOR T-MATNR_A. \" matnr_a text"),
          QStringLiteral("    WHERE MATNR_A IN S_MATNR_ ."), QStringLiteral("  S_MATNR_-SIGN = 'I'. ")},
         {QStringLiteral("SELECT-OPTIONS S_MATNR_ FOR T-MATNR_B. \" matnr_b text"),
          QStringLiteral("      MATNR_B IN S_MATNR_ .")}},
        {"/ fields and F or I types get no select-option",
         ProgramKind::DisplayOutput,
         QStringLiteral("QOR Report"),
         QStringLiteral("/BIC/AZSALES00"),
         &bw,
         QStringLiteral("/BIC/ZDOCNUM,RECCOUNT,EXRATE,CALDAY"),
         QStringLiteral("CALDAY"),
         {QStringLiteral("SELECT-OPTIONS S_CALDAY FOR /BIC/AZSALES00-CALDAY. \" Calendar day"),
          QStringLiteral("    WHERE CALDAY IN S_CALDAY ."),
          QStringLiteral("REPORT TEXT__BIC_AZSALES00 NO STANDARD PAGE HEADING LINE-SIZE 1023.")},
         {QStringLiteral("\" Selection : Document number"), QStringLiteral("\" Selection : Record count"),
          QStringLiteral("\" Selection : Exchange rate")}},
        {"placeholders filled for a SAP Report",
         ProgramKind::TextFileFtp,
         QStringLiteral("SAP Report"),
         QStringLiteral("VBAK"),
         &vbak,
         QStringLiteral("VBELN"),
         QStringLiteral("VBELN"),
         {QStringLiteral("* P_FILE 'OUTBOUND_VBAK' P_EXT 'csv' P_DWL 'X' P_FAPPS ''")},
         {QStringLiteral("\"QOR Selection")}},
        {"placeholders kept for an Outbound program",
         ProgramKind::TextFileFtp,
         QStringLiteral("Outbound"),
         QStringLiteral("VBAK"),
         &vbak,
         QStringLiteral("VBELN"),
         QStringLiteral("VBELN"),
         {QStringLiteral("* P_FILE '[FILENAME]' P_EXT '[P_EXT]' P_DWL '[P_DWL]' P_FAPPS '[P_FAPPS]'"),
          QStringLiteral("\"QOR Selection")},
         {}},
        {"SELECT INTO without select options; a name ending in AND stays whole",
         ProgramKind::DisplayOutput,
         QStringLiteral("SAP Report"),
         QStringLiteral("ZLAND"),
         &sized,
         QString(),
         QStringLiteral("BELNR"),
         {QStringLiteral("    FROM ZLAND.")},
         {}},
    };
    // Each case generates afresh. ok() is asserted so a message-only result stops there, while
    // present and absent use EXPECT so that every missing line of a case is listed.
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
    // /BIC/X contains a slash and N is of type I, so neither field gets a select-option. The QOR
    // selection then shrinks to the max-rows block with its default of 50.
    const GeneratedCode code = generateFragment(
        Fragment::QorSelection, input(QStringLiteral("T"), QStringLiteral("QOR Report"),
                                      fields({QStringLiteral("/BIC/X:C:3"), QStringLiteral("N:I:4")}),
                                      QStringLiteral("/BIC/X,N"), QStringLiteral("N")));
    // A comment rule of 70 characters: a double quote, 68 dashes and an asterisk.
    const QString rule = u'"' + QString(68, u'-') + u'*';
    EXPECT_EQ(
        code.lines,
        (QStringList{rule, QStringLiteral("\"QOR Selection"), rule, QStringLiteral("\" Selection : Max Rows"),
                     QStringLiteral("  P_MAXR = '[P_MAXR]'."), QStringLiteral("  IF P_MAXR IS INITIAL."),
                     QStringLiteral("    P_MAXR = '50'."), QStringLiteral("  ENDIF."), rule, QString()}));
}

TEST(GeneratorEdgeCases, ProgramsDeclareTheOutputsInGridOrderOnceWhateverTheList)
{
    // The SELECT fills the columns in grid order, so the line type must follow it too.
    const GeneratedCode code = generateProgram(
        ProgramKind::Json,
        input(QStringLiteral("T"), QStringLiteral("QOR Report"),
              fields({QStringLiteral("A:C:1"), QStringLiteral("B:C:1"), QStringLiteral("C:C:1")}), QString(),
              QStringLiteral("C, b,A,c,,")),
        stubLibraries());
    // Programs match list entries to grid fields ignoring case and surrounding blanks, and use
    // each field once. TY_T therefore lists A, B and C in grid order although the list starts with
    // C and repeats it as c.
    const qsizetype types = code.lines.indexOf(QStringLiteral("TYPES : BEGIN OF TY_T,"));
    ASSERT_GE(types, 0);
    EXPECT_EQ(code.lines.mid(types + 1, 4),
              (QStringList{QStringLiteral("          A TYPE T-A,"), QStringLiteral("          B TYPE T-B,"),
                           QStringLiteral("          C TYPE T-C,"), QStringLiteral("        END OF TY_T.")}));
    // The SELECT names the same three columns in the same order, one per line, so the selected
    // columns line up with TY_T.
    EXPECT_EQ(code.lines.mid(code.lines.indexOf(QStringLiteral("    SELECT ")) + 1, 3),
              (QStringList{QStringLiteral("      A"), QStringLiteral("      B"), QStringLiteral("      C")}));

    // The fragment keeps the list's order, without the repeat and the blank lines.
    EXPECT_EQ(generateFragment(Fragment::Types, input(QStringLiteral("T"), QStringLiteral("QOR Report"), {},
                                                      QString(), QStringLiteral("C, b,A,c,,")))
                  .lines.mid(1, 3),
              (QStringList{QStringLiteral("          C TYPE T-C,"), QStringLiteral("          b TYPE T-b,"),
                           QStringLiteral("          A TYPE T-A,")}));
}

TEST(GeneratorEdgeCases, FailedLibraryDownloadLeavesAnEmptyLine)
{
    // An empty LibraryTexts means no library text is found. Generation still succeeds, and the
    // library's place holds an empty line.
    const GeneratedCode code =
        generateProgram(ProgramKind::AlvGrid,
                        input(QStringLiteral("T"), QStringLiteral("SAP Report"),
                              fields({QStringLiteral("A:C:1")}), QString(), QStringLiteral("A")),
                        {});
    // ENDFORM, the two blank lines before the library, and the library's place.
    ASSERT_GE(code.lines.size(), 4);
    // The last four lines are ENDFORM, the two blank separator lines and the empty library slot.
    EXPECT_EQ(code.lines.mid(code.lines.size() - 4),
              (QStringList{QStringLiteral("ENDFORM."), QString(), QString(), QString()}));
}

// --- messages, logs and buttons --------------------------------------------------------------

TEST(GeneratorMessages, MissingInputIsAMessageAndNothingElse)
{
    // WRBTR has the length "x". Programs that compute widths reject it with the integer message,
    // while the ALV grid accepts it, as the check after the loop shows.
    const FieldTable table = fields({QStringLiteral("BELNR:C:10"), QStringLiteral("WRBTR:P:x")});
    struct Case
    {
        Kind kind;
        QString structure;
        QString selectOptions;
        QString outputFields;
        QString message;
    };
    // The messages are exact texts, so their spaces, quotes and exclamation marks are pinned.
    const QString outputs = QStringLiteral("Please select \"Output Fields\" !");
    const QString selectOptions = QStringLiteral("Please select \"Select Options\" !");
    // No outputs, a single blank, or only names missing from the grid all give the outputs
    // message. An empty structure name comes before any other check. SELECT INTO checks select
    // options before outputs, while programs need no select options.
    const Case cases[] = {
        {Fragment::Types, QStringLiteral("T"), QStringLiteral("BELNR"), QString(), outputs},
        {Fragment::ItabOccurs, QStringLiteral("T"), QStringLiteral("BELNR"), QStringLiteral(" "), outputs},
        {Fragment::SelectionScreen, QStringLiteral("T"), QString(), QStringLiteral("BELNR"), selectOptions},
        {Fragment::SelectInto, QStringLiteral("T"), QString(), QString(), selectOptions},
        {Fragment::SelectInto, QStringLiteral("T"), QStringLiteral("BELNR"), QString(), outputs},
        {Fragment::SelectInto, QStringLiteral("T"), QStringLiteral("BELNR"), QStringLiteral("NOT_IN_GRID"),
         outputs},
        {Fragment::Types, QString(), QString(), QStringLiteral("BELNR"), QStringLiteral("Structure Empty !")},
        {ProgramKind::AlvGrid, QString(), QString(), QStringLiteral("BELNR"),
         QStringLiteral("Structure Empty !")},
        {ProgramKind::AlvGrid, QStringLiteral("T"), QString(), QString(), outputs},
        {ProgramKind::TextFileFtp, QStringLiteral("T"), QStringLiteral("BELNR"),
         QStringLiteral("NOT_IN_GRID"), outputs},
        {ProgramKind::DisplayOutput, QStringLiteral("T"), QString(), QStringLiteral("BELNR,WRBTR"),
         QStringLiteral("'x' is not a valid integer value")},
        {ProgramKind::Html, QStringLiteral("T"), QString(), QStringLiteral("WRBTR"),
         QStringLiteral("'x' is not a valid integer value")},
        {ProgramKind::Json, QStringLiteral("T"), QString(), QStringLiteral("WRBTR"),
         QStringLiteral("'x' is not a valid integer value")},
        {ProgramKind::TextFileFtp, QStringLiteral("T"), QString(), QStringLiteral("WRBTR"),
         QStringLiteral("'x' is not a valid integer value")},
    };
    // A failed call leaves both lines and log empty, so neither a partial program nor a START log
    // entry gets out.
    for (const Case &c : cases) {
        const GeneratedCode code = generate(
            c.kind, input(c.structure, QStringLiteral("SAP Report"), table, c.selectOptions, c.outputFields));
        EXPECT_EQ(code.message, c.message) << qPrintable(c.outputFields);
        EXPECT_TRUE(code.lines.isEmpty());
        EXPECT_TRUE(code.log.isEmpty());
    }
    // The ALV grid reads no length.
    EXPECT_TRUE(generate(ProgramKind::AlvGrid, input(QStringLiteral("T"), QStringLiteral("SAP Report"), table,
                                                     QString(), QStringLiteral("WRBTR")))
                    .ok());
}

TEST(GeneratorMessages, LogTextsInTheOrderOfGeneration)
{
    // A fragment logs a single Generate line. A program logs START, one Generate line per section
    // in generation order, then FINISHED.
    const FieldTable table = fields({QStringLiteral("BELNR:C:10")});
    EXPECT_EQ(generate(Fragment::ItabOccurs, input(QStringLiteral("T"), QStringLiteral("SAP Report"), table,
                                                   QString(), QStringLiteral("BELNR")))
                  .log,
              (QStringList{QStringLiteral("[SAP Code Generator] : Generate \"ITAB OCCURS\" T")}));
    EXPECT_EQ(generate(ProgramKind::AlvGrid, input(QStringLiteral("T"), QStringLiteral("SAP Report"), table,
                                                   QString(), QStringLiteral("BELNR")))
                  .log,
              (QStringList{QStringLiteral("[SAP Code Generator] : START GENERATE \"ALV REPORT\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"TYPES\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"SELECTION SCREEN\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"SELECT INTO\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"OUTPUT\" T"),
                           QStringLiteral("[SAP Code Generator] : FINISHED GENERATE \"ALV REPORT\" T")}));
    // An Outbound text file program adds a QOR Selection step between the selection screen and
    // SELECT INTO. Its heading names the kind "Delimiter TEXT".
    EXPECT_EQ(generate(ProgramKind::TextFileFtp, input(QStringLiteral("T"), QStringLiteral("Outbound"), table,
                                                       QString(), QStringLiteral("BELNR")))
                  .log,
              (QStringList{QStringLiteral("[SAP Code Generator] : START GENERATE \"Delimiter TEXT\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"TYPES\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"SELECTION SCREEN\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"QOR Selection\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"SELECT INTO\" T"),
                           QStringLiteral("[SAP Code Generator] : Generate \"ETL Data\" T"),
                           QStringLiteral("[SAP Code Generator] : FINISHED GENERATE \"Delimiter TEXT\" T")}));
    const QStringList display =
        generate(ProgramKind::DisplayOutput, input(QStringLiteral("T"), QStringLiteral("SAP Report"), table,
                                                   QString(), QStringLiteral("BELNR")))
            .log;
    // Display Output names its output step WRITE, and its heading "SAP Display Output".
    EXPECT_TRUE(display.contains(QStringLiteral("[SAP Code Generator] : Generate \"WRITE\" T")));
    EXPECT_EQ(display.first(),
              QStringLiteral("[SAP Code Generator] : START GENERATE \"SAP Display Output\" T"));
}

TEST(GeneratorButtons, ProgramsOfferedByProgramType)
{
    // Collects the button captions in the order offeredPrograms returns them.
    auto captions = [](const QString &type) {
        QStringList list;
        for (const ProgramButton &b : offeredPrograms(type))
            list << b.caption;
        return list;
    };
    // An unknown type such as Inbound gets no buttons. The QOR Report "Text Base" button is the
    // Display Output kind under another caption.
    EXPECT_EQ(captions(QStringLiteral("SAP Report")),
              (QStringList{QStringLiteral("Text File + FTP"), QStringLiteral("ALV Grid"),
                           QStringLiteral("Display Output")}));
    EXPECT_EQ(captions(QStringLiteral("QOR Report")),
              (QStringList{QStringLiteral("Text Base"), QStringLiteral("JSON"), QStringLiteral("HTML")}));
    EXPECT_EQ(captions(QStringLiteral("Outbound")), (QStringList{QStringLiteral("Text File + FTP")}));
    EXPECT_TRUE(captions(QStringLiteral("Inbound")).isEmpty());
    EXPECT_EQ(offeredPrograms(QStringLiteral("QOR Report")).first().kind, ProgramKind::DisplayOutput);
    // The library files come back in this fixed order. HTML appends no library, so its list is
    // empty.
    EXPECT_EQ(libraryFiles(ProgramKind::TextFileFtp),
              (QStringList{QStringLiteral("sap_lib_SelectOptionsGlobal01.src"),
                           QStringLiteral("sap_lib_common.src"), QStringLiteral("sap_lib_ftp.src")}));
    EXPECT_TRUE(libraryFiles(ProgramKind::Html).isEmpty());
}

// --- the library texts the programs append ---------------------------------------------------

QSet<QString> matches(const QString &text, const QString &pattern)
{
    QSet<QString> found;
    // MultilineOption lets ^ match at every line start, which the FORM pattern needs. Group 1 is
    // upper-cased, so the same ABAP name in different case counts once.
    auto it = QRegularExpression(pattern, QRegularExpression::MultilineOption).globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(1).toUpper());
    return found;
}

// Names declared by PARAMETERS statements: the first word of every part between commas.
QSet<QString> declaredParameters(const QString &text)
{
    QSet<QString> names;
    // Takes everything after PARAMETERS, with an optional colon for the chained form, up to the
    // statement's period. Each comma part yields the text before its first blank or bracket:
    // "P_DELM TYPE C" gives P_DELM.
    auto it = QRegularExpression(QStringLiteral("^PARAMETERS\\b\\s*:?([^.]*)\\."),
                                 QRegularExpression::MultilineOption)
                  .globalMatch(text);
    while (it.hasNext())
        for (const QString &part : it.next().captured(1).split(u','))
            names.insert(
                part.trimmed().section(QRegularExpression(QStringLiteral("[\\s(]")), 0, 0).toUpper());
    return names;
}

TEST(GeneratorLibraries, ProgramsFindEveryRoutineAndParameterTheyUse)
{
    // These are the library files from data/lib, not the fixture texts, so a routine or parameter
    // absent from them fails here.
    const LibraryTexts shipped = libraries(QStringLiteral(KIVO_SOURCE_DIR "/data/lib"));
    const FieldTable vbak = fixture(QStringLiteral("VBAK.txt"));
    // Both kinds that append libraries, each built for a SAP Report and for an Outbound type,
    // which makes four programs.
    for (const ProgramKind kind : {ProgramKind::AlvGrid, ProgramKind::TextFileFtp}) {
        for (const QString &type : {QStringLiteral("SAP Report"), QStringLiteral("Outbound")}) {
            const GeneratedCode code =
                generateProgram(kind,
                                input(QStringLiteral("VBAK"), type, vbak, QStringLiteral("VBELN,ERDAT"),
                                      QStringLiteral("VBELN,ERDAT,NETWR,WAERK,BSTNK")),
                                shipped);
            const QString text = code.lines.join(u'\n');
            // Every FM_ routine called by PERFORM needs a FORM at a line start. Passing a set to
            // contains checks all of them at once, and the message lists the ones not found.
            const QSet<QString> performed = matches(text, QStringLiteral("PERFORM\\s+(FM_\\w+)"));
            const QSet<QString> defined = matches(text, QStringLiteral("^FORM\\s+(FM_\\w+)"));
            EXPECT_TRUE(defined.contains(performed))
                << qPrintable(type) << ": missing forms "
                << qPrintable(QStringList((performed - defined).values()).join(u' '));
            // Any word starting with P_ counts as used, including inside a placeholder such as
            // [P_MAXR]. Each must be declared by some PARAMETERS statement.
            const QSet<QString> used = matches(text, QStringLiteral("\\b(P_\\w+)"));
            const QSet<QString> declared = declaredParameters(text);
            EXPECT_TRUE(declared.contains(used))
                << qPrintable(type) << ": undeclared "
                << qPrintable(QStringList((used - declared).values()).join(u' '));
            if (kind == ProgramKind::TextFileFtp) {
                // The parameter library holds exactly the known placeholders; a SAP Report keeps none.
                const QSet<QString> placeholders =
                    matches(text, QStringLiteral("(\\[(?:P_\\w+|FILENAME)\\])"));
                const QSet<QString> known = {
                    QStringLiteral("[P_MAXR]"),   QStringLiteral("[P_DELM]"),  QStringLiteral("[FILENAME]"),
                    QStringLiteral("[P_EXT]"),    QStringLiteral("[P_DWL]"),   QStringLiteral("[P_FAPPS]"),
                    QStringLiteral("[P_FHOST]"),  QStringLiteral("[P_FUSER]"), QStringLiteral("[P_FPASS]"),
                    QStringLiteral("[P_FRDEST]"), QStringLiteral("[P_FDIR]")};
                EXPECT_EQ(placeholders, type == QStringLiteral("SAP Report") ? QSet<QString>{} : known);
            }
        }
    }
}

} // namespace
