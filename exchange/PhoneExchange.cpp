/*
 * Runs one download or upload at a time over a shared port and blocks the caller in a local event
 * loop while signals and timers keep working. A download first lets the line settle, then feeds
 * the port's data to the session until that finishes, the port is lost or a stop comes. An upload
 * hands its lines to the pacer, then waits for the output queue to empty. Both consult the stop
 * check besides the stopping signal.
 */
#include "PhoneExchange.h"

#include "link/UploadPacer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace {
// How often the wait for the drained queue looks at it.
constexpr int kDrainTickMs = 50;
} // namespace

// The codec arrives by value, so its toScreen function can be moved into the session. The port is
// held by reference, here and in the session's send function, and must outlive this object.
PhoneExchange::PhoneExchange(AdapterPort &port, AdapterProtocol::Kind kind, ListTable::Codec codec,
                             QObject *parent)
    : QObject(parent), m_port(port), m_kind(kind),
      m_session(kind, std::move(codec.toScreen),
                [&port](QByteArrayView line) { return port.send(line); })
{}

void PhoneExchange::setStopCheck(std::function<bool()> stopRequested)
{
    m_stopRequested = std::move(stopRequested);
}

void PhoneExchange::stop()
{
    emit stopping();
}

PhoneExchange::Outcome
PhoneExchange::download(int quietMs, const std::function<void(const DownloadSession &)> &progress)
{
    switch (m_port.settle(kSettleQuietMs, kSettleMaxMs)) {
    case AdapterPort::Settle::Quiet:
        break;
    case AdapterPort::Settle::Busy:
        return Outcome::LineBusy;
    case AdapterPort::Settle::Lost:
        return Outcome::BrokenOff;
    }
    m_session.setQuietMs(quietMs);
    QEventLoop loop;
    // Connected only after the line has settled, so what arrived during that wait does not reach
    // the session.
    const QMetaObject::Connection feed =
        connect(&m_port, &AdapterPort::received, &m_session, &DownloadSession::receive);
    connect(&m_session, &DownloadSession::finished, &loop, &QEventLoop::quit);
    connect(this, &PhoneExchange::stopping, &loop, &QEventLoop::quit);
    QTimer draw;
    draw.setInterval(kProgressIntervalMs);
    connect(&draw, &QTimer::timeout, &loop, [&] {
        // A port that went away ends the wait at once: its silence is no quiet end.
        if (m_port.isLost()) {
            m_session.cancel();
            loop.quit();
            return;
        }
        if (progress)
            progress(m_session);
    });
    if (!m_session.start()) {
        disconnect(feed);
        return m_port.isLost() ? Outcome::BrokenOff : Outcome::NotTaken;
    }
    draw.start();
    // Quitting a loop before exec() has no effect, so a stop requested earlier has to be caught
    // here.
    if (!stopRequested())
        loop.exec();
    draw.stop();
    disconnect(feed);
    return m_port.isLost() ? Outcome::BrokenOff : Outcome::Complete;
}

PhoneExchange::Outcome PhoneExchange::upload(const QList<QByteArray> &records,
                                             const std::function<void(const Transfer &)> &progress,
                                             const std::function<void()> &beforeChange)
{
    // Where each record line ends in the byte stream, to count the rows already on the line.
    QList<qint64> recordEnds;
    // Offsets include the opening lines: with 4 opening bytes and records of 10 and 12 bytes, the
    // record ends are 14 and 26.
    qint64 total = 0;
    for (const QByteArray &line : AdapterProtocol::uploadOpeningLines(m_kind))
        total += line.size();
    for (const QByteArray &line : records) {
        total += line.size();
        recordEnds.append(total);
    }
    for (const QByteArray &line : AdapterProtocol::uploadClosingLines(m_kind))
        total += line.size();
    m_total = total;
    m_queued = 0;

    qint64 queued = 0;
    QElapsedTimer drawn;
    drawn.start();
    auto draw = [&](bool now) {
        if (!progress || (!now && drawn.elapsed() < kProgressIntervalMs))
            return;
        drawn.restart();
        // Bytes still in the queue are not on the line yet. With a queue of 2048, 3000 bytes
        // queued and room for 548, 1500 are waiting and 1500 have left. The lower bound of 0
        // covers a queue holding more than has been counted so far.
        const qint64 onLine =
            std::max<qint64>(0, queued - (UploadPacer::kQueueSize - m_port.room()));
        // Counts the ends at or below onLine, so a row counts once its last byte has left: with
        // ends 14 and 26, 25 bytes give one row and 26 give two.
        const qint64 rows =
            std::upper_bound(recordEnds.begin(), recordEnds.end(), onLine) - recordEnds.begin();
        progress({rows, records.size(), onLine, total});
    };

    // Sends only; the window's cursor, gauge and timer have no part in a run without windows.
    UploadPacer pacer(UploadPacer::Port{[this] { return qint16(m_port.room()); },
                                        [this](QByteArrayView text) {
                                            return m_port.send(text);
                                        }},
                      UploadPacer::Display{});
    UploadPacer::Watch watch;
    watch.stop = [this] {
        return stopRequested();
    };
    watch.progress = [&](qint64 taken) {
        queued = taken;
        draw(false);
    };
    watch.endOnRefusal = true;
    watch.beforeChange = beforeChange;
    draw(true);
    const UploadPacer::Queued result = pacer.queue(m_kind, records, watch, &queued);
    // Stored before the result is examined, so queuedBytes() is right for a stopped or refused
    // upload too. If beforeChange throws, this is not reached and the count stays 0.
    m_queued = queued;
    if (result == UploadPacer::Queued::Stopped)
        return Outcome::Stopped;
    if (result == UploadPacer::Queued::Refused)
        return Outcome::BrokenOff;

    // Done when the queue has drained to the adapter; replies meanwhile go to the receivers.
    QEventLoop loop;
    QTimer tick;
    tick.setInterval(kDrainTickMs);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        draw(false);
        if (m_port.room() >= UploadPacer::kQueueSize)
            loop.quit();
    });
    connect(this, &PhoneExchange::stopping, &loop, &QEventLoop::quit);
    tick.start();
    if (m_port.room() < UploadPacer::kQueueSize && !stopRequested())
        loop.exec();
    tick.stop();
    // The loop ends for a drained queue and for stop() alike; the stop check decides which outcome
    // is reported.
    if (stopRequested())
        return Outcome::Stopped;
    draw(true);
    return Outcome::Complete;
}
