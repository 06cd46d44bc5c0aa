/*
 * Opens a serial port through the driver and turns its state into answers a caller can act on.
 * Received data is passed straight on as a signal, while settle() runs its own event loop until
 * the line is quiet, lost or out of time. Loss is judged from two states together: opened here,
 * yet no longer connected in the driver.
 */
#include "AdapterPort.h"

#include "link/ComDrv32.h"
#include "storage/SystemFault.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cerrno>

namespace {
// How often the wait for a quiet line looks at it; the driver polls every 50 ms.
constexpr int kSettleTickMs = 10;
} // namespace

AdapterPort::AdapterPort(QObject *parent) : QObject(parent), m_driver(new TCommPortDriver(this))
{
    connect(m_driver, &TCommPortDriver::ReceiveData, this, &AdapterPort::received);
}

AdapterPort::~AdapterPort()
{
    close();
}

AdapterPort::OpenResult AdapterPort::open(const QString &devicePath)
{
    close();
    m_failure.clear();
    // The driver marks the port with flock and TIOCEXCL as serial programs do, and tells a port
    // held by another program from one that cannot be opened at all.
    errno = 0;
    m_driver->OpenDevice(devicePath);
    // Copied before another call can change it. As errno was cleared above, 0 means the driver
    // left no system reason, and a fixed text is used instead.
    const int error = errno;
    switch (m_driver->openResult()) {
    case TCommPortDriver::OpenResult::Opened:
        m_opened = true;
        return OpenResult::Open;
    case TCommPortDriver::OpenResult::Held:
        m_failure = error == EBUSY ? SystemFault::text(error)
                                   : QStringLiteral("Die Schnittstelle ist belegt");
        return OpenResult::Held;
    case TCommPortDriver::OpenResult::NotTried:
    case TCommPortDriver::OpenResult::Failed:
        break;
    }
    m_failure = error != 0 ? SystemFault::text(error)
                           : QStringLiteral("Es ist keine serielle Schnittstelle");
    return OpenResult::Failed;
}

void AdapterPort::close()
{
    m_driver->ClosePort();
    m_opened = false;
}

bool AdapterPort::isLost() const
{
    // m_opened is cleared only by close(), so a port closed on purpose does not count as lost.
    return m_opened && !m_driver->Connected();
}

AdapterPort::Settle AdapterPort::settle(int quietMs, int maxMs)
{
    QElapsedTimer waited;
    waited.start();
    QElapsedTimer quiet;
    quiet.start();
    QEventLoop loop;
    const QMetaObject::Connection arrivals =
        connect(this, &AdapterPort::received, &loop, [&quiet] { quiet.restart(); });
    Settle result = Settle::Quiet;
    QTimer tick;
    tick.setInterval(kSettleTickMs);
    connect(&tick, &QTimer::timeout, &loop, [&] {
        // Loss is tested first because a dead port is silent too. With 500 and 30000 ms, last data
        // at 1200 ms gives Quiet from 1700 ms on; data still arriving at 29800 ms gives Busy at
        // 30000 ms.
        if (isLost())
            result = Settle::Lost;
        else if (quiet.elapsed() >= quietMs)
            result = Settle::Quiet;
        else if (waited.elapsed() >= maxMs)
            result = Settle::Busy;
        else
            return;
        loop.quit();
    });
    tick.start();
    loop.exec();
    disconnect(arrivals);
    return result;
}

bool AdapterPort::send(QByteArrayView text)
{
    return m_driver->SendText(text);
}

quint16 AdapterPort::room() const
{
    return quint16(m_driver->OutputRoom());
}
