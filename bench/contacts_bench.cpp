// Run: build/bench/contacts_bench [--benchmark_filter=...]. Tables and files live in a scratch
// directory under /tmp. The counter "peak_growth_MiB" is the peak resident memory of the first
// run above the resident memory before it (the kernel's peak is reset first).
#include "contacts/ContactExport.h"
#include "contacts/ContactImport.h"
#include "storage/Field.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <fstream>
#include <string>

namespace {

constexpr int kCards = 10000;

QTemporaryDir &scratch()
{
    static QTemporaryDir dir;
    return dir;
}

void setUp(ListTable &table, const QString &dir)
{
    Field &name = table.addField(Field(QStringLiteral("Name"), 20));
    name.required = true;
    name.onValidate = NameRule::validate;
    Field &phone = table.addField(Field(QStringLiteral("Telefon"), 20));
    phone.required = true;
    table.setDirectory(dir);
}

// A fresh, empty table in its own directory for each run.
void freshTable(ListTable &table, const QString &name)
{
    const QString dir = scratch().filePath(name);
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    setUp(table, dir);
    table.openOrCreate();
}

// 10,000 cards as an address book writes them: names with umlauts, one number each in the
// international form, and the e-mail, address and note lines that the import passes over.
const QByteArray &vcards()
{
    static const QByteArray data = [] {
        QByteArray out;
        for (int i = 0; i < kCards; ++i) {
            const QByteArray n = QByteArray::number(i);
            out += "BEGIN:VCARD\r\nVERSION:3.0\r\n"
                   "N:M\xC3\xBCller" +
                   n +
                   ";J\xC3\xBCrgen;;;\r\n"
                   "FN:J\xC3\xBCrgen M\xC3\xBCller" +
                   n +
                   "\r\n"
                   "EMAIL;TYPE=INTERNET:juergen" +
                   n +
                   "@example.org\r\n"
                   "ADR;TYPE=HOME:;;Hauptstra\xC3\x9F"
                   "e " +
                   n +
                   ";Berlin;;10115;Deutschland\r\n"
                   "TEL;TYPE=CELL:+49 171 " +
                   QByteArray::number(1000000 + i) +
                   "\r\n"
                   "END:VCARD\r\n";
        }
        return out;
    }();
    return data;
}

QString vcardFile()
{
    const QString path = scratch().filePath(QStringLiteral("adressen.vcf"));
    if (!QFile::exists(path)) {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(vcards());
    }
    return path;
}

long statusKiB(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(std::string(key).size()));
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The rows the import stores, for the direct appends to compare with.
const QList<QStringList> &plannedRows()
{
    static const QList<QStringList> rows = [] {
        ListTable table(QStringLiteral("namen"));
        freshTable(table, QStringLiteral("plan"));
        return ContactImport::planFile(vcardFile(), ContactFormat::VCard, table,
                                       QStringLiteral("DE"))
            .rows();
    }();
    return rows;
}

template<typename Body>
void measured(benchmark::State &state, Body body)
{
    bool first = true;
    for (auto _ : state) {
        state.PauseTiming();
        ListTable table(QStringLiteral("namen"));
        freshTable(table, QStringLiteral("run"));
        const long before = statusKiB("VmRSS:");
        if (first)
            resetPeak();
        state.ResumeTiming();
        body(table);
        state.PauseTiming();
        if (first)
            state.counters["peak_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
        first = false;
        state.ResumeTiming();
    }
    state.counters["rows"] = double(kCards);
}

// Read the file, plan (numbers, names, duplicates) and append as one step.
void BM_ImportVCards(benchmark::State &state)
{
    const QString path = vcardFile();
    state.counters["file_MB"] = double(vcards().size()) / 1e6;
    measured(state, [&](ListTable &table) {
        const ImportPlan plan =
            ContactImport::planFile(path, ContactFormat::VCard, table, QStringLiteral("DE"));
        ContactImport::apply(plan, table);
        if (table.rowCount() != kCards)
            state.SkipWithError("rows missing");
    });
}

// The same rows appended one by one, as a download stores them.
void BM_AppendValuesDirect(benchmark::State &state)
{
    const QList<QStringList> &rows = plannedRows();
    measured(state, [&](ListTable &table) {
        for (const QStringList &row : rows)
            table.appendValues(row);
    });
}

// The same rows appended as one step, without reading or planning.
void BM_AppendRowsDirect(benchmark::State &state)
{
    const QList<QStringList> &rows = plannedRows();
    measured(state, [&](ListTable &table) { table.appendRows(rows); });
}

// Export of the 10,000 rows to a vCard file and to a CSV file.
void exportBench(benchmark::State &state, ContactFormat format, const char *file)
{
    ListTable table(QStringLiteral("namen"));
    freshTable(table, QStringLiteral("export"));
    table.appendRows(plannedRows());
    const QString path = scratch().filePath(QString::fromLatin1(file));
    const long before = statusKiB("VmRSS:");
    resetPeak();
    bool first = true;
    for (auto _ : state) {
        ContactExport::exportNames(table, path, format);
        if (first)
            state.counters["peak_growth_MiB"] = double(statusKiB("VmHWM:") - before) / 1024.0;
        first = false;
    }
    state.counters["file_MB"] = double(QFile(path).size()) / 1e6;
}

void BM_ExportVCards(benchmark::State &state)
{
    exportBench(state, ContactFormat::VCard, "export.vcf");
}

void BM_ExportCsv(benchmark::State &state)
{
    exportBench(state, ContactFormat::Csv, "export.csv");
}

} // namespace

BENCHMARK(BM_ImportVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendValuesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendRowsDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportVCards)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsv)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
