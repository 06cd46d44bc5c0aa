#include "shell/SingleInstance.h"

#include "shell/Application.h"

#include <QApplication>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QWidget>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "velkaro.instance", QtWarningMsg)

namespace {
constexpr char kRequest[] = "raise\n";
}

QString SingleInstance::serverName()
{
    return Application::title() + QLatin1Char('-') + QString::number(::getuid());
}

bool SingleInstance::handOver()
{
    // Plain socket calls: Qt's socket classes want an event loop and warn without one.
    const QByteArray name = serverName().toUtf8();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(name.size()) + 1 > sizeof address.sun_path)
        return false;
    // An abstract name: a leading zero byte, then the name, not terminated.
    std::memcpy(address.sun_path + 1, name.constData(), std::size_t(name.size()));
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + std::size_t(name.size()));

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool running = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), length) == 0) {
        running = true;
        ssize_t sent = 0;
        do {
            sent = ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
    } else {
        // A full backlog still means that someone holds the name.
        running = errno == EAGAIN;
    }
    ::close(fd);
    return running;
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent)
{
    // No access option: with one, Qt binds under a temporary name and renames it, which an
    // abstract name cannot do, and two instances would start.
    m_server.setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

bool SingleInstance::listen()
{
    const bool ok = m_server.listen(serverName());
    qCDebug(lcInstance) << (ok ? "listening as" : "cannot listen as") << serverName();
    return ok;
}

void SingleInstance::setMainWindow(QWidget *window)
{
    m_window = window;
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (socket->readAll().contains('\n'))
                bringForward();
            socket->disconnectFromServer();
        });
    }
}

void SingleInstance::bringForward()
{
    if (m_window) {
        m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
        m_window->show();
        m_window->raise();
        m_window->activateWindow();
    }
    // An open modal window stays open and above the main menu.
    if (QWidget *modal = QApplication::activeModalWidget()) {
        modal->raise();
        modal->activateWindow();
    }
    qCDebug(lcInstance) << "brought forward";
    emit broughtForward();
}
