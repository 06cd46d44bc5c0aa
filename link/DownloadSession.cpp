/*
 * Sends a download request, passes the received blocks to a ReceiveStream and ends once no block
 * has come for the quiet time. The tick timer doubles as the running flag: start() starts it after
 * the last request line is taken, receive() drops blocks while it is stopped, and finish() and
 * cancel() stop it.
 */
#include "DownloadSession.h"

#include <exception>

namespace {
// How often the silence is looked at; the quiet time ends at most this late.
constexpr int kTickMs = 50;
} // namespace

DownloadSession::DownloadSession(AdapterProtocol::Kind kind,
                                 AdapterProtocol::TableToScreen tableToScreen, Send send,
                                 QObject *parent)
    : QObject(parent), m_kind(kind), m_send(std::move(send)),
      m_stream(AdapterProtocol::replyPrefix(kind), std::move(tableToScreen))
{
    setEntryHandler({});
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_quietMs != kNoQuietEnd && m_quiet.elapsed() >= m_quietMs)
            finish();
    });
}

DownloadSession::~DownloadSession() = default;

void DownloadSession::setEntryHandler(ReceiveStream::EntryHandler handler)
{
    // An empty handler brings back the in-memory list; with any other handler, entries() gains
    // nothing.
    if (!handler) {
        handler = [this](const QString &key, const QString &value) {
            m_entries.append({key, value});
            return true;
        };
    }
    m_stream.setEntryHandler(std::move(handler));
}

bool DownloadSession::start()
{
    m_entries.clear();
    m_received = 0;
    m_error.clear();
    m_stream.startDownload();
    for (const QByteArray &line : AdapterProtocol::downloadLines(m_kind)) {
        if (!m_send(line)) {
            m_stream.setDownloadActive(false);
            return false;
        }
    }
    // Silence counts from the moment the request is on the line.
    m_quiet.start();
    m_tick.start();
    return true;
}

void DownloadSession::cancel()
{
    m_tick.stop();
    m_stream.setDownloadActive(false);
}

qint64 DownloadSession::quietElapsedMs() const
{
    return m_quiet.isValid() ? m_quiet.elapsed() : 0;
}

void DownloadSession::receive(const QByteArray &block)
{
    if (!isRunning())
        return;
    m_received += block.size();
    // Any block restarts the silence, even one that completes no entry.
    m_quiet.restart();
    try {
        m_stream.receive(block);
    } catch (const std::exception &error) {
        // Set before finish(), so that a slot on finished() can already read error().
        m_error = QString::fromUtf8(error.what());
        finish();
    }
}

void DownloadSession::finish()
{
    if (!isRunning())
        return;
    // Stopping comes before the signal, so a slot sees isRunning() false and may call start()
    // again.
    cancel();
    emit finished();
}
