#include "UploadPacer.h"

#include "ComDrv32.h"
#include "controls/Gauge95.h"

#include <QGuiApplication>

#include <chrono>
#include <thread>

namespace {
// Sleeping between readings spares the processor; the thread stays blocked all the same.
constexpr auto kRoomPollPause = std::chrono::milliseconds(1);
} // namespace

UploadPacer::UploadPacer(TCommPortDriver *port, TGauge95 *gauge, QObject *parent)
    : UploadPacer(Port{[port] { return port->OutputRoom(); },
                       [port](QByteArrayView text) {
                           return port->SendText(text);
                       }},
                  gauge, parent)
{}

UploadPacer::UploadPacer(Port port, TGauge95 *gauge, QObject *parent)
    : QObject(parent), m_port(std::move(port)), m_gauge(gauge)
{
    m_gauge->setMaxValue(kQueueSize);
    m_gauge->setVisible(false);
    m_timer.setInterval(kTickIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, &UploadPacer::tick);
}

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
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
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
    m_gauge->setMinValue(room());
    // An upload while the last one still drains: the running timer simply goes on.
    if (!m_timer.isActive())
        m_timer.start();
}

void UploadPacer::tick()
{
    m_gauge->setCurrValue(room());
    if (room() == kQueueSize)
        m_timer.stop();
    m_gauge->setVisible(room() != kQueueSize);
    if (m_gauge->isHidden())
        setDefaultCursor();
}

void UploadPacer::setDefaultCursor()
{
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
}

void UploadPacer::send(QByteArrayView text)
{
    // A line the port cannot take in time is lost, as on the line itself; nothing is reported.
    m_port.sendText(text);
}
