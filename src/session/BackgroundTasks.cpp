#include "src/session/BackgroundTasks.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kivo {

namespace detail {

// Running workers and their cancel tokens. Shared with the workers, so it outlives whoever
// counted them.
struct WorkerCount
{
    mutable std::mutex mutex;
    std::condition_variable idle;
    QList<CancelToken> running;

    void started(const CancelToken &cancel)
    {
        const std::lock_guard lock(mutex);
        running.append(cancel);
    }
    void finished(const CancelToken &cancel)
    {
        {
            const std::lock_guard lock(mutex);
            running.removeOne(cancel);
        }
        idle.notify_all();
    }
    void cancelAll()
    {
        const std::lock_guard lock(mutex);
        for (const CancelToken &cancel : std::as_const(running))
            cancel.cancel();
    }
    bool waitForIdle(int milliseconds)
    {
        std::unique_lock lock(mutex);
        const auto none = [this] { return running.isEmpty(); };
        if (milliseconds < 0) {
            idle.wait(lock, none);
            return true;
        }
        return idle.wait_for(lock, std::chrono::milliseconds(milliseconds), none);
    }
    int count() const
    {
        const std::lock_guard lock(mutex);
        return int(running.size());
    }
};

// Where workers hand their news: the helper while it lives, nothing once it is gone. Posting
// and forgetting the helper take the same lock, so a worker never posts to a freed object.
// Every post counts as news, which waitForDone waits for.
struct TaskTarget
{
    std::mutex mutex;
    std::condition_variable news;
    quint64 posts = 0;
    BackgroundTasks *tasks = nullptr;

    // False when the helper is gone and nothing was posted.
    bool post(const std::function<void(BackgroundTasks &)> &call)
    {
        {
            const std::lock_guard lock(mutex);
            BackgroundTasks *t = tasks;
            if (!t)
                return false;
            QMetaObject::invokeMethod(
                t, [t, call] { call(*t); }, Qt::QueuedConnection);
            ++posts;
        }
        news.notify_all();
        return true;
    }
    bool onOwnerThread()
    {
        const std::lock_guard lock(mutex);
        return tasks && tasks->thread() == QThread::currentThread();
    }
    quint64 postsSoFar()
    {
        const std::lock_guard lock(mutex);
        return posts;
    }
    void waitForNewsAfter(quint64 seen)
    {
        std::unique_lock lock(mutex);
        news.wait(lock, [&] { return posts != seen; });
    }
};

// Wakes a worker waiting for an answer once the last copy of the question is gone: answered,
// or thrown away unanswered with the helper it was posted to.
struct AnswerGate
{
    std::mutex mutex;
    std::condition_variable done;
    bool closed = false;
    bool answered = false;

    void wait()
    {
        std::unique_lock lock(mutex);
        done.wait(lock, [this] { return closed; });
    }
};

struct GateCloser
{
    std::shared_ptr<AnswerGate> gate;
    explicit GateCloser(std::shared_ptr<AnswerGate> g)
        : gate(std::move(g))
    {
    }
    GateCloser(const GateCloser &) = delete;
    GateCloser &operator=(const GateCloser &) = delete;
    ~GateCloser()
    {
        {
            const std::lock_guard lock(gate->mutex);
            gate->closed = true;
        }
        gate->done.notify_all();
    }
};

} // namespace detail

// --- TaskTracker ---------------------------------------------------------------------------

TaskTracker::TaskTracker()
    : m_count(std::make_shared<detail::WorkerCount>())
{
}

TaskTracker::~TaskTracker() = default;

void TaskTracker::cancelAll()
{
    m_count->cancelAll();
}

bool TaskTracker::waitForIdle(int milliseconds)
{
    return m_count->waitForIdle(milliseconds);
}

int TaskTracker::running() const
{
    return m_count->count();
}

// --- TaskControl ---------------------------------------------------------------------------

void TaskControl::progress(int position, int maximum) const
{
    if (m_report)
        m_report(position, maximum);
}

bool TaskControl::askOwner(const std::function<void()> &call) const
{
    if (cancelled() || !m_target)
        return false;
    if (m_target->onOwnerThread()) {
        call();
        return true;
    }
    auto gate = std::make_shared<detail::AnswerGate>();
    {
        // The question holds the only closer: the gate opens when it has run or been dropped.
        auto closer = std::make_shared<detail::GateCloser>(gate);
        m_target->post([closer, call, cancel = m_cancel](BackgroundTasks &) {
            if (cancel.isCancelled())
                return;
            call();
            const std::lock_guard lock(closer->gate->mutex);
            closer->gate->answered = true;
        });
    }
    gate->wait();
    return gate->answered;
}

void TaskControl::tellOwner(std::function<void()> call) const
{
    if (!m_target)
        return;
    if (m_target->onOwnerThread()) {
        call();
        return;
    }
    m_target->post([call = std::move(call)](BackgroundTasks &) { call(); });
}

// --- BackgroundTasks -----------------------------------------------------------------------

BackgroundTasks::BackgroundTasks(TaskTracker &tracker, QObject *parent)
    : QObject(parent)
    , m_programCount(tracker.m_count)
    , m_ownCount(std::make_shared<detail::WorkerCount>())
    , m_target(std::make_shared<detail::TaskTarget>())
{
    m_target->tasks = this;
}

