/*
 * Runs ABAP work in one or two resident Node.js engine processes. AbapEngine keeps a pool of
 * Workers whose free list is guarded by a mutex and a condition variable. call takes a worker,
 * which starts its process on first use, writes one length-prefixed JSON request and reads one
 * length-prefixed JSON reply; the worker then returns to the pool. A time-out, crash or
 * out-of-memory kills the process and reports why, and the worker's next exchange starts a fresh
 * one. Each child runs in its own session, asks for its own network namespace, and runs under
 * rlimits and Node's permission model limited to the engine, scratch and configured folders.
 */
#include "server/sap/AbapEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>

namespace kivo::server {

namespace {

using Clock = std::chrono::steady_clock;

// Only the last 8192 bytes of the engine's standard error are kept, enough for the tail of a crash
// report.
constexpr qsizetype kStderrKept = 8192;
constexpr rlim_t kMegabyte = 1024 * 1024;

// A configured path is used only if it is executable, with no fallback to PATH. An empty setting
// searches PATH for "node".
QString resolveNode(const QString &configured)
{
    if (!configured.isEmpty())
        return QFileInfo(configured).isExecutable() ? configured : QString();
    return QStandardPaths::findExecutable(QStringLiteral("node"));
}

// Returns the milliseconds until the deadline, or 0 once it has passed, capped at 1000000 so the
// value fits poll's int timeout. For example, 2.3 s left gives 2300.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left <= 0 ? 0 : int(std::min<long long>(left, 1000000));
}

// Soft and hard limits are set equal, so the child cannot raise them again. A failure is ignored.
void setLimit(int resource, rlim_t value)
{
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// Reads the target of the net namespace link for "self" or a pid, or an empty string if it cannot
// be read. Different targets mean different network namespaces.
QString namespaceOf(const QString &pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(pid)).symLinkTarget();
}

} // namespace

// One resident engine process and the pipes to it. Used by one thread at a time.
class AbapEngine::Worker
{
public:
    // Each worker gets its own scratch subfolder by index, for example worker-1 and worker-2, so
    // two processes never share files.
    Worker(const AbapEngineOptions &options, int index)
        : m_options(options)
        , m_scratch(QDir(options.scratchFolder).filePath(QStringLiteral("worker-%1").arg(index)))
    {
    }
    ~Worker() { stop(); }

    // A frame is the decimal byte length, a newline and compact JSON; for example {"id":"x"} is
    // sent as "10\n{"id":"x"}". On a time-out the process is killed, so a late reply can never be
    // read as the answer to the next request.
    EngineReply exchange(const QJsonObject &request, Clock::time_point deadline)
    {
        // Processes start lazily, and the start uses the same deadline as the request.
        if (m_pid <= 0) {
            if (const QString problem = start(deadline); !problem.isEmpty())
                return {EngineReply::Failure::Unavailable, {}, problem};
        }
        const QByteArray body = QJsonDocument(request).toJson(QJsonDocument::Compact);
        const QByteArray frame = QByteArray::number(body.size()) + '\n' + body;
        if (!writeAll(frame))
            return died();
        QJsonObject answer;
        const Read read = readFrame(deadline, answer);
        if (read == Read::Frame)
            return {EngineReply::Failure::None, answer, {}};
        if (read == Read::Timeout) {
            stop();
            return {EngineReply::Failure::Timeout, {}, {}};
        }
        return died();
    }

    EngineSeparation separation() const { return m_separation; }
    bool running() const { return m_pid > 0; }
    long pid() const { return m_pid; }

private:
    enum class Read { Frame, Timeout, Closed };

