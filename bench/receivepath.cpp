// Receive path throughput: blocks of adapter replies through line assembly, parsing, conversion
// and trace into a sink that stores the entries, with a trace of 1 KB beforehand and with one at
// its bound (every line received drops the oldest).
#include "link/ReceiveStream.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

QByteArray replyTraffic(qsizetype size)
{
    QByteArray out;
    int i = 0;
    while (out.size() < size) {
        out +=
            "ATNSName" + QByteArray::number(i % 1000) + ";0301234" + QByteArray::number(i) + "\r\n";
        if (i % 7 == 0)
            out += "OK\r\n";
        ++i;
    }
    out.truncate(size);
    return out;
}

void receivePath(benchmark::State &state)
{
    const qsizetype traceBytes = state.range(0);
    std::vector<std::pair<QString, QString>> sink;
    ReceiveStream stream("ATNS", [](const QByteArray &text) { return QString::fromLatin1(text); });
    stream.setEntryHandler([&](const QString &key, const QString &value) {
        sink.emplace_back(key, value);
        if (sink.size() > 100'000)
            sink.clear();
        return true;
    });
    stream.setCountHandler([](qint32) {});

    // Fill the trace to the wanted size first, outside a download; a size past the trace's
    // bounds fills it until it drops lines.
    const QByteArray filler = replyTraffic(64 * 1024);
    qsizetype dropped = 0;
    QObject::connect(&stream.trace(), &RxTrace::linesDropped,
                     [&](qsizetype count) { dropped += count; });
    while (stream.trace().byteCount() < traceBytes && dropped == 0)
        stream.receive(QByteArrayView(filler).first(
            std::min<qsizetype>(filler.size(), traceBytes - stream.trace().byteCount() + 2)));
    state.counters["trace_bytes"] = double(stream.trace().byteCount());
    state.counters["trace_lines"] = double(stream.trace().lineCount());
    stream.startDownload();

    // Blocks as a poll hands them over after an upload: 2048 bytes each.
    const QByteArray traffic = replyTraffic(1024 * 1024);
    const qsizetype block = 2048;
    qsizetype done = 0;
    for (auto _ : state) {
        for (qsizetype at = 0; at < traffic.size(); at += block)
            stream.receive(
                QByteArrayView(traffic).sliced(at, std::min(block, traffic.size() - at)));
        done += traffic.size();
    }
    state.SetBytesProcessed(done);
    state.counters["entries"] = double(stream.entryCount());
}

} // namespace

BENCHMARK(receivePath)
    ->Arg(1024)
    ->Arg(RxTrace::kMaxBytes + 1)
    ->ArgName("trace_bytes")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
