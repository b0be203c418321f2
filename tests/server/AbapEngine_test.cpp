/*
 * Runs ABAP programs through SapHandler against a seeded demo system. The handler's sap_abap_exe
 * operation takes a token, a mode and the source lines and hands the run to a shared AbapEngine.
 * Suite setup seeds a temporary data folder, sets the engine's folders and limits, warms the
 * workers on the demo database and issues one token. Each test builds its request through exe and
 * reads the RESULT section of the reply. The tests cover output layout, database reads, function
 * modules and groups, the CHECK and PRETTY modes, error lines, the time, output and memory limits,
 * recovery from a killed worker and the workers' separation from files, network and program start.
 */
#include "server/demo/AbapDemo.h"
#include "server/sap/AbapEngine.h"
#include "server/sap/ProgramStore.h"
#include "server/sap/SapHandler.h"

#include "src/format/Sections.h"

#include <QDir>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sqlite3.h>
#include <thread>

namespace {

using namespace kivo::server;
using kivo::format::readSection;
using kivo::format::splitLines;

// One demo system (DEM) with its engine workers for the whole suite: starting Node and loading
// the system's dictionary is what a resident worker saves, so the tests share them too.
class AbapEngineTest : public ::testing::Test
{
protected:
    // s_data is created with new and deleted last in teardown. The handler is deleted first and
    // the engine released next, because both point into the data folder.
    static void SetUpTestSuite()
    {
        s_data = new QTemporaryDir;
        // An empty returned text means success; availabilityProblem and warmUp below follow the
        // same convention.
        ASSERT_EQ(seedAbapDemo(QStringLiteral(KIVO_SOURCE_DIR "/data"), s_data->path()), QString());
        AbapEngineOptions options;
        options.engineFolder = QStringLiteral(KIVO_SOURCE_DIR "/server/abap-engine");
        // Programs may open files only under the scratch folder; the failure test expects the text
        // "outside the scratch folder" for any other path.
        options.scratchFolder = s_data->filePath(QStringLiteral("sap/scratch"));
        options.readableFolders = {s_data->filePath(QStringLiteral("sap/db")),
                                   s_data->filePath(QStringLiteral("sap/programs"))};
        // An endless DO loop ends at this limit with "(time limit)" in the reply.
        options.timeout = std::chrono::milliseconds(4000);
        // The memory-hog case doubles a 10-character string 17 times, reaching 1,310,720
        // characters, and then appends copies of it without end until this limit stops the run.
        options.memoryMegabytes = 192;
        // The huge-output case writes 100000 lines of 23 characters each, about 2.3 million
        // characters, far beyond this cap.
        options.maxOutputCharacters = 200000;
        s_engine = std::make_shared<AbapEngine>(options);
        ASSERT_EQ(AbapEngine::availabilityProblem(options), QString());
        // The workers are warmed on DEM's database, so the tests do not pay for loading that
        // system's dictionary.
        ASSERT_EQ(s_engine->warmUp({database()}), QString());
        // One registry issues the token that exe sends as its first payload line; the handler gets
        // the same registry, so it accepts that token.
        s_tokens = std::make_shared<SapTokenRegistry>();
        s_token =
            s_tokens->issue({QStringLiteral("dev@example.com"), QStringLiteral("DEMO"), QStringLiteral("DEM"),
                             QStringLiteral("100"), QStringLiteral("DEVELOPER")});
        // The handler gets the systems folder, the shared token registry, an empty third argument
        // and AbapServices holding the engine and the sap folder.
        s_handler = new SapHandler(s_data->filePath(QStringLiteral("sap/systems")), s_tokens, {},
                                   AbapServices{s_engine, s_data->filePath(QStringLiteral("sap"))});
    }
    static void TearDownTestSuite()
    {
        delete s_handler;
        s_engine.reset();
        delete s_data;
    }

    static QString database() { return s_data->filePath(QStringLiteral("sap/db/DEM.db")); }

