#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>

class TCommPortDriver;

// The serial port of a run without windows: the window's port driver, opened by device path,
// with the answer a script needs when it cannot be opened: held by another program, or not
// there at all, and why.
class AdapterPort : public QObject
{
    Q_OBJECT
public:
    enum class OpenResult { Open, Held, Failed };

    explicit AdapterPort(QObject *parent = nullptr);
    ~AdapterPort() override;

    OpenResult open(const QString &devicePath);
    void close();
    QString failureText() const { return m_failure; }
    // True once the open port has gone: the line hung up, the device was removed, a read failed.
    bool isLost() const;

    enum class Settle { Quiet, Busy, Lost };
    // Waits until the line has carried nothing for quietMs, so that the rest of an earlier reply
    // (of a run that was interrupted) is not taken for the answer to the next request. Opening
    // has already discarded what was waiting; what arrives meanwhile still reaches received().
    // Busy when the line has not come to rest within maxMs.
    Settle settle(int quietMs, int maxMs);

    // Queues a text, waiting while the output queue is full; false when the port gave up.
    bool send(QByteArrayView text);
    // Free room of the output queue, as the pacing reads it (2048 when empty).
    quint16 room() const;
    static constexpr quint16 kQueueSize = 2048;

signals:
    void received(const QByteArray &data);

private:
    TCommPortDriver *m_driver = nullptr;
    QString m_failure;
    bool m_opened = false;
};
