// Runs every file of a fuzz target's corpus through the target once. A failed check aborts
// and a sanitizer-free build still catches crashes and the targets' own cross-checks.
// usage: fuzz_replay TARGET CORPUS_FOLDER
#include "fuzz/replay/FuzzTarget.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: fuzz_replay TARGET CORPUS_FOLDER\n", stderr);
        return 2;
    }
    const FuzzTarget *target = nullptr;
    for (int i = 0; i < kFuzzTargetCount; ++i)
        if (std::strcmp(kFuzzTargets[i].name, argv[1]) == 0)
            target = &kFuzzTargets[i];
    if (!target) {
        std::fprintf(stderr, "fuzz_replay: no target %s\n", argv[1]);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QStringList names = folder.entryList(QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "fuzz_replay: no inputs in %s\n", argv[2]);
        return 1;
    }
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", qPrintable(file.fileName()));
            return 1;
        }
        const QByteArray input = file.readAll();
        // The name first, so that the last name printed is the input that failed.
        std::printf("%s\n", qPrintable(name));
        std::fflush(stdout);
        target->entry(reinterpret_cast<const std::uint8_t *>(input.constData()), std::size_t(input.size()));
    }
    std::printf("%s: %lld inputs replayed\n", target->name, static_cast<long long>(names.size()));
    return 0;
}
