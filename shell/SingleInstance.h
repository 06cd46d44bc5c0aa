#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QSocketNotifier;
class QWidget;

// One instance per user and X display. The key is a lock file and a socket in a folder only this
// user can enter ($XDG_RUNTIME_DIR, or a 0700 folder of its own in the temporary directory), so
// no other user can take the key first or receive the hand-over. The lock decides who runs; it
// is released by the kernel when the process ends, so nothing stale survives a crash. Without
// such a folder (another user prepared the temporary one) the program runs unguarded rather than
// not at all.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    // Takes the key, or, when another instance holds it, asks that one to come forward and
    // returns true. Needs no application object, so a second start shows and prints nothing. A
    // start in the few milliseconds before the holder listens waits for it and hands over.
    static bool handOver();

    explicit SingleInstance(QObject *parent = nullptr);
    ~SingleInstance() override;

    // Opens the socket of the key this process took in handOver().
    bool listen();
    void setMainWindow(QWidget *window);

signals:
    void broughtForward();

private:
    static QByteArray keyFolder();
    static QByteArray keyName();
    void acceptConnections();
    void readRequest(QSocketNotifier *connection);
    void bringForward();

    // A plain socket with notifiers: Qt's local sockets would load Qt Network for one line.
    QByteArray m_socketPath;
    int m_listener = -1;
    QSocketNotifier *m_listenNotifier = nullptr;
    QPointer<QWidget> m_window;
};
