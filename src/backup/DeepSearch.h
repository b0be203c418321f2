#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// The deep search's loading: the "SOURCE_CODE" section of every backup file, read and
// decoded by up to four workers into a list that the search then walks in memory.
namespace kivo::backup {

// One worker's share of the file indexes, both ends included (empty when first > last).
struct WorkerRange
{
    int worker = 1; // 1 to 4
    qsizetype first = 0;
    qsizetype last = -1;

    qsizetype size() const { return last - first + 1; }
    bool operator==(const WorkerRange &) const = default;
};

// Up to 40 files: worker 1 takes them all. Above: with q = N / 4 (rounded down) the workers
// take 0..q, q+1..2q, 2q+1..3q and 3q+1..N-1. No files: no range.
QList<WorkerRange> workerRanges(qsizetype fileCount);

// The "SOURCE_CODE" section of a decoded transfer text, by the tagged-section rule, as the
// bytes of its lines with their line ends. Empty when there is none.
QByteArrayView sourceCodeSection(QByteArrayView transferText);

// One entry per file index, sized before any worker starts. A worker publishes an entry
// once, whole: a reader sees either the empty entry or the complete section.
class SourceStore
{
public:
    explicit SourceStore(qsizetype size = 0);

    qsizetype size() const { return m_size; }
    QByteArray entry(qsizetype index) const;
    bool isLoaded(qsizetype index) const;
    void publish(qsizetype index, QByteArray section);
    // Bytes held by the published entries.
    qsizetype byteSize() const;

private:
    qsizetype m_size = 0;
    std::vector<QByteArray> m_entries;
    std::unique_ptr<std::atomic<bool>[]> m_loaded;
};

// Loads the sections of a list of backup files on up to four threads (see workerRanges).
// The workers share a counter of processed files and a stop flag. Signals are emitted on
// the worker threads: connect them queued (the default for receivers on the user-interface
// thread) when they touch widgets.
class DeepSearchLoader final : public QObject
{
    Q_OBJECT

public:
    explicit DeepSearchLoader(QObject *parent = nullptr);
    ~DeepSearchLoader() override;

    // Starts loading `files` into a fresh store. False while a load is still running.
    bool start(const QStringList &files);
    // Workers stop before their next file.
    void stop();
    // Blocks until every worker has ended.
    void wait();

    bool isRunning() const { return m_active.load() > 0; }
    qsizetype counter() const { return m_counter.load(); }
    qsizetype fileCount() const { return m_files.size(); }
    // The store of the latest start; it stays valid for its holders after a new start.
    std::shared_ptr<const SourceStore> sources() const { return m_store; }

signals:
    // "Part n first / last" of the log.
    void workerStarted(int worker, qsizetype first, qsizetype last);
    // `done` of the worker's `total` files are processed.
    void workerProgress(int worker, qsizetype done, qsizetype total);
    // The shared counter after each file.
    void counterChanged(qsizetype counter, qsizetype total);
    // A file that could not be read; it counts as processed and its entry stays empty.
    void fileFailed(qsizetype index, const QString &path, const QString &reason);
    // Once per load, by the last worker to end: `complete` when every file was processed
    // (not stopped).
    void finished(bool complete, qint64 elapsedMs);

private:
    void runRange(WorkerRange range);
    void joinAll();

    QStringList m_files;
    std::shared_ptr<SourceStore> m_store;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{true};
    std::atomic<qsizetype> m_counter{0};
    std::atomic<int> m_active{0};
    QElapsedTimer m_clock;
};

} // namespace kivo::backup
