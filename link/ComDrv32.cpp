#include "ComDrv32.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int kWaitSliceMs = 5;

// Errors after which the device is gone for good: a USB adapter pulled, a pseudo-terminal's
// other side closed.
bool deviceGone(int error)
{
    return error == EIO || error == ENXIO || error == ENODEV || error == EPIPE;
}

bool hungUp(int fd, int waitMs)
{
    pollfd pfd{fd, 0, 0};
    const int r = ::poll(&pfd, 1, waitMs);
    return r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

bool configureLine(int fd)
{
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0)
        return false;
    ::cfmakeraw(&tio);
    tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CLOCAL | CREAD;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    ::cfsetispeed(&tio, B2400);
    ::cfsetospeed(&tio, B2400);
    if (::tcsetattr(fd, TCSANOW, &tio) != 0)
        return false;
    // Raise DTR and RTS explicitly: the adapter is powered from them. A pseudo-terminal has no
    // modem lines and answers ENOTTY, which is harmless.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    ::tcflush(fd, TCIOFLUSH);
    return true;
}

} // namespace

TCommPortDriver::TCommPortDriver(QObject *parent) : QObject(parent)
{
    m_pollTimer.setInterval(kPollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &TCommPortDriver::pollReceive);
}

TCommPortDriver::~TCommPortDriver()
{
    releaseDevice(State::Closed);
}

void TCommPortDriver::setDeviceDirectory(const QString &directory)
{
    m_directory = directory;
}

void TCommPortDriver::setClock(Clock clock)
{
    m_clock = std::move(clock);
    m_modelMilliBytes = 0;
    m_modelStamp = now();
}

int TCommPortDriver::comNumber(int portNumber)
{
    return int(((qint64(portNumber) - 1) % 256 + 256) % 256) + 1;
}

QString TCommPortDriver::resolveDevice(int portNumber, const QString &directory)
{
    const int n = comNumber(portNumber);
    const QFileInfo link(directory + QStringLiteral("/COM%1").arg(n));
    // A dangling link still names the user's device: better to fail than to open another one.
    if (!directory.isEmpty() && (link.exists() || link.isSymLink()))
        return link.filePath();
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

bool TCommPortDriver::OpenPort(int portNumber)
{
    ClosePort();
    m_portNumber = portNumber;
    QString directory = m_directory;
    if (directory.isEmpty() && QCoreApplication::instance())
        directory = QCoreApplication::applicationDirPath();
    return openPath(resolveDevice(portNumber, directory));
}

bool TCommPortDriver::OpenDevice(const QString &path)
{
    ClosePort();
    m_portNumber = 0;
    return openPath(path);
}

bool TCommPortDriver::openPath(const QString &path)
{
    m_devicePath = path;
    m_modelMilliBytes = 0;
    m_modelStamp = now();

    const int fd = ::open(QFile::encodeName(m_devicePath).constData(),
                          O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // EBUSY: another holder put the terminal into exclusive mode.
        m_openResult = errno == EBUSY ? OpenResult::Held : OpenResult::Failed;
        m_state = State::Unusable;
        return false;
    }
    // Taken before the line is configured: a port held elsewhere keeps its settings and queues.
    // A file system without flock leaves only the exclusive mode; that is no reason to refuse.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        m_openResult = OpenResult::Held;
        m_state = State::Unusable;
        return false;
    }
    // Exclusive mode does not keep out root: ask whether another holder has set it, so that
    // root does not talk over the line of a program that took it alone.
    int exclusive = 0;
    if (::ioctl(fd, TIOCGEXCL, &exclusive) == 0 && exclusive != 0) {
        ::close(fd);
        errno = EBUSY;
        m_openResult = OpenResult::Held;
        m_state = State::Unusable;
        return false;
    }
    ::ioctl(fd, TIOCEXCL);
    if (!configureLine(fd)) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        m_openResult = OpenResult::Failed;
        m_state = State::Unusable;
        return false;
    }
    m_fd = fd;
    m_openResult = OpenResult::Opened;
    m_state = State::Open;
    m_pollTimer.start();
    return true;
}

