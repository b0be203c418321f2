/*
 * Tests the section readers of the text format, where a section is the lines between "[NAME]" and
 * "[END-NAME]". readSection and readSectionText use the containing rule: a tag anywhere in a line
 * counts, the first opening tag starts the section, and a missing closing tag lets the section run
 * to the end. readDocumentSection prefers tags that stand alone on a line, so values may hold
 * tags, and falls back to the containing rule. Results put CRLF after each line.
 */
#include "src/format/Sections.h"

#include <gtest/gtest.h>

using namespace kivo::format;

namespace {

// One input and its expected result; what labels the failure message.
struct SectionCase
{
    const char *what;
    QString name;
    QStringList lines;
    QString expected;
};

TEST(Sections, ReadSectionCases)
{
    const QString A = QStringLiteral("ATTRIBUTES");
    // Tags match case-sensitively and only with the full bracketed name, so "MENU" does not open
    // "[MENU-DATA]". A closing tag before the opening one yields nothing, while a repeated opening
    // tag inside a section is kept as content.
    const SectionCase cases[] = {
        {"plain",
         A,
         {QStringLiteral("[ATTRIBUTES]"), QStringLiteral("a"), QStringLiteral("[END-ATTRIBUTES]")},
         QStringLiteral("a\r\n")},
        {"closing before opening",
         A,
         {QStringLiteral("[END-ATTRIBUTES]"), QStringLiteral("[ATTRIBUTES]"), QStringLiteral("a")},
         QString()},
        {"opening tag repeated inside",
         A,
         {QStringLiteral("[ATTRIBUTES]"), QStringLiteral("a"), QStringLiteral("[ATTRIBUTES]"),
          QStringLiteral("b"), QStringLiteral("[END-ATTRIBUTES]")},
         QStringLiteral("a\r\n[ATTRIBUTES]\r\nb\r\n")},
        {"name is a prefix of another",
         QStringLiteral("MENU"),
         {QStringLiteral("[MENU-DATA]"), QStringLiteral("x"), QStringLiteral("[END-MENU-DATA]")},
         QString()},
        {"tags anywhere in the line",
         A,
         {QStringLiteral("x~[ATTRIBUTES]~y"), QStringLiteral("a"), QStringLiteral("b"),
          QStringLiteral("~[END-ATTRIBUTES]~")},
         QStringLiteral("a\r\nb\r\n")},
        {"case-sensitive",
         A,
         {QStringLiteral("[attributes]"), QStringLiteral("a"), QStringLiteral("[END-attributes]")},
         QString()},
        {"no closing tag runs to the end",
         A,
         {QStringLiteral("[ATTRIBUTES]"), QStringLiteral("a"), QString(), QStringLiteral("b")},
         QStringLiteral("a\r\n\r\nb\r\n")},
        {"only the first section",
         A,
         {QStringLiteral("[ATTRIBUTES]"), QStringLiteral("1"), QStringLiteral("[END-ATTRIBUTES]"),
          QStringLiteral("[ATTRIBUTES]"), QStringLiteral("2"), QStringLiteral("[END-ATTRIBUTES]")},
         QStringLiteral("1\r\n")},
        {"nested sections are found by their own tags",
         QStringLiteral("IN"),
         {QStringLiteral("[OUT]"), QStringLiteral("o"), QStringLiteral("[IN]"), QStringLiteral("i"),
          QStringLiteral("[END-IN]"), QStringLiteral("[END-OUT]")},
         QStringLiteral("i\r\n")},
        {"empty section", A, {QStringLiteral("[ATTRIBUTES]"), QStringLiteral("[END-ATTRIBUTES]")}, QString()},
        {"no lines", A, {}, QString()},
    };
    for (const SectionCase &c : cases)
        EXPECT_EQ(readSection(c.name, c.lines), c.expected) << c.what;
}

// A document's values may hold tags: only the lines that are a tag alone open and close.
TEST(Sections, DocumentSectionsEndOnlyAtWholeLineTags)
{
    const QString C = QStringLiteral("CONNECTION");
    const QString A = QStringLiteral("ATTRIBUTES");
    const QString K = QStringLiteral("SAP-CONNECTION");
    // A document of the kind SAP-CONNECTION whose ATTRIBUTES section holds the given value at
    // index 2, ahead of the CONNECTION section.
    const auto document = [](const QString &description) {
        return QStringList{QStringLiteral("[SAP-CONNECTION]"),
                           QStringLiteral("[ATTRIBUTES]"),
                           description,
                           QStringLiteral("[END-ATTRIBUTES]"),
                           QStringLiteral("[CONNECTION]"),
                           QStringLiteral("BLOCK"),
                           QStringLiteral("[END-CONNECTION]"),
                           QStringLiteral("[END-SAP-CONNECTION]")};
    };
    // Indices 1 to 6 are everything between the outer tags, each followed by CRLF, which is what
    // the kind's section must read as.
    const auto kindSection = [&document](const QString &description) {
        return document(description).mid(1, 6).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    };
    // A value line equal to a closing tag does not end a section: before the section it is
    // skipped, inside it it stays as content, and a value of "[END-SAP-CONNECTION]" leaves the
    // outer section running to the real last tag. Spaces around a tag make it a value. Where no
    // whole-line tag pair exists, the containing rule applies.
    const SectionCase cases[] = {
        {"closing tag inside a value before the section", C, document(QStringLiteral("see [END-CONNECTION]")),
         QStringLiteral("BLOCK\r\n")},
        {"closing tag alone on a value line before the section", C,
         document(QStringLiteral("[END-CONNECTION]")), QStringLiteral("BLOCK\r\n")},
        {"tags inside the value of the section", A,
         document(QStringLiteral("x [END-ATTRIBUTES] [ATTRIBUTES] y")),
         QStringLiteral("x [END-ATTRIBUTES] [ATTRIBUTES] y\r\n")},
        {"closing tag alone on a value line of the section", A,
         document(QStringLiteral(" [END-ATTRIBUTES] ")), QStringLiteral(" [END-ATTRIBUTES] \r\n")},
        {"the kind's closing tag alone on a value line", K, document(QStringLiteral("[END-SAP-CONNECTION]")),
         kindSection(QStringLiteral("[END-SAP-CONNECTION]"))},
        {"the kind's opening tag alone on a value line", K, document(QStringLiteral("[SAP-CONNECTION]")),
         kindSection(QStringLiteral("[SAP-CONNECTION]"))},
        {"tags inside longer lines only: the containing rule",
         C,
         {QStringLiteral("x~[CONNECTION]~"), QStringLiteral("a"), QStringLiteral("~[END-CONNECTION]~")},
         QStringLiteral("a\r\n")},
        {"an opening line without a closing line: the containing rule",
         C,
         {QStringLiteral("[CONNECTION]"), QStringLiteral("a"), QStringLiteral("b [END-CONNECTION]")},
         QStringLiteral("a\r\n")},
        {"no section", C, {QStringLiteral("a")}, QString()},
    };
    for (const SectionCase &c : cases)
        EXPECT_EQ(readDocumentSection(c.name, c.lines), c.expected) << c.what;

    // An opening tag alone on a value line is only told from the real one when the caller
    // names the section that holds values (lines 1 to 3 here).
    const QStringList early = document(QStringLiteral("[CONNECTION]"));
    // Index 2 holds "[CONNECTION]" as a value; naming indices 1 to 3 as the value section keeps it
    // from opening CONNECTION, so C finds the real section and A returns the value.
    EXPECT_EQ(readDocumentSection(C, early, {1, 3}), QStringLiteral("BLOCK\r\n"));
    EXPECT_EQ(readDocumentSection(A, early, {1, 3}), QStringLiteral("[CONNECTION]\r\n"));
}

TEST(Sections, ReadSectionTextSplitsAtCrLfOnly)
{
    const QString name = QStringLiteral("SOURCE");
    // A lone CR or LF inside a line is kept, since only CRLF separates lines here.
    EXPECT_EQ(readSectionText(name, QStringLiteral("[SOURCE]\r\nab\rc\nd\r\n[END-SOURCE]\r\n")),
              QStringLiteral("ab\rc\nd\r\n"));
    // With LF alone the text is one line, holding both tags: the closing tag wins.
    EXPECT_EQ(readSectionText(name, QStringLiteral("[SOURCE]\nx\n[END-SOURCE]\n")), QString());
    EXPECT_EQ(readSectionText(name, QStringLiteral("[SOURCE]\r\nx\r\n")), QStringLiteral("x\r\n"));
}

TEST(Sections, SplitLinesAtAnyLineBreak)
{
    EXPECT_EQ(
        splitLines(QStringLiteral("a\r\nb\rc\nd")),
        QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    // A trailing break adds no empty line, but "\r\r\n" is a CR then a CRLF, giving one empty line
    // before the end; a lone CRLF gives one empty line.
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n")), QStringList({QStringLiteral("a")}));
    EXPECT_EQ(splitLines(QStringLiteral("a\n\nb\r\r\n")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(splitLines(QString()), QStringList());
    EXPECT_EQ(splitLines(QStringLiteral("\r\n")), QStringList({QString()}));
}

} // namespace
