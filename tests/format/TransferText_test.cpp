/*
 * Tests the transfer text format: splitting text into lines, reading named sections between tag
 * lines, cutting records into semicolon fields, the tilde-separated program list records, and the
 * upload text writer and reader. Each test either checks against hand-written expectations or
 * round-trips through writer and reader.
 */
#include "src/format/Sections.h"
#include "src/format/TransferText.h"
#include "src/format/UploadText.h"

#include "tests/support/TransferFixture.h"

#include <gtest/gtest.h>

namespace {

using namespace kivo::format;

TEST(TransferText, FixtureSectionsMatchTheTaggedSectionReader)
{
    const QString text = transferFixture();
    ASSERT_FALSE(text.isEmpty());
    // fromText parses the fixture once. The loop then compares each section with readSection over
    // the same lines, so the two readers must agree, and every section must be non-empty in the
    // fixture.
    const TransferText t = TransferText::fromText(text);
    const QStringList lines = transferLines(text);
    for (const TransferSection s : transferSections()) {
        const QString name = transferSectionName(s);
        EXPECT_FALSE(t.lines(s).isEmpty()) << qPrintable(name);
        QString joined;
        for (const QString &line : t.lines(s))
            joined += line + QStringLiteral("\r\n");
        EXPECT_EQ(joined, kivo::format::readSection(name, lines)) << qPrintable(name);
        EXPECT_EQ(transferSectionNamed(name), s);
    }
    // "[SCREENS_DESCRIPTION]" comes first in the fixture and must not open "SCREENS".
    EXPECT_EQ(t.lines(TransferSection::Screens).size(), 1);
    EXPECT_TRUE(t.lines(TransferSection::Screens).first().startsWith(u"ZKIVO_DEMO;0100;N;0200"));
    EXPECT_EQ(t.lines(TransferSection::SourceCode).size(), 12);
    EXPECT_EQ(TransferText::fromText(t.toText()), t);
}

TEST(TransferText, TagRulesInsideAndAroundSections)
{
    struct Case
    {
        const char *name;
        QStringList lines;
        QStringList sourceCode;
    };
    // A line opens or closes SOURCE_CODE when it contains the bracketed tag anywhere, and the
    // closing bracket stops a longer name such as SOURCE_CODE_X from matching. The first start
    // line and the first end line are found separately, so an end line before the start leaves the
    // section empty. Later start-tag lines are content, lines after the end are dropped, and a
    // missing end line runs to the last line.
    const Case cases[] = {
        {"start tag line is never taken, a later one is content",
         {QStringLiteral("x [SOURCE_CODE] y"), QStringLiteral("A;[SOURCE_CODE]"),
          QStringLiteral("[END-SOURCE_CODE]")},
         {QStringLiteral("A;[SOURCE_CODE]")}},
        {"a source line quoting the end tag ends the section",
         {QStringLiteral("[SOURCE_CODE]"), QStringLiteral("A;one"),
          QStringLiteral("A;WRITE '[END-SOURCE_CODE]'."), QStringLiteral("A;lost"),
          QStringLiteral("[END-SOURCE_CODE]")},
         {QStringLiteral("A;one")}},
        {"end tag before the start tag gives an empty section",
         {QStringLiteral("[END-SOURCE_CODE]"), QStringLiteral("[SOURCE_CODE]"), QStringLiteral("A;x"),
          QStringLiteral("[END-SOURCE_CODE]")},
         {}},
        {"missing end tag runs to the end",
         {QStringLiteral("[SOURCE_CODE]"), QStringLiteral("A;x"), QStringLiteral("A;y")},
         {QStringLiteral("A;x"), QStringLiteral("A;y")}},
        {"missing section",
         {QStringLiteral("[SOURCE_ATTRIBUTE]"), QStringLiteral("A;x"),
          QStringLiteral("[END-SOURCE_ATTRIBUTE]")},
         {}},
        {"end tag of a longer name does not close",
         {QStringLiteral("[SOURCE_CODE]"), QStringLiteral("[END-SOURCE_CODE_X]"),
          QStringLiteral("[END-SOURCE_CODE]")},
         {QStringLiteral("[END-SOURCE_CODE_X]")}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TransferText::fromLines(c.lines).lines(TransferSection::SourceCode), c.sourceCode)
            << c.name;
}

TEST(TransferText, LinesKeepLoneLineBreaksAndAcceptPlainLf)
{
    // Lines split only at CR LF, so a lone LF or CR stays inside a line, while text using LF alone
    // splits at LF. A final break adds no empty last line, and empty text gives no lines.
    EXPECT_EQ(transferLines(QStringLiteral("a\nb\r\nc\rd\r\n")),
              (QStringList{QStringLiteral("a\nb"), QStringLiteral("c\rd")}));
    EXPECT_EQ(transferLines(QStringLiteral("a\nb\n")),
              (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(transferLines(QString()), QStringList());
}

TEST(TransferText, RecordFields)
{
    struct Case
    {
        const char *record;
        QStringList fields;
    };
    // Fields split at semicolons with the quote rules of splitStrict: an unclosed quote runs to
    // the end, doubled quotes give one, text after a closing quote starts a new field, and
    // surrounding quotes are removed.
    const Case cases[] = {
        {"ZPROG;  WRITE x.", {QStringLiteral("ZPROG"), QStringLiteral("  WRITE x.")}},
        {"ZPROG;\"open quote; never closed",
         {QStringLiteral("ZPROG"), QStringLiteral("open quote; never closed")}},
        {"ZPROG;\"a;\"\"b\"\"\";", {QStringLiteral("ZPROG"), QStringLiteral("a;\"b\""), QString()}},
        {"ZPROG;\"quoted\"after;x",
         {QStringLiteral("ZPROG"), QStringLiteral("quoted"), QStringLiteral("after"), QStringLiteral("x")}},
        {"ZPROG;\"~x~\"", {QStringLiteral("ZPROG"), QStringLiteral("~x~")}},
        {";;", {QString(), QString(), QString()}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(transferFields(QString::fromUtf8(c.record)), c.fields) << c.record;
    // A leading quote, semicolons, embedded quotes, an empty field and blanks must all pass
    // through transferRecord and then transferFields unchanged. The writer must therefore protect
    // whatever the reader would otherwise split or strip.
    const QStringList tricky = {QStringLiteral("ZPROG"),      QStringLiteral("\" comment; with ; semicolons"),
                                QStringLiteral("say \"hi\""), QString(),
                                QStringLiteral(" blanks "),   QStringLiteral("a\"b")};
    EXPECT_EQ(transferFields(transferRecord(tricky)), tricky);
    // A record of one empty field is not the same as no record fields at all.
    for (const QStringList &fields :
         {QStringList{QString()}, QStringList{}, QStringList{QString(), QString()}})
        EXPECT_EQ(transferFields(transferRecord(fields)), fields) << fields.size();
    EXPECT_EQ(transferField(tricky, 99), QString());
}

TEST(TransferText, ProgramListRecords)
{
    // 31 fields so that index 30 exists. They are joined with '~' plus a trailing '~', the layout
    // of a list line.
    QStringList fields(31);
    fields[0] = QStringLiteral(" 7 ");
    fields[1] = QStringLiteral("ZPROG\t");
    fields[13] = QStringLiteral("DEV");
    fields[16] = QStringLiteral("20240210");
    fields[30] = QStringLiteral("\"Report ~ with tilde\"");
    // The reader trims blanks and the tab from fields 0 and 1. It drops the quotes around field
    // 30, whose '~' is no split point inside them, and takes fields 13 and 16 as the fourth and
    // seventh members.
    const auto full = readAbapListRecord(fields.join(u'~') + u'~');
    ASSERT_TRUE(full);
    EXPECT_EQ(*full, (AbapListRecord{QStringLiteral("7"), QStringLiteral("ZPROG"),
                                     QStringLiteral("Report ~ with tilde"), QStringLiteral("DEV"), QString(),
                                     QString(), QStringLiteral("20240210")}));
    EXPECT_EQ(readAbapListRecord(writeAbapListRecord(*full)), full);
    // Fewer fields than the reader asks for read as empty.
    EXPECT_EQ(readAbapListRecord(QStringLiteral("1~ZSHORT~")),
              (AbapListRecord{QStringLiteral("1"), QStringLiteral("ZSHORT"), QString(), QString(), QString(),
                              QString(), QString()}));
    // A summary line that is not a list record gives no value.
    EXPECT_FALSE(readAbapListRecord(QStringLiteral("Total 3 programs")));
}

TEST(UploadText, LayoutReplaceFlagAndGroups)
{
    UploadRequest r;
    r.program = QStringLiteral("ZPROG");
    r.package = QStringLiteral("zdev");
    r.renames = {{QStringLiteral("ZPROG"), QStringLiteral("YPROG")},
                 {QStringLiteral("ZPROG_TOP"), QString()}};
    r.sections.setLines(TransferSection::SourceCode,
                        {QStringLiteral("ZPROG;REPORT zprog."), QStringLiteral("ZPROG;")});
    r.sections.setLines(TransferSection::TextElements, {QStringLiteral("ZPROG;R;;Title")});
    r.groups = {true, false, false, true};
    // PARAMETER holds program;package;flag, with a blank for no replace. SOURCE_NAME has one
    // old;new line per rename, and an empty new name leaves a bare semicolon. With these groups
    // four sections follow, each with an empty line before its end tag, and attribute and title
    // are written although they hold no lines.
    const QString expected =
        QStringLiteral("[PARAMETER]\r\nZPROG;zdev; \r\n[END-PARAMETER]\r\n"
                       "[SOURCE_NAME]\r\nZPROG;YPROG\r\nZPROG_TOP;\r\n[END-SOURCE_NAME]\r\n"
                       "[SOURCE_CODE]\r\nZPROG;REPORT zprog.\r\nZPROG;\r\n\r\n[END-SOURCE_CODE]\r\n"
                       "[SOURCE_ATTRIBUTE]\r\n\r\n[END-SOURCE_ATTRIBUTE]\r\n"
                       "[SOURCE_TITLE]\r\n\r\n[END-SOURCE_TITLE]\r\n"
                       "[TEXT_ELEMENTS]\r\nZPROG;R;;Title\r\n\r\n[END-TEXT_ELEMENTS]\r\n");
    EXPECT_EQ(writeUploadText(r), expected);

    // Reading back restores program, package, flag, renames, groups and source lines. Screens are
    // absent from the text and read as empty.
    const auto back = readUploadText(expected);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->program, r.program);
    EXPECT_EQ(back->package, r.package);
    EXPECT_FALSE(back->replace);
    EXPECT_EQ(back->renames, r.renames);
    EXPECT_EQ(back->groups, r.groups);
    EXPECT_EQ(back->sections.lines(TransferSection::SourceCode),
              r.sections.lines(TransferSection::SourceCode));
    EXPECT_TRUE(back->sections.lines(TransferSection::Screens).isEmpty());

    r.replace = true;
    r.groups = {false, false, false, false};
    // With replace set the flag becomes X, and with no group chosen nothing follows the rename
    // list.
    EXPECT_EQ(writeUploadText(r),
              QStringLiteral("[PARAMETER]\r\nZPROG;zdev;X\r\n[END-PARAMETER]\r\n"
                             "[SOURCE_NAME]\r\nZPROG;YPROG\r\nZPROG_TOP;\r\n[END-SOURCE_NAME]\r\n"));
    EXPECT_TRUE(readUploadText(writeUploadText(r))->replace);
    // A parameter line with an empty program name makes the read fail.
    EXPECT_FALSE(readUploadText(QStringLiteral("[PARAMETER]\r\n;pkg; \r\n[END-PARAMETER]\r\n")));
}

} // namespace
