/*
 * Checks that a session log entry reaches a logAppended listener exactly once, as a single line
 * made of a stamp, the source in brackets and the text.
 */
#include "tests/support/SessionFixture.h"

#include <gtest/gtest.h>

namespace {

TEST(Session, LogLineCarriesStampAndText)
{
    kivo::test::SessionFixture f;
    QStringList lines;
    QObject::connect(&f.session, &kivo::Session::logAppended, [&](const QString &l) { lines << l; });
    f.session.log(QStringLiteral("Main"), QStringLiteral("hello"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("20260307 09:05:01 : [Main] : hello"));
}

} // namespace
