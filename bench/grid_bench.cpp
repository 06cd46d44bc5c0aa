// Run: bench/grid_bench.sh [build dir]. Every size runs in its own process, so that the memory
// figure of one is not lowered by what an earlier one left to the allocator. Tables live in a
// scratch directory under /tmp; the window is drawn offscreen.
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

std::unique_ptr<ListTable> namen(const QString &dir)
{
    auto table = std::make_unique<ListTable>(ListFields::kNamenTable);
    ListFields::setUpNamen(*table);
    table->setDirectory(dir);
    return table;
}

QString preparedTable(int rows)
{
    const QString dir = scratch().filePath(QStringLiteral("rows%1").arg(rows));
    if (!QFile::exists(dir + QStringLiteral("/namen.DBF"))) {
        QDir().mkpath(dir);
        auto table = namen(dir);
        table->openOrCreate();
        for (int i = 0; i < rows; ++i)
            table->appendValues({QStringLiteral("Name %1").arg(i), QString::number(i)});
    }
    return dir;
}

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * 4 : 0;
}

// A window as the list windows hold it: table, data source, grid.
struct Shown
{
    std::unique_ptr<ListTable> table;
    DataSource dataSource;
    DBGrid grid;

    explicit Shown(const QString &dir) : table(namen(dir))
    {
        table->openOrCreate();
        dataSource.setTable(table.get());
        grid.setDataSource(&dataSource);
        grid.resize(321, 300);
        grid.show();
        grid.viewport()->repaint();
        QCoreApplication::processEvents();
    }

    void jumpLast()
    {
        dataSource.last();
        grid.viewport()->repaint();
    }
};

// Open the table, bind a grid to it and draw it.
void BM_ShowGrid(benchmark::State &state)
{
    const QString dir = preparedTable(int(state.range(0)));
    for (auto _ : state) {
        Shown shown(dir);
        benchmark::DoNotOptimize(shown.grid.model()->rowCount());
    }
}

// Go to the last row in a shown grid and draw it.
void BM_JumpToLast(benchmark::State &state)
{
    const QString dir = preparedTable(int(state.range(0)));
    Shown shown(dir);
    for (auto _ : state) {
        shown.jumpLast();
        state.PauseTiming();
        shown.dataSource.first();
        shown.grid.viewport()->repaint();
        state.ResumeTiming();
    }
}

// What showing and jumping add to the process, measured once.
void BM_Memory(benchmark::State &state)
{
    const QString dir = preparedTable(int(state.range(0)));
    // Warm up the toolkit (fonts, styles) on a one-row table so only the table's share remains.
    {
        Shown warm(preparedTable(1));
        warm.jumpLast();
    }
    long grown = 0;
    for (auto _ : state) {
        const long before = residentKiB();
        Shown shown(dir);
        shown.jumpLast();
        grown = residentKiB() - before;
    }
    state.counters["rss_growth_KiB"] = double(grown);
}

} // namespace

BENCHMARK(BM_ShowGrid)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLast)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memory)->Arg(100)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
