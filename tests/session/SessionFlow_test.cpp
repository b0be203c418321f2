#include "src/gateway/WebServicesQOR.h"
#include "src/session/SessionFlow.h"
#include "tests/support/SessionFixture.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace kivo;

namespace {

// Writes messages and log lines into one journal, so that their order against each other shows,
// and notes the thread every question was asked on.
class JournalPrompter final : public Prompter
{
public:
    explicit JournalPrompter(QStringList &journal)
        : m_journal(journal)
    {
    }
    void info(const QString &text) override { note(QStringLiteral("info: ") + text); }
    void error(const QString &text) override { note(QStringLiteral("error: ") + text); }
    bool confirm(const QString &text) override
    {
        note(QStringLiteral("confirm: ") + text);
        return confirmAnswer;
    }
    bool askYesNo(const QString &text) override
    {
        note(QStringLiteral("ask: ") + text);
        return true;
    }
    QString chooseOpenFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    void pause(int milliseconds) override { note(QStringLiteral("pause %1").arg(milliseconds)); }

    bool confirmAnswer = true;
    QList<QThread *> threads;

private:
    void note(const QString &entry)
    {
        threads << QThread::currentThread();
        m_journal << entry;
    }
    QStringList &m_journal;
};

struct FlowFixture
{
    FlowFixture()
    {
        session.setAccount(test::signedInAccount(QStringLiteral("gw"), QStringLiteral("DEMO"), test::kMe,
                                                 QStringLiteral("pw")));
        QObject::connect(&session, &Session::logAppended, &session,
                         [this](const QString &line) { journal << QStringLiteral("log: ") + line.mid(20); });
    }
    QStringList journal;
    test::FakeTransport transport;
    JournalPrompter prompter{journal};
    test::FixedClock clock;
    Session session{transport, prompter, clock};
    TaskTracker tracker;
    BackgroundTasks tasks{tracker};
};

// Logic written against a session runs on a worker unchanged: its log lines and questions reach
// the owner's thread in the order the logic made them, the question's answer comes back, the
// request goes out with the session's values, and what the logic wrote reaches the owner's
// session with the result.
TEST(SessionFlow, RunsSessionLogicOnAWorkerInItsOwnOrder)
{
    FlowFixture f;
    f.transport.replyWith("token~T1~");
    QString result;
    bool workerWasAnother = false;
    runSessionFlow(
        f.tasks, f.session, QStringLiteral("flow"),
        [&workerWasAnother](Session &s, const TaskControl &) {
            workerWasAnother = QThread::currentThread() != QCoreApplication::instance()->thread();
            s.log(QStringLiteral("Test"), QStringLiteral("before"));
            if (!s.prompter().confirm(QStringLiteral("go on ?")))
                return QStringLiteral("stopped");
            const QString reply = gateway::getInfoHitsTotal(s.transport(), s.gatewayEndpoint()).text;
            s.log(QStringLiteral("Test"), reply);
            s.prompter().info(QStringLiteral("done"));
            s.setSapToken({QStringLiteral("T1")});
            return reply;
        },
        [&](const QString &reply) {
            f.journal << QStringLiteral("result: ") + reply;
            result = f.session.sapToken().gvSAPToken;
        });
    EXPECT_TRUE(f.tasks.isBusy());
    f.tasks.waitForDone();

    EXPECT_TRUE(workerWasAnother);
    EXPECT_EQ(f.journal,
              (QStringList{QStringLiteral("log: [Test] : before"), QStringLiteral("confirm: go on ?"),
                           QStringLiteral("log: [Test] : token~T1~"), QStringLiteral("info: done"),
                           QStringLiteral("result: token~T1~")}));
    for (QThread *t : std::as_const(f.prompter.threads))
        EXPECT_EQ(t, QCoreApplication::instance()->thread());
    EXPECT_EQ(result, QStringLiteral("T1")) << "the token is the owner's when the result arrives";
    ASSERT_EQ(f.transport.requests.size(), 1);
    EXPECT_EQ(f.transport.requests.first().url, QStringLiteral("http://gw:9900"));
    EXPECT_FALSE(f.tasks.isBusy());

    // The answer to a question steers the logic as it did on the user-interface thread.
    f.journal.clear();
    f.prompter.confirmAnswer = false;
    runSessionFlow(
        f.tasks, f.session, QStringLiteral("flow"),
        [](Session &s, const TaskControl &) {
            return s.prompter().confirm(QStringLiteral("again ?")) ? QStringLiteral("went")
                                                                   : QStringLiteral("stopped");
        },
        [&](const QString &r) { f.journal << r; });
    f.tasks.waitForDone();
    EXPECT_EQ(f.journal, (QStringList{QStringLiteral("confirm: again ?"), QStringLiteral("stopped")}));
}

// A gateway that holds its one request until the test lets it go.
class HeldTransport final : public gateway::Transport
{
public:
    gateway::HttpReply post(const gateway::HttpRequest &request) override
    {
        std::unique_lock lock(m_mutex);
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        gateway::HttpReply reply;
        reply.status =
            request.cancel.isCancelled() ? gateway::HttpStatus::TransportFailed : gateway::HttpStatus::Ok;
        reply.body = "exist~x~" + test::kMe.toUtf8();
        return reply;
    }
    void waitUntilAsked()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_asked; });
    }
    void release()
    {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_released = false;
};

// Cancelled while its request hangs, the logic winds down without showing anything more: its
// messages are dropped and its questions answered as cancelled; its result never arrives and the
// screen is no longer busy from the moment of the cancel.
TEST(SessionFlow, CancelledLogicShowsNothingMoreAndDeliversNothing)
{
    HeldTransport held;
    QStringList journal;
    JournalPrompter prompter(journal);
    test::FixedClock clock;
    Session session(held, prompter, clock);
    TaskTracker tracker;
    BackgroundTasks tasks(tracker);
    QList<bool> busy;
    QObject::connect(&tasks, &BackgroundTasks::busyChanged, [&busy](bool b) { busy << b; });
    bool delivered = false;
    bool answered = true;
    runSessionFlow(
        tasks, session, QStringLiteral("save"),
        [&answered](Session &s, const TaskControl &) {
            gateway::postGateway(s.transport(), {QStringLiteral("http://gw:9900"), {}, {}, {}},
                                 QStringLiteral("x"), {});
            s.prompter().info(QStringLiteral("never shown"));
            answered = s.prompter().confirm(QStringLiteral("never asked"));
            return 0;
        },
        [&delivered](int) { delivered = true; });
    held.waitUntilAsked();
    tasks.cancelAll();
    EXPECT_EQ(busy, (QList<bool>{true, false}));
    held.release();
    EXPECT_TRUE(tracker.waitForIdle(30000));
    tasks.waitForDone();
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(journal.isEmpty()) << journal.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(answered);
    EXPECT_FALSE(delivered);
}

} // namespace
