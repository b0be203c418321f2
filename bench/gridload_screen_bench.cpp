// Loading a 100 000 × 20 query result into the grid and painting it; memory of the table
// against the size of the result text.
#include "src/ui/TextTableView.h"
#include "src/ui/UiUtilities.h"

#include <QApplication>
#include <QFile>
#include <QProgressBar>

#include <benchmark/benchmark.h>

namespace {

constexpr int Records = 100000;
constexpr int Columns = 20;

// A result in the gateway's layout: five header lines, then records closed by ";".
const QStringList &resultLines()
{
    // Built once: five header lines (names, key flags, display flags, types, sizes), then 100 000
    // records, with every cell followed by ";".
    static const QStringList lines = [] {
        // Fourteen cell texts; the empty one yields empty cells.
        static const char *words[] = {"MATNR",          "Anna", "X",  "1000",  "2026-03-07",
                                      "Hydraulic pump", "EA",   "KG", "0.125", "Warehouse North",
                                      "ZQOR",           "A1",   "",   "DE"};
        QStringList l;
        l.reserve(Records + 5);
        QString names, keys, display, types, sizes;
        for (int c = 0; c < Columns; ++c) {
            names += QStringLiteral("FIELD%1;").arg(c);
            keys += c == 0 ? QStringLiteral("X;") : QStringLiteral(";");
            display += QStringLiteral("X;");
            types += QStringLiteral("CHAR;");
            // Column sizes are 4 + (c × 7) % 40: column 0 gets 4, column 6 gets 4 + 42 % 40 = 6.
            sizes += QStringLiteral("%1;").arg(4 + (c * 7) % 40);
        }
        l << names << keys << display << types << sizes;
        for (int r = 0; r < Records; ++r) {
            QString line;
            for (int c = 0; c < Columns; ++c) {
                // The first cell is the record number so every row differs; the others cycle
                // through the words as (r + 3c) % 14, so r = 0, c = 5 picks words[1], "Anna".
                line += c == 0 ? QString::number(r) : QString::fromLatin1(words[(r + c * 3) % 14]);
                line += u';';
            }
            l << line;
        }
        return l;
    }();
    return lines;
}

// The size of the result as it travels, for setting the table's memory against.
qsizetype utf8Bytes(const QStringList &lines)
{
    qsizetype bytes = 0;
    for (const QString &l : lines)
        bytes += l.toUtf8().size() + 2; // as sent: lines end with CR LF
    return bytes;
}

// Reads VmRSS, in kB, from /proc/self/status; returns 0 where that file cannot be opened or holds
// no such line.
long rssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return 0;
}

// Sets the table's own byteSize and the growth of resident memory during the load against the wire
// size; its registration limits it to one iteration, since a second load could reuse memory freed
// by the first.
void BM_TableMemory(benchmark::State &state)
{
    const QStringList &lines = resultLines();
    const qsizetype raw = utf8Bytes(lines);
    for (auto _ : state) {
        const long before = rssKiB();
        // The table stays alive until after the second reading, so the growth includes it.
        auto table = std::make_unique<kivo::TextTable>();
        kivo::loadResultGrid(1.0, lines, *table, QStringLiteral(";"), 8);
        const long after = rssKiB();
        state.counters["raw_MB"] = double(raw) / 1e6;
        state.counters["table_MB"] = double(table->byteSize()) / 1e6;
        state.counters["table_per_raw"] = double(table->byteSize()) / double(raw);
        // The KiB delta times 1024 is bytes, then divided by 1e6 gives MB: 2000 KiB gives 2.048
        // MB.
        state.counters["rss_delta_MB"] = double(after - before) * 1024 / 1e6;
        state.counters["rss_per_raw"] = double(after - before) * 1024 / double(raw);
    }
}

// The load alone, into a table with no view, progress bar or paint.
void BM_LoadTableOnly(benchmark::State &state)
{
    const QStringList &lines = resultLines();
    for (auto _ : state) {
        kivo::TextTable table;
        kivo::loadResultGrid(1.0, lines, table, QStringLiteral(";"), 8);
        benchmark::DoNotOptimize(table.rowCount());
    }
}

// What the user waits for: the result loaded into a fresh grid, the progress bar fed, and
// the first paint of the grid.
void BM_LoadAndFirstPaint(benchmark::State &state)
{
    const QStringList &lines = resultLines();
    for (auto _ : state) {
        // A new view and bar every iteration, so each measures a first load and a first paint;
        // grab makes the view paint.
        kivo::TextTableView view;
        view.resize(1280, 800);
        QProgressBar bar;
        kivo::loadResultGrid(view, 1.0, lines, QStringLiteral(";"), &bar);
        const QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

void BM_ScrollAndPaint(benchmark::State &state)
{
    kivo::TextTableView view;
    view.resize(1280, 800);
    kivo::loadResultGrid(view, 1.0, resultLines(), QStringLiteral(";"));
    int row = 1;
    for (auto _ : state) {
        // Rows jump pseudo-randomly: from 1 the next row is 7932, then 62 813 521 % 100 000 = 13
        // 521.
        row = (row * 7919 + 13) % Records;
        view.setCurrentTableRow(row + 1);
        const QPixmap shot = view.grab();
        benchmark::DoNotOptimize(shot.cacheKey());
    }
}

BENCHMARK(BM_TableMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTableOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAndFirstPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAndPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Building the rows here keeps their cost out of every measurement.
    resultLines(); // the input exists before anything is measured
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