    // Builds the request the workbench sends: the token, a fixed program name, the mode, a
    // REALTIME field, name and third (each "-" by default), a fixed temporary name and "-",
    // followed by the source split on CRLF. Line numbers in replies count from the first source
    // line, as the failure cases expect.
    static QString exe(const QString &mode, const QString &source, const QString &name = QStringLiteral("-"),
                       const QString &third = QStringLiteral("-"))
    {
        OperationRequest r;
        r.operation = QStringLiteral("sap_abap_exe");
        r.accountEmail = QStringLiteral("dev@example.com");
        r.accountClient = QStringLiteral("DEMO");
        r.payloadLines = QStringList{s_token, QStringLiteral("ZQOR_CORE"), mode,  QStringLiteral("REALTIME"),
                                     name,    QStringLiteral("ZQORTMP"),   third, QStringLiteral("-")} +
                         source.split(QStringLiteral("\r\n"));
        return s_handler->handle(r);
    }
    static QStringList result(const QString &reply)
    {
        // Replies without a RESULT section give an empty list, which is what the failure tests
        // require.
        return splitLines(readSection(QStringLiteral("RESULT"), splitLines(reply)));
    }
    // The line number the workbench reads: the last eight characters of the reply.
    static int faultyLine(const QString &reply)
    {
        // Only a reply containing "Line = " yields a number: its last eight characters, trimmed,
        // are parsed, so a reply ending in "Line =        3" gives 3. Every other reply, or a tail
        // that does not parse, gives 0.
        const QString trimmed = reply.trimmed();
        return trimmed.contains(QStringLiteral("Line = ")) ? trimmed.right(8).trimmed().toInt() : 0;
    }
    // The inverse of the CRLF split in exe, so each element of the list is one source line.
    static QString program(const QStringList &lines) { return lines.join(QStringLiteral("\r\n")); }

    static QTemporaryDir *s_data;
    static std::shared_ptr<AbapEngine> s_engine;
    static std::shared_ptr<SapTokenRegistry> s_tokens;
    static QString s_token;
    static SapHandler *s_handler;
};

QTemporaryDir *AbapEngineTest::s_data = nullptr;
std::shared_ptr<AbapEngine> AbapEngineTest::s_engine;
std::shared_ptr<SapTokenRegistry> AbapEngineTest::s_tokens;
QString AbapEngineTest::s_token;
SapHandler *AbapEngineTest::s_handler = nullptr;

TEST_F(AbapEngineTest, RunAnswersTheWrittenLinesInAResultBlock)
{
    // Integers print right-aligned in 11 characters after a one-space gap, so "Line" and sy-index
    // 1 become "Line", eleven spaces and "1"; ULINE prints 50 dashes. In the row-limit case,
    // p_maxr comes out zero-padded to its length of 10 and p_code in upper case, padded to 4, so
    // "AB" is followed by 13 spaces before the right-aligned 2.
    const struct
    {
        const char *what;
        QStringList source;
        QStringList expected;
    } cases[] = {
        {"loop, items separated, integers right-aligned, ULINE",
         {QStringLiteral("REPORT zt."), QStringLiteral("DO 3 TIMES."),
          QStringLiteral("  WRITE: / 'Line', sy-index."), QStringLiteral("ENDDO."), QStringLiteral("ULINE.")},
         {QStringLiteral("Line           1"), QStringLiteral("Line           2"),
          QStringLiteral("Line           3"), QString(50, u'-')}},
        {"NO-GAP and a position",
         {QStringLiteral("REPORT zt."), QStringLiteral("WRITE: / 'a' NO-GAP, 'b', 'c'."),
          QStringLiteral("WRITE AT /5 'x'.")},
         {QStringLiteral("ab c"), QStringLiteral("    x")}},
        {"string template",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE string."),
          QStringLiteral("lv = |Sum { 2 + 3 } of { to_upper( 'abc' ) }|."), QStringLiteral("WRITE / lv.")},
         {QStringLiteral("Sum 5 of ABC")}},
        {"SELECT SINGLE with WHERE on a demo table",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE t001-butxt."),
          QStringLiteral("SELECT SINGLE butxt FROM t001 INTO lv WHERE bukrs = '1300'."),
          QStringLiteral("WRITE / lv.")},
         {QStringLiteral("KIVO Schweiz AG")}},
        {"SELECT INTO TABLE counts the German descriptions",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lt TYPE STANDARD TABLE OF makt."),
          QStringLiteral("DATA lv TYPE string."),
          QStringLiteral("SELECT * FROM makt INTO TABLE lt WHERE spras = 'D'."),
          QStringLiteral("lv = |{ lines( lt ) } rows|."), QStringLiteral("WRITE / lv.")},
         {QStringLiteral("300 rows")}},
        {"function module of the program store's function group, found and raising NOT_FOUND",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv_name TYPE kna1-name1."),
          QStringLiteral("DATA lv_kunnr TYPE kna1-kunnr VALUE '0000100001'."), QStringLiteral("DO 2 TIMES."),
          QStringLiteral("  CLEAR lv_name."),
          QStringLiteral("  CALL FUNCTION 'Z_KIVO_CUSTOMER_NAME' EXPORTING iv_kunnr = lv_kunnr"),
          QStringLiteral("    IMPORTING ev_name = lv_name EXCEPTIONS not_found = 1 OTHERS = 2."),
          QStringLiteral("  WRITE: / sy-subrc, lv_name."), QStringLiteral("  lv_kunnr = 'NONE'."),
          QStringLiteral("ENDDO.")},
         {QStringLiteral("          0 Sierra Systems S.A."), QStringLiteral("          1")}},
        {"a parameter with a length as the row limit",
         {QStringLiteral("REPORT zt."), QStringLiteral("PARAMETERS p_maxr TYPE n LENGTH 10 DEFAULT 2."),
          QStringLiteral("PARAMETERS p_code TYPE c LENGTH 4 DEFAULT 'ab'."),
          QStringLiteral("DATA lt TYPE STANDARD TABLE OF t001."),
          QStringLiteral("SELECT * FROM t001 INTO TABLE lt UP TO p_maxr ROWS."),
          QStringLiteral("WRITE: / p_maxr, p_code, lines( lt ).")},
         {QStringLiteral("0000000002 AB             2")}},
        {"FORM parameters written in upper case",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE c LENGTH 3 VALUE 'abc'."),
          QStringLiteral("PERFORM fm_show USING lv CHANGING lv."), QStringLiteral("WRITE / lv."),
          QStringLiteral("FORM FM_SHOW USING FU_TEXT TYPE C CHANGING Cv_Out TYPE C."),
          QStringLiteral("  WRITE / FU_TEXT."), QStringLiteral("  Cv_Out = 'xyz'."),
          QStringLiteral("ENDFORM.")},
         {QStringLiteral("abc"), QStringLiteral("xyz")}},
        {"nothing written", {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i.")}, {}},
    };
    // Each case must reply without any "Error" text and with exactly the expected RESULT lines;
    // "nothing written" expects an empty list.
    for (const auto &c : cases) {
        const QString reply = exe(QStringLiteral("RUN"), program(c.source));
        EXPECT_FALSE(reply.contains(QStringLiteral("Error"))) << c.what << ": " << reply.toStdString();
        EXPECT_EQ(result(reply), c.expected) << c.what << ": " << reply.toStdString();
    }
}

