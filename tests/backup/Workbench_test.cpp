/*
 * Tests the plain backup logic without any screen: reading program sources, flow logic, functions
 * and attributes out of a transfer text, building the object tree with its screen, status, title
 * and table data, searching the workbench, building restore renames and upload text, and exporting
 * plain files with unified diffs. Most tests parse the shared transfer fixture again through
 * fixture(), so no state is shared between tests. The remaining cases build small TransferText
 * values with setLines, one section at a time, to reach a single rule.
 */
#include "src/backup/AbapObject.h"
#include "src/backup/BackupExport.h"
#include "src/backup/RestorePlan.h"
#include "src/backup/UnifiedDiff.h"

#include "tests/support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo::backup;
using kivo::format::SourceRename;

// Parses the shared fixture into a new TransferText on each call.
TransferText fixture()
{
    return TransferText::fromText(transferFixture());
}

TEST(AbapObject, SourcesFlowLogicAndFunctions)
{
    const TransferText t = fixture();
    EXPECT_EQ(filterSourceCode(t, QStringLiteral("ZKIVO_DEMO_TOP")),
              QStringLiteral("DATA gv_text TYPE string.\r\nDATA: gv_a TYPE i; gv_b TYPE i.\r\n"));
    // Exact match: ZKIVO_DEMO gets none of ZKIVO_DEMO_TOP's lines.
    EXPECT_EQ(filterSourceCode(t, QStringLiteral("ZKIVO_DEMO")).count(QStringLiteral("\r\n")), 6);
    EXPECT_TRUE(filterSourceCode(t, QStringLiteral("ZKIVO")).isEmpty());
    // Only the first semicolon splits off the program name; the semicolon inside the comment line
    // stays, as does the one in ZKIVO_DEMO_TOP's DATA line.
    EXPECT_TRUE(filterSourceCode(t, QStringLiteral("ZKIVO_DEMO"))
                    .contains(QStringLiteral("\r\n\" Main program; calls screen 100\r\n")));
    EXPECT_EQ(filterFlowLogic(t, QStringLiteral("0100")).count(QStringLiteral("MODULE")), 2);
    // Screen 0200 is only named as the next screen of 0100, so it has no flow logic.
    EXPECT_TRUE(filterFlowLogic(t, QStringLiteral("0200")).isEmpty());
    // An exact function name wins over one that merely contains it; otherwise by substring.
    EXPECT_EQ(functionToProgram(t, QStringLiteral("Z_KIVO_READ")), QStringLiteral("LZKIVO_FGU01"));
    EXPECT_EQ(functionToProgram(t, QStringLiteral("READ_ALL")), QStringLiteral("LZKIVO_FGU02"));
    EXPECT_TRUE(functionToProgram(t, QStringLiteral("NONE")).isEmpty());
    // An empty TransferText yields empty source text rather than failing.
    EXPECT_TRUE(filterSourceCode(TransferText(), QStringLiteral("ZKIVO_DEMO")).isEmpty());
}

