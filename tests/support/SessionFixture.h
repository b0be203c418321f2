#pragma once

#include "src/session/Session.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"

#include <QObject>
#include <QStringList>

namespace kivo::test {

// What a sign-in to `host` leaves behind: signed in, the addresses of the gateway's ports,
// the client, e-mail address and password.
inline SignedInAccount signedInAccount(const QString &host, const QString &client, const QString &email,
                                       const QString &password)
{
    const QString base = QStringLiteral("http://") + host;
    SignedInAccount a;
    a.gvLoggedIn = true;
    a.gvGatewayURL = base + QStringLiteral(":9900");
    a.gvSAPURL = base + QStringLiteral(":9010");
    a.gvSQLURL = base + QStringLiteral(":9020");
    a.gvCollectionsURL = base + QStringLiteral(":9090/collections");
    a.gvClient = client;
    a.gvEmail = email;
    a.gvPassword = password;
    return a;
}

inline const QString kMe = QStringLiteral("me@example.com");
inline const QString kOther = QStringLiteral("other@example.com");

// A session over a fake transport, a scripted prompter and a fixed clock: the one session
// every test of a screen or a flow starts from. Log lines are kept without their time stamp.
struct SessionFixture
{
    SessionFixture()
    {
        QObject::connect(&session, &Session::logAppended, [this](const QString &line) {
            logLines << line.mid(QStringLiteral("yyyymmdd hh:MM:ss : ").size());
        });
    }

    // Signs in as `email` of `client` at `host` (by default DEMO's me@example.com at
    // gateway.test, password "pw").
    void signIn(const QString &host = QStringLiteral("gateway.test"),
                const QString &client = QStringLiteral("DEMO"), const QString &email = kMe,
                const QString &password = QStringLiteral("pw"))
    {
        session.setAccount(signedInAccount(host, client, email, password));
    }

    // The request body sent last, as text.
    QString lastBody() const
    {
        return transport.requests.isEmpty() ? QString() : QString::fromUtf8(transport.requests.last().body);
    }

    FakeTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    Session session{transport, prompter, clock};
    QStringList logLines;
};

} // namespace kivo::test
