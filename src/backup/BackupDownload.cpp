/*
 * Downloads programs into backup files: backupProgram fetches one program's text and writes it,
 * and ListDownload runs it over a whole list on a std::thread, reporting each row through signals.
 * Two atomics coordinate the threads: m_running lets only one start succeed until the worker ends,
 * and m_stop is polled before each program. The destructor stops and joins the worker so it cannot
 * run on after the object is gone.
 */
#include "src/backup/BackupDownload.h"

#include <QTime>

namespace kivo::backup {

FileResult backupProgram(const FetchProgram &fetch, const QString &folder, const QString &program)
{
    const QString text = fetch(program).trimmed();
    if (text.isEmpty())
        return {{}, QStringLiteral("No transfer text for %1").arg(program)};
    return writeBackupFile(folder, program, text);
}

QString elapsedText(qint64 milliseconds)
{
    // 3723456 ms gives 3723 s, shown as "01:02:03"; hours are not wrapped, so 100 hours or more
    // print three digits.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString elapsedTextWithMilliseconds(qint64 milliseconds)
{
    return elapsedText(milliseconds) +
           QStringLiteral(" %1").arg(milliseconds % 1000, 3, 10, QLatin1Char('0'));
}

ListDownload::ListDownload(QObject *parent)
    : QObject(parent)
{
}

ListDownload::~ListDownload()
{
    stop();
    join();
}

bool ListDownload::start(const QStringList &programs, const QString &folder, FetchProgram fetch)
{
    // exchange sets the flag and returns the old value in one step, so two concurrent calls cannot
    // both start.
    if (m_running.exchange(true))
        return false;
    // A finished worker's std::thread must be joined before a new thread is assigned to it.
    join();
    m_stop = false;
    m_thread =
        std::thread([this, programs, folder, fetch = std::move(fetch)] { run(programs, folder, fetch); });
    return true;
}

void ListDownload::stop()
{
    m_stop = true;
}

void ListDownload::wait()
{
    join();
}

void ListDownload::join()
{
    // A thread cannot join itself, so the join is skipped when this runs on the worker.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void ListDownload::run(QStringList programs, QString folder, FetchProgram fetch)
{
    QElapsedTimer clock;
    clock.start();
    int row = 0;
    for (; row < programs.size() && !m_stop.load(); ++row) {
        const QString &program = programs.at(row);
        emit programStarted(row, program);
        const FileResult saved = backupProgram(fetch, folder, program);
        if (saved.ok())
            emit programSaved(row, program, saved.path);
        else
            emit programFailed(row, program, saved.error);
    }
    // m_running is cleared before finished is emitted, so isRunning already reads false in its
    // handlers; complete is true only when the loop reached the end of the list.
    m_stop = true;
    m_running = false;
    emit finished(row == programs.size(), clock.elapsed());
}

} // namespace kivo::backup