TEST_F(AbapEngineTest, StructureProgramAnswersEveryFieldOfEveryDemoTable)
{
    QString source;
    {
        // The structure program is read from the shipped data folder, and its [TABLENAME]
        // placeholder is replaced for each run.
        QFile file(QStringLiteral(KIVO_SOURCE_DIR "/data/public/sap/source/CORE_GET_STRUCTURE.abap"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        source = QString::fromUtf8(file.readAll());
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(database().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    // Grouping dd03l by table name gives each demo table with its field count, so each run must
    // answer one header line plus one line per field.
    sqlite3_prepare_v2(db, "SELECT tabname, count(*) FROM dd03l GROUP BY tabname", -1, &s, nullptr);
    int tables = 0;
    while (sqlite3_step(s) == SQLITE_ROW) {
        const QString table =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))).trimmed();
        const int fields = sqlite3_column_int(s, 1);
        const QStringList lines = result(exe(
            QStringLiteral("RUN"), QString(source).replace(QStringLiteral("[TABLENAME]"), table.toLower())));
        ASSERT_EQ(lines.size(), fields + 1) << table.toStdString();
        for (const QString &line : lines.mid(1)) {
            // Every field line has exactly 11 semicolons, as in the VBAP lines below, and no space
            // before any separator, so every value comes out trimmed.
            EXPECT_EQ(line.count(u';'), 11) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral(" ;"))) << line.toStdString();
        }
        ++tables;
    }
    // The statement is finalized and the database closed only after all runs; the connection is
    // read-only, so the engine's readers are not blocked.
    sqlite3_finalize(s);
    sqlite3_close(db);
    // At least ten tables, so an empty or unreadable dd03l cannot pass unnoticed.
    EXPECT_GE(tables, 10);

    // A currency field names its currency field; key fields are flagged; lengths are plain numbers.
    const QStringList vbap =
        result(exe(QStringLiteral("RUN"),
                   QString(source).replace(QStringLiteral("[TABLENAME]"), QStringLiteral("VBAP"))));
    EXPECT_TRUE(vbap.contains(QStringLiteral("2;X;VBELN;VBELN;Sales Document;C;10;VBAK;CHAR;;;")));
    EXPECT_TRUE(vbap.contains(QStringLiteral(
        "8;;NETWR;WERTV8;Net value of the order item in document currency;P;15;;CURR;VBAP;WAERK;")));
    // An unknown table still gets an answer, carrying "Error Code :" instead of field lines.
    const QString missing = exe(QStringLiteral("RUN"), QString(source).replace(QStringLiteral("[TABLENAME]"),
                                                                               QStringLiteral("ZNOPE")));
    EXPECT_TRUE(missing.contains(QStringLiteral("Error Code :"))) << missing.toStdString();
}

