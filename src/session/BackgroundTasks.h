#pragma once

#include "src/gateway/Transport.h"
#include "src/util/CancelToken.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

namespace kivo {

namespace detail {
struct WorkerCount;
struct TaskTarget;
} // namespace detail

// Every background task of the program, counted so that the main window can cancel them all
// when it closes and wait a moment for them to end. Owned by the Session.
class TaskTracker
{
public:
    TaskTracker();
    ~TaskTracker();
    TaskTracker(const TaskTracker &) = delete;
    TaskTracker &operator=(const TaskTracker &) = delete;

    void cancelAll();
    // Waits at most `milliseconds` for every task to end; true when none runs any more.
    bool waitForIdle(int milliseconds);
    int running() const;

private:
    friend class BackgroundTasks;
    std::shared_ptr<detail::WorkerCount> m_count;
};

// What a task's work gets: its cancel token, a way to report progress to its owner, and a way
// to reach the owner's thread for what only that thread may do (ask the user, write the log).
class TaskControl
{
public:
    const CancelToken &cancel() const { return m_cancel; }
    bool cancelled() const { return m_cancel.isCancelled(); }
    // Reports progress from the worker; the owner sees at most about a hundred steps.
    void progress(int position, int maximum) const;

    // Runs `call` on the owner's thread and waits until it has run: a question the work puts to
    // the user. False, and `call` never runs, once the task is cancelled or its owner is gone.
    // Called on the owner's own thread, `call` runs at once.
    bool askOwner(const std::function<void()> &call) const;
    // Hands `call` to the owner's thread without waiting (a log line): calls run in the order
    // they were handed over, each before any later question and before the task's result. They
    // are dropped only when the owner is gone.
    void tellOwner(std::function<void()> call) const;

private:
    friend class BackgroundTasks;
    CancelToken m_cancel;
    std::function<void(int, int)> m_report;
    std::shared_ptr<detail::TaskTarget> m_target;
};

// Runs a screen's slow work (gateway calls above all) off the user-interface thread and hands
// the result back on it. Each task has a purpose, a name its owner chooses ("hits",
// "test-run" …): per purpose at most one task runs and one waits; a newer request replaces the
// waiting one, and a result that a newer request of its purpose has overtaken is dropped.
// Cancelling, or destroying the helper with its owner, aborts the running gateway requests
// and drops their results; nothing ever waits for a gateway's time-out.
//
//     // in a screen (ToolScreen::tasks() is its helper, cancelled when the screen closes):
//     const gateway::Endpoint sql = session().sqlEndpoint();
//     tasks().runGateway(session().transport(), QStringLiteral("test-run"),
//         [sql, text](gateway::Transport &t) { return gateway::sqlExe(t, sql, conn, text, sep); },
//         [this](const gateway::GatewayResult &r) { showResult(r.text); });
//
// The work runs on another thread and may outlive its owner: it takes what it needs by value
// (an endpoint, texts) and never touches the screen. `done` runs on the owner's thread.
class BackgroundTasks final : public QObject
{
    Q_OBJECT

public:
    BackgroundTasks(TaskTracker &tracker, QObject *parent = nullptr);
    ~BackgroundTasks() override;

    // Runs `work(control)` on a worker, then `done(result)` here unless the task was cancelled
    // or overtaken. `progress(position, maximum)` receives the work's reports, here too.
    template <typename Work, typename Done>
    void run(const QString &purpose, Work work, Done done, std::function<void(int, int)> progress = {})
    {
        using Result = std::invoke_result_t<Work &, const TaskControl &>;
        auto box = std::make_shared<std::optional<Result>>();
        request(
            purpose,
            [box, work = std::move(work)](const TaskControl &control) mutable { *box = work(control); },
            [box, done = std::move(done)]() mutable {
                if (*box) // empty when the work threw
                    done(std::move(**box));
            },
            std::move(progress));
    }

    // A gateway call as a task: `call(transport)` gets a transport whose requests the task's
    // cancel aborts. `transport` must outlive the task (the program's transport does).
    template <typename Call, typename Done>
    void runGateway(gateway::Transport &transport, const QString &purpose, Call call, Done done)
    {
        run(
            purpose,
            [&transport, call = std::move(call)](const TaskControl &control) mutable {
                gateway::CancellableTransport cancellable(transport, control.cancel());
                return call(cancellable);
            },
            std::move(done));
    }

    // Drops the waiting task of the purpose and cancels the running one.
    void cancel(const QString &purpose);
    void cancelAll();
    // A task of the purpose runs or waits.
    bool isBusy(const QString &purpose) const;
    // Some task will still deliver a result: one runs and has been neither cancelled nor
    // overtaken, or one waits. What a screen shows as busy (see busyChanged).
    bool isBusy() const { return m_busy; }

    // Blocks until no task runs or waits, handing each result over as it comes and answering
    // the questions the work asks meanwhile. For tests and for owners that must not go on
    // before their results are in; a screen never calls it.
    void waitForDone();

signals:
    // isBusy() changed. It turns false before the last result is handed over, so that what
    // the result shows (a message, the next request) finds the screen usable again.
    void busyChanged(bool busy);

private:
    struct Slot
    {
        quint64 generation = 0;        // of the newest request
        quint64 running = 0;           // the running task, 0 when none
        quint64 runningGeneration = 0; // the request the running task answers
        CancelToken cancel;            // of the running task
        std::function<void()> waiting; // starts the waiting request

        bool willDeliver() const { return waiting || (running && runningGeneration == generation); }
    };
    struct Pending
    {
        QString purpose;
        quint64 generation = 0;
        CancelToken cancel;
        std::function<void()> deliver;
        std::function<void(int, int)> progress;
    };

    void request(const QString &purpose, std::function<void(const TaskControl &)> work,
                 std::function<void()> deliver, std::function<void(int, int)> progress);
    void start(const QString &purpose, quint64 generation, std::function<void(const TaskControl &)> work,
               std::function<void()> deliver, std::function<void(int, int)> progress);
    void finished(quint64 id);
    void reported(quint64 id, int position, int maximum);
    void updateBusy();

    std::shared_ptr<detail::WorkerCount> m_programCount;
    std::shared_ptr<detail::WorkerCount> m_ownCount;
    std::shared_ptr<detail::TaskTarget> m_target;
    QHash<QString, Slot> m_slots;
    QHash<quint64, Pending> m_pending;
    quint64 m_nextId = 1;
    bool m_busy = false;
};

} // namespace kivo
