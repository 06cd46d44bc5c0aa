#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

// The phone adapter's side of a real pseudo-terminal, linked as COMn into a program directory so
// that a window opens it as its serial port.
class PtyPeer
{
public:
    PtyPeer(const QString &programDir, int port)
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) == 0) {
            fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
            m_slavePath = QString::fromLocal8Bit(name);
            QFile::link(m_slavePath, programDir + QStringLiteral("/COM") + QString::number(port));
        }
    }
    ~PtyPeer()
    {
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
    }
    bool isOpen() const { return m_master >= 0; }

    void send(const QByteArray &bytes) const
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, bytes.size() - done);
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }

    // Everything the window wrote so far.
    QByteArray drain()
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

    // Waits, handling events, until `expected` bytes have arrived; returns what arrived.
    QByteArray waitFor(qsizetype expected, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (drain().size() < expected && clock.elapsed() < timeoutMs)
            QTest::qWait(10);
        return m_received;
    }

    void clear()
    {
        drain();
        m_received.clear();
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QByteArray m_received;
};
