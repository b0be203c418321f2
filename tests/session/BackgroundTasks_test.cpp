#include "src/gateway/WebServicesQOR.h"
#include "src/session/BackgroundTasks.h"
#include "src/ui/TextTableLoader.h"
#include "src/util/TextTableModel.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

using namespace kivo;

namespace {

// Work the test holds at a gate: it tells when it has started and goes on once let through.
class Gates
{
public:
    void arrive(int task)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.insert(task);
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_open.count(task) > 0; });
    }
    void waitForArrival(int task)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_arrived.count(task) > 0; });
    }
    void open(int task)
    {
        const std::lock_guard lock(m_mutex);
        m_open.insert(task);
        m_changed.notify_all();
    }
    std::set<int> arrived()
    {
        const std::lock_guard lock(m_mutex);
        return m_arrived;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<int> m_arrived;
    std::set<int> m_open;
};

// One task runs and one waits per purpose: the waiting request is replaced by a newer one, and
// the running task's result, overtaken meanwhile, is dropped. Only the newest answer is shown.
TEST(BackgroundTasks, OneRunsOneWaitsAndOnlyTheNewestResultArrives)
{
    TaskTracker tracker;
    BackgroundTasks tasks(tracker);
    auto gates = std::make_shared<Gates>();
    QList<int> delivered;
    const auto request = [&](int n) {
        tasks.run(
            QStringLiteral("hits"),
            [gates, n](const TaskControl &) {
                gates->arrive(n);
                return n;
            },
            [&delivered](int result) { delivered << result; });
    };
    gates->open(3);
    request(1);
    gates->waitForArrival(1);
    request(2);
    request(3); // takes the waiting place of 2
    EXPECT_TRUE(tasks.isBusy(QStringLiteral("hits")));
    gates->open(1);
    tasks.waitForDone();

    EXPECT_EQ(delivered, QList<int>{3});
    EXPECT_EQ(gates->arrived(), (std::set<int>{1, 3})) << "the replaced request never runs";
    EXPECT_FALSE(tasks.isBusy(QStringLiteral("hits")));

    // Purposes do not wait for each other, and a request on an idle purpose is delivered.
    gates->open(4);
    request(4);
    tasks.run(
        QStringLiteral("other"), [](const TaskControl &) { return 5; },
        [&delivered](int result) { delivered << result; });
    tasks.waitForDone();
    EXPECT_EQ(delivered.size(), 3);
    EXPECT_TRUE(delivered.contains(4) && delivered.contains(5));
}

