#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// The file keeps the design's unit name ComDrv32: it is the termios serial port driver.
//
// The serial port of a list window, on termios: 2400 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, DTR and RTS raised, raw bytes both ways.
//
// The output queue is modelled as 2048 bytes. Pending bytes are the larger of what the kernel
// reports (TIOCOUTQ) and a 2400-baud drain model (bytes written minus 240 a second since), which
// covers UART FIFOs and USB chip buffers the kernel cannot see and gives a pseudo-terminal,
// whose TIOCOUTQ always reads 0, the drain time of a real line.
//
// A port that cannot be opened, or whose device vanishes while open (adapter pulled, the other
// end of a pseudo-terminal closed), is unusable: it reports nothing, SendText queues nothing and
// OutputRoom reads 2048, so no wait for room blocks. ClosePort makes it closed (-1) again.
//
// The port is taken for this object alone, as serial terminal programs do: an advisory flock on
// the device and the terminal's exclusive mode (TIOCEXCL). A port another program or another
// driver object holds is unusable like one that cannot be opened; openResult() tells the two
// apart. Exclusive mode does not stop root from opening the device, so a port found in exclusive
// mode after opening counts as held too.
class TCommPortDriver : public QObject
{
    Q_OBJECT
public:
    using Clock = std::function<qint64()>; // monotonic milliseconds
    enum class OpenResult {
        NotTried, // no OpenPort since the last ClosePort
        Opened,
        Held,  // another program or driver object holds the device
        Failed // missing, not a terminal, no permission
    };

    static constexpr int kQueueSize = 2048;
    static constexpr int kPollIntervalMs = 50;
    static constexpr int kSendTimeoutMs = 500;
    static constexpr int kLineBytesPerSecond = 240;

    explicit TCommPortDriver(QObject *parent = nullptr);
    ~TCommPortDriver() override;

    // Where a file COMn may name the device; empty means the program's directory.
    void setDeviceDirectory(const QString &directory);
    QString deviceDirectory() const { return m_directory; }
    // The drain model and the send timeout read this clock; the default is the steady clock.
    void setClock(Clock clock);

    // The n of COMn that a port number names: n - 1 is taken modulo 256 first, as the port
    // numbers of the line count.
    static int comNumber(int portNumber);
    // COMn: the file "COMn" in `directory` when it exists (a symbolic link to the device), else
    // /dev/ttyS<n-1>.
    static QString resolveDevice(int portNumber, const QString &directory);

    bool OpenPort(int portNumber);
    // Opens a device by its path, as OpenPort opens the one it finds for COMn; ComPort() is 0.
    bool OpenDevice(const QString &path);
    OpenResult openResult() const { return m_openResult; }
    // Discards what is still queued for sending, so that closing never waits for a slow line.
    void ClosePort();
    // Queues the text, waiting while the queue is full; gives up after kSendTimeoutMs without
    // progress, the rest of the text lost. Returns whether all of it was queued.
    bool SendText(QByteArrayView text);
    // kQueueSize minus pending bytes; -1 when closed, kQueueSize when unusable.
    qint16 OutputRoom() const;

    bool Connected() const { return m_state == State::Open; }
    int ComPort() const { return m_portNumber; }
    QString DevicePath() const { return m_devicePath; }

signals:
    // Every kPollIntervalMs while open and bytes have arrived: at most kQueueSize of them. Not
    // raised again while a receiver is still handling the previous block; the bytes wait.
    void ReceiveData(const QByteArray &data);

private:
    enum class State { Closed, Open, Unusable };

    bool openPath(const QString &path);
    void pollReceive();
    void releaseDevice(State newState);
    qint64 now() const;
    qint64 pendingBytes() const;
    qint64 modelPendingMilliBytes(qint64 at) const;
    void modelWritten(qint64 bytes);

    State m_state = State::Closed;
    OpenResult m_openResult = OpenResult::NotTried;
    int m_fd = -1;
    int m_portNumber = 0;
    QString m_directory;
    QString m_devicePath;
    Clock m_clock;
    QTimer m_pollTimer;
    bool m_delivering = false;
    // Drain model: pending bytes times 1000 as of m_modelStamp; 240 of these drain each ms.
    qint64 m_modelMilliBytes = 0;
    qint64 m_modelStamp = 0;
};
