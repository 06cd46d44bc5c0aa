#include "AdapterPort.h"

#include "link/ComDrv32.h"
#include "storage/SystemFault.h"

#include <cerrno>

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
    const int error = errno;
    switch (m_driver->openResult()) {
    case TCommPortDriver::OpenResult::Opened:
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
}

bool AdapterPort::send(QByteArrayView text)
{
    return m_driver->SendText(text);
}

quint16 AdapterPort::room() const
{
    return quint16(m_driver->OutputRoom());
}
