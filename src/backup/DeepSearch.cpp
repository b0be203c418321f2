/*
 * Loads the "SOURCE_CODE" section of each backup file into a SourceStore, using plain std::thread
 * workers. start sizes a fresh store to the file list, splits the indexes with workerRanges and
 * starts one thread per range. Each runRange reads a file into its own WorkerBuffers, decodes it
 * with decodeSixBitBytes, cuts out the section with sourceCodeSection and publishes it under the
 * file's index. The workers share the atomics m_counter, m_stop and m_active, and the one that
 * brings m_active to zero emits finished. Threads are joined only in joinAll, which start, wait
 * and the destructor call.
 */
#include "src/backup/DeepSearch.h"

#include "src/format/Encoders.h"

#include <QFile>

namespace kivo::backup {

namespace {

// Lists longer than this are split four ways.
constexpr qsizetype kSingleWorkerLimit = 40;

// A worker's two buffers, reused for all its files: the raw file and the decoded text.
struct WorkerBuffers
{
    QByteArray raw;

    // Reads the whole file into `raw`; the error text on failure.
    QString read(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return file.errorString();
        const qint64 size = file.size();
        // The buffer is sized to the file's size at open. Bytes added after that are not read, and
        // a file that got shorter ends in the "shrank" message. For an empty file the loop does
        // nothing and `raw` ends up empty, which runRange skips.
        raw.resize(size);
        qint64 got = 0;
        while (got < size) {
            const qint64 n = file.read(raw.data() + got, size - got);
            if (n <= 0)
                return n < 0 ? file.errorString() : QStringLiteral("file shrank while reading");
            got += n;
        }
        return {};
    }
};

} // namespace

QList<WorkerRange> workerRanges(qsizetype fileCount)
{
    if (fileCount <= 0)
        return {};
    if (fileCount <= kSingleWorkerLimit)
        return {{1, 0, fileCount - 1}};
    // Example: 41 files give q = 10 and ranges 0..10, 11..20, 21..30 and 31..40, so worker 1 takes
    // 11 files. 100 files give q = 25 and shares of 26, 25, 25 and 24 files.
    const qsizetype q = fileCount / 4;
    return {{1, 0, q}, {2, q + 1, 2 * q}, {3, 2 * q + 1, 3 * q}, {4, 3 * q + 1, fileCount - 1}};
}

QByteArrayView sourceCodeSection(QByteArrayView text)
{
    static constexpr QByteArrayView opening("[SOURCE_CODE]");
    static constexpr QByteArrayView closing("[END-SOURCE_CODE]");
    const qsizetype open = text.indexOf(opening);
    if (open < 0)
        return {};
    // The line-end style is taken from the whole text: one CR LF anywhere means the tag lines are
    // expected to end in CR LF.
    const QByteArrayView lineEnd = text.indexOf("\r\n") >= 0 ? QByteArrayView("\r\n") : QByteArrayView("\n");
    const qsizetype openEnd = text.indexOf(lineEnd, open);
    if (openEnd < 0)
        return {};
    // The section starts on the line after the opening tag, so any text after the tag on the tag's
    // own line is left out.
    const qsizetype first = openEnd + lineEnd.size();
    const qsizetype close = text.indexOf(closing);
    // An end tag on or before the start tag's line closes the section before it opened.
    if (close >= 0 && close < openEnd)
        return {};
    if (close < 0)
        return text.sliced(first);
    // The section stops at the start of the closing tag's line. Example:
    // "[SOURCE_CODE]\nA\nB\n[END-SOURCE_CODE]" has openEnd 13, first 14 and close 18. The last LF
    // before 18 is at 17, so closeLine is 18 and the result is "A\nB\n".
    const qsizetype closeLine = text.first(close).lastIndexOf(lineEnd) + lineEnd.size();
    // A closing tag on the line right after the opening one makes closeLine equal to first, which
    // gives an empty section.
    return closeLine > first ? text.sliced(first, closeLine - first) : QByteArrayView();
}

SourceStore::SourceStore(qsizetype size)
    : m_size(size)
    , m_entries(size_t(size))
    , m_loaded(std::make_unique<std::atomic<bool>[]>(size_t(size)))
{
}

QByteArray SourceStore::entry(qsizetype index) const
{
    // Unpublished and out-of-range indexes read as an empty array.
    return isLoaded(index) ? m_entries[size_t(index)] : QByteArray();
}

bool SourceStore::isLoaded(qsizetype index) const
{
    return index >= 0 && index < m_size && m_loaded[size_t(index)].load(std::memory_order_acquire);
}

void SourceStore::publish(qsizetype index, QByteArray section)
{
    // Only the first publish of an index counts. Each index lies in exactly one worker's range, so
    // only one thread writes a given entry.
    if (index < 0 || index >= m_size || isLoaded(index))
        return;
    m_entries[size_t(index)] = std::move(section);
    // The release store comes after the bytes are in place and pairs with isLoaded's acquire load,
    // so a reader that sees true sees the whole entry.
    m_loaded[size_t(index)].store(true, std::memory_order_release);
}

qsizetype SourceStore::byteSize() const
{
    qsizetype total = 0;
    for (qsizetype i = 0; i < m_size; ++i)
        if (isLoaded(i))
            total += m_entries[size_t(i)].size();
    return total;
}

// The constructor starts with an empty store, so sources() is not null before the first start.
DeepSearchLoader::DeepSearchLoader(QObject *parent)
    : QObject(parent)
    , m_store(std::make_shared<SourceStore>())
{
}

DeepSearchLoader::~DeepSearchLoader()
{
    // Stopping first makes the workers end after their current file, so the join does not wait for
    // the whole list.
    stop();
    joinAll();
}

bool DeepSearchLoader::start(const QStringList &files)
{
    if (isRunning())
        return false;
    // Threads of a load that has ended are still joinable; joining them clears m_threads for the
    // new ones.
    joinAll();
    m_files = files;
    // The old store is replaced, not cleared, so holders of the previous sources() keep their
    // entries.
    m_store = std::make_shared<SourceStore>(files.size());
    m_counter = 0;
    m_stop = false;
    m_clock.start();
    const QList<WorkerRange> ranges = workerRanges(files.size());
    if (ranges.isEmpty()) {
        // With no files, no thread starts and finished(true, 0) is emitted right here on the
        // caller's thread.
        m_stop = true;
        emit finished(true, 0);
        return true;
    }
    // m_active is set before any thread starts, so it cannot reach zero while threads are still
    // being created, and isRunning is true on return.
    m_active = int(ranges.size());
    for (const WorkerRange &range : ranges)
        m_threads.emplace_back([this, range] { runRange(range); });
    return true;
}

void DeepSearchLoader::stop()
{
    m_stop = true;
}

void DeepSearchLoader::wait()
{
    joinAll();
}

void DeepSearchLoader::joinAll()
{
    for (std::thread &t : m_threads)
        if (t.joinable())
            t.join();
    m_threads.clear();
}

void DeepSearchLoader::runRange(WorkerRange range)
{
    emit workerStarted(range.worker, range.first, range.last);
    const qsizetype total = m_files.size();
    WorkerBuffers buffers;
    // m_stop is checked before each file; a stop lets the file in progress finish.
    for (qsizetype i = range.first; i <= range.last && !m_stop.load(std::memory_order_relaxed); ++i) {
        emit workerProgress(range.worker, i - range.first, range.size());
        const QString &path = m_files.at(i);
        const QString error = buffers.read(path);
        // A failed read still counts as processed below.
        if (!error.isEmpty()) {
            emit fileFailed(i, path, error);
        } else if (!buffers.raw.isEmpty()) {
            const QByteArray text = format::decodeSixBitBytes(buffers.raw, 0);
            const QByteArrayView section = sourceCodeSection(text);
            // Files without the section publish nothing, and their entries stay empty.
            if (!section.isEmpty())
                m_store->publish(i, section.toByteArray());
        }
        // fetch_add returns the value before the add, so the first file reports 1.
        const qsizetype done = m_counter.fetch_add(1) + 1;
        emit counterChanged(done, total);
    }
    emit workerProgress(range.worker, range.size(), range.size());
    // fetch_sub returns the value before the subtraction, so 1 means this worker was the last.
    if (m_active.fetch_sub(1) == 1) {
        // A stop leaves files unprocessed, so the counter stays below the total and `complete` is
        // false.
        const bool complete = m_counter.load() == total;
        // This sets the loader back to the idle state it starts in.
        m_stop = true;
        emit finished(complete, m_clock.elapsed());
    }
}

} // namespace kivo::backup
