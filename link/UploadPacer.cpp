#include "UploadPacer.h"

#include "ComDrv32.h"

#include <chrono>
#include <thread>

namespace {
// Sleeping between readings spares the processor; the thread stays blocked all the same.
constexpr auto kRoomPollPause = std::chrono::milliseconds(1);
} // namespace

UploadPacer::UploadPacer(TCommPortDriver *port, Display display)
    : UploadPacer(Port{[port] { return port->OutputRoom(); },
                       [port](QByteArrayView text) {
                           return port->SendText(text);
                       }},
                  std::move(display))
{}

UploadPacer::UploadPacer(Port port, Display display)
    : m_port(std::move(port)), m_display(std::move(display))
{}

void UploadPacer::upload(AdapterProtocol::Kind kind, const QList<QByteArray> &records)
{
    beginUpload();
    queue(kind, records, {});
    startProgress();
}

void UploadPacer::upload(AdapterProtocol::Kind kind, const NextRow &nextRow,
                         const AdapterProtocol::ScreenToTable &screenToTable)
{
    QList<QByteArray> records;
    QString key;
    QString value;
    while (nextRow(key, value))
        records.append(AdapterProtocol::recordLine(kind, key, value, screenToTable));
    upload(kind, records);
}

UploadPacer::Queued UploadPacer::queue(AdapterProtocol::Kind kind, const QList<QByteArray> &records,
                                       const Watch &watch, qint64 *queued)
{
    qint64 taken = 0;
    const auto stopped = [&] {
        return watch.stop && watch.stop();
    };
    const auto progress = [&] {
        if (watch.progress)
            watch.progress(taken);
    };
    // One line: false when the upload ends before or with it.
    Queued end = Queued::All;
    const auto sendLine = [&](const QByteArray &line) {
        if (stopped()) {
            end = Queued::Stopped;
            return false;
        }
        if (send(line)) {
            taken += line.size();
        } else if (watch.endOnRefusal) {
            end = Queued::Refused;
            return false;
        }
        return true;
    };
    const auto finish = [&] {
        if (queued)
            *queued = taken;
        return end;
    };

    const QList<QByteArray> opening = AdapterProtocol::uploadOpeningLines(kind);
    for (qsizetype i = 0; i < opening.size(); ++i) {
        if (!sendLine(opening[i]))
            return finish();
        if (i == 0 && watch.beforeChange)
            watch.beforeChange();
    }
    for (const QByteArray &line : records) {
        // The window's design drains the queue this way: the user-interface thread waits here,
        // doing nothing else, until the line has made room; the gauge then shows the rest.
        while (room() < kMinRoom) {
            if (stopped()) {
                end = Queued::Stopped;
                return finish();
            }
            progress();
            std::this_thread::sleep_for(kRoomPollPause);
        }
        if (!sendLine(line))
            return finish();
        progress();
    }
    for (const QByteArray &line : AdapterProtocol::uploadClosingLines(kind)) {
        if (!sendLine(line))
            return finish();
    }
    return finish();
}

void UploadPacer::beginUpload()
{
    m_display.setBusyCursor(true);
}

quint16 UploadPacer::room() const
{
    return quint16(m_port.outputRoom());
}

void UploadPacer::startProgress()
{
    m_display.setMinValue(room());
    // An upload while the last one still drains: the running timer simply goes on.
    m_display.setTimerActive(true);
}

void UploadPacer::tick()
{
    // Three readings, as the queue may drain between them: the gauge's value, whether the timer
    // goes on, whether the gauge shows.
    m_display.setValue(room());
    m_display.setTimerActive(room() != kQueueSize);
    const bool shown = room() != kQueueSize;
    m_display.setGaugeVisible(shown);
    if (!shown)
        m_display.setBusyCursor(false);
}

bool UploadPacer::send(QByteArrayView text)
{
    return m_port.sendText(text);
}
