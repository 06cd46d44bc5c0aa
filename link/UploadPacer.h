#pragma once

#include "AdapterProtocol.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <functional>

class TCommPortDriver;

// Paces an upload against the free room of the port's output queue and tells a display how the
// queue drains afterwards: a gauge from the room left after the last line up to the empty queue,
// the busy cursor from the upload start until the queue is empty, and the progress timer whose
// ticks call tick(). The window owns gauge, cursor and timer; the pacer only decides.
//
// The room is read as an unsigned 16-bit number, so a closed port (-1) reads 65535: the wait
// passes at once and the progress timer goes on ticking until a tick finds the queue empty.
class UploadPacer
{
public:
    // The two port operations the pacer needs.
    struct Port
    {
        std::function<qint16()> outputRoom;
        std::function<bool(QByteArrayView text)> sendText;
    };
    // What the pacer shows. Every member must be set.
    struct Display
    {
        std::function<void(quint16 room)> setMinValue; // the gauge's minimum
        std::function<void(quint16 room)> setValue;    // the gauge's current value
        std::function<void(bool visible)> setGaugeVisible;
        // true: the hourglass; false: the default cursor, however many uploads set the hourglass.
        std::function<void(bool busy)> setBusyCursor;
        // Starts or stops the progress timer; starting a running timer must leave it running.
        std::function<void(bool active)> setTimerActive;
    };
    // Gives the next row's key and value, false after the last row.
    using NextRow = std::function<bool(QString &key, QString &value)>;

    static constexpr quint16 kMinRoom = 44;
    static constexpr quint16 kQueueSize = 2048; // the gauge's maximum
    static constexpr int kTickIntervalMs = 100; // the progress timer's interval

    UploadPacer(TCommPortDriver *port, Display display);
    UploadPacer(Port port, Display display);

    // What a caller without a gauge watches while the lines are queued: the command line shows
    // its progress line and ends at a signal. Left empty, the wait for room is the window's: a
    // loop that does nothing else.
    struct Watch
    {
        std::function<bool()> stop; // true: no further line is queued
        // While waiting for room and after each record line: the bytes the port took so far.
        std::function<void(qint64 queued)> progress;
        // A line the port did not take ends the upload; else it is lost as on the line itself.
        bool endOnRefusal = false;
        // Called once the first opening line, "AT", is queued: it only asks for the adapter's
        // attention, so what must be settled before the phone changes can be done while it is
        // on the line. An exception it throws ends the upload there and reaches the caller.
        std::function<void()> beforeChange;
    };
    enum class Queued { All, Stopped, Refused };

    // The whole upload of one kind, after the caller has cleared its status text and its
    // DownloadActive: hourglass, opening lines, each row paced, closing lines, progress display.
    void upload(AdapterProtocol::Kind kind, const QList<QByteArray> &records);
    void upload(AdapterProtocol::Kind kind, const NextRow &nextRow,
                const AdapterProtocol::ScreenToTable &screenToTable);

    // The opening lines, each record line once the room is at least kMinRoom, the closing lines;
    // *queued counts the bytes the port took. No cursor, no gauge.
    Queued queue(AdapterProtocol::Kind kind, const QList<QByteArray> &records, const Watch &watch,
                 qint64 *queued = nullptr);

    // The steps, for callers that build the upload themselves.
    void beginUpload();   // hourglass cursor
    quint16 room() const; // OutputRoom as unsigned 16-bit
    void startProgress(); // gauge MinValue = room(), timer on; gauge not shown yet
    void tick();          // the progress tick

private:
    bool send(QByteArrayView text);

    Port m_port;
    Display m_display;
};
