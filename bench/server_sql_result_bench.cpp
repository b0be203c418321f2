// How long the gateway takes to answer sql_exe with a result of 100 000 records (the size
// the workbench's result grid is built for), and how large that reply is.
#include "server/sql/OdbcConnection.h"
#include "server/sql/SqlHandler.h"

#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using namespace kivo::server;

struct BenchDatabase
{
    QTemporaryDir data;
    QString sqlFolder;

    BenchDatabase()
    {
        QDir(data.path()).mkpath(QStringLiteral("sql"));
        sqlFolder = data.filePath(QStringLiteral("sql"));
        OdbcConnection db;
        db.open(QStringLiteral("Driver={SQLite3};Database=%1/bench.db;").arg(sqlFolder), 5);
        for (const char *sql :
             {"create table records (id integer primary key, name varchar(40), city varchar(30), "
              "amount decimal(13,2), created date, note text)",
              "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
              "insert into records select i, 'Customer ' || i, 'City ' || (i % 97), i * 1.25, "
              "date('2020-01-01', '+' || (i % 1500) || ' days'), 'note; with \"quotes\"' from n"})
            db.execute(
                QString::fromUtf8(sql), 60, 1000, [](const QList<SqlColumn> &) {},
                [](const QList<QByteArrayView> &) { return true; });
    }
};

void BM_SelectHundredThousandRecords(benchmark::State &state)
{
    static BenchDatabase database;
    SqlHandler handler(database.sqlFolder, {});
    qsizetype replyChars = 0;
    for (auto _ : state) {
        const QString reply = handler.execute(QStringLiteral("Driver={SQLite3};Database=bench.db;"),
                                              QStringLiteral("select * from records"), QStringLiteral(";"));
        replyChars = reply.size();
        benchmark::DoNotOptimize(reply);
    }
    state.counters["reply_chars"] = double(replyChars);
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_SelectHundredThousandRecords)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