    // Returns an empty string on success, otherwise a message for the caller. On failure nothing
    // is left running.
    QString start(Clock::time_point deadline)
    {
        const QString node = resolveNode(m_options.nodeProgram);
        if (node.isEmpty())
            return QStringLiteral("no node program found (install Node.js 18 or newer)");
        // The permission model compares real paths: a symbolic link to the engine must not hide it.
        const QString engine = QFileInfo(m_options.engineFolder).canonicalFilePath();
        if (engine.isEmpty() || !QFileInfo::exists(engine + QStringLiteral("/engine.mjs")))
            return QStringLiteral("the engine is missing at ") + m_options.engineFolder;
        if (!QDir().mkpath(m_scratch))
            return QStringLiteral("cannot create the scratch folder ") + m_scratch;
        // The canonical path is used because the permission flags are compared against real paths.
        const QString scratchPath = QFileInfo(m_scratch).canonicalFilePath();

        // Everything the child needs is prepared before fork: after it only system calls run.
        QStringList arguments = {node,
                                 QStringLiteral("--experimental-permission"),
                                 QStringLiteral("--disable-warning=ExperimentalWarning"),
                                 QStringLiteral("--allow-fs-read=") + engine,
                                 QStringLiteral("--allow-fs-read=") + scratchPath,
                                 QStringLiteral("--allow-fs-write=") + scratchPath,
                                 QStringLiteral("--max-old-space-size=%1").arg(m_options.memoryMegabytes),
                                 QStringLiteral("--stack-size=2000")};
        // Readable folders that do not resolve, for example ones that do not exist, are skipped
        // silently.
        for (const QString &folder : m_options.readableFolders)
            if (const QString real = QFileInfo(folder).canonicalFilePath(); !real.isEmpty())
                arguments << QStringLiteral("--allow-fs-read=") + real;
        arguments << engine + QStringLiteral("/engine.mjs");
        // The child's environment is replaced entirely; it sees only these five variables.
        const QStringList environment = {
            QStringLiteral("PATH=/usr/local/bin:/usr/bin:/bin"), QStringLiteral("HOME=") + m_scratch,
            QStringLiteral("LANG=C.UTF-8"), QStringLiteral("KIVO_ENGINE_SCRATCH=") + scratchPath,
            QStringLiteral("KIVO_ENGINE_MAX_OUTPUT=%1").arg(m_options.maxOutputCharacters)};
        // All strings are converted before fork. The argv and envp pointers point into argStore
        // and envStore, which must stay unchanged until execve.
        std::vector<std::string> argStore, envStore;
        for (const QString &a : arguments)
            argStore.push_back(a.toStdString());
        for (const QString &e : environment)
            envStore.push_back(e.toStdString());
        std::vector<char *> argv, envp;
        for (std::string &a : argStore)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string &e : envStore)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        const std::string scratch = scratchPath.toStdString();
        // The data limit gives the Node heap 1536 MB of headroom; for example 512 MB allows (512 +
        // 1536) * 1048576 bytes.
        const rlim_t dataLimit = rlim_t(m_options.memoryMegabytes + 1536) * kMegabyte;

