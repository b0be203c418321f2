#include "cli/CliCommand.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

#include <curl/curl.h>

int main(int argc, char **argv)
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();

    kivo::cli::CliIo io;
    io.readInput = [] {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            return QByteArray();
        return in.readAll();
    };
    io.writeOutput = [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    };
    io.writeError = [](const QByteArray &bytes) {
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    };

    const int rc = kivo::cli::dispatch(args, io);
    std::fflush(stdout);
    curl_global_cleanup();
    return rc;
}