TEST(AbapObject, AttributesAreReadInOrderAndStopAtABadType)
{
    const auto fields = filterSourceCodeAtt(fixture(), QStringLiteral("ZKIVO_DEMO"));
    ASSERT_TRUE(fields);
    // The second argument is false here, which is the load case; the include check below shows
    // what it changes.
    const ProgramAttributes a = readProgramAttributes(*fields, false);
    EXPECT_EQ(a.language, QStringLiteral("E"));
    EXPECT_EQ(a.createdBy, QStringLiteral("DEVELOPER"));
    EXPECT_EQ(a.changedOn, QStringLiteral("20240210"));
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.statusIndex, 2);
    EXPECT_EQ(a.authorizationGroup, QStringLiteral("ZGRP"));
    EXPECT_EQ(a.logicalDatabase, QStringLiteral("PNP"));
    EXPECT_EQ(a.selectionScreen, QStringLiteral("1000"));
    EXPECT_EQ(a.editorLock, true);
    EXPECT_EQ(a.unicodeCheck, true);
    EXPECT_EQ(a.fixedPointArithmetic, true);
    EXPECT_EQ(a.startUsingVariant, false);

    const auto include = filterSourceCodeAtt(fixture(), QStringLiteral("ZKIVO_DEMO_TOP"));
    ASSERT_TRUE(include);
    // The include's type "I" is not accepted when the second argument is false, but with true it
    // maps to 3.
    EXPECT_FALSE(readProgramAttributes(*include, false).type) << "\"I\" is no type at load";
    EXPECT_EQ(readProgramAttributes(*include, true).type, 3);

    struct Case
    {
        const char *type;
        const char *status;
        std::optional<int> typeNumber;
        std::optional<int> statusIndex;
        std::optional<QString> statusText;
    };
    // Each case writes a type at field 9 and a status at field 18 of a copy of ZKIVO_DEMO's
    // fields: F with status 4 gives type 5 and status index 4, M and S give neither value, 7 keeps
    // status "P" only as text, and 8 is not accepted.
    const Case cases[] = {{"F", "4", 5, 4, {}},
                          {"M", "2", {}, {}, {}},
                          {"S", "2", {}, {}, {}},
                          {"7", "P", 7, {}, QStringLiteral("P")},
                          {"8", "1", {}, {}, {}}};
    for (const Case &c : cases) {
        QStringList f = *fields;
        f[9] = QString::fromLatin1(c.type);
        f[18] = QString::fromLatin1(c.status);
        const ProgramAttributes r = readProgramAttributes(f, false);
        EXPECT_EQ(r.type, c.typeNumber) << c.type;
        EXPECT_EQ(r.statusIndex, c.statusIndex) << c.type;
        EXPECT_EQ(r.statusText, c.statusText) << c.type;
        // The logical database is read only when the type was accepted, which shows that reading
        // stops at an unknown type.
        EXPECT_EQ(r.logicalDatabase.has_value(), c.typeNumber.has_value()) << c.type;
        EXPECT_EQ(r.changedBy, QStringLiteral("CHANGER")) << "read before the type";
    }
    // A record that ends early stops the reading quietly at the missing field.
    EXPECT_FALSE(readProgramAttributes(fields->mid(0, 16), false).language) << "the language comes first";
    // Cut to 27 fields, the record still yields the status and the authorization group, while the
    // logical database and the editor lock lie beyond the cut.
    const ProgramAttributes shortRecord = readProgramAttributes(fields->mid(0, 27), false);
    EXPECT_EQ(shortRecord.statusIndex, 2);
    EXPECT_EQ(shortRecord.authorizationGroup, QStringLiteral("ZGRP"));
    EXPECT_FALSE(shortRecord.logicalDatabase);
    EXPECT_FALSE(shortRecord.editorLock);
}