// A gateway that takes a request and answers only when the test lets it, like one that never
// answers; it notes whether the request had been cancelled by then.
class HeldGateway final : public gateway::Transport
{
public:
    gateway::HttpReply post(const gateway::HttpRequest &request) override
    {
        std::unique_lock lock(m_mutex);
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        m_sawCancel = request.cancel.isCancelled();
        gateway::HttpReply reply;
        if (m_sawCancel) {
            reply.error = QStringLiteral("Cancelled");
            return reply;
        }
        reply.status = gateway::HttpStatus::Ok;
        reply.body = "late";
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
    bool sawCancel()
    {
        const std::lock_guard lock(m_mutex);
        return m_sawCancel;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_asked = false;
    bool m_released = false;
    bool m_sawCancel = false;
};

// The owner closes while its gateway call hangs: the close does not wait for it, the call's
// request is cancelled, and its answer never reaches the owner.
TEST(BackgroundTasks, ClosingTheOwnerCancelsItsCallsWithoutWaiting)
{
    HeldGateway held;
    TaskTracker tracker;
    bool delivered = false;
    {
        BackgroundTasks tasks(tracker);
        const gateway::Endpoint endpoint{QStringLiteral("http://gw:9900"), QStringLiteral("DEMO"),
                                         QStringLiteral("me"), QStringLiteral("pw")};
        tasks.runGateway(
            held, QStringLiteral("hits"),
            [endpoint](gateway::Transport &t) { return gateway::getInfoHitsTotal(t, endpoint); },
            [&delivered](const gateway::GatewayResult &) { delivered = true; });
        held.waitUntilAsked();
    } // the owner is gone while the gateway still holds the request
    EXPECT_EQ(tracker.running(), 1);
    held.release();
    EXPECT_TRUE(tracker.waitForIdle(30000));
    EXPECT_TRUE(held.sawCancel());
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(delivered);
}

// The program's tracker cancels every task at exit; a cancelled purpose delivers nothing.
TEST(BackgroundTasks, CancelDropsTheResultAndTheTrackerCancelsEverything)
{
    HeldGateway held;
    TaskTracker tracker;
    BackgroundTasks tasks(tracker);
    bool delivered = false;
    tasks.runGateway(
        held, QStringLiteral("run"),
        [](gateway::Transport &t) {
            return gateway::postGateway(t, {QStringLiteral("http://gw:9010"), {}, {}, {}},
                                        QStringLiteral("x"), {});
        },
        [&delivered](const gateway::GatewayResult &) { delivered = true; });
    held.waitUntilAsked();
    tracker.cancelAll();
    held.release();
    tasks.waitForDone();
    EXPECT_TRUE(held.sawCancel());
    EXPECT_FALSE(delivered);
    EXPECT_EQ(tracker.running(), 0);
}

// Busy means a result is still to come. It turns false before the result is handed over, so a
// message the result shows finds the owner usable, and true again when the result asks anew.
TEST(BackgroundTasks, BusyUntilTheResultAndAgainForTheNextRequest)
{
    TaskTracker tracker;
    BackgroundTasks tasks(tracker);
    QList<bool> changes;
    QObject::connect(&tasks, &BackgroundTasks::busyChanged, [&changes](bool busy) { changes << busy; });
    QList<bool> busyInResult;
    const auto second = [&] {
        tasks.run(
            QStringLiteral("load"), [](const TaskControl &) { return 2; },
            [&](int) { busyInResult << tasks.isBusy(); });
    };
    tasks.run(
        QStringLiteral("save"), [](const TaskControl &) { return 1; },
        [&](int) {
            busyInResult << tasks.isBusy();
            second(); // the save's result goes on with a load
        });
    EXPECT_TRUE(tasks.isBusy());
    tasks.waitForDone();
    EXPECT_EQ(busyInResult, (QList<bool>{false, false}));
    EXPECT_EQ(changes, (QList<bool>{true, false, true, false}));
}

// Work that waits for an answer from an owner that goes away is let go unanswered: the question
// never runs and nothing hangs.
TEST(BackgroundTasks, QuestionsToAnOwnerThatIsGoneAreLetGo)
{
    TaskTracker tracker;
    auto gates = std::make_shared<Gates>();
    auto asked = std::make_shared<std::atomic_int>(0);
    auto answered = std::make_shared<std::atomic_bool>(true);
    {
        BackgroundTasks tasks(tracker);
        tasks.run(
            QStringLiteral("ask"),
            [gates, asked, answered](const TaskControl &control) {
                gates->arrive(1);
                *answered = control.askOwner([asked] { ++*asked; });
                return 0;
            },
            [](int) {});
        gates->waitForArrival(1);
        gates->open(1);
        // The owner goes while the question may be on its way or already waiting.
    }
    EXPECT_TRUE(tracker.waitForIdle(30000));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(*asked, 0);
    EXPECT_FALSE(*answered);
}

// A large grid is filled on a worker and handed to the model in one reset; the progress the
// screen sees comes in about a hundred steps and ends at the row count.
TEST(TextTableLoader, FillsOnAWorkerAndHandsOverWithProgress)
{
    TaskTracker tracker;
    BackgroundTasks tasks(tracker);
    TextTableModel model;
    QList<std::pair<int, int>> progress;
    int resets = 0;
    QObject::connect(&model, &TextTableModel::modelReset, [&resets] { ++resets; });
    bool loaded = false;
    loadTableInBackground(
        tasks, QStringLiteral("result"), model,
        [](TextTable &table, const GridProgress &report, const CancelToken &) {
            table.setColumnCount(2);
            table.setRowCount(10001);
            table.setRow(0, QStringList{QStringLiteral("ID"), QStringLiteral("NAME")});
            for (int row = 1; row <= 10000; ++row) {
                table.setRow(row, QStringList{QString::number(row), QStringLiteral("x")});
                report(row, 10000);
            }
        },
        [&progress](int position, int maximum) {
            progress << std::pair{position, maximum};
        },
        [&loaded] { loaded = true; });
    tasks.waitForDone();

    EXPECT_TRUE(loaded);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 10000);
    EXPECT_EQ(model.table().text(10000, 0), QStringLiteral("10000"));
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_LE(progress.size(), 101);
    EXPECT_EQ(progress.last(), (std::pair{10000, 10000}));
}

} // namespace
