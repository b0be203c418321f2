/*
 * Tables the access decision for the current user against a stored object's creator, client,
 * location and protect flag. decideAccess returns four outcomes, and every row checks all four
 * under a SCOPED_TRACE that names the row. sameEmail compares addresses ignoring letter case only.
 */
#include "src/repository/AccessRules.h"

#include <gtest/gtest.h>

using namespace kivo::repository;

namespace {

// Holds the inputs of one row first, then the four expected outcomes.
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

TEST(AccessRules, SameEmailIgnoresLetterCaseOnly)
{
    EXPECT_TRUE(sameEmail(QStringLiteral("me@x.org"), QStringLiteral("ME@X.ORG")));
    EXPECT_FALSE(sameEmail(QStringLiteral("me@x.org"), QStringLiteral(" me@x.org")));
    // Two empty addresses do not match, so an empty creator does not count as the current user.
    EXPECT_FALSE(sameEmail(QString(), QString()));
    EXPECT_FALSE(sameEmail(QStringLiteral("me@x.org"), QString()));
}

TEST(AccessRules, Table)
{
    // Another user's object is locked when it is public or protected. For a private object,
    // protection is lifted only for the client QOR written in upper case. Permanent deletion needs
    // the current user to be the creator.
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
        // The gateway compares e-mail addresses without letter case; so does the workbench.
        {"own, creator in upper case", "ME@X.ORG", "DEMO", "public", true, false, false, false, true},
        {"own, mixed case", "Me@X.org", "DEMO", "private", false, false, false, false, true},
        {"another user whose address only looks alike", "me@x.org.evil", "DEMO", "public", false, true, false,
         true, false},
        {"creator unknown, protected", "", "DEMO", "private", true, true, true, false, false},
    };
    for (const AccessCase &c : cases) {
        SCOPED_TRACE(c.label);
        // The current user is fixed; the other inputs come from the row.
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
