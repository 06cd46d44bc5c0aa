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
};