TEST(AbapObject, TreeScreensStatusesTitlesAndTables)
{
    const TransferText t = fixture();
    const ObjectTree tree = buildObjectTree(t);
    ASSERT_EQ(tree.roots.size(), 1);
    EXPECT_EQ(tree.progname, QStringLiteral("ZKIVO_DEMO"));
    EXPECT_EQ(tree.roots.first().children.size(), 5);
    // The program list follows the order of the object-tree lines, so LZKIVO_FGU02 comes before
    // LZKIVO_FGU01.
    EXPECT_EQ(tree.programList, (QStringList{QStringLiteral("ZKIVO_DEMO"), QStringLiteral("ZKIVO_DEMO_TOP"),
                                             QStringLiteral("ZKIVO_DEMO_F01"), QStringLiteral("LZKIVO_FGU02"),
                                             QStringLiteral("LZKIVO_FGU01")}));
    EXPECT_EQ(tree.screenList, QStringList{QStringLiteral("0100")});

    const ScreenAttributes s = screenAttributes(t, QStringLiteral("0100"));
    EXPECT_EQ(s.description, QStringLiteral("Main screen"));
    EXPECT_EQ(s.nextScreen, QStringLiteral("0200"));
    EXPECT_EQ(s.columnsMaintenance, QStringLiteral("120"));
    EXPECT_EQ(s.lastChangedBy, QStringLiteral("CHANGER"));
    EXPECT_EQ(screenElements(t, QStringLiteral("0100")),
              (QList<QStringList>{{QStringLiteral("GV_TEXT"), QStringLiteral("1"), QStringLiteral("10"),
                                   QStringLiteral("40"), QStringLiteral("I")},
                                  {QStringLiteral("OK_CODE"), QStringLiteral("0"), QStringLiteral("0"),
                                   QStringLiteral("20"), QStringLiteral("O")}}));
    EXPECT_EQ(
        statusFunctionKeys(t, QStringLiteral("MAIN")),
        (QList<QStringList>{{QStringLiteral("F3"), QStringLiteral("BACK"), QStringLiteral("Back")},
                            {QStringLiteral("F12"), QStringLiteral("CANC"), QStringLiteral("Cancel")}}));
    EXPECT_EQ(titleTexts(t, QStringLiteral("T01")),
              (QList<QStringList>{{QStringLiteral("T01"), QStringLiteral("Demo title")}}));
    EXPECT_EQ(tableList(t),
              (QList<QStringList>{{QStringLiteral("ZKIVO_T"), QStringLiteral("Demo table")},
                                  {QStringLiteral("ZKIVO_T2"), QStringLiteral("One-field table")}}));
    EXPECT_EQ(tableFields(t, QStringLiteral("ZKIVO_T2")),
              (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("KEY"), QStringLiteral("1"),
                                   QStringLiteral("X"), QStringLiteral("CHAR"), QStringLiteral("4")}}));
    // ZKIVO_T matched by substring also takes ZKIVO_T2's field lines.
    EXPECT_EQ(tableFields(t, QStringLiteral("ZKIVO_T")).size(), 3) << "by substring, as the grid reads it";

    // A function group's main program becomes the include of the function named after it.
    TransferText group;
    group.setLines(TransferSection::ObjectTree, {QStringLiteral("SAPLZFG;1;SAPLZFG;01")});
    // Twenty-nine empty fields, so that index 9, the type, can be set to F for a function group.
    QStringList attributes(29);
    attributes[0] = QStringLiteral("SAPLZFG");
    attributes[9] = QStringLiteral("F");
    group.setLines(TransferSection::SourceAttribute, {attributes.join(u';')});
    group.setLines(TransferSection::Functions, {QStringLiteral("Z_OTHER;LZFGU01")});
    // Z_OTHER does not contain SAPLZFG, so no function is picked as the program.
    EXPECT_TRUE(buildObjectTree(group).progname.isEmpty());
    group.setLines(TransferSection::Functions, {QStringLiteral("Z_SAPLZFG_X;LZFGU02")});
    // Z_SAPLZFG_X contains the group's name, so its include LZFGU02 becomes the program.
    EXPECT_EQ(buildObjectTree(group).progname, QStringLiteral("LZFGU02"));
}

TEST(AbapObject, WorkbenchSearch)
{
    const TransferText t = fixture();
    const ObjectTree tree = buildObjectTree(t);
    // The search word is trimmed and matched regardless of case; hit line numbers start at 0.
    EXPECT_EQ(searchWorkbench(t, tree, QStringLiteral("  report "), false),
              (QList<WorkbenchHit>{{0, QStringLiteral("Source Code"), QStringLiteral("ZKIVO_DEMO"),
                                    QStringLiteral("REPORT zkivo_demo.")}}));
    const QList<WorkbenchHit> modules = searchWorkbench(t, tree, QStringLiteral("module"), false);
    ASSERT_EQ(modules.size(), 2);
    EXPECT_EQ(modules.first(), (WorkbenchHit{1, QStringLiteral("Flow Logic"), QStringLiteral("0100"),
                                             QStringLiteral("  MODULE status_0100.")}));
    // An empty search word gives no hits.
    EXPECT_TRUE(searchWorkbench(t, tree, QString(), false).isEmpty());
    ObjectTree withStandard = tree;
    withStandard.programList = {QStringLiteral("LZFGTOP"), QStringLiteral("RSPARAM")};
    TransferText sources;
    sources.setLines(TransferSection::SourceCode,
                     {QStringLiteral("LZFGTOP;DATA x."), QStringLiteral("RSPARAM;DATA x.")});
    // With the last argument true, only LZFGTOP of the two programs is searched.
    const QList<WorkbenchHit> zy = searchWorkbench(sources, withStandard, QStringLiteral("data"), true);
    ASSERT_EQ(zy.size(), 1);
    EXPECT_EQ(zy.first().name, QStringLiteral("LZFGTOP"));
}

