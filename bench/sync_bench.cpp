// Run: build/bench/sync_bench [--benchmark_filter=...]. The lists are made in memory once.
#include "sync/SyncMerge.h"

#include <QHash>
#include <benchmark/benchmark.h>

namespace {

using Row = SyncMerge::Row;

struct Lists
{
    QList<Row> ancestor;
    QList<Row> phone;
    QList<Row> table;
};

// An ancestor of `rows` names with umlauts; each side changes, deletes and adds a tenth of the
// rows (different ones), and both sides change a hundredth of them alike or differently.
const Lists &lists(int rows)
{
    static QHash<int, Lists> made;
    auto found = made.find(rows);
    if (found != made.end())
        return *found;
    Lists lists;
    for (int i = 0; i < rows; ++i)
        lists.ancestor.append({QStringLiteral("Müller Straße %1").arg(i),
                               QStringLiteral("030%1").arg(i, 7, 10, QLatin1Char('0'))});
    lists.phone = lists.ancestor;
    lists.table = lists.ancestor;
    for (int i = 0; i < rows; i += 10) {
        lists.phone[i].value += QLatin1Char('1');
        lists.table[i + 5].value += QLatin1Char('2');
    }
    for (int i = 0; i < rows; i += 100) {
        lists.phone[i + 3].value += QLatin1Char('3');
        lists.table[i + 3].value += QLatin1Char(i % 200 == 0 ? '3' : '4');
    }
    for (int i = rows - 1; i >= 0; i -= 10) {
        lists.phone.removeAt(i - 1);
        lists.table.removeAt(i - 2);
    }
    for (int i = 0; i < rows / 10; ++i) {
        lists.phone.append(
            {QStringLiteral("Telefon neu %1").arg(i), QStringLiteral("089%1").arg(i)});
        lists.table.append(
            {QStringLiteral("Tabelle neu %1").arg(i), QStringLiteral("040%1").arg(i)});
    }
    return *made.insert(rows, lists);
}

void BM_SyncMerge(benchmark::State &state)
{
    const Lists &data = lists(int(state.range(0)));
    for (auto _ : state) {
        const SyncMerge::Plan plan =
            SyncMerge::plan(AdapterProtocol::Kind::NameList, data.ancestor, data.phone, data.table);
        benchmark::DoNotOptimize(plan.order.size());
        if (plan.conflicts.isEmpty())
            state.SkipWithError("the lists made no conflict");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SyncMerge)->Arg(300)->Arg(10000)->Unit(benchmark::kMillisecond);

// Never exchanged: the union of two lists of the same size.
void BM_SyncUnion(benchmark::State &state)
{
    const Lists &data = lists(int(state.range(0)));
    for (auto _ : state) {
        const SyncMerge::Plan plan =
            SyncMerge::plan(AdapterProtocol::Kind::NameList, std::nullopt, data.phone, data.table);
        benchmark::DoNotOptimize(plan.order.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SyncUnion)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
