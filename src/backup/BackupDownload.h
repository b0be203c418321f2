#pragma once

#include "src/backup/BackupFile.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <thread>

// Downloading programs into a backup folder: one program, or the whole program list on a
// worker that a stop flag ends before its next program.
namespace kivo::backup {

// The gateway's download of one program: its transfer text, empty when there was no answer.
// It is called on the worker thread.
using FetchProgram = std::function<QString(const QString &program)>;

// Downloads the program and writes its backup file into `folder`. An empty reply writes
// nothing, so an earlier backup of the program stays; the result then carries an error.
FileResult backupProgram(const FetchProgram &fetch, const QString &folder, const QString &program);

// "hh:MM:ss" of a duration, and "hh:MM:ss zzz" with the milliseconds.
QString elapsedText(qint64 milliseconds);
QString elapsedTextWithMilliseconds(qint64 milliseconds);

// The download of a whole program list on one worker thread. Signals come from the worker:
// connect them queued when they touch widgets.
class ListDownload final : public QObject
{
    Q_OBJECT

public:
    explicit ListDownload(QObject *parent = nullptr);
    ~ListDownload() override;

    // False while a download runs (one at a time).
    bool start(const QStringList &programs, const QString &folder, FetchProgram fetch);
    // The worker stops before its next program.
    void stop();
    void wait();
    bool isRunning() const { return m_running.load(); }

signals:
    // Before each program: the row (from 0) becomes the current one.
    void programStarted(int row, const QString &program);
    void programSaved(int row, const QString &program, const QString &path);
    // A failed program is skipped and the loop goes on.
    void programFailed(int row, const QString &program, const QString &reason);
    // When the loop ends, by its end or by the stop flag.
    void finished(bool complete, qint64 elapsedMs);

private:
    void run(QStringList programs, QString folder, FetchProgram fetch);
    void join();

    std::thread m_thread;
    std::atomic<bool> m_stop{true};
    std::atomic<bool> m_running{false};
};

} // namespace kivo::backup