TEST_F(AbapEngineTest, FunctionModuleProgramAnswersTheInterfaceOfStoredAndStandardModules)
{
    QString source;
    {
        QFile file(QStringLiteral(KIVO_SOURCE_DIR "/data/public/sap/source/CORE_GET_FUNCTION_MODULE.abap"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        source = QString::fromUtf8(file.readAll());
    }
    // The header line that every answer of the function-module program starts with.
    const QString header = QStringLiteral("Kind;Parameter;Type;Optional;Default;Description;");
    const struct
    {
        const char *name;
        QStringList expected;
    } cases[] = {
        // From the program store's function group: the interface comes from the module's comment block.
        {"z_kivo_customer_name",
         {header, QStringLiteral("IMPORTING;IV_KUNNR;KNA1-KUNNR;;;;"),
          QStringLiteral("EXPORTING;EV_NAME;KNA1-NAME1;;;;"), QStringLiteral("EXCEPTIONS;NOT_FOUND;;;;;")}},
        {"DDIF_FIELDINFO_GET",
         {header, QStringLiteral("IMPORTING;TABNAME;DDOBJNAME;;;;"),
          QStringLiteral("IMPORTING;FIELDNAME;DFIES-FIELDNAME;X;;;"),
          QStringLiteral("IMPORTING;LANGU;SY-LANGU;X;;;"), QStringLiteral("EXPORTING;X030L_WA;;;;;"),
          QStringLiteral("TABLES;DFIES_TAB;DFIES;X;;;"), QStringLiteral("EXCEPTIONS;NOT_FOUND;;;;;"),
          QStringLiteral("EXCEPTIONS;INTERNAL_ERROR;;;;;")}},
    };
    for (const auto &c : cases) {
        // The lower-case z_kivo_customer_name must still find the stored module.
        const QString reply = exe(QStringLiteral("RUN"), QString(source).replace(QStringLiteral("[FUNCNAME]"),
                                                                                 QLatin1String(c.name)));
        EXPECT_EQ(result(reply), c.expected) << c.name << ": " << reply.toStdString();
    }
    const QStringList missing =
        result(exe(QStringLiteral("RUN"),
                   QString(source).replace(QStringLiteral("[FUNCNAME]"), QStringLiteral("Z_NOPE"))));
    // An unknown module answers exactly one RESULT line, an error naming that module.
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].startsWith(QStringLiteral("Error Code : function module Z_NOPE")))
        << missing[0].toStdString();
}

