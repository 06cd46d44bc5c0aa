// Receive stream and reply parser over any bytes and any split into blocks: the first byte picks
// the state, the next four seed the block sizes, the rest is the received stream. The entries,
// the count and the trace must not depend on the split, and every bound must hold.
#include "link/ReceiveStream.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

namespace {

struct Outcome
{
    QStringList entries;
    qint32 count = 0;
    QList<QByteArray> trace;
    QByteArray rxLine;
    bool operator==(const Outcome &) const = default;
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

Outcome run(const QByteArray &stream, uint32_t seed, uint8_t flags)
{
    ReceiveStream receiver((flags & 1) ? "ATNS" : "ATPS",
                           [](const QByteArray &text) { return QString::fromLatin1(text); });
    Outcome outcome;
    receiver.setEntryHandler([&](const QString &key, const QString &value) {
        if (key.contains(u',')) {
            if (flags & 2)
                throw std::runtime_error("refused");
            return false;
        }
        outcome.entries += key + u'\x1f' + value;
        return true;
    });
    if (!(flags & 4))
        receiver.startDownload();

    qsizetype at = 0;
    while (at < stream.size()) {
        qsizetype size = stream.size() - at;
        if (seed != 0) {
            seed = seed * 1103515245u + 12345u;
            size = std::min<qsizetype>(size, 1 + (seed >> 16) % 2048);
        }
        try {
            receiver.receive(QByteArrayView(stream).sliced(at, size));
        } catch (const std::runtime_error &) {
        }
        at += size;
        check(receiver.rxLine().size() <= AdapterProtocol::kMaxReplyLength);
    }
    const RxTrace &trace = receiver.trace();
    check(trace.lineCount() >= 1 && trace.lineCount() <= RxTrace::kMaxLines);
    check(trace.byteCount() <= RxTrace::kMaxBytes);
    for (qsizetype i = 0; i < trace.lineCount(); ++i) {
        check(trace.line(i).size() <= RxTrace::kMaxLineLength);
        check(!trace.line(i).contains('\r') && !trace.line(i).contains('\n'));
    }
    outcome.count = receiver.entryCount();
    outcome.trace = trace.lines();
    outcome.rxLine = receiver.rxLine();
    return outcome;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const uint8_t flags = data[0];
    const uint32_t seed = uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 |
                          uint32_t(data[4]) << 24;
    const QByteArray stream(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));
    const Outcome whole = run(stream, 0, flags);
    const Outcome split = run(stream, seed | 1, flags);
    check(whole == split);
    return 0;
}
