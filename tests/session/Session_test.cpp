#include "src/session/Session.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/ScriptedPrompter.h"

#include <gtest/gtest.h>

namespace {

class FixedClock final : public kivo::Clock
{
public:
    QDateTime now() const override { return QDateTime(QDate(2026, 3, 7), QTime(9, 5, 1)); }
};

TEST(Session, LogLineCarriesStampAndText)
{
    kivo::test::FakeTransport transport;
    kivo::test::ScriptedPrompter prompter;
    FixedClock clock;
    kivo::Session session(transport, prompter, clock);
    QStringList lines;
    QObject::connect(&session, &kivo::Session::logAppended, [&](const QString &l) { lines << l; });
    session.setLog(QStringLiteral("[Main] : hello"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines.first(), QStringLiteral("20260307 09:05:01 : [Main] : hello"));
}

} // namespace
