#include "AdapterPort.h"

#include "link/ComDrv32.h"
#include "storage/SystemFault.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
    // Serial programs mark a port they use with flock on the device, and some with TIOCEXCL,
    // which makes a further open fail with EBUSY. Either means another program holds it.
    const QByteArray path = QFile::encodeName(devicePath);
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        m_failure = SystemFault::text(error);
        return error == EBUSY ? OpenResult::Held : OpenResult::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK) {
            m_failure = QStringLiteral("Die Schnittstelle ist belegt");
            return OpenResult::Held;
        }
        m_failure = SystemFault::text(error);
        return OpenResult::Failed;
    }
    m_lockFd = fd;
    errno = 0;
    if (!m_driver->OpenDevice(devicePath)) {
        const int error = errno;
        close();
        m_failure = error != 0 ? SystemFault::text(error)
                               : QStringLiteral("Es ist keine serielle Schnittstelle");
        return error == EBUSY ? OpenResult::Held : OpenResult::Failed;
    }
    return OpenResult::Open;
}

void AdapterPort::close()
{
    m_driver->ClosePort();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
    m_lockFd = -1;
}

bool AdapterPort::send(QByteArrayView text)
{
    return m_driver->SendText(text);
}

quint16 AdapterPort::room() const
{
    return quint16(m_driver->OutputRoom());
}
