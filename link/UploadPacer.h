#pragma once

#include "AdapterProtocol.h"

#include <QByteArrayView>
#include <QObject>
#include <QTimer>
#include <functional>

class TCommPortDriver;
class TGauge95;

// Paces an upload against the free room of the port's output queue and shows on a gauge how the
// queue drains afterwards, with the hourglass cursor from the upload start until it is empty.
//
// The room is read as an unsigned 16-bit number, so a closed port (-1) reads 65535: the wait
// passes at once and the progress timer goes on ticking until a tick finds the queue empty.
class UploadPacer : public QObject
{
    Q_OBJECT
public:
    // The two port operations the pacer needs.
    struct Port
    {
        std::function<qint16()> outputRoom;
        std::function<bool(QByteArrayView text)> sendText;
    };
    // Gives the next row's key and value, false after the last row.
    using NextRow = std::function<bool(QString &key, QString &value)>;

    static constexpr quint16 kMinRoom = 44;
    static constexpr quint16 kQueueSize = 2048;
    static constexpr int kTickIntervalMs = 100;

    // The gauge gets MaxValue kQueueSize and is hidden.
    UploadPacer(TCommPortDriver *port, TGauge95 *gauge, QObject *parent = nullptr);
    UploadPacer(Port port, TGauge95 *gauge, QObject *parent = nullptr);

    // The whole upload of one kind, after the caller has cleared its status text and its
    // DownloadActive: hourglass, opening lines, each row paced, closing lines, progress display.
    void upload(AdapterProtocol::Kind kind, const NextRow &nextRow,
                const AdapterProtocol::ScreenToTable &screenToTable);

    // The steps, for callers that build the upload themselves.
    void beginUpload();       // hourglass cursor
    quint16 room() const;     // OutputRoom as unsigned 16-bit
    void waitForRoom() const; // blocks the thread, without yielding, until room() >= kMinRoom
    void startProgress();     // gauge MinValue = room(), timer on; gauge not shown yet
    void tick();              // the 100 ms progress tick

    QTimer *timer() { return &m_timer; }

    // The default cursor: every override removed, however many uploads stacked one.
    static void setDefaultCursor();

private:
    void send(QByteArrayView text);

    Port m_port;
    TGauge95 *m_gauge = nullptr;
    QTimer m_timer;
};
