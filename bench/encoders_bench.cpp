// Throughput of the six-bit encoder and the section reader. scripts/bench-encoders runs
// this next to coreutils base64 on the same input and prints the ratio per input byte.
#include "src/format/Encoders.h"
#include "src/format/Sections.h"

#include <QFile>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace kivo::format;

namespace {

// ASCII source-like text: KIVO_BENCH_INPUT names a file to use (the comparison script
// passes the file it gives base64), otherwise 16 MiB are generated. Each benchmark takes
// the first "KiB" of it (0: all of it).
const QString &asciiInput()
{
    static const QString text = [] {
        if (const char *path = std::getenv("KIVO_BENCH_INPUT")) {
            QFile file(QString::fromLocal8Bit(path));
            if (file.open(QIODevice::ReadOnly))
                return QString::fromLatin1(file.readAll());
        }
        QRandomGenerator rng(42);
        QByteArray bytes(16 << 20, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = (i % 72 == 71) ? '\n' : char(rng.bounded(32, 127));
        return QString::fromLatin1(bytes);
    }();
    return text;
}

QString inputPrefix(qint64 kib)
{
    return kib > 0 ? asciiInput().left(kib * 1024) : asciiInput();
}

void sixBitEncode(benchmark::State &state)
{
    const int level = int(state.range(0));
    const QString text = inputPrefix(state.range(1));
    for (auto _ : state)
        benchmark::DoNotOptimize(encodeSixBit(text, level));
    state.SetBytesProcessed(state.iterations() * text.size());
}
// 1 MiB stays within the allocator's reused heap; the whole input pays for fresh pages for
// its result (the encoded text is 16/3 times the input's size in UTF-16).
BENCHMARK(sixBitEncode)
    ->ArgNames({"level", "KiB"})
    ->ArgsProduct({{0, 2}, {1024, 0}})
    ->Unit(benchmark::kMillisecond);

// Bytes processed are the encoded input's characters, as for base64 -d.
void sixBitDecode(benchmark::State &state)
{
    const int level = int(state.range(0));
    const QString plain = inputPrefix(state.range(1));
    const QString encoded = encodeSixBit(plain, level);
    for (auto _ : state)
        benchmark::DoNotOptimize(decodeSixBit(encoded, level));
    state.SetBytesProcessed(state.iterations() * encoded.size());
    state.counters["plain_bytes_per_second"] =
        benchmark::Counter(double(state.iterations() * plain.size()), benchmark::Counter::kIsRate);
}
BENCHMARK(sixBitDecode)
    ->ArgNames({"level", "KiB"})
    ->ArgsProduct({{0, 2}, {1024, 0}})
    ->Unit(benchmark::kMillisecond);

// A document-like reply: many sections, the wanted one last and open to the end, so the
// reader walks every line.
QStringList sectionLines(qsizetype totalBytes)
{
    QStringList lines;
    qsizetype size = 0;
    int n = 0;
    const QString filler =
        QStringLiteral("0123456789~abcdefghijklmnopqrstuvwxyz~ABCDEFGHIJKLMNOPQRSTUVWXYZ~");
    while (size < totalBytes) {
        const QString line = (n % 100 == 0) ? QStringLiteral("[PART-%1]").arg(n) : filler;
        lines << line;
        size += line.size() + 2;
        ++n;
    }
    lines.insert(lines.size() / 2, QStringLiteral("[WANTED]"));
    return lines;
}

void readSectionLines(benchmark::State &state)
{
    const QStringList lines = sectionLines(state.range(0));
    qsizetype bytes = 0;
    for (const QString &l : lines)
        bytes += l.size() + 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(readSection(QStringLiteral("WANTED"), lines));
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(readSectionLines)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void readSectionWholeText(benchmark::State &state)
{
    const QString text = sectionLines(state.range(0)).join(QStringLiteral("\r\n"));
    for (auto _ : state)
        benchmark::DoNotOptimize(readSectionText(QStringLiteral("WANTED"), text));
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(readSectionWholeText)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
