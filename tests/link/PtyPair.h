#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

// A pseudo-terminal whose slave is linked as COM2 into a temporary directory, standing for the
// program's directory: the driver opens it as port 2, the test plays the adapter on the master.
struct PtyPair
{
    int master = -1;
    int slave = -1;
    QString slavePath;
    QTemporaryDir directory;

    PtyPair()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
            return;
        slavePath = QString::fromLocal8Bit(name);
        ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
        QFile::link(slavePath, directory.filePath(QStringLiteral("COM2")));
    }
    ~PtyPair()
    {
        closeMaster();
        if (slave >= 0)
            ::close(slave);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isValid() const { return master >= 0 && directory.isValid(); }
    QString path() const { return directory.path(); }

    void closeMaster()
    {
        if (master >= 0)
            ::close(master);
        master = -1;
    }

    // Everything the driver has written so far.
    QByteArray readAll()
    {
        QByteArray out;
        char buffer[4096];
        for (;;) {
            pollfd pfd{master, POLLIN, 0};
            if (::poll(&pfd, 1, 20) <= 0)
                break;
            const ssize_t got = ::read(master, buffer, sizeof buffer);
            if (got <= 0)
                break;
            out.append(buffer, got);
        }
        return out;
    }

    bool write(const QByteArray &bytes)
    {
        return ::write(master, bytes.constData(), std::size_t(bytes.size())) == bytes.size();
    }
};
