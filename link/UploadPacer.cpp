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

void UploadPacer::upload(AdapterProtocol::Kind kind, const NextRow &nextRow,
                         const AdapterProtocol::ScreenToTable &screenToTable)
{
    beginUpload();
    for (const QByteArray &line : AdapterProtocol::uploadOpeningLines(kind))
        send(line);
    QString key;
    QString value;
    while (nextRow(key, value)) {
        waitForRoom();
        send(AdapterProtocol::recordLine(kind, key, value, screenToTable));
    }
    for (const QByteArray &line : AdapterProtocol::uploadClosingLines(kind))
        send(line);
    startProgress();
}

void UploadPacer::beginUpload()
{
    m_display.setBusyCursor(true);
}

quint16 UploadPacer::room() const
{
    return quint16(m_port.outputRoom());
}

void UploadPacer::waitForRoom() const
{
    while (room() < kMinRoom)
        std::this_thread::sleep_for(kRoomPollPause);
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

void UploadPacer::send(QByteArrayView text)
{
    // A line the port cannot take in time is lost, as on the line itself; nothing is reported.
    m_port.sendText(text);
}
