#include "shell/SingleInstance.h"

#include "shell/Application.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QWidget>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "velkaro.instance", QtWarningMsg)

namespace {
constexpr char kRequest[] = "raise\n";
// How long a second start waits for a holder of the lock that has not opened its socket yet.
constexpr auto kListenWait = std::chrono::seconds(5);
constexpr auto kRetryPause = std::chrono::milliseconds(10);

// Held from handOver() to the end of the process; the kernel drops the lock with it.
int lockDescriptor = -1;

// A folder no other user can enter or have prepared: ours, a real directory, no group or
// other access.
bool isPrivateFolder(const QByteArray &path)
{
    struct stat st
    {};
    return ::lstat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

bool socketAddress(const QByteArray &path, sockaddr_un &address)
{
    address = sockaddr_un{};
    address.sun_family = AF_UNIX;
    if (std::size_t(path.size()) + 1 > sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.constData(), std::size_t(path.size()));
    return true;
}

// Connects to the socket and asks its owner to come forward. False when no one listens there.
bool sendRequest(const QByteArray &path)
{
    // Plain socket calls: Qt's socket classes want an event loop and warn without one.
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    bool running = false;
    if (::connect(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0) {
        running = true;
        ssize_t sent = 0;
        do {
            sent = ::send(fd, kRequest, sizeof kRequest - 1, MSG_NOSIGNAL);
        } while (sent < 0 && errno == EINTR);
    } else {
        // A full backlog still means that someone listens.
        running = errno == EAGAIN;
    }
    ::close(fd);
    return running;
}

// Binds the socket by its bytes (a folder name need not be valid UTF-8). A socket file left by a
// crashed holder answers no one; the lock says it is ours to replace.
int bindSocket(const QByteArray &path)
{
    sockaddr_un address{};
    if (!socketAddress(path, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    ::unlink(path.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
        ::listen(fd, SOMAXCONN) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}
} // namespace

QByteArray SingleInstance::keyFolder()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime))
        return runtime;
    // Without a runtime folder of the session, a folder of our own, made private; one that
    // someone else prepared under that name is not used.
    const QByteArray own =
        QFile::encodeName(QDir::tempPath()) + "/velkaro-" + QByteArray::number(::geteuid());
    ::mkdir(own.constData(), 0700);
    return isPrivateFolder(own) ? own : QByteArray();
}

QByteArray SingleInstance::keyName()
{
    // ":0", ":0.0" and "unix:0" are one display: host and display number, without the screen.
    QByteArray display = qgetenv("DISPLAY");
    const qsizetype colon = display.lastIndexOf(':');
    if (colon >= 0) {
        QByteArray host = display.left(colon);
        QByteArray number = display.mid(colon + 1);
        if (const qsizetype dot = number.indexOf('.'); dot >= 0)
            number.truncate(dot);
        if (host == "unix")
            host.clear();
        display = host + ':' + number;
    }
    display.replace('/', '_');
    return QByteArray(Application::kTitle) + '-' + display;
}

bool SingleInstance::handOver()
{
    const QByteArray folder = keyFolder();
    if (folder.isEmpty())
        return false;
    const QByteArray socketPath = folder + '/' + keyName();
    const QByteArray lockPath = socketPath + ".lock";
    const auto deadline = std::chrono::steady_clock::now() + kListenWait;
    for (;;) {
        const int fd =
            ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            lockDescriptor = fd;
            return false;
        }
        ::close(fd);
        // The holder may still be starting: it opens its socket once its application object
        // exists. Wait for it rather than run a second main window beside it.
        if (sendRequest(socketPath) || std::chrono::steady_clock::now() > deadline)
            return true;
        std::this_thread::sleep_for(kRetryPause);
    }
}

SingleInstance::SingleInstance(QObject *parent) : QObject(parent) {}

SingleInstance::~SingleInstance()
{
    // Still under the lock, which lasts as long as the process.
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(m_socketPath.constData());
    }
    // Connections still open close with the process; their notifiers go with this object.
}

bool SingleInstance::listen()
{
    if (lockDescriptor < 0) {
        qCDebug(lcInstance) << "running without the key";
        return false;
    }
    m_socketPath = keyFolder() + '/' + keyName();
    m_listener = bindSocket(m_socketPath);
    const bool ok = m_listener >= 0;
    if (ok) {
        m_listenNotifier = new QSocketNotifier(m_listener, QSocketNotifier::Read, this);
        connect(m_listenNotifier, &QSocketNotifier::activated, this,
                &SingleInstance::acceptConnections);
    }
    qCDebug(lcInstance) << (ok ? "listening as" : "cannot listen as") << m_socketPath;
    return ok;
}

void SingleInstance::setMainWindow(QWidget *window)
{
    m_window = window;
}

void SingleInstance::acceptConnections()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && errno == EINTR)
            continue;
        if (fd < 0)
            return; // none left; a failed accept is tried again with the next connection
        auto *connection = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(connection, &QSocketNotifier::activated, this,
                [this, connection] { readRequest(connection); });
    }
}

void SingleInstance::readRequest(QSocketNotifier *connection)
{
    const int fd = int(connection->socket());
    char buffer[64];
    ssize_t got = 0;
    do {
        got = ::recv(fd, buffer, sizeof buffer, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0 && errno == EAGAIN)
        return;
    // The first bytes decide: a line asks to come forward; anything else, or a peer that closes
    // without a word, asks nothing. The notifier stops before its descriptor closes, so it never
    // watches a number reused elsewhere.
    connection->setEnabled(false);
    connection->deleteLater();
    ::close(fd);
    if (got > 0 && QByteArrayView(buffer, got).contains('\n'))
        bringForward();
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
