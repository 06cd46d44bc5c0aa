#pragma once

#include "AdapterProtocol.h"
#include "ReceiveStream.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

// One download exchange run to its end. The protocol marks no end, so the list counts as
// complete once the adapter has been silent for the quiet time. The request goes out through the
// caller's port, and the caller hands every block its port receives to receive(). By default
// the entries are kept in memory; an entry handler can store them elsewhere instead.
class DownloadSession : public QObject
{
    Q_OBJECT
public:
    // A reply entry: the name and number, or the setting key and value, as screen text.
    struct Entry
    {
        QString key;
        QString value;

        bool operator==(const Entry &) const = default;
    };
    using Send = std::function<bool(QByteArrayView text)>;

    static constexpr int kDefaultQuietMs = 3000;
    // As the quiet time: the session runs until cancel(), as a window's download does.
    static constexpr int kNoQuietEnd = -1;

    DownloadSession(AdapterProtocol::Kind kind, AdapterProtocol::TableToScreen tableToScreen,
                    Send send, QObject *parent = nullptr);
    ~DownloadSession() override;

    void setQuietMs(int milliseconds) { m_quietMs = milliseconds; }
    int quietMs() const { return m_quietMs; }
    // As ReceiveStream's: returns whether the entry was stored; a refused one does not count.
    void setEntryHandler(ReceiveStream::EntryHandler handler);

    // Sends the request and starts waiting for the list; false, with nothing running, when the
    // port did not take a request line.
    bool start();
    // Ends the session early; finished() is not emitted.
    void cancel();

    bool isRunning() const { return m_tick.isActive(); }
    qint32 entryCount() const { return m_stream.entryCount(); }
    qint64 receivedBytes() const { return m_received; }
    qint64 quietElapsedMs() const;
    const QList<Entry> &entries() const { return m_entries; }
    // Set when storing an entry threw: the message, and the session ended there.
    QString error() const { return m_error; }
    const RxTrace &trace() const { return m_stream.trace(); }

public slots:
    void receive(const QByteArray &block);

signals:
    // The adapter has been silent for the quiet time, or storing an entry failed (error()).
    void finished();

private:
    void finish();

    AdapterProtocol::Kind m_kind;
    Send m_send;
    ReceiveStream m_stream;
    QList<Entry> m_entries;
    int m_quietMs = kDefaultQuietMs;
    qint64 m_received = 0;
    QString m_error;
    QElapsedTimer m_quiet;
    QTimer m_tick;
};