void TCommPortDriver::ClosePort()
{
    releaseDevice(State::Closed);
    m_openResult = OpenResult::NotTried;
}

void TCommPortDriver::releaseDevice(State newState)
{
    m_pollTimer.stop();
    if (m_fd >= 0) {
        // close() on a UART or USB serial port waits until the queued bytes are sent, up to 30 s
        // at 2400 baud: discard them first. Exclusive mode stays with the terminal, not with this
        // descriptor, so it is lifted before the close; the flock goes with the descriptor.
        ::tcflush(m_fd, TCOFLUSH);
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_fd);
    }
    m_fd = -1;
    m_state = newState;
}

qint64 TCommPortDriver::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

qint64 TCommPortDriver::modelPendingMilliBytes(qint64 at) const
{
    const qint64 elapsed = std::max<qint64>(0, at - m_modelStamp);
    return std::max<qint64>(0, m_modelMilliBytes - elapsed * kLineBytesPerSecond);
}

void TCommPortDriver::modelWritten(qint64 bytes)
{
    const qint64 at = now();
    m_modelMilliBytes = modelPendingMilliBytes(at) + bytes * 1000;
    m_modelStamp = at;
}

qint64 TCommPortDriver::pendingBytes() const
{
    const qint64 model = (modelPendingMilliBytes(now()) + 999) / 1000;
    int kernel = 0;
    if (::ioctl(m_fd, TIOCOUTQ, &kernel) != 0)
        kernel = 0;
    return std::max<qint64>(model, kernel);
}

qint16 TCommPortDriver::OutputRoom() const
{
    switch (m_state) {
    case State::Closed:
        return -1;
    case State::Unusable:
        return kQueueSize;
    case State::Open:
        break;
    }
    return qint16(std::clamp<qint64>(kQueueSize - pendingBytes(), 0, kQueueSize));
}

bool TCommPortDriver::SendText(QByteArrayView text)
{
    if (m_state != State::Open)
        return false;
    qsizetype done = 0;
    qint64 lastProgress = now();
    while (done < text.size()) {
        const qint64 room = OutputRoom();
        if (room > 0) {
            const std::size_t chunk = std::size_t(std::min<qint64>(room, text.size() - done));
            const ssize_t written = ::write(m_fd, text.data() + done, chunk);
            if (written > 0) {
                modelWritten(written);
                done += written;
                lastProgress = now();
                continue;
            }
            if (written < 0 && errno == EINTR)
                continue;
            if (written < 0 && deviceGone(errno)) {
                releaseDevice(State::Unusable);
                return false;
            }
        }
        if (now() - lastProgress > kSendTimeoutMs)
            return false;
        // Sleep a slice: either the model frees room within a few ms, or the device has to take
        // bytes first. Asking for no events still reports a hang-up.
        pollfd pfd{m_fd, short(room > 0 ? POLLOUT : 0), 0};
        const int r = ::poll(&pfd, 1, kWaitSliceMs);
        if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            releaseDevice(State::Unusable);
            return false;
        }
    }
    return true;
}

void TCommPortDriver::pollReceive()
{
    // A receiver still busy with the last block (a message box's event loop) gets no new one;
    // the bytes wait in the kernel's queue for the next poll after it returns.
    if (m_delivering || m_state != State::Open)
        return;
    int available = 0;
    if (::ioctl(m_fd, FIONREAD, &available) == 0 && available > 0) {
        QByteArray block(std::min(available, kQueueSize), Qt::Uninitialized);
        const ssize_t got = ::read(m_fd, block.data(), std::size_t(block.size()));
        if (got > 0) {
            block.truncate(got);
            // Also reset when a receiver throws, or deletes this object.
            struct Delivery
            {
                QPointer<TCommPortDriver> driver;
                ~Delivery()
                {
                    if (driver)
                        driver->m_delivering = false;
                }
            } delivery{this};
            m_delivering = true;
            emit ReceiveData(block);
            return;
        }
        if (got < 0 && deviceGone(errno)) {
            releaseDevice(State::Unusable);
            return;
        }
    }
    if (m_state == State::Open && hungUp(m_fd, 0))
        releaseDevice(State::Unusable);
}