TEST(Restore, RenamingAndUploadText)
{
    const QList<SourceRename> rows = {{QStringLiteral("ZPROG"), QStringLiteral("ZPROG")},
                                      {QStringLiteral("ZPROG_TOP"), QStringLiteral("ZPROG_TOP")},
                                      {QStringLiteral("SAPLZFG"), QStringLiteral("MYNAME")},
                                      {QStringLiteral("YOLD"), QStringLiteral("YOLD")}};
    // The swap works from the old names; SAPLZFG starts with neither Z nor Y, so its edited new
    // name MYNAME stays.
    const QList<SourceRename> swapped = swapZY(rows);
    EXPECT_EQ(swapped, (QList<SourceRename>{{QStringLiteral("ZPROG"), QStringLiteral("YPROG")},
                                            {QStringLiteral("ZPROG_TOP"), QStringLiteral("YPROG_TOP")},
                                            {QStringLiteral("SAPLZFG"), QStringLiteral("MYNAME")},
                                            {QStringLiteral("YOLD"), QStringLiteral("ZOLD")}}));
    // Swapping twice gives the same rows as swapping once.
    EXPECT_EQ(swapZY(swapped), swapped);
    EXPECT_EQ(resetNames(swapped),
              (QList<SourceRename>{{QStringLiteral("ZPROG"), QStringLiteral("ZPROG")},
                                   {QStringLiteral("ZPROG_TOP"), QStringLiteral("ZPROG_TOP")},
                                   {QStringLiteral("SAPLZFG"), QStringLiteral("SAPLZFG")},
                                   {QStringLiteral("YOLD"), QStringLiteral("YOLD")}}));

    const TransferText original = fixture();
    const QList<SourceRename> names = swapZY(renameRows(original));
    // The fixture yields three rename rows.
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.at(1),
              (SourceRename{QStringLiteral("ZKIVO_DEMO_TOP"), QStringLiteral("YKIVO_DEMO_TOP")}));
    RestoreOptions options;
    options.program = QStringLiteral("ZKIVO_DEMO");
    options.package = QStringLiteral("zLocal");
    // Leaving screens out drops every SCREENS section from the upload text.
    options.screens = false;
    const QString upload = restoreUploadText(original, options, names);
    // The space in the third PARAMETER field means replace is off, and the package keeps its case.
    EXPECT_TRUE(upload.startsWith(QStringLiteral("[PARAMETER]\r\nZKIVO_DEMO;zLocal; \r\n[END-PARAMETER]\r\n"
                                                 "[SOURCE_NAME]\r\nZKIVO_DEMO;YKIVO_DEMO\r\n")));
    EXPECT_FALSE(upload.contains(QStringLiteral("[SCREENS")));
    EXPECT_FALSE(upload.contains(QStringLiteral("[FUNCTIONS]")));
    // Every uploaded line is the downloaded line, byte for byte.
    for (const QString &line : original.lines(TransferSection::SourceCode))
        EXPECT_TRUE(upload.contains(QStringLiteral("\r\n") + line + QStringLiteral("\r\n")))
            << qPrintable(line);
    // Each uploaded section ends with an empty line before its END marker.
    EXPECT_TRUE(
        upload.endsWith(QStringLiteral("[CUA_BIV]\r\nZKIVO_DEMO;BIV;1;MAIN\r\n\r\n[END-CUA_BIV]\r\n"
                                       "[TEXT_ELEMENTS]\r\nZKIVO_DEMO;R;;KIVO demo report\r\n"
                                       "ZKIVO_DEMO;I;001;Hello ~ world\r\n\r\n[END-TEXT_ELEMENTS]\r\n")));
    // An empty transfer text gives no rename rows.
    EXPECT_TRUE(renameRows(TransferText()).isEmpty());
    EXPECT_EQ(restoreFileName(QStringLiteral("ZPROG")), QStringLiteral("ZPROG.qor"));
}