        // dup2 in the child clears close-on-exec on the copies at 0, 1 and 2, so only those
        // survive execve. Each failure path closes the pipes opened so far.
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0)
            return QStringLiteral("cannot create pipes");
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]), close(in[1]);
            return QStringLiteral("cannot create pipes");
        }
        if (pipe2(err, O_CLOEXEC) != 0) {
            close(in[0]), close(in[1]), close(out[0]), close(out[1]);
            return QStringLiteral("cannot create pipes");
        }
        const pid_t pid = fork();
        if (pid < 0) {
            for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
                close(fd);
            return QStringLiteral("cannot start a process");
        }
        if (pid == 0) {
            // setsid makes the child a process-group leader, so stop's kill(-pid) also reaches
            // anything it spawns.
            setsid();
            // No network: a namespace of its own has only a loopback device, and it is down.
            unshare(CLONE_NEWNET);
            setLimit(RLIMIT_CORE, 0);
            setLimit(RLIMIT_NOFILE, 256);
            setLimit(RLIMIT_FSIZE, 64 * kMegabyte);
            setLimit(RLIMIT_DATA, dataLimit);
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            // Descriptors 3 to 1023 inherited from the gateway, such as sockets, are closed before
            // exec.
            for (int fd = 3; fd < 1024; ++fd)
                close(fd);
            // Exit code 126 means the chdir failed and 127 means execve failed; died reports
            // either as "exit code N".
            if (chdir(scratch.c_str()) != 0)
                _exit(126);
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        // The parent closes the child's ends, so end-of-file on stdout and stderr appears once the
        // child exits.
        close(in[0]);
        close(out[1]);
        close(err[1]);
        m_pid = pid;
        m_stdin = in[1];
        m_stdout = out[0];
        m_stderr = err[0];
        m_buffer.clear();
        m_errors.clear();

        QJsonObject ready;
        // The engine's first frame must carry id "ready" before the deadline. Otherwise the
        // process is killed and at most the last 400 characters of its stderr are reported.
        const Read read = readFrame(deadline, ready);
        if (read != Read::Frame || ready.value(QStringLiteral("id")).toString() != u"ready") {
            const QString tail = QString::fromUtf8(m_errors).trimmed();
            stop();
            return QStringLiteral("the engine did not start%1")
                .arg(tail.isEmpty() ? QString() : QStringLiteral(": ") + tail.right(400));
        }
        // These flags are set only after a successful start. The network flag holds only if both
        // namespace links could be read and they differ.
        m_separation.permissionModel = true;
        m_separation.resourceLimits = true;
        const QString own = namespaceOf(QStringLiteral("self"));
        const QString child = namespaceOf(QString::number(pid));
        m_separation.networkNamespace = !own.isEmpty() && !child.isEmpty() && own != child;
        return {};
    }

    // Partial writes are continued and EINTR is retried. A zero or an error return counts as a
    // dead process.
    bool writeAll(const QByteArray &data)
    {
        qsizetype done = 0;
        while (done < data.size()) {
            const ssize_t n = ::write(m_stdin, data.constData() + done, size_t(data.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += n;
        }
        return true;
    }

    // A complete frame already in m_buffer is returned before polling, so bytes left over from an
    // earlier read are used first. A malformed length prefix returns Closed and is handled as a
    // dead process. A body that is not a JSON object still returns Frame, with an empty object.
    Read readFrame(Clock::time_point deadline, QJsonObject &frame)
    {
        for (;;) {
            const qsizetype newline = m_buffer.indexOf('\n');
            if (newline >= 0) {
                bool ok = false;
                const qsizetype length = m_buffer.left(newline).toLongLong(&ok);
                if (!ok || length < 0)
                    return Read::Closed;
                if (m_buffer.size() >= newline + 1 + length) {
                    const QByteArray body = m_buffer.mid(newline + 1, length);
                    m_buffer.remove(0, newline + 1 + length);
                    frame = QJsonDocument::fromJson(body).object();
                    return Read::Frame;
                }
            }
            const int wait = millisecondsLeft(deadline);
            if (wait == 0)
                return Read::Timeout;
            pollfd fds[2] = {{m_stdout, POLLIN, 0}, {m_stderr, POLLIN, 0}};
            // Once stderr has closed, only stdout is polled.
            const int ready = poll(fds, m_stderr >= 0 ? 2 : 1, wait);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready < 0)
                return Read::Closed;
            // Stderr is drained alongside stdout, so the child never blocks on a full stderr pipe
            // while the gateway waits for a reply.
            if (m_stderr >= 0 && (fds[1].revents & (POLLIN | POLLHUP))) {
                char chunk[4096];
                const ssize_t n = ::read(m_stderr, chunk, sizeof chunk);
                if (n > 0) {
                    m_errors.append(chunk, n);
                    if (m_errors.size() > kStderrKept)
                        m_errors.remove(0, m_errors.size() - kStderrKept);
                } else if (n == 0) {
                    close(m_stderr);
                    m_stderr = -1;
                }
            }
            // A hang-up or error makes read return 0 or fail, which ends the exchange as Closed.
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                char chunk[65536];
                const ssize_t n = ::read(m_stdout, chunk, sizeof chunk);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    return Read::Closed;
                m_buffer.append(chunk, n);
            }
        }
    }

    // Waits up to 500 ms for the last stderr output, then kills and reaps the process. Memory
    // messages give Memory; anything else gives Crash with the cause, for example "signal 9" or
    // "exit code 127".
    EngineReply died()
    {
        // Collect what the process said last; it tells a heap overflow from other crashes.
        if (m_stderr >= 0) {
            const auto until = Clock::now() + std::chrono::milliseconds(500);
            pollfd fd{m_stderr, POLLIN, 0};
            while (poll(&fd, 1, millisecondsLeft(until)) > 0) {
                char chunk[4096];
                const ssize_t n = ::read(m_stderr, chunk, sizeof chunk);
                if (n <= 0)
                    break;
                m_errors.append(chunk, n);
            }
        }
        const QString errors = QString::fromUtf8(m_errors);
        const int status = stop();
        if (errors.contains(QStringLiteral("heap out of memory")) ||
            errors.contains(QStringLiteral("Reached heap limit")) ||
            errors.contains(QStringLiteral("Allocation failed")) ||
            errors.contains(QStringLiteral("out of memory")))
            return {EngineReply::Failure::Memory, {}, {}};
        QString how = WIFSIGNALED(status) ? QStringLiteral("signal %1").arg(WTERMSIG(status))
                                          : QStringLiteral("exit code %1").arg(WEXITSTATUS(status));
        return {EngineReply::Failure::Crash, {}, how};
    }

    // Ends the process (and anything it started) and returns its wait status.
    int stop()
    {
        int status = 0;
        if (m_pid > 0) {
            // The group is killed first so that children started by the engine die too, then the
            // process itself. waitpid reaps it, retrying on EINTR.
            kill(-m_pid, SIGKILL);
            kill(m_pid, SIGKILL);
            while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        for (int *fd : {&m_stdin, &m_stdout, &m_stderr}) {
            if (*fd >= 0)
                close(*fd);
            *fd = -1;
        }
        // m_errors is kept so died can still read it; it is cleared at the next start.
        m_pid = -1;
        m_buffer.clear();
        return status;
    }

    const AbapEngineOptions &m_options;
    QString m_scratch;
    // Atomic because busyWorkerProcesses reads the pid from another thread while the owning thread
    // may be starting or stopping the process.
    std::atomic<pid_t> m_pid = -1;
    int m_stdin = -1;
    int m_stdout = -1;
    int m_stderr = -1;
    QByteArray m_buffer;
    QByteArray m_errors;
    EngineSeparation m_separation;
};

