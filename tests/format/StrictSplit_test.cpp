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

INSTANTIATE_TEST_SUITE_P(
    Cases, StrictSplitTest,
    ::testing::Values(SplitCase{"", '~', {}},
                      SplitCase{"a", '~', {"a"}},
                      SplitCase{"a~b", '~', {"a", "b"}},
                      SplitCase{"a~", '~', {"a", ""}},
                      SplitCase{"~", '~', {"", ""}},
                      SplitCase{"~~a", '~', {"", "", "a"}},
                      SplitCase{" a ~ b ", '~', {" a ", " b "}},
                      SplitCase{"\"a~b\"~c", '~', {"a~b", "c"}},
                      SplitCase{"\"say \"\"hi\"\"\";x;", ';', {"say \"hi\"", "x", ""}},
                      SplitCase{"\"open", '~', {"open"}},
                      SplitCase{"\"ab\"cd;e", ';', {"ab", "cd", "e"}},
                      SplitCase{"\"ab\"\"\";", ';', {"ab\"", ""}},
                      SplitCase{"x\"y~z", '~', {"x\"y", "z"}}));

} // namespace
