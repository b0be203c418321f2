#pragma once

#include "src/session/Session.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/ScriptedPrompter.h"

namespace kivo::test {

class FixedClock final : public Clock
{
public:
    QDateTime now() const override { return at; }
    QDateTime at = QDateTime(QDate(2026, 2, 3), QTime(9, 5, 7));
};

// A session over a fake transport and a scripted prompter.
struct SessionFixture
{
    FakeTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    Session session{transport, prompter, clock};

    // The values a sign-in to http://gw leaves behind.
    void signedIn(const QString &password = QStringLiteral("pw>?~"))
    {
        session.gvGatewayURL = QStringLiteral("http://gw:9900");
        session.gvCollectionsURL = QStringLiteral("http://gw:9090/collections");
        session.gvClient = QStringLiteral("DEMO");
        session.gvEmail = QStringLiteral("a@b");
        session.gvPassword = password;
    }
};

} // namespace kivo::test
