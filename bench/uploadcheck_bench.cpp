// Run: build/bench/uploadcheck_bench [--benchmark_filter=...]. Tables live in a scratch directory
// under /tmp. Both read every row of the file, as the upload after them does.
#include "listwindow/RowSearch.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "uploadcheck/UploadCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

// A name list of the given number of rows with umlauts in it, no two alike, made once.
QString preparedTable(int rows)
{
    const QString dir = scratch().filePath(QStringLiteral("rows%1").arg(rows));
    if (!QFile::exists(dir + QStringLiteral("/namen.DBF"))) {
        QDir().mkpath(dir);
        ListTable table(ListFields::kNamenTable);
        ListFields::setUpNamen(table);
        table.setDirectory(dir);
        table.openOrCreate();
        QList<QStringList> batch;
        for (int i = 0; i < rows; ++i)
            batch.append({QStringLiteral("Müller Straße %1").arg(i),
                          QStringLiteral("030%1").arg(i, 7, 10, QLatin1Char('0'))});
        table.appendRows(batch);
    }
    return dir;
}

// The whole check of a clean table: every row read and looked at, no finding.
void BM_UploadCheck(benchmark::State &state)
{
    ListTable table(ListFields::kNamenTable);
    ListFields::setUpNamen(table);
    table.setDirectory(preparedTable(int(state.range(0))));
    table.openOrCreate();
    for (auto _ : state) {
        const auto findings = UploadCheck::check(AdapterProtocol::Kind::NameList, table);
        if (!findings.isEmpty())
            state.SkipWithError("findings in a clean table");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UploadCheck)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

// One key typed into the search field when no row holds the text: every cell read and folded.
void BM_SearchWithoutMatch(benchmark::State &state)
{
    ListTable table(ListFields::kNamenTable);
    ListFields::setUpNamen(table);
    table.setDirectory(preparedTable(int(state.range(0))));
    table.openOrCreate();
    const int rows = table.rowCount();
    for (auto _ : state) {
        const RowSearch::Match match = RowSearch::find(
            QStringLiteral("Schulz"), rows, 2,
            [&](int row, int column) { return table.value(row, column); }, 0,
            RowSearch::Direction::Forward, true);
        if (match.row >= 0)
            state.SkipWithError("a match where none is");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SearchWithoutMatch)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
