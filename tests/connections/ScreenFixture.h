#pragma once

#include "src/repository/Document.h"
#include "src/repository/SapConnectionDocument.h"
#include "src/session/BackgroundTasks.h"
#include "tests/repository/SampleConnections.h"
#include "tests/support/ScriptedRepositoryDialogs.h"
#include "tests/support/SessionFixture.h"

#include <QDateTime>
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

// A signed-in session on a scripted gateway (the one test session fixture, signed in).
class ScreenFixture : public ::testing::Test, public SessionFixture
{
protected:
    ScreenFixture() { signIn(); }
    // A worker still on its way (a window closed before its answer) must not outlive the fake
    // transport it posts to.
    ~ScreenFixture() override { session.tasks().waitForIdle(10000); }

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
    ScriptedRepositoryDialogs dialogs;
};

} // namespace kivo::test