AbapEngine::AbapEngine(AbapEngineOptions options)
    : m_options(std::move(options))
{
    // The count is clamped to 1 or 2 workers. All start on the free list, and no process starts
    // until first use.
    const int count = std::clamp(m_options.workers, 1, 2);
    for (int i = 0; i < count; ++i) {
        m_workers.push_back(std::make_unique<Worker>(m_options, i + 1));
        m_free.push_back(m_workers.back().get());
    }
}

AbapEngine::~AbapEngine() = default;

// Static check: the node program resolves and the transpiler package is installed. An empty result
// means the engine can be tried.
QString AbapEngine::availabilityProblem(const AbapEngineOptions &options)
{
    if (resolveNode(options.nodeProgram).isEmpty())
        return QStringLiteral("no node program found (install Node.js 18 or newer)");
    if (!QFileInfo::exists(options.engineFolder +
                           QStringLiteral("/node_modules/@abaplint/transpiler/package.json")))
        return QStringLiteral("the engine's packages are not installed (run npm ci in %1)")
            .arg(options.engineFolder);
    return {};
}

// Waits on the condition variable until a worker is free or the deadline passes, and returns
// nullptr on time-out. The free list is used last-in, first-out, so the most recently released
// worker, likely still running, is taken first.
AbapEngine::Worker *AbapEngine::acquire(Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    if (!m_freed.wait_until(lock, deadline, [this] { return !m_free.empty(); }))
        return nullptr;
    Worker *worker = m_free.back();
    m_free.pop_back();
    return worker;
}

