/*
 * Tests the gateway's sign-in parts one at a time. AccountStore keeps accounts in a text file with
 * Argon2id password hashes. Outbox writes verification codes into a directory and reads back the
 * newest one for an address. SignInThrottle computes waits from a clock that the tests move
 * forward by hand. The store tests check that changes made through the same instance, or through a
 * second instance on the same file, are seen by a running instance at once. The throttle tests
 * read time through a lambda that captures now, so no test has to sleep.
 */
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
    const QString path = dir.path() + QStringLiteral("/accounts.txt");
    AccountStore store(path);
    QString error;
    // The client is given in lower case and the address in mixed case. The store reports the
    // client as DEMO and finds the account by its lower-case address, so both are folded.
    ASSERT_TRUE(store.addOrReplace(AccountRole::User, QStringLiteral("demo"), QStringLiteral("Ann@X.example"),
                                   QStringLiteral("correct horse"), &error))
        << error.toStdString();

    const auto ok = store.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("correct horse"));
    ASSERT_TRUE(ok.has_value());
    EXPECT_EQ(ok->client, QStringLiteral("DEMO"));
    EXPECT_EQ(ok->role, AccountRole::User);
    // A repeated correct sign-in must give the same answer as the first one.
    EXPECT_TRUE(store.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("correct horse"))
                    .has_value()); // remembered check
    // One missing character, an empty password and an unknown address must each fail.
    EXPECT_FALSE(
        store.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("correct hors")).has_value());
    EXPECT_FALSE(store.authenticate(QStringLiteral("ann@x.example"), QString()).has_value());
    EXPECT_FALSE(
        store.authenticate(QStringLiteral("bob@x.example"), QStringLiteral("correct horse")).has_value());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The file holds the Argon2id encoded hash and never the plain password.
    EXPECT_FALSE(text.contains("correct horse"));
    EXPECT_TRUE(text.contains("$argon2id$"));
    // The mask is compared with an empty Permissions, so neither group nor others may read the
    // file.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

TEST(AccountStore, PasswordChangeTakesEffectAtOnceAndForOtherReaders)
{
    QTemporaryDir dir;
    AccountStore running(dir.path() + QStringLiteral("/accounts.txt"));
    QString error;
    ASSERT_TRUE(running.addOrReplace(AccountRole::User, QStringLiteral("DEMO"),
                                     QStringLiteral("ann@x.example"), QStringLiteral("old password"),
                                     &error));
    ASSERT_TRUE(
        running.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("old password")).has_value());
    // After the change the old password fails right away, so nothing remembered for it may outlive
    // the change.
    ASSERT_TRUE(
        running.changePassword(QStringLiteral("ann@x.example"), QStringLiteral("new password"), &error));
    EXPECT_FALSE(
        running.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("old password")).has_value());
    EXPECT_TRUE(
        running.authenticate(QStringLiteral("ann@x.example"), QStringLiteral("new password")).has_value());

    // "kivo-gateway user add" writes the file from another process while the gateway runs.
    AccountStore other(dir.path() + QStringLiteral("/accounts.txt"));
    // A second store adds bob to the same file, and the running store must see him on its next
    // authenticate without being rebuilt.
    ASSERT_TRUE(other.addOrReplace(AccountRole::User, QStringLiteral("DEMO"), QStringLiteral("bob@x.example"),
                                   QStringLiteral("bob password"), &error));
    EXPECT_TRUE(
        running.authenticate(QStringLiteral("bob@x.example"), QStringLiteral("bob password")).has_value());
}

TEST(AccountStore, RefusesBadAccounts)
{
    QTemporaryDir dir;
    AccountStore store(dir.path() + QStringLiteral("/accounts.txt"));
    QString error;
    // The refusals are, in order: a slash in the client, an address without @, a tilde in the
    // local part, an empty password, a seven-character password, and the Publisher role.
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, QStringLiteral("DE/MO"), QStringLiteral("a@x.example"),
                                    QStringLiteral("pw"), &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, QStringLiteral("DEMO"),
                                    QStringLiteral("not-an-address"), QStringLiteral("pw"), &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, QStringLiteral("DEMO"),
                                    QStringLiteral("a~b@x.example"), QStringLiteral("pw"), &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, QStringLiteral("DEMO"), QStringLiteral("a@x.example"),
                                    QString(), &error));
    EXPECT_FALSE(store.addOrReplace(AccountRole::User, QStringLiteral("DEMO"), QStringLiteral("a@x.example"),
                                    QStringLiteral("seven 7"), &error));
    // "seven 7" has seven characters, and the error must state the required length of 8.
    EXPECT_TRUE(error.contains(QStringLiteral("8"))) << error.toStdString();
    EXPECT_FALSE(store.addOrReplace(AccountRole::Publisher, QStringLiteral("DEMO"),
                                    QStringLiteral("a@x.example"), QStringLiteral("long enough"), &error));
    // None of the refused calls left an account behind.
    EXPECT_TRUE(store.accounts().isEmpty());
    // "eight 88" has exactly eight characters, the shortest password accepted.
    EXPECT_TRUE(store.addOrReplace(AccountRole::User, QStringLiteral("DEMO"), QStringLiteral("a@x.example"),
                                   QStringLiteral("eight 88"), &error));
}