// A function group stored after the workers started: its global data and its interface (optional,
// default, TABLES) are what a run and FUNCTION_IMPORT_DOKU see; a group that does not compile says so.
TEST_F(AbapEngineTest, FunctionGroupsOfTheProgramStoreRunAndDescribeThemselves)
{
    // The store is opened on DEM's program database directly after the workers were warmed, so the
    // runs below show that groups stored later are still found.
    const ProgramStore store(s_data->filePath(QStringLiteral("sap/programs/DEM.db")));
    // Builds a transfer text for group name: SAPL<name> includes its TOP and UXX includes, UXX
    // includes U01, and each source line is prefixed with the include it belongs to. A program
    // attribute line and one function Z_<name> in include L<name>U01 follow.
    const auto group = [](const QString &name, const QStringList &top, const QStringList &module) {
        QStringList text{QStringLiteral("[SOURCE_CODE]"), QStringLiteral("SAPL%1;INCLUDE l%1top.").arg(name),
                         QStringLiteral("SAPL%1;INCLUDE l%1uxx.").arg(name),
                         QStringLiteral("L%1UXX;INCLUDE l%1u01.").arg(name)};
        for (const QString &line : top)
            text << QStringLiteral("L%1TOP;").arg(name) + line;
        for (const QString &line : module)
            text << QStringLiteral("L%1U01;").arg(name) + line;
        text << QStringLiteral("[END-SOURCE_CODE]") << QStringLiteral("[SOURCE_ATTRIBUTE]")
             << QStringLiteral("SAPL%1;A;;;;;;;;F;;;DEVELOPER;20250101;DEVELOPER;20250101;").arg(name)
             << QStringLiteral("[END-SOURCE_ATTRIBUTE]") << QStringLiteral("[FUNCTIONS]")
             << QStringLiteral("Z_%1;L%1U01;Test module").arg(name) << QStringLiteral("[END-FUNCTIONS]");
        return ProgramObject::fromTransferText(text.join(QStringLiteral("\r\n")));
    };
    // ZTEST keeps a global counter in its TOP include. Its comment-block interface has a DEFAULT,
    // an OPTIONAL reference, an export, an OPTIONAL TABLES parameter and one exception. An empty
    // reply from write means success.
    ASSERT_EQ(
        store.write(
            group(QStringLiteral("ZTEST"),
                  {QStringLiteral("FUNCTION-POOL ztest."), QStringLiteral("DATA gv_calls TYPE i.")},
                  {QStringLiteral("FUNCTION z_ztest."), QStringLiteral("*\"  IMPORTING"),
                   QStringLiteral("*\"     VALUE(IV_MODE) TYPE  C DEFAULT 'A'"),
                   QStringLiteral("*\"     REFERENCE(IV_LIMIT) TYPE  I OPTIONAL"),
                   QStringLiteral("*\"  EXPORTING"), QStringLiteral("*\"     VALUE(EV_CALLS) TYPE  I"),
                   QStringLiteral("*\"  TABLES"), QStringLiteral("*\"      T_ROWS STRUCTURE  T001 OPTIONAL"),
                   QStringLiteral("*\"  EXCEPTIONS"), QStringLiteral("*\"      EMPTY"),
                   QStringLiteral("  gv_calls = gv_calls + 1."), QStringLiteral("  ev_calls = gv_calls."),
                   QStringLiteral("ENDFUNCTION.")}),
            ProgramStore::Write::Replace),
        QString());
    // ZBROKEN assigns to a variable that is never declared, so the group cannot compile.
    ASSERT_EQ(store.write(group(QStringLiteral("ZBROKEN"), {QStringLiteral("FUNCTION-POOL zbroken.")},
                                {QStringLiteral("FUNCTION z_zbroken."), QStringLiteral("  lv_unknown = 1."),
                                 QStringLiteral("ENDFUNCTION.")}),
                          ProgramStore::Write::Replace),
              QString());

    // Two calls in one run answer 2, so the group's global gv_calls keeps its value from one call
    // to the next within a run.
    EXPECT_EQ(result(exe(QStringLiteral("RUN"),
                         program({QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."),
                                  QStringLiteral("CALL FUNCTION 'Z_ZTEST' IMPORTING ev_calls = lv."),
                                  QStringLiteral("CALL FUNCTION 'Z_ZTEST' IMPORTING ev_calls = lv."),
                                  QStringLiteral("WRITE / lv.")}))),
              QStringList{QStringLiteral("          2")});

    QFile file(QStringLiteral(KIVO_SOURCE_DIR "/data/public/sap/source/CORE_GET_FUNCTION_MODULE.abap"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString describe =
        QString::fromUtf8(file.readAll()).replace(QStringLiteral("[FUNCNAME]"), QStringLiteral("Z_ZTEST"));
    // A parameter with DEFAULT is reported optional, with its default 'A'; STRUCTURE T001 gives
    // the type T001.
    EXPECT_EQ(
        result(exe(QStringLiteral("RUN"), describe)),
        (QStringList{QStringLiteral("Kind;Parameter;Type;Optional;Default;Description;"),
                     QStringLiteral("IMPORTING;IV_MODE;C;X;'A';;"),
                     QStringLiteral("IMPORTING;IV_LIMIT;I;X;;;"), QStringLiteral("EXPORTING;EV_CALLS;I;;;;"),
                     QStringLiteral("TABLES;T_ROWS;T001;X;;;"), QStringLiteral("EXCEPTIONS;EMPTY;;;;;")}));

    // Calling into the broken group fails the whole run, and the error names the failing include
    // LZBROKENU01.
    const QString broken =
        exe(QStringLiteral("RUN"),
            program({QStringLiteral("REPORT zt."), QStringLiteral("CALL FUNCTION 'Z_ZBROKEN'.")}));
    EXPECT_TRUE(broken.startsWith(QStringLiteral("Error : function group ZBROKEN cannot run: ")))
        << broken.toStdString();
    EXPECT_TRUE(broken.contains(QStringLiteral("LZBROKENU01"))) << broken.toStdString();
}

TEST_F(AbapEngineTest, FailuresAnswerErrorWithTheLineWhenKnown)
{
    // The expected line is 0 where the failure arises at run time or before any source is read:
    // division by zero, a module the system lacks, a file outside the scratch folder and an
    // unknown mode. The blank second line in the run case shows that empty lines count toward the
    // line number.
    const struct
    {
        const char *what;
        QString mode;
        QStringList source;
        QString expected;
        int line;
    } cases[] = {
        {"unknown variable",
         QStringLiteral("CHECK"),
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv_a TYPE i."), QStringLiteral("lv_a = 1."),
          QStringLiteral("lv_b = 2.")},
         QStringLiteral("\"lv_b\" not found"),
         4},
        {"unknown variable on run",
         QStringLiteral("RUN"),
         {QStringLiteral("REPORT zt."), QString(), QStringLiteral("WRITE lv_x.")},
         QStringLiteral("syntax error"),
         3},
        {"statement without period",
         QStringLiteral("CHECK"),
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."), QStringLiteral("lv = 1"),
          QStringLiteral("WRITE lv.")},
         QStringLiteral("Error"),
         3},
        {"division by zero",
         QStringLiteral("RUN"),
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."), QStringLiteral("lv = 1 / lv.")},
         QStringLiteral("CX_SY_ZERODIVIDE"),
         0},
        {"a standard GUI function",
         QStringLiteral("RUN"),
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lt TYPE STANDARD TABLE OF t001."),
          QStringLiteral(
              "CALL FUNCTION 'REUSE_ALV_GRID_DISPLAY' TABLES t_outtab = lt EXCEPTIONS OTHERS = 1.")},
         QStringLiteral("REUSE_ALV_GRID_DISPLAY is not available in the simulated system"),
         0},
        {"a kernel escape",
         QStringLiteral("RUN"),
         {QStringLiteral("REPORT zt."), QStringLiteral("WRITE '@KERNEL console.log(1);'.")},
         QStringLiteral("not supported"),
         2},
        {"a file outside the scratch folder",
         QStringLiteral("RUN"),
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE string."),
          QStringLiteral("OPEN DATASET '/etc/passwd' FOR INPUT IN TEXT MODE ENCODING DEFAULT."),
          QStringLiteral("READ DATASET '/etc/passwd' INTO lv."), QStringLiteral("WRITE lv.")},
         QStringLiteral("outside the scratch folder"),
         0},
        {"unknown mode",
         QStringLiteral("DEBUG"),
         {QStringLiteral("REPORT zt.")},
         QStringLiteral("not supported"),
         0},
    };
    for (const auto &c : cases) {
        const QString reply = exe(c.mode, program(c.source));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : "))) << c.what << ": " << reply.toStdString();
        EXPECT_TRUE(reply.contains(c.expected)) << c.what << ": " << reply.toStdString();
        EXPECT_EQ(faultyLine(reply), c.line) << c.what << ": " << reply.toStdString();
        // A failed run never carries a RESULT block as well.
        EXPECT_TRUE(result(reply).isEmpty()) << c.what;
    }
}