BackgroundTasks::~BackgroundTasks()
{
    {
        const std::lock_guard lock(m_target->mutex);
        m_target->tasks = nullptr;
    }
    // The owner is being destroyed: nobody is left to hear that it is no longer busy.
    blockSignals(true);
    cancelAll();
}

void BackgroundTasks::request(const QString &purpose, std::function<void(const TaskControl &)> work,
                              std::function<void()> deliver, std::function<void(int, int)> progress)
{
    Slot &slot = m_slots[purpose];
    const quint64 generation = ++slot.generation;
    if (!slot.running) {
        start(purpose, generation, std::move(work), std::move(deliver), std::move(progress));
    } else {
        // One waits: a newer request takes the place of an older waiting one, which never runs.
        slot.waiting = [this, purpose, generation, work = std::move(work), deliver = std::move(deliver),
                        progress = std::move(progress)] {
            start(purpose, generation, work, deliver, progress);
        };
    }
    updateBusy();
}

void BackgroundTasks::start(const QString &purpose, quint64 generation,
                            std::function<void(const TaskControl &)> work, std::function<void()> deliver,
                            std::function<void(int, int)> progress)
{
    const quint64 id = m_nextId++;
    const CancelToken cancel = CancelToken::create();
    Slot &slot = m_slots[purpose];
    slot.running = id;
    slot.runningGeneration = generation;
    slot.cancel = cancel;
    m_pending.insert(id, Pending{purpose, generation, cancel, std::move(deliver), std::move(progress)});

    TaskControl control;
    control.m_cancel = cancel;
    control.m_target = m_target;
    auto shown = std::make_shared<std::atomic_int>(-1);
    control.m_report = [target = m_target, id, shown](int position, int maximum) {
        // A step of about one hundredth is the finest a bar shows; the last step always goes.
        const int step = std::max(maximum / 100, 1);
        const int last = shown->load();
        if (position != maximum && last >= 0 && position - last < step && position >= last)
            return;
        shown->store(position);
        target->post([id, position, maximum](BackgroundTasks &t) { t.reported(id, position, maximum); });
    };

    m_programCount->started(cancel);
    m_ownCount->started(cancel);
    std::thread([work = std::move(work), control, target = m_target, program = m_programCount,
                 own = m_ownCount, id, cancel]() mutable {
        try {
            work(control);
        } catch (...) {
            // A failing task delivers nothing; the owner's other tasks go on.
        }
        work = nullptr; // whatever the work holds goes before the owner hears of the end
        target->post([id](BackgroundTasks &t) { t.finished(id); });
        program->finished(cancel);
        own->finished(cancel);
    }).detach();
}

void BackgroundTasks::finished(quint64 id)
{
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
        return;
    Pending task = std::move(*it);
    m_pending.erase(it);

    std::function<void()> next;
    bool current = false;
    {
        Slot &slot = m_slots[task.purpose];
        if (slot.running == id) {
            slot.running = 0;
            slot.cancel = {};
        }
        current = task.generation == slot.generation && !task.cancel.isCancelled();
        next = std::exchange(slot.waiting, nullptr);
    }
    // The result may close the owner, and with it this helper.
    const QPointer<BackgroundTasks> alive(this);
    if (!next)
        updateBusy();
    if (alive && current)
        task.deliver();
    if (alive && next) {
        next();
        updateBusy();
    }
}

void BackgroundTasks::updateBusy()
{
    const bool busy =
        std::any_of(m_slots.cbegin(), m_slots.cend(), [](const Slot &s) { return s.willDeliver(); });
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void BackgroundTasks::reported(quint64 id, int position, int maximum)
{
    const auto it = m_pending.constFind(id);
    if (it == m_pending.constEnd() || !it->progress || it->cancel.isCancelled())
        return;
    const Slot &slot = m_slots[it->purpose];
    if (it->generation == slot.generation)
        it->progress(position, maximum);
}

void BackgroundTasks::cancel(const QString &purpose)
{
    const auto it = m_slots.find(purpose);
    if (it == m_slots.end())
        return;
    it->waiting = nullptr;
    it->cancel.cancel();
    ++it->generation; // whatever is under way now delivers nothing
    updateBusy();
}

void BackgroundTasks::cancelAll()
{
    for (auto it = m_slots.begin(); it != m_slots.end(); ++it) {
        it->waiting = nullptr;
        it->cancel.cancel();
        ++it->generation;
    }
    updateBusy();
}

bool BackgroundTasks::isBusy(const QString &purpose) const
{
    const auto it = m_slots.constFind(purpose);
    return it != m_slots.constEnd() && (it->running || it->waiting);
}

void BackgroundTasks::waitForDone()
{
    // This helper may go with a result: keep what the loop needs.
    const std::shared_ptr<detail::TaskTarget> target = m_target;
    const std::shared_ptr<detail::WorkerCount> own = m_ownCount;
    const QPointer<BackgroundTasks> alive(this);
    quint64 seen = target->postsSoFar();
    // Handing the results over may start the next request, so look again after each round.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    while (alive && !m_pending.isEmpty()) {
        target->waitForNewsAfter(seen);
        seen = target->postsSoFar();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    }
    // A worker says it finished just before it stops counting: wait for that last step too.
    if (alive)
        own->waitForIdle(-1);
}

} // namespace kivo
