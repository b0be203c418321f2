#pragma once

#include "src/repository/Document.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/session/Session.h"
#include "tests/repository/SampleConnections.h"
#include "tests/support/FakeTransport.h"
#include "tests/support/FixedClock.h"
#include "tests/support/ScriptedPrompter.h"
#include "tests/support/ScriptedRepositoryDialogs.h"

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

namespace kivo::test {

// One row of a fileList reply: the attribute lines 1-8 inside the kind's tags.
inline QString listRow(int n, const QString &file, const QString &tag, const QString &description,
                       const QString &creator)
{
    return QStringLiteral("%1~%2~[%3]~Others~%4~~0~%5~2026-01-01 08:00:00~~~[END-%3]~")
        .arg(n)
        .arg(file, tag, description, creator);
}

inline const QString kMe = QStringLiteral("me@example.com");
inline const QString kOther = QStringLiteral("other@example.com");

// A signed-in session on a scripted gateway; log lines are kept without their time stamp.
class ScreenFixture : public ::testing::Test
{
protected:
    ScreenFixture()
    {
        session.gvEmail = kMe;
        session.gvClient = QStringLiteral("DEMO");
        session.gvPassword = QStringLiteral("pw");
        session.gvGatewayURL = QStringLiteral("http://gateway.test:9900");
        session.gvSAPURL = QStringLiteral("http://gateway.test:9010");
        session.gvSQLURL = QStringLiteral("http://gateway.test:9020");
        QObject::connect(&session, &Session::logAppended,
                         [this](const QString &line) { logLines << line.mid(20); });
    }

    static repository::SaveStamp stampBy(const QString &email)
    {
        return {email, QDateTime(QDate(2026, 1, 1), QTime(8, 0)), QStringLiteral("10.0.0.1"),
                QStringLiteral("pc")};
    }
    static repository::DocumentAttributes attributes(bool protect = false, const QString &objectPassword = {})
    {
        repository::DocumentAttributes a;
        a.description = QStringLiteral("demo");
        a.protect = protect;
        a.objectPassword = objectPassword;
        return a;
    }
    // The request body sent last, as text.
    QString lastBody() const
    {
        return transport.requests.isEmpty() ? QString() : QString::fromUtf8(transport.requests.last().body);
    }

    FakeTransport transport;
    ScriptedPrompter prompter;
    FixedClock clock;
    ScriptedRepositoryDialogs dialogs;
    Session session{transport, prompter, clock};
    QStringList logLines;
};

} // namespace kivo::test
