#pragma once

#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// One instance per user and desktop, keyed by the application title. A second start finds the
// first through a socket in the abstract namespace (nothing on disk, nothing stale after a crash),
// asks it to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    static QString serverName();
    // Asks a running instance to come to the front. True when one is running; needs no
    // application object, so a second start shows and prints nothing.
    static bool handOver();

    explicit SingleInstance(QObject *parent = nullptr);

    // Takes the key. Two instances started at the same instant may both miss each other; the
    // later one then runs without the key.
    bool listen();
    void setMainWindow(QWidget *window);

signals:
    void broughtForward();

private:
    void acceptConnections();
    void bringForward();

    QLocalServer m_server;
    QPointer<QWidget> m_window;
};
