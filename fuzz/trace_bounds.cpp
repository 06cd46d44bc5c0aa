// The receive trace at its real bounds, driven with a large synthetic stream: the input is a
// pattern that is repeated, each time with a counter, until the stream reaches a size the first
// byte chooses (256 KiB up to 8 MiB), so that both the line and the byte bound are reached and
// the trace drops lines for a long while. The trace must equal a plain list of lines that
// follows the trace rules and drops its oldest lines at the same moments.
#include "link/ReceiveStream.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The trace step for every byte, with a line cut at kMaxLineLength. The oldest lines are dropped
// where the trace itself looks at its bounds: at each line it starts and at the end of a block,
// when the current line is written back.
struct PlainTrace
{
    std::deque<QByteArray> lines{QByteArray()};
    qsizetype bytes = 0;

    void drop()
    {
        while (lines.size() > 1 &&
               (qsizetype(lines.size()) > RxTrace::kMaxLines || bytes > RxTrace::kMaxBytes)) {
            bytes -= lines.front().size();
            lines.pop_front();
        }
    }
    void newLine()
    {
        drop();
        lines.emplace_back();
        drop();
    }
    void feed(QByteArrayView block)
    {
        for (const char c : block) {
            QByteArray &last = lines.back();
            if (c == '\b') {
                if (!last.isEmpty()) {
                    last.chop(1);
                    --bytes;
                }
            } else if (c == '\r') {
                newLine();
            } else if (c != '\n') {
                if (last.size() >= RxTrace::kMaxLineLength)
                    newLine();
                lines.back() += c;
                ++bytes;
            }
        }
        drop();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype target = qsizetype(256 * 1024) << (data[0] % 6);
    const QByteArray pattern(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    QByteArray stream;
    stream.reserve(target + pattern.size() + 16);
    for (quint32 i = 0; stream.size() < target; ++i) {
        stream += pattern;
        if (data[0] & 0x40)
            stream += QByteArray::number(i);
    }

    ReceiveStream receiver("ATNS",
                           [](const QByteArray &text) { return QString::fromLatin1(text); });
    receiver.startDownload();
    PlainTrace plain;
    uint32_t seed = uint32_t(size) * 2654435761u;
    for (qsizetype at = 0; at < stream.size();) {
        seed = seed * 1103515245u + 12345u;
        const qsizetype block = std::min<qsizetype>(stream.size() - at, 1 + (seed >> 16) % 2048);
        receiver.receive(QByteArrayView(stream).sliced(at, block));
        plain.feed(QByteArrayView(stream).sliced(at, block));
        at += block;
    }

    const RxTrace &trace = receiver.trace();
    check(trace.lineCount() >= 1 && trace.lineCount() <= RxTrace::kMaxLines);
    check(trace.byteCount() <= RxTrace::kMaxBytes);
    check(trace.lineCount() == qsizetype(plain.lines.size()));
    check(trace.byteCount() == plain.bytes);
    for (qsizetype i = 0; i < trace.lineCount(); ++i)
        check(trace.line(i) == plain.lines[std::size_t(i)]);
    return 0;
}
