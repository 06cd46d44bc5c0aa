// Run: build/bench/storage_bench [--benchmark_filter=...]. Tables live in a scratch directory under
// /tmp (set TMPDIR to measure another file system).
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <shapefil.h>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void setUp(ListTable &table, const QString &dir)
{
    ListFields::setUpNamen(table);
    table.setDirectory(dir);
}

// A table of the given number of rows, made once and copied where a benchmark needs it fresh.
QString preparedTable(int rows)
{
    const QString dir = scratch().filePath(QStringLiteral("rows%1").arg(rows));
    if (!QFile::exists(dir + QStringLiteral("/namen.DBF"))) {
        QDir().mkpath(dir);
        ListTable table(QStringLiteral("namen"));
        setUp(table, dir);
        table.openOrCreate();
        for (int i = 0; i < rows; ++i)
            table.appendValues({QStringLiteral("Name %1").arg(i), QString::number(i)});
    }
    return dir;
}

void copyTable(const QString &fromDir, const QString &toDir)
{
    QDir().mkpath(toDir);
    QFile::remove(toDir + QStringLiteral("/namen.DBF"));
    QFile::copy(fromDir + QStringLiteral("/namen.DBF"), toDir + QStringLiteral("/namen.DBF"));
}

const QStringList kPlainRow{QStringLiteral("Schulz Anna"), QStringLiteral("0301234567")};

// One appendValues per iteration on a table that starts with range(0) rows.
void BM_AppendValues(benchmark::State &state)
{
    const QString dir = scratch().filePath(QStringLiteral("append"));
    copyTable(preparedTable(int(state.range(0))), dir);
    ListTable table(QStringLiteral("namen"));
    setUp(table, dir);
    table.openOrCreate();
    for (auto _ : state)
        table.appendValues(kPlainRow);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AppendValues)->Arg(1000)->Arg(100000)->Iterations(50000);

void BM_Append100000Rows(benchmark::State &state)
{
    const QString dir = scratch().filePath(QStringLiteral("append100k"));
    QDir().mkpath(dir);
    for (auto _ : state) {
        ListTable table(QStringLiteral("namen"));
        setUp(table, dir);
        table.recreate();
        for (int i = 0; i < 100000; ++i)
            table.appendValues(kPlainRow);
        table.close();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_Append100000Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Open(benchmark::State &state)
{
    const QString dir = preparedTable(int(state.range(0)));
    ListTable table(QStringLiteral("namen"));
    setUp(table, dir);
    for (auto _ : state) {
        table.openOrCreate();
        table.close();
    }
}
BENCHMARK(BM_Open)->Arg(10)->Arg(100000);

void BM_OpenAndReadMiddleRow(benchmark::State &state)
{
    const int rows = int(state.range(0));
    const QString dir = preparedTable(rows);
    ListTable table(QStringLiteral("namen"));
    setUp(table, dir);
    for (auto _ : state) {
        table.openOrCreate();
        benchmark::DoNotOptimize(table.value(rows / 2, 0));
        table.close();
    }
}
BENCHMARK(BM_OpenAndReadMiddleRow)->Arg(10)->Arg(100000);

void BM_RowCountAfterOpen(benchmark::State &state)
{
    const QString dir = preparedTable(int(state.range(0)));
    ListTable table(QStringLiteral("namen"));
    setUp(table, dir);
    for (auto _ : state) {
        table.openOrCreate();
        benchmark::DoNotOptimize(table.rowCount());
        table.close();
    }
}
BENCHMARK(BM_RowCountAfterOpen)->Arg(10)->Arg(100000);

// Re-creating a table of range(0) rows, which keeps the old file as the backup.
void BM_Recreate(benchmark::State &state)
{
    const QString source = preparedTable(int(state.range(0)));
    const QString dir = scratch().filePath(QStringLiteral("recreate"));
    ListTable table(QStringLiteral("namen"));
    setUp(table, dir);
    for (auto _ : state) {
        state.PauseTiming();
        copyTable(source, dir);
        state.ResumeTiming();
        table.recreate();
        table.close();
    }
}
BENCHMARK(BM_Recreate)->Arg(10)->Arg(100000)->Unit(benchmark::kMicrosecond);

// shapelib's writer on the same machine: two DBFWriteStringAttribute calls per row. With
// range(0) set, the header is brought up to date after every row as our append does.
void BM_ShapelibAppend(benchmark::State &state)
{
    const bool headerEachRow = state.range(0) != 0;
    const QByteArray path =
        QFile::encodeName(scratch().filePath(QStringLiteral("shapelib%1.dbf").arg(state.range(0))));
    DBFHandle dbf = DBFCreateEx(path.constData(), "LDID/2");
    DBFAddField(dbf, "NAME", FTString, 20, 0);
    DBFAddField(dbf, "TELEFON", FTString, 20, 0);
    int row = 0;
    for (auto _ : state) {
        DBFWriteStringAttribute(dbf, row, 0, "Schulz Anna");
        DBFWriteStringAttribute(dbf, row, 1, "0301234567");
        if (headerEachRow)
            DBFUpdateHeader(dbf);
        ++row;
    }
    DBFClose(dbf);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapelibAppend)->Arg(0)->Arg(1)->Iterations(50000);

} // namespace

BENCHMARK_MAIN();
