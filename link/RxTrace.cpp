/*
 * Stores the trace as start positions into one ring of bytes: a line runs from its own start to
 * the next one's, the last line to m_end. A change writes at m_end, emits its signal and only then
 * drops old lines, so a follower hears of the new text before the drop. Dropping removes just the
 * start; the bytes stay until later writes run over them.
 */
#include "RxTrace.h"

#include <algorithm>
#include <cstring>

RxTrace::RxTrace(QObject *parent) : RxTrace(Limits{}, parent) {}

RxTrace::RxTrace(Limits limits, QObject *parent)
    : QObject(parent), m_limits{std::max<qsizetype>(limits.lines, 1),
                                std::max<qsizetype>(limits.bytes, 0)},
      // Before a change the trace holds at most its byte limit, or one line; a change adds at
      // most one line.
      m_capacity(m_limits.bytes + 2 * kMaxLineLength)
{}

RxTrace::~RxTrace() = default;

QByteArray RxTrace::line(qsizetype index) const
{
    // The index must lie between 0 and lineCount() - 1; it is not checked here.
    const qint64 from = m_starts[std::size_t(index)];
    const qint64 to = index + 1 < lineCount() ? m_starts[std::size_t(index + 1)] : m_end;
    QByteArray out(qsizetype(to - from), Qt::Uninitialized);
    const qsizetype at = qsizetype(from % m_capacity);
    // A line may run over the ring's end. With the default capacity of 4196352, a line of 100
    // bytes at offset 4196300 is copied as 52 bytes and then 48 from the front.
    const qsizetype first = std::min(out.size(), m_capacity - at);
    if (first > 0)
        std::memcpy(out.data(), m_ring.get() + at, std::size_t(first));
    if (out.size() > first)
        std::memcpy(out.data() + first, m_ring.get(), std::size_t(out.size() - first));
    return out;
}

QList<QByteArray> RxTrace::lines() const
{
    QList<QByteArray> out;
    out.reserve(lineCount());
    for (qsizetype i = 0; i < lineCount(); ++i)
        out += line(i);
    return out;
}

void RxTrace::setLastLine(QByteArrayView line)
{
    line = line.first(std::min(line.size(), kMaxLineLength));
    const qint64 start = m_starts.back();
    // An unchanged line emits nothing; comparing the lengths first spares the copy.
    if (m_end - start == line.size() && lastLine() == line)
        return;
    // Going back to the line's start overwrites only this line, as the others lie before it.
    m_end = start;
    write(line);
    emit lastLineReplaced(line.toByteArray());
    dropOldLines();
}

void RxTrace::appendLine(QByteArrayView line)
{
    line = line.first(std::min(line.size(), kMaxLineLength));
    m_starts.push_back(m_end);
    write(line);
    emit lineAppended(line.toByteArray());
    dropOldLines();
}

void RxTrace::write(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    if (!m_ring)
        m_ring.reset(new char[std::size_t(m_capacity)]); // left untouched until written
    const qsizetype at = qsizetype(m_end % m_capacity);
    const qsizetype first = std::min(bytes.size(), m_capacity - at);
    std::memcpy(m_ring.get() + at, bytes.data(), std::size_t(first));
    if (bytes.size() > first)
        std::memcpy(m_ring.get(), bytes.data() + first, std::size_t(bytes.size() - first));
    m_end += bytes.size();
}

void RxTrace::dropOldLines()
{
    qsizetype dropped = 0;
    // The last line stays even when it alone exceeds the byte limit: lastLine() and byteCount()
    // need one start.
    while (m_starts.size() > 1 && (lineCount() > m_limits.lines || byteCount() > m_limits.bytes)) {
        m_starts.pop_front();
        ++dropped;
    }
    if (dropped > 0)
        emit linesDropped(dropped);
}
