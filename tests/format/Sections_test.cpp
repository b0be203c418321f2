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
        {"plain", A, {"[ATTRIBUTES]", "a", "[END-ATTRIBUTES]"}, QStringLiteral("a\r\n")},
        {"closing before opening", A, {"[END-ATTRIBUTES]", "[ATTRIBUTES]", "a"}, QString()},
        {"opening tag repeated inside", A, {"[ATTRIBUTES]", "a", "[ATTRIBUTES]", "b", "[END-ATTRIBUTES]"},
         QStringLiteral("a\r\n[ATTRIBUTES]\r\nb\r\n")},
        {"name is a prefix of another", QStringLiteral("MENU"), {"[MENU-DATA]", "x", "[END-MENU-DATA]"}, QString()},
        {"tags anywhere in the line", A, {"x~[ATTRIBUTES]~y", "a", "b", "~[END-ATTRIBUTES]~"},
         QStringLiteral("a\r\nb\r\n")},
        {"case-sensitive", A, {"[attributes]", "a", "[END-attributes]"}, QString()},
        {"no closing tag runs to the end", A, {"[ATTRIBUTES]", "a", "", "b"}, QStringLiteral("a\r\n\r\nb\r\n")},
        {"only the first section", A, {"[ATTRIBUTES]", "1", "[END-ATTRIBUTES]", "[ATTRIBUTES]", "2",
                                       "[END-ATTRIBUTES]"}, QStringLiteral("1\r\n")},
        {"nested sections are found by their own tags", QStringLiteral("IN"),
         {"[OUT]", "o", "[IN]", "i", "[END-IN]", "[END-OUT]"}, QStringLiteral("i\r\n")},
        {"empty section", A, {"[ATTRIBUTES]", "[END-ATTRIBUTES]"}, QString()},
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
    EXPECT_EQ(splitLines(QStringLiteral("a\r\nb\rc\nd")), QStringList({"a", "b", "c", "d"}));
    EXPECT_EQ(splitLines(QStringLiteral("a\r\n")), QStringList({"a"}));
    EXPECT_EQ(splitLines(QStringLiteral("a\n\nb\r\r\n")), QStringList({"a", "", "b", ""}));
    EXPECT_EQ(splitLines(QString()), QStringList());
    EXPECT_EQ(splitLines(QStringLiteral("\r\n")), QStringList({""}));
}

} // namespace