TEST(BackupExport, PlainFilesAndDiff)
{
    const TransferText t = fixture();
    const QList<PlainFile> files = plainFiles(t);
    QStringList paths;
    for (const PlainFile &f : files)
        paths << f.path;
    // The space in the screen file name is written as %20.
    EXPECT_EQ(paths.mid(0, 5),
              (QStringList{QStringLiteral("ZKIVO_DEMO.abap"), QStringLiteral("ZKIVO_DEMO_TOP.abap"),
                           QStringLiteral("ZKIVO_DEMO_F01.abap"),
                           QStringLiteral("screens/ZKIVO_DEMO%200100.flow"), QStringLiteral("texts.txt")}));
    // Five named files come first, followed by 25 more.
    EXPECT_EQ(paths.size(), 5 + 25);
    EXPECT_EQ(files.at(2).lines.at(2), QStringLiteral("  WRITE 'semicolon ; and \"quotes\"'."));

    // Diffing a text with itself gives an empty result.
    EXPECT_TRUE(diffBackups(t, t).isEmpty());
    TransferText changed = t;
    QStringList code = changed.lines(TransferSection::SourceCode);
    // Index 7 is ZKIVO_DEMO_TOP's second line, so only that include changes.
    code[7] = QStringLiteral("ZKIVO_DEMO_TOP;DATA gv_c TYPE i.");
    code << QStringLiteral("ZKIVO_NEW;REPORT zkivo_new.");
    changed.setLines(TransferSection::SourceCode, code);
    changed.setLines(TransferSection::MenuText, {});
    // A changed file diffs a/ against b/; the emptied MENUTEXT section diffs against /dev/null,
    // and so does the new program, from the other side.
    EXPECT_EQ(
        diffBackups(t, changed),
        QStringLiteral("--- a/ZKIVO_DEMO_TOP.abap\n+++ b/ZKIVO_DEMO_TOP.abap\n@@ -1,2 +1,2 @@\n"
                       " DATA gv_text TYPE string.\n-DATA: gv_a TYPE i; gv_b TYPE i.\n+DATA gv_c TYPE i.\n"
                       "--- a/sections/MENUTEXT.txt\n+++ /dev/null\n@@ -1,2 +0,0 @@\n"
                       "-ZKIVO_DEMO;E;T;T01;;;Demo title\n-ZKIVO_DEMO;E;T;T02;;;Second title\n"
                       "--- /dev/null\n+++ b/ZKIVO_NEW.abap\n@@ -0,0 +1 @@\n+REPORT zkivo_new.\n"));
}

TEST(UnifiedDiff, HunksAsGnuDiffWritesThem)
{
    QStringList a, b;
    for (int i = 1; i <= 20; ++i)
        a << QString::number(i);
    b = a;
    b[1] = QStringLiteral("two");       // line 2
    b[17] = QStringLiteral("18x");      // line 18: far enough for a second hunk
    // Unchanged gaps of 7 lines (3 to 9) and 8 lines (10 to 17) are both over twice the three-line
    // context, so the diff keeps three separate hunks.
    b.insert(9, QStringLiteral("new")); // after line 9: within 6 lines of neither
    EXPECT_EQ(unifiedDiffHunks(a, b),
              QStringLiteral("@@ -1,5 +1,5 @@\n 1\n-2\n+two\n 3\n 4\n 5\n"
                             "@@ -7,6 +7,7 @@\n 7\n 8\n 9\n+new\n 10\n 11\n 12\n"
                             "@@ -15,6 +16,6 @@\n 15\n 16\n 17\n-18\n+18x\n 19\n 20\n"));
    EXPECT_EQ(unifiedDiffHunks({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")},
                               {QStringLiteral("a"), QStringLiteral("x"), QStringLiteral("c")}),
              QStringLiteral("@@ -1,3 +1,3 @@\n a\n-b\n+x\n c\n"));
    // A hunk of one line leaves out its count, so the new side reads "+1".
    EXPECT_EQ(unifiedDiffHunks({}, {QStringLiteral("x")}), QStringLiteral("@@ -0,0 +1 @@\n+x\n"));
    EXPECT_TRUE(unifiedDiffHunks({QStringLiteral("same")}, {QStringLiteral("same")}).isEmpty());
}

} // namespace
