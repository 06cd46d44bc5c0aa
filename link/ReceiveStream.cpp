/*
 * Splits each received block at backspace, line feed and carriage return and feeds two separate
 * stores: the protocol line, which lives on from block to block, and the trace. A carriage return
 * sends the protocol line through the parser to the entry and count handlers, then closes the
 * trace line. Line feeds reach neither store. Exceptions from parsing or from the handlers are
 * kept until the block and all waiting ones are done; only the first is thrown on.
 */
#include "ReceiveStream.h"

#include <algorithm>

namespace {
constexpr char kBackspace = 8;
constexpr char kLineFeed = 10;
constexpr char kCarriageReturn = 13;

bool isSpecial(char c)
{
    return c == kBackspace || c == kLineFeed || c == kCarriageReturn;
}
} // namespace

ReceiveStream::ReceiveStream(QByteArray replyPrefix, AdapterProtocol::TableToScreen tableToScreen)
    : m_replyPrefix(std::move(replyPrefix)), m_tableToScreen(std::move(tableToScreen))
{
    m_rxLine.reserve(AdapterProtocol::kMaxReplyLength);
}

void ReceiveStream::startDownload()
{
    m_downloadActive = true;
    m_entryCount = 0;
    m_rxLine.clear();
}

void ReceiveStream::receive(QByteArrayView block)
{
    if (m_busy) {
        m_waiting.append(block.data(), block.size());
        return;
    }
    m_busy = true;
    // Clears the flag on each way out, the rethrow below included. Were it left set, later blocks
    // would only pile up in m_waiting.
    struct Release
    {
        bool &busy;
        ~Release() { busy = false; }
    } release{m_busy};
    handleBlock(block);
    while (!m_waiting.isEmpty()) {
        // The waiting bytes are taken out before they are handled, so a block arriving meanwhile
        // fills a fresh buffer and the loop picks it up next, in order of arrival.
        const QByteArray next = std::exchange(m_waiting, QByteArray());
        handleBlock(next);
    }
    if (m_firstError)
        std::rethrow_exception(std::exchange(m_firstError, nullptr));
}

void ReceiveStream::handleBlock(QByteArrayView block)
{
    // The current trace line is worked on in a copy and written back at each carriage return and
    // at the end of the block. It is written back even when backspaces emptied it, so the trace
    // does not depend on how the bytes were split into blocks.
    QByteArray working = m_trace.lastLine();
    const char *p = block.data();
    const char *const end = p + block.size();
    while (p < end) {
        const char *run = p;
        while (run < end && !isSpecial(*run))
            ++run;
        if (run > p) {
            appendToRxLine(p, run - p);
            appendToTrace(working, p, run - p);
            p = run;
            continue;
        }
        const char c = *p++;
        if (c == kBackspace) {
            // An ordinary byte of the protocol line, but it takes a character back in the trace.
            appendToRxLine(&c, 1);
            if (!working.isEmpty())
                working.chop(1);
        } else if (c == kCarriageReturn) {
            completeLine();
            m_trace.setLastLine(working);
            m_trace.appendLine(QByteArray());
            working.clear();
        }
    }
    m_trace.setLastLine(working);
}

void ReceiveStream::appendToRxLine(const char *data, qsizetype size)
{
    // A full line gives 0 here, and further bytes are dropped until the next carriage return: with
    // 10 bytes left, a run of 25 adds 10.
    const qsizetype take = std::min(size, AdapterProtocol::kMaxReplyLength - m_rxLine.size());
    if (take > 0)
        m_rxLine.append(data, take);
}

void ReceiveStream::appendToTrace(QByteArray &working, const char *data, qsizetype size)
{
    while (size > 0) {
        // A full line is closed only when a further byte comes, so exactly 1024 bytes and a
        // carriage return leave no extra empty line. A run of 2500 bytes into an empty line gives
        // 1024, 1024 and 452.
        if (working.size() >= RxTrace::kMaxLineLength) {
            m_trace.setLastLine(working);
            m_trace.appendLine(QByteArray());
            working.clear();
        }
        const qsizetype take = std::min(size, RxTrace::kMaxLineLength - working.size());
        working.append(data, take);
        data += take;
        size -= take;
    }
}

void ReceiveStream::completeLine()
{
    // Emptied before any handler runs and even without a download, so the next line starts clean.
    // The exchange gives the reserved buffer away, hence the new reserve.
    const QByteArray line = std::exchange(m_rxLine, QByteArray());
    m_rxLine.reserve(AdapterProtocol::kMaxReplyLength);
    if (!m_downloadActive)
        return;
    bool counted = false;
    try {
        const AdapterProtocol::Reply reply =
            AdapterProtocol::parseReply(line, m_replyPrefix, m_tableToScreen);
        if (reply.result == AdapterProtocol::Reply::Result::CountedWithoutEntry)
            counted = true;
        else if (reply.result == AdapterProtocol::Reply::Result::Entry)
            counted = !m_onEntry || m_onEntry(reply.key, reply.value);
    } catch (...) {
        if (!m_firstError)
            m_firstError = std::current_exception();
    }
    if (!counted)
        return;
    ++m_entryCount;
    // Has its own try block: the entry is stored by now, so a throwing count handler leaves the
    // count raised.
    try {
        if (m_onCount)
            m_onCount(m_entryCount);
    } catch (...) {
        if (!m_firstError)
            m_firstError = std::current_exception();
    }
}
