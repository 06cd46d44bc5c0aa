/*
 * Opens a pseudo-terminal pair and plays the far end of a serial line on its master. Construction
 * opens the pair first and then, unless it is to stay unlinked, links the slave under a COM name.
 * readAll() hands bytes straight to the caller, while drain(), waitFor() and clear() work on
 * m_received, so bytes taken one way are missing from the other.
 */
#include "PtyPeer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

PtyPeer::PtyPeer(const QString &programDir, int port, Mode mode)
{
    open(mode);
    link(programDir, port);
}

PtyPeer::PtyPeer(Mode mode) : m_ownDir(std::make_unique<QTemporaryDir>())
{
    open(mode);
    if (m_ownDir->isValid())
        link(m_ownDir->path(), 2);
}

PtyPeer::PtyPeer(Unlinked, Mode mode)
{
    open(mode);
}

std::unique_ptr<PtyPeer> PtyPeer::unlinked(Mode mode)
{
    return std::unique_ptr<PtyPeer>(new PtyPeer(Unlinked{}, mode));
}

PtyPeer::~PtyPeer()
{
    closeMaster();
    closeSlave();
}

void PtyPeer::open(Mode mode)
{
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both stay -1, which makes isOpen() false and the close functions do nothing.
        m_master = m_slave = -1;
        return;
    }
    if (mode == Mode::Raw) {
        termios raw{};
        ::tcgetattr(m_slave, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(m_slave, TCSANOW, &raw);
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

void PtyPeer::link(const QString &programDir, int port)
{
    m_dir = programDir;
    if (m_master >= 0)
        QFile::link(m_slavePath, programDir + QStringLiteral("/COM") + QString::number(port));
}

bool PtyPeer::isOpen() const
{
    return m_master >= 0 && (!m_ownDir || m_ownDir->isValid());
}

void PtyPeer::closeMaster()
{
    if (m_master >= 0)
        ::close(m_master);
    // Marks the end as closed, so that the destructor does not close the same number again after a
    // test has done so.
    m_master = -1;
}

void PtyPeer::closeSlave()
{
    // While this descriptor is open, the master sees no hang-up when the program closes its own
    // end.
    if (m_slave >= 0)
        ::close(m_slave);
    m_slave = -1;
}

bool PtyPeer::write(const QByteArray &bytes) const
{
    // The master does not block: a full terminal gives a short count or -1, and both compare as
    // unequal.
    return ::write(m_master, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
}

void PtyPeer::send(const QByteArray &bytes) const
{
    qsizetype done = 0;
    // Tries again at once while the terminal is full, so somebody must be reading the slave if the
    // bytes exceed its buffer.
    while (done < bytes.size()) {
        const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return;
    }
}

QByteArray PtyPeer::readAll() const
{
    QByteArray out;
    char buffer[4096];
    for (;;) {
        pollfd pfd{m_master, POLLIN, 0};
        // The 20 ms start anew for each block; the first silence of that length ends the reading.
        if (::poll(&pfd, 1, 20) <= 0)
            break;
        const ssize_t got = ::read(m_master, buffer, sizeof buffer);
        if (got <= 0)
            break;
        out.append(buffer, got);
    }
    return out;
}

QByteArray PtyPeer::drain()
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        m_received.append(buffer, n);
    }
    return m_received;
}

QByteArray PtyPeer::waitFor(qsizetype expected, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    // Drains before looking at the clock, so one read happens even with a timeout of 0. The result
    // can be shorter than expected after a timeout, or longer.
    while (drain().size() < expected && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return m_received;
}

void PtyPeer::clear()
{
    // Fetches what still waits in the terminal, so that it is thrown away too.
    drain();
    m_received.clear();
}
