#include "src/repository/AccessRules.h"

#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

struct AccessCase
{
    const char *label;
    const char *creator;
    const char *client;
    const char *location;
    bool protect;
    bool locked;
    bool lockedByProtect;
    bool foreignCreator;
    bool mayDelete;
};

TEST(AccessRules, Table)
{
    const AccessCase cases[] = {
        {"own private", "me@x.org", "DEMO", "private", false, false, false, false, true},
        {"own protected public", "me@x.org", "DEMO", "public", true, false, false, false, true},
        {"other private, open", "you@x.org", "DEMO", "private", false, false, false, true, false},
        {"other public", "you@x.org", "DEMO", "public", false, true, false, true, false},
        {"other protected", "you@x.org", "DEMO", "private", true, true, true, true, false},
        {"other protected, QOR client", "you@x.org", "QOR", "private", true, false, false, true, false},
        {"other protected public, QOR client", "you@x.org", "QOR", "public", true, true, false, true, false},
        {"other protected, lower-case qor", "you@x.org", "qor", "private", true, true, true, true, false},
        {"creator unknown", "", "DEMO", "private", false, false, false, false, false},
        {"creator unknown, protected", "", "DEMO", "private", true, true, true, false, false},
    };
    for (const AccessCase &c : cases) {
        SCOPED_TRACE(c.label);
        const AccessDecision d =
            decideAccess({QStringLiteral("me@x.org"), QString::fromUtf8(c.creator),
                          QString::fromUtf8(c.client), QString::fromUtf8(c.location), c.protect});
        EXPECT_EQ(d.locked, c.locked);
        EXPECT_EQ(d.lockedByProtect, c.lockedByProtect);
        EXPECT_EQ(d.foreignCreator, c.foreignCreator);
        EXPECT_EQ(d.mayDeletePermanently, c.mayDelete);
    }
}

} // namespace
