#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace kivo::server {

// How the gateway runs its ABAP engine workers (server/abap-engine, a Node program).
struct AbapEngineOptions
{
    QString nodeProgram;         // empty: "node" from PATH
    QString engineFolder;        // holds engine.mjs and node_modules
    QString scratchFolder;       // one sub-folder per worker; the only place a run may write
    QStringList readableFolders; // besides the engine: the system databases and program stores
    std::chrono::milliseconds timeout{10000};
    int memoryMegabytes = 512; // JavaScript heap of one worker
    qint64 maxOutputCharacters = 1000000;
    int workers = 2;
};

// What stands between a run and the machine, as far as this machine allows it.
struct EngineSeparation
{
    bool permissionModel = false;  // Node's file-system permission model
    bool networkNamespace = false; // a network namespace of its own (no interface but a down loopback)
    bool resourceLimits = false;   // rlimits set in the child before exec
};

// One answer of a worker. ok false with limit set: the worker was stopped by the gateway.
struct EngineReply
{
    enum class Failure { None, Engine, Timeout, Memory, Crash, Unavailable, Busy };
    Failure failure = Failure::None;
    QJsonObject body; // the worker's answer ({ok, ...}) when failure is None
    QString detail;   // what went wrong otherwise
};

// A pool of at most `workers` resident engine processes. call() blocks the calling thread
// until a worker is free and has answered, or the time-out has passed; a worker that runs
// over its time-out, dies or runs out of memory is killed and replaced by a fresh one on the
// next call, without touching the other workers.
class AbapEngine final
{
public:
    explicit AbapEngine(AbapEngineOptions options);
    ~AbapEngine();
    AbapEngine(const AbapEngine &) = delete;
    AbapEngine &operator=(const AbapEngine &) = delete;

    EngineReply call(const QJsonObject &request);
    // Starts every worker and has each load the given system databases, so the first real
    // request does not pay for it. Returns the first failure text, empty when all went well.
    QString warmUp(const QStringList &databases);

    const AbapEngineOptions &options() const { return m_options; }
    // Process ids of the workers that are answering a request right now.
    std::vector<long> busyWorkerProcesses() const;
    EngineSeparation separation() const;
    // The engine's folder holds what npm ci installs, and a node program is there.
    static QString availabilityProblem(const AbapEngineOptions &options);

    class Worker;

private:
    Worker *acquire(std::chrono::steady_clock::time_point deadline);
    void release(Worker *worker);

    AbapEngineOptions m_options;
    std::vector<std::unique_ptr<Worker>> m_workers;
    std::vector<Worker *> m_free;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
};

} // namespace kivo::server
