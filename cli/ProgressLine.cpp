/*
 * Formats progress text and writes it straight to a file descriptor. The static functions only
 * build strings; show() cuts its text to kWidth and draws it, and m_shown marks the line as open
 * until finish() ends it. A descriptor that is no terminal gets nothing unless setEnabled() turns
 * output on.
 */
#include "ProgressLine.h"

#include <algorithm>
#include <unistd.h>

namespace {
constexpr int kBarWidth = 20;

void writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes, so the loop continues from there; an error
        // drops the rest silently.
        const ssize_t n = ::write(fd, p, std::size_t(left));
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}
} // namespace

ProgressLine::ProgressLine(int fd) : m_fd(fd), m_enabled(::isatty(fd) == 1) {}

void ProgressLine::show(const QString &text)
{
    if (!m_enabled)
        return;
    // Back to the start of the line, the new text, and the rest of the old one erased.
    writeAll(m_fd, "\r" + text.left(kWidth).toUtf8() + "\x1b[K");
    m_shown = true;
}

void ProgressLine::finish()
{
    // Without a shown line, or on a second call, nothing is written.
    if (m_shown)
        writeAll(m_fd, "\n");
    m_shown = false;
}

QString ProgressLine::lineTime(qint64 bytes)
{
    // Negative counts become 0; 828 bytes give 1067 / 240 = 4, shown as "0:04".
    const qint64 seconds = (std::max<qint64>(bytes, 0) + kBytesPerSecond - 1) / kBytesPerSecond;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString ProgressLine::transferText(qint64 entriesDone, qint64 entriesTotal, const QString &unit,
                                   qint64 bytesDone, qint64 bytesTotal)
{
    // A total of 0 gives a full bar instead of a division by zero; 300 of 1380 bytes fill 6000 /
    // 1380 = 4 cells.
    const int filled =
        bytesTotal > 0 ? int(std::clamp<qint64>(bytesDone * kBarWidth / bytesTotal, 0, kBarWidth))
                       : kBarWidth;
    return QStringLiteral("[%1%2] %3/%4 %5  %6/%7 Bytes  noch %8")
        .arg(QString(filled, QLatin1Char('#')), QString(kBarWidth - filled, QLatin1Char('.')))
        .arg(entriesDone)
        .arg(entriesTotal)
        .arg(unit)
        .arg(bytesDone)
        .arg(bytesTotal)
        .arg(lineTime(bytesTotal - bytesDone));
}

QString ProgressLine::receiveText(qint64 entries, const QString &unit, qint64 bytes,
                                  int quietSeconds, int quietLimit)
{
    QString text = QStringLiteral("%1 %2  %3 Bytes").arg(entries).arg(unit).arg(bytes);
    if (quietSeconds > 0)
        text += QStringLiteral("  still seit %1 s von %2 s").arg(quietSeconds).arg(quietLimit);
    return text;
}
