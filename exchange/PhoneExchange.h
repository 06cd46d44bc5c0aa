#pragma once

#include "AdapterPort.h"

#include "link/AdapterProtocol.h"
#include "link/DownloadSession.h"
#include "storage/ListTable.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

// The exchanges of a run without windows with the phone over one port, each waited for to its
// end: a download into memory (or through an entry handler) that ends at the adapter's silence,
// and an upload paced against the output queue until the queue has drained. What is shown and
// said about them is the caller's; the bytes on the line are those of the windows' exchanges.
class PhoneExchange : public QObject
{
    Q_OBJECT
public:
    enum class Outcome {
        Complete,  // done (also when stop() ended it: the caller asks its own stop check)
        NotTaken,  // the port did not take the request
        BrokenOff, // the port went away, or took no more of the upload
        LineBusy,  // the line did not come to rest before the request
        Stopped,   // the upload was stopped (queuedBytes() says how far it got)
    };

    // Before a request the line must have been quiet this long: an adapter sends a reply without
    // pauses, so a gap this long means the rest of an earlier one is over.
    static constexpr int kSettleQuietMs = 500;
    // A reply of a few hundred entries at 2400 baud is over by then; a line still busy is not
    // waited for longer.
    static constexpr int kSettleMaxMs = 30000;
    // How often progress is reported.
    static constexpr int kProgressIntervalMs = 100;

    // An upload's progress: what has left the output queue for the line.
    struct Transfer
    {
        qint64 rows = 0;
        qint64 rowsTotal = 0;
        qint64 bytes = 0;
        qint64 bytesTotal = 0;
    };

    // The table's codec converts the replies; it follows the table, closed or not.
    PhoneExchange(AdapterPort &port, AdapterProtocol::Kind kind, ListTable::Codec codec,
                  QObject *parent = nullptr);

    // Checked before each step and while waiting; true ends the exchange at the next step.
    void setStopCheck(std::function<bool()> stopRequested);

    // The download session: its entries, counts and trace after download(); an entry handler
    // set on it takes the entries instead of the list in memory.
    DownloadSession &session() { return m_session; }
    const DownloadSession &session() const { return m_session; }

    // Waits until the line is quiet, sends the request and reads the reply until the adapter
    // has been silent for quietMs (DownloadSession::kNoQuietEnd: until stop() or the port goes).
    // `progress` is called every kProgressIntervalMs meanwhile.
    Outcome download(int quietMs, const std::function<void(const DownloadSession &)> &progress);

    // Sends the opening lines, the records and the closing lines as fast as the line takes
    // them, then waits until the output queue has drained; replies meanwhile reach the port's
    // receivers. `progress` is called at the start, at most every kProgressIntervalMs while it
    // runs, and at the end.
    // `beforeChange`, if given, is called once the harmless opening "AT" is queued, before any
    // line that changes the phone; an exception it throws ends the upload and is passed on.
    Outcome upload(const QList<QByteArray> &records,
                   const std::function<void(const Transfer &)> &progress,
                   const std::function<void()> &beforeChange = {});
    qint64 queuedBytes() const { return m_queued; } // of the last upload, as the port took them
    qint64 totalBytes() const { return m_total; }   // of the last upload, opening to closing

public slots:
    // Ends a wait at once (a signal arrived); the stop check says the rest.
    void stop();

signals:
    void stopping();

private:
    bool stopRequested() const { return m_stopRequested && m_stopRequested(); }

    AdapterPort &m_port;
    AdapterProtocol::Kind m_kind;
    DownloadSession m_session;
    std::function<bool()> m_stopRequested;
    qint64 m_queued = 0;
    qint64 m_total = 0;
};
