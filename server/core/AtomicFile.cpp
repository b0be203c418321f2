/*
 * POSIX helpers for durable file replacement. writeFileAtomically creates the folder through
 * ensureFolder, writes a locked temporary file made by mkstemp and renames it over the target.
 * sweepTemporaryFiles later removes temporaries whose lock nobody holds, and restrictToOwner
 * strips group and other permissions from a whole tree.
 */
#include "server/core/AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::server {

namespace {

QString systemError(const QString &what, const QString &path)
{
    // Reads errno, so it must be called right after the failing call.
    return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(errno)));
}

bool writeAll(int fd, QByteArrayView data)
{
    const char *p = data.constData();
    qsizetype left = data.size();
    // write may take fewer bytes than asked or be interrupted by a signal; the loop continues from
    // where it stopped and retries on EINTR.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool ensureFolder(const QString &path, QString *error)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (QFileInfo(path).isDir())
        return true;
    // Walk the parents so every new level gets owner-only permissions.
    for (qsizetype i = 1; i <= native.size(); ++i) {
        // Creates each prefix that ends before a "/", then the full path: "/a/b" tries "/a", then
        // "/a/b". A level that already exists fails with EEXIST and is passed over.
        if (i != native.size() && native.at(i) != '/')
            continue;
        const QByteArray part = native.left(i);
        if (::mkdir(part.constData(), 0700) != 0 && errno != EEXIST) {
            if (error)
                *error = systemError(QStringLiteral("cannot create folder"), QFile::decodeName(part));
            return false;
        }
    }
    return true;
}

bool writeFileAtomically(const QString &path, QByteArrayView data, mode_t mode, QString *error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!ensureFolder(folder, error))
        return false;

    QByteArray tmpl = QFile::encodeName(folder + QLatin1Char('/') + QLatin1String(kTempFilePrefix) +
                                        QStringLiteral("XXXXXX"));
    // mkstemp fills the six X with a unique suffix, creates the file with owner-only access and
    // opens it.
    const int fd = ::mkstemp(tmpl.data());
    if (fd < 0) {
        if (error)
            *error = systemError(QStringLiteral("cannot create a temporary file in"), folder);
        return false;
    }
    // Released when the file is closed, also when the process dies.
    ::flock(fd, LOCK_EX);
    // The fsync comes before the rename, so the new name never points at bytes still held only in
    // memory.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, data) && ::fsync(fd) == 0;
    if (!ok && error)
        *error = systemError(QStringLiteral("cannot write"), path);
    if (ok && ::rename(tmpl.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0) {
        ok = false;
        if (error)
            *error = systemError(QStringLiteral("cannot replace"), path);
    }
    // On any failure the temporary is removed while it is still locked, and the target is left as
    // it was.
    if (!ok)
        ::unlink(tmpl.constData());
    ::close(fd); // the data reached the disk with fsync; the lock ends here
    if (!ok)
        return false;
    // The rename itself must reach the disk too.
    const int dirFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    // If the folder cannot be opened, the sync is skipped and the write still counts as done.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

int sweepTemporaryFiles(const QString &folder)
{
    int removed = 0;
    QDirIterator it(folder, {QLatin1String(kTempFilePrefix) + QLatin1Char('*')},
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QByteArray path = QFile::encodeName(it.next());
        // O_NOFOLLOW makes open fail on a symbolic link named like a temporary, so no link target
        // is touched.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A write in progress holds the lock; one that a killed process left does not.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void restrictToOwner(const QString &folder)
{
    const auto restrict = [](const QString &path) {
        const QByteArray native = QFile::encodeName(path);
        struct stat info
        {
        };
        // Mode 07700 keeps the owner bits plus the setuid, setgid and sticky bits: 0755 becomes
        // 0700 and 0644 becomes 0600. Entries with no group or other bits are not touched.
        if (::lstat(native.constData(), &info) == 0 && !S_ISLNK(info.st_mode) && (info.st_mode & 077) != 0)
            ::chmod(native.constData(), info.st_mode & 07700);
    };
    restrict(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        restrict(it.next());
}

} // namespace kivo::server