TEST_F(AbapEngineTest, CheckListsEveryFindingBeforeTheLineAndIsQuietWhenClean)
{
    const QString reply =
        exe(QStringLiteral("CHECK"), program({QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."),
                                              QStringLiteral("lv = lv_x."), QStringLiteral("WRITE lv."),
                                              QStringLiteral("lv = lv_y.")}));
    const QStringList lines = splitLines(reply);
    EXPECT_EQ(faultyLine(reply), 3);
    EXPECT_TRUE(lines.last().startsWith(QStringLiteral("Line = ")));
    // The findings come in a DIAGNOSTICS section, and each one starts with its line number; its
    // third field is the severity.
    const QStringList findings = splitLines(readSection(QStringLiteral("DIAGNOSTICS"), lines));
    ASSERT_GE(findings.size(), 1) << reply.toStdString();
    EXPECT_TRUE(findings[0].startsWith(QStringLiteral("3;"))) << findings[0].toStdString();
    EXPECT_EQ(findings[0].split(u';').value(2), QStringLiteral("Error"));

    // Classic syntax the generated reports use, and the dictionary's types, pass the check.
    const QString clean = exe(
        QStringLiteral("CHECK"),
        program(
            {QStringLiteral("REPORT zt."), QStringLiteral("TABLES : vbak."),
             QStringLiteral("TYPE-POOLS : slis."), QStringLiteral("DATA : BEGIN OF gi_vbak OCCURS 0,"),
             QStringLiteral("         vbeln LIKE vbak-vbeln,"), QStringLiteral("       END OF gi_vbak."),
             QStringLiteral("DATA gt_fc TYPE slis_t_fieldcat_alv."),
             QStringLiteral("SELECT-OPTIONS s_vbeln FOR vbak-vbeln."),
             QStringLiteral("PARAMETERS p_maxr TYPE i DEFAULT 50."), QStringLiteral("START-OF-SELECTION."),
             QStringLiteral(
                 "  SELECT vbeln INTO TABLE gi_vbak UP TO p_maxr ROWS FROM vbak WHERE vbeln IN s_vbeln."),
             QStringLiteral(
                 "  CALL METHOD cl_gui_frontend_services=>execute EXPORTING document = 'x' EXCEPTIONS OTHERS "
                 "= 1.")}));
    EXPECT_FALSE(clean.contains(QStringLiteral("Error"))) << clean.toStdString();
    EXPECT_FALSE(clean.contains(QStringLiteral("Line = "))) << clean.toStdString();
}