void AbapEngine::release(Worker *worker)
{
    {
        std::lock_guard lock(m_mutex);
        m_free.push_back(worker);
    }
    // The notify comes after the lock is released, so the woken thread can take the mutex at once.
    m_freed.notify_one();
}

EngineReply AbapEngine::call(const QJsonObject &request)
{
    // A request waits for a worker at most as long as a whole run may take, then its own run
    // gets the full time-out plus the time a fresh worker needs to start and load a system.
    Worker *worker = acquire(Clock::now() + m_options.timeout * 3);
    // For example, a 10 s time-out means a request waits at most 30 s for a worker, then gets 10
    // s, or 30 s on a fresh worker.
    if (!worker)
        return {EngineReply::Failure::Busy, {}, {}};
    const bool fresh = !worker->running();
    const auto allowance = fresh ? m_options.timeout + std::chrono::seconds(20) : m_options.timeout;
    EngineReply reply = worker->exchange(request, Clock::now() + allowance);
    release(worker);
    return reply;
}

// Takes every worker it can within 60 s each and holds them while each loads every database, so
// ordinary calls wait meanwhile. Only the first problem is returned.
QString AbapEngine::warmUp(const QStringList &databases)
{
    std::vector<Worker *> taken;
    for (std::size_t i = 0; i < m_workers.size(); ++i) {
        if (Worker *w = acquire(Clock::now() + std::chrono::seconds(60)))
            taken.push_back(w);
    }
    QString problem;
    for (Worker *w : taken) {
        for (const QString &db : databases) {
            const EngineReply reply = w->exchange(QJsonObject{{QStringLiteral("id"), QStringLiteral("warm")},
                                                              {QStringLiteral("op"), QStringLiteral("warm")},
                                                              {QStringLiteral("db"), db}},
                                                  Clock::now() + std::chrono::seconds(60));
            // A transport failure reports its detail or a default message. Otherwise the engine's
            // own error is used when its reply lacks "ok": true.
            if (problem.isEmpty() && reply.failure != EngineReply::Failure::None)
                problem =
                    reply.detail.isEmpty() ? QStringLiteral("the engine could not load ") + db : reply.detail;
            else if (problem.isEmpty() && !reply.body.value(QStringLiteral("ok")).toBool())
                problem = reply.body.value(QStringLiteral("error")).toString();
        }
    }
    for (Worker *w : taken)
        release(w);
    return problem;
}

// A worker counts as busy when it is off the free list and has a live process. The lock keeps the
// free list stable while it is scanned.
std::vector<long> AbapEngine::busyWorkerProcesses() const
{
    std::lock_guard lock(m_mutex);
    std::vector<long> pids;
    for (const auto &w : m_workers)
        if (std::find(m_free.begin(), m_free.end(), w.get()) == m_free.end() && w->pid() > 0)
            pids.push_back(w->pid());
    return pids;
}

EngineSeparation AbapEngine::separation() const
{
    // Each flag is true if any worker reached it. Workers never started contribute false.
    EngineSeparation s;
    for (const auto &w : m_workers) {
        const EngineSeparation ws = w->separation();
        s.permissionModel |= ws.permissionModel;
        s.networkNamespace |= ws.networkNamespace;
        s.resourceLimits |= ws.resourceLimits;
    }
    return s;
}

} // namespace kivo::server
