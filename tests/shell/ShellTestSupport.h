#pragma once

#include "FakeTransport.h"
#include "ScriptedPrompter.h"
#include "shell/Session.h"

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
};

} // namespace kivo::test