TEST_F(AbapEngineTest, PrettyPrintsWithUpperCaseKeywordsAndIndentation)
{
    const QString reply =
        exe(QStringLiteral("PRETTY"),
            program({QStringLiteral("report zt."), QStringLiteral("data lv type i."),
                     QStringLiteral("do 2 times."), QStringLiteral("write lv."), QStringLiteral("enddo.")}));
    // Keywords become upper case, names stay as written, and the body of DO is indented by two
    // spaces.
    EXPECT_EQ(result(reply), (QStringList{QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."),
                                          QStringLiteral("DO 2 TIMES."), QStringLiteral("  WRITE lv."),
                                          QStringLiteral("ENDDO.")}))
        << reply.toStdString();
}

TEST_F(AbapEngineTest, EachLimitAnswersItsErrorAndTheNextRunSucceeds)
{
    const struct
    {
        const char *what;
        QStringList source;
        QString expected;
    } cases[] = {
        {"endless loop",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lv TYPE i."), QStringLiteral("DO."),
          QStringLiteral("  lv = lv + 1."), QStringLiteral("ENDDO.")},
         QStringLiteral("(time limit)")},
        {"huge output",
         {QStringLiteral("REPORT zt."), QStringLiteral("DO 100000 TIMES."),
          QStringLiteral("  WRITE / 'output that never ends'."), QStringLiteral("ENDDO.")},
         QStringLiteral("(output limit)")},
        {"memory hog",
         {QStringLiteral("REPORT zt."), QStringLiteral("DATA lt TYPE STANDARD TABLE OF string."),
          QStringLiteral("DATA: lv TYPE string, lv2 TYPE string."), QStringLiteral("lv = 'memory hog'."),
          QStringLiteral("DO 17 TIMES."), QStringLiteral("  lv = lv && lv."), QStringLiteral("ENDDO."),
          QStringLiteral("DO."), QStringLiteral("  lv2 = lv."),
          QStringLiteral("  TRANSLATE lv2 TO UPPER CASE."), QStringLiteral("  APPEND lv2 TO lt."),
          QStringLiteral("ENDDO.")},
         QStringLiteral("(memory limit)")},
    };
    // After each limit is hit, a plain run must still succeed, so a limit never leaves the engine
    // unable to serve.
    const QString hello = program({QStringLiteral("REPORT zt."), QStringLiteral("WRITE 'still serving'.")});
    for (const auto &c : cases) {
        const QString reply = exe(QStringLiteral("RUN"), program(c.source));
        EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : "))) << c.what << ": " << reply.toStdString();
        EXPECT_TRUE(reply.contains(c.expected)) << c.what << ": " << reply.toStdString();
        EXPECT_EQ(result(exe(QStringLiteral("RUN"), hello)), QStringList{QStringLiteral("still serving")})
            << c.what;
    }
}

