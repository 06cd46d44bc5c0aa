#include "SignalGuard.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t g_caught = 0;
volatile sig_atomic_t g_held = 0;
int g_pipe[2] = {-1, -1};
// The end of the line a signal writes outside a Hold: prepared beforehand, because a handler
// may not format text or allocate.
char g_nothingDone[512] = "es wurde nichts geändert.\n";
std::size_t g_nothingDoneLength = std::strlen(g_nothingDone);

const char *signalName(int signal)
{
    switch (signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    }
    return "ein Signal";
}

void writeAll(const char *text, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(STDERR_FILENO, text, size);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;
        }
        text += n;
        size -= std::size_t(n);
    }
}

void handle(int signal)
{
    const int saved = errno;
    if (!g_held) {
        // Only async-signal-safe calls from here on.
        static const char before[] = "velkaro: durch ";
        static const char after[] = " abgebrochen; ";
        const char *name = signalName(signal);
        writeAll(before, sizeof before - 1);
        writeAll(name, std::strlen(name));
        writeAll(after, sizeof after - 1);
        writeAll(g_nothingDone, g_nothingDoneLength);
        ::_exit(128 + signal);
    }
    if (g_caught == 0)
        g_caught = signal;
    if (g_pipe[1] >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], "!", 1);
    }
    errno = saved;
}

} // namespace

SignalGuard::Hold::Hold()
{
    g_held = g_held + 1;
}

SignalGuard::Hold::~Hold()
{
    g_held = g_held - 1;
}

SignalGuard::SignalGuard(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &SignalGuard::drain);
    }
    struct sigaction action
    {};
    action.sa_handler = &handle;
    sigemptyset(&action.sa_mask);
    // Restarted calls keep Qt's own reads intact; the loops look at caught() themselves.
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals)
        ::sigaction(signal, &action, nullptr);
}

SignalGuard &SignalGuard::install()
{
    // Owned by the application object, so that the notifier goes before the event dispatcher.
    static QPointer<SignalGuard> guard;
    if (!guard)
        guard = new SignalGuard(QCoreApplication::instance());
    return *guard;
}

void SignalGuard::drain()
{
    char bytes[64];
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (g_caught != 0)
        emit interrupted();
}

void SignalGuard::setNothingDone(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + ".\n";
    const std::size_t size = std::min<std::size_t>(std::size_t(bytes.size()), sizeof g_nothingDone);
    // Blocked while the text changes, so that a handler never reads half of it.
    sigset_t block;
    sigset_t old;
    sigemptyset(&block);
    for (const int signal : kSignals)
        sigaddset(&block, signal);
    ::sigprocmask(SIG_BLOCK, &block, &old);
    std::memcpy(g_nothingDone, bytes.constData(), size);
    g_nothingDoneLength = size;
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

int SignalGuard::caught()
{
    return g_caught;
}

QString SignalGuard::name(int signal)
{
    return QString::fromLatin1(signalName(signal));
}
