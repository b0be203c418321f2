/*
 * Runs splitStrict over a table of lines. Each case is its own parameterized test that compares
 * the returned fields with the expected list.
 */
#include "src/format/StrictSplit.h"

#include <gtest/gtest.h>

namespace {

struct SplitCase
{
    const char *line;
    char delimiter;
    QStringList fields;
};

class StrictSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(StrictSplitTest, SplitsAsExpected)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(kivo::format::splitStrict(QString::fromUtf8(c.line), QChar::fromLatin1(c.delimiter)), c.fields);
}

// Empty input gives no fields, but a single delimiter gives two empty ones. A doubled quote inside
// quotes gives one quote, and an unclosed quote runs to the end. Text after a closing quote
// becomes its own field, and a quote inside an unquoted field stays text.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrictSplitTest,
    ::testing::Values(
        SplitCase{"", '~', {}}, SplitCase{"a", '~', {QStringLiteral("a")}},
        SplitCase{"a~b", '~', {QStringLiteral("a"), QStringLiteral("b")}},
        SplitCase{"a~", '~', {QStringLiteral("a"), QString()}}, SplitCase{"~", '~', {QString(), QString()}},
        SplitCase{"~~a", '~', {QString(), QString(), QStringLiteral("a")}},
        SplitCase{" a ~ b ", '~', {QStringLiteral(" a "), QStringLiteral(" b ")}},
        SplitCase{"\"a~b\"~c", '~', {QStringLiteral("a~b"), QStringLiteral("c")}},
        SplitCase{
            "\"say \"\"hi\"\"\";x;", ';', {QStringLiteral("say \"hi\""), QStringLiteral("x"), QString()}},
        SplitCase{"\"open", '~', {QStringLiteral("open")}},
        SplitCase{"\"ab\"cd;e", ';', {QStringLiteral("ab"), QStringLiteral("cd"), QStringLiteral("e")}},
        SplitCase{"\"ab\"\"\";", ';', {QStringLiteral("ab\""), QString()}},
        SplitCase{"x\"y~z", '~', {QStringLiteral("x\"y"), QStringLiteral("z")}}));

} // namespace