TEST_F(AbapEngineTest, AWorkerKilledMidRunAnswersAnErrorAndTheNextRequestSucceeds)
{
    QString reply;
    // The endless loop runs on its own thread, because exe blocks until the engine answers.
    std::thread run([&] {
        reply = exe(QStringLiteral("RUN"),
                    program({QStringLiteral("REPORT zt."), QStringLiteral("DO."), QStringLiteral("ENDDO.")}));
    });
    std::vector<long> busy;
    // Busy-polls until a worker reports itself busy with the run, and only then kills the first
    // busy process.
    while (busy.empty())
        busy = s_engine->busyWorkerProcesses();
    ::kill(pid_t(busy.front()), SIGKILL);
    // Without the kill, the run would end at the 4000 ms limit with a time-limit error instead of
    // the stopped-unexpectedly text.
    run.join();
    EXPECT_TRUE(reply.startsWith(QStringLiteral("Error : the ABAP engine stopped unexpectedly")))
        << reply.toStdString();
    // The next request is served by a working process, so the engine replaced or recovered the
    // killed worker.
    EXPECT_EQ(result(exe(QStringLiteral("RUN"),
                         program({QStringLiteral("REPORT zt."), QStringLiteral("WRITE 'again'.")}))),
              QStringList{QStringLiteral("again")});
}

TEST_F(AbapEngineTest, WorkersCannotReadTheDataFolderReachTheNetworkOrStartPrograms)
{
    // The file sits at the root of the data folder, which is not among readableFolders.
    const QString secret = s_data->filePath(QStringLiteral("accounts.txt"));
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("secret");
    file.close();
    // The probe operation is sent to the engine directly, asking a worker to read that path,
    // connect to a local port and start a program; each attempt reports its own result.
    const EngineReply reply =
        s_engine->call(QJsonObject{{QStringLiteral("id"), 1},
                                   {QStringLiteral("op"), QStringLiteral("probe")},
                                   {QStringLiteral("path"), secret},
                                   {QStringLiteral("host"), QStringLiteral("127.0.0.1")},
                                   {QStringLiteral("port"), 9}});
    // Failure::None means the probe itself completed; only the attempts inside it were refused.
    ASSERT_EQ(reply.failure, EngineReply::Failure::None);
    EXPECT_EQ(reply.body.value(QStringLiteral("read")).toString(), QStringLiteral("denied"));
    EXPECT_EQ(reply.body.value(QStringLiteral("spawn")).toString(), QStringLiteral("denied"));
    // Only "connected" is ruled out here, since without a namespace a local connection may fail in
    // other ways.
    EXPECT_NE(reply.body.value(QStringLiteral("connect")).toString(), QStringLiteral("connected"));
    const EngineSeparation separation = s_engine->separation();
    EXPECT_TRUE(separation.permissionModel);
    EXPECT_TRUE(separation.resourceLimits);
    // The namespace check runs only when the tests run as root, where the worker loses its network
    // entirely and connecting fails with ENETUNREACH.
    if (geteuid() == 0) {
        // As root the worker gets a network namespace of its own, where even loopback is down.
        EXPECT_TRUE(separation.networkNamespace);
        EXPECT_TRUE(
            reply.body.value(QStringLiteral("connect")).toString().contains(QStringLiteral("ENETUNREACH")))
            << reply.body.value(QStringLiteral("connect")).toString().toStdString();
    }
}

} // namespace
