#include "src/format/Sections.h"

#include <gtest/gtest.h>

using namespace kivo::format;

namespace {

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

TEST(Sections, ReadSectionTextSplitsAtCrLfOnly)
{
    const QString name = QStringLiteral("SOURCE");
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
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n")), QStringList({QStringLiteral("a")}));
    EXPECT_EQ(splitLines(QStringLiteral("a\n\nb\r\r\n")),
              QStringList({QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}));
    EXPECT_EQ(splitLines(QString()), QStringList());
    EXPECT_EQ(splitLines(QStringLiteral("\r\n")), QStringList({QString()}));
}

} // namespace
