#include "server/auth/AccountStore.h"
#include "server/auth/Outbox.h"
#include "server/auth/SignInThrottle.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kivo::server;

TEST(AccountStore, ChecksPasswordsAndStoresOnlyHashes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/accounts.txt";
    AccountStore store(path);
    QString error;
    ASSERT_TRUE(store.addOrReplace(AccountRole::User, "demo", "Ann@X.example", "correct horse", &error))
        << error.toStdString();

    const auto ok = store.authenticate("ann@x.example", "correct horse");
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->client, QStringLiteral("DEMO"));
    EXPECT_EQ(ok->role, AccountRole::User);
    EXPECT_TRUE(store.authenticate("ann@x.example", "correct horse").has_value()); // remembered check
    EXPECT_FALSE(store.authenticate("ann@x.example", "correct hors").has_value());
    EXPECT_FALSE(store.authenticate("ann@x.example", "").has_value());
    EXPECT_FALSE(store.authenticate("bob@x.example", "correct horse").has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("correct horse"));
    EXPECT_TRUE(text.contains("$argon2id$"));
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(AccountStore, PasswordChangeTakesEffectAtOnceAndForOtherReaders)
{
    QTemporaryDir dir;
    AccountStore running(dir.path() + "/accounts.txt");
    QString error;
    ASSERT_TRUE(running.addOrReplace(AccountRole::User, "DEMO", "ann@x.example", "old password", &error));
    ASSERT_TRUE(running.authenticate("ann@x.example", "old password").has_value());
    ASSERT_TRUE(running.changePassword("ann@x.example", "new password", &error));
    EXPECT_FALSE(running.authenticate("ann@x.example", "old password").has_value());
    EXPECT_TRUE(running.authenticate("ann@x.example", "new password").has_value());

    // "kivo-gateway user add" writes the file from another process while the gateway runs.
    AccountStore other(dir.path() + "/accounts.txt");
    ASSERT_TRUE(other.addOrReplace(AccountRole::User, "DEMO", "bob@x.example", "bob password", &error));
    EXPECT_TRUE(running.authenticate("bob@x.example", "bob password").has_value());
}

TEST(AccountStore, RefusesBadAccounts)
{
    QTemporaryDir dir;
    AccountStore store(dir.path() + "/accounts.txt");
    QString error;
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, "DE/MO", "a@x.example", "pw", &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, "DEMO", "not-an-address", "pw", &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, "DEMO", "a~b@x.example", "pw", &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, "DEMO", "a@x.example", "", &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, "DEMO", "a@x.example", "seven 7", &error));
    EXPECT_TRUE(error.contains("8")) << error.toStdString();
    EXPECT_FALSE(store.addOrReplace(AccountRole::Publisher, "DEMO", "a@x.example", "long enough", &error));
    EXPECT_TRUE(store.accounts().isEmpty());
    EXPECT_TRUE(store.addOrReplace(AccountRole::User, "DEMO", "a@x.example", "eight 88", &error));
}

TEST(Outbox, LatestCodeIsTheNewestMessageToExactlyThatAddress)
{
    QTemporaryDir dir;
    const Outbox outbox(dir.path());
    QString error;
    ASSERT_FALSE(outbox.sendVerificationCode("a@x.example", "111111", &error).isEmpty());
    ASSERT_FALSE(outbox.sendVerificationCode("a@x.example", "222222", &error).isEmpty());
    ASSERT_FALSE(outbox.sendVerificationCode("q-a@x.example", "333333", &error).isEmpty());
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), "a@x.example"), QStringLiteral("222222"));
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), "A@X.example"), QStringLiteral("222222"));
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), "q-a@x.example"), QStringLiteral("333333"));
    EXPECT_TRUE(Outbox::latestCodeFor(dir.path(), "b@x.example").isEmpty());
}

TEST(SignInThrottle, WrongPasswordsMakeTheAccountAndTheAddressWaitLongerEachTime)
{
    using namespace std::chrono_literals;
    std::chrono::steady_clock::time_point now{};
    SignInThrottle throttle({}, [&] { return now; });

    // Five failures are free; from then on each one doubles the wait, also for the right password.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(throttle.secondsToWait("ann@x.example", "10.0.0.1"), 0) << i;
        throttle.recordFailure("ann@x.example", "10.0.0.1");
    }
    const struct
    {
        std::chrono::seconds wait;
    } rounds[] = {{1s}, {2s}, {4s}, {8s}};
    for (const auto &round : rounds) {
        throttle.recordFailure("ann@x.example", "10.0.0.1");
        EXPECT_EQ(throttle.secondsToWait("ANN@x.example", "10.0.0.9"), round.wait.count()); // any address
        now += round.wait;
        EXPECT_EQ(throttle.secondsToWait("ann@x.example", "10.0.0.1"), 0);
    }
    EXPECT_EQ(throttle.secondsToWait("bob@x.example", "10.0.0.2"), 0); // others are not held
    // A success clears the account; a quiet while clears everything; nothing locks for good.
    now += 16s;
    throttle.recordSuccess("ann@x.example");
    EXPECT_EQ(throttle.secondsToWait("ann@x.example", "10.0.0.3"), 0);
    for (int i = 0; i < 40; ++i) {
        now += 301s;
        throttle.recordFailure("cid@x.example", "10.0.0.4");
    }
    EXPECT_EQ(throttle.secondsToWait("cid@x.example", "10.0.0.5"), 300);
    now += 900s;
    throttle.recordFailure("cid@x.example", "10.0.0.4");
    EXPECT_EQ(throttle.secondsToWait("cid@x.example", "10.0.0.5"), 0);
}

TEST(SignInThrottle, OneAddressGuessingManyAccountsIsHeldToo)
{
    std::chrono::steady_clock::time_point now{};
    SignInThrottle throttle({}, [&] { return now; });
    for (int i = 0; i < 20; ++i)
        throttle.recordFailure(QStringLiteral("user%1@x.example").arg(i), "10.0.0.7");
    EXPECT_EQ(throttle.secondsToWait("new@x.example", "10.0.0.8"), 0);
    throttle.recordFailure("new@x.example", "10.0.0.7");
    EXPECT_EQ(throttle.secondsToWait("other@x.example", "10.0.0.7"), 1);
}