TEST(Outbox, LatestCodeIsTheNewestMessageToExactlyThatAddress)
{
    QTemporaryDir dir;
    const Outbox outbox(dir.path());
    QString error;
    // Each send returns a non-empty value on success.
    ASSERT_FALSE(outbox.sendVerificationCode(QStringLiteral("a@x.example"), QStringLiteral("111111"), &error)
                     .isEmpty());
    ASSERT_FALSE(outbox.sendVerificationCode(QStringLiteral("a@x.example"), QStringLiteral("222222"), &error)
                     .isEmpty());
    ASSERT_FALSE(
        outbox.sendVerificationCode(QStringLiteral("q-a@x.example"), QStringLiteral("333333"), &error)
            .isEmpty());
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), QStringLiteral("a@x.example")), QStringLiteral("222222"));
    // The lookup ignores case in the address.
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), QStringLiteral("A@X.example")), QStringLiteral("222222"));
    EXPECT_EQ(Outbox::latestCodeFor(dir.path(), QStringLiteral("q-a@x.example")), QStringLiteral("333333"));
    // An address with no message gives an empty code.
    EXPECT_TRUE(Outbox::latestCodeFor(dir.path(), QStringLiteral("b@x.example")).isEmpty());
}

TEST(SignInThrottle, WrongPasswordsMakeTheAccountAndTheAddressWaitLongerEachTime)
{
    using namespace std::chrono_literals;
    // Time starts at the clock's epoch. The lambda reads now by reference, so each += below moves
    // the throttle's time.
    std::chrono::steady_clock::time_point now{};
    SignInThrottle throttle({}, [&] { return now; });

    // Five failures are free; from then on each one doubles the wait, also for the right password.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(throttle.secondsToWait(QStringLiteral("ann@x.example"), QStringLiteral("10.0.0.1")), 0)
            << i;
        throttle.recordFailure(QStringLiteral("ann@x.example"), QStringLiteral("10.0.0.1"));
    }
    const struct
    {
        std::chrono::seconds wait;
    } rounds[] = {{1s}, {2s}, {4s}, {8s}};
    for (const auto &round : rounds) {
        // Failures six to nine give waits of 1, 2, 4 and 8 seconds.
        throttle.recordFailure(QStringLiteral("ann@x.example"), QStringLiteral("10.0.0.1"));
        // The account is given in upper case and asked about from another address, and it still
        // waits, so the wait is held per account.
        EXPECT_EQ(throttle.secondsToWait(QStringLiteral("ANN@x.example"), QStringLiteral("10.0.0.9")),
                  round.wait.count()); // any address
        now += round.wait;
        // Once exactly that many seconds have passed no wait is left, and the next failure doubles
        // it.
        EXPECT_EQ(throttle.secondsToWait(QStringLiteral("ann@x.example"), QStringLiteral("10.0.0.1")), 0);
    }
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("bob@x.example"), QStringLiteral("10.0.0.2")),
              0); // others are not held
    // A success clears the account; a quiet while clears everything; nothing locks for good.
    now += 16s;
    // The success clears ann's count, so ann may try at once from a new address.
    throttle.recordSuccess(QStringLiteral("ann@x.example"));
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("ann@x.example"), QStringLiteral("10.0.0.3")), 0);
    // Failures 301 seconds apart keep counting up, so the wait keeps doubling; after forty
    // failures it stops at the 300-second cap checked below.
    for (int i = 0; i < 40; ++i) {
        now += 301s;
        throttle.recordFailure(QStringLiteral("cid@x.example"), QStringLiteral("10.0.0.4"));
    }
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("cid@x.example"), QStringLiteral("10.0.0.5")), 300);
    now += 900s;
    // After 900 quiet seconds the count has been forgotten, so this failure is again one of the
    // free five.
    throttle.recordFailure(QStringLiteral("cid@x.example"), QStringLiteral("10.0.0.4"));
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("cid@x.example"), QStringLiteral("10.0.0.5")), 0);
}

TEST(SignInThrottle, OneAddressGuessingManyAccountsIsHeldToo)
{
    std::chrono::steady_clock::time_point now{};
    SignInThrottle throttle({}, [&] { return now; });
    for (int i = 0; i < 20; ++i)
        throttle.recordFailure(QStringLiteral("user%1@x.example").arg(i), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("new@x.example"), QStringLiteral("10.0.0.8")), 0);
    throttle.recordFailure(QStringLiteral("new@x.example"), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(throttle.secondsToWait(QStringLiteral("other@x.example"), QStringLiteral("10.0.0.7")), 1);
}
