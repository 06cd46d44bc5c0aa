#pragma once

#include "AdapterProtocol.h"
#include "RxTrace.h"

#include <QByteArray>
#include <QByteArrayView>
#include <exception>
#include <functional>

// The link state of a list window (DownloadActive, EntryCount, RxLine) and its trace: takes each
// received block, assembles protocol lines at every carriage return, parses them while a download
// is active and writes the trace.
//
// Bounds: RxLine keeps at most the kMaxReplyLength bytes the parser reads, so a stream without
// carriage returns costs no memory and parses exactly as the whole line would. A trace line
// longer than RxTrace::kMaxLineLength continues on a new trace line; the trace drops its oldest
// lines past RxTrace::kMaxLines lines or RxTrace::kMaxBytes bytes.
//
// receive() is never re-entered: a block handed in while one is being handled (say from a nested
// event loop of a message box shown by the entry handler) is handled right after it.
class ReceiveStream
{
public:
    // Stores one reply entry; returns whether it was stored. A refused entry does not count.
    // The handler may show a message box; an exception it throws also refuses the entry, the rest
    // of the block is handled, and the first such exception leaves receive() afterwards.
    using EntryHandler = std::function<bool(const QString &key, const QString &value)>;
    // Called after every counted line with the new EntryCount.
    using CountHandler = std::function<void(qint32 entryCount)>;

    ReceiveStream(QByteArray replyPrefix, AdapterProtocol::TableToScreen tableToScreen);

    void setEntryHandler(EntryHandler handler) { m_onEntry = std::move(handler); }
    void setCountHandler(CountHandler handler) { m_onCount = std::move(handler); }

    // Download start: DownloadActive set, EntryCount 0, RxLine emptied.
    void startDownload();
    // Show and upload start clear the flag and leave RxLine as it is.
    void setDownloadActive(bool active) { m_downloadActive = active; }
    bool downloadActive() const { return m_downloadActive; }
    qint32 entryCount() const { return m_entryCount; }
    const QByteArray &rxLine() const { return m_rxLine; }

    void receive(QByteArrayView block);

    RxTrace &trace() { return m_trace; }
    const RxTrace &trace() const { return m_trace; }

private:
    void handleBlock(QByteArrayView block);
    void appendToRxLine(const char *data, qsizetype size);
    void appendToTrace(QByteArray &working, const char *data, qsizetype size);
    void completeLine();

    QByteArray m_replyPrefix;
    AdapterProtocol::TableToScreen m_tableToScreen;
    EntryHandler m_onEntry;
    CountHandler m_onCount;
    bool m_downloadActive = false;
    qint32 m_entryCount = 0;
    QByteArray m_rxLine;
    RxTrace m_trace;
    bool m_busy = false;
    QByteArray m_waiting;
    std::exception_ptr m_firstError;
};
