/*
 * Runs the kivo-cli commands: main binds each CliIo callback to the process's stdin, stdout and
 * stderr, hands the arguments to dispatch, and turns a failed final flush of stdout into a nonzero
 * exit.
 */
#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstdio>

#include <unistd.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Drops the program path so dispatch sees only the command words.
    args.removeFirst();

    kivo::cli::CliIo io;
    io.readInput = [] {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return QByteArray();
        return in.readAll();
    };
    // One buffer for every block, written over once the caller has let go of the last one.
    io.readBlock = [buffer = QByteArray()](qsizetype maxBytes) mutable {
        // A detached buffer is shared with no caller, so it is resized in place; otherwise a fresh
        // one is allocated and the caller's copy stays intact.
        if (buffer.isDetached())
            buffer.resize(maxBytes);
        else
            buffer = QByteArray(maxBytes, Qt::Uninitialized);
        qsizetype filled = 0;
        while (filled < maxBytes) {
            const ssize_t got = ::read(STDIN_FILENO, buffer.data() + filled, size_t(maxBytes - filled));
            if (got < 0 && errno == EINTR)
                continue;
            // Stops at end of input or on a read error; EINTR alone is retried.
            if (got <= 0)
                break;
            filled += got;
        }
        buffer.truncate(filled);
        return buffer;
    };
    io.writeOutput = [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    };
    io.writeError = [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    };
    io.flushOutput = [] { std::fflush(stdout); };

    const int rc = kivo::cli::dispatch(args, io);
    // A full disk or a closed pipe must not pass for a finished run.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("kivo-cli: cannot write the output\n", stderr);
        return rc == 0 ? 1 : rc;
    }
    return rc;
}
