#pragma once

#include <QString>
#include <QtGlobal>

// The one-line progress display of a run without windows, on standard error and only when that
// is a terminal: each update overwrites the line, and finish() ends it before the summary.
class ProgressLine
{
public:
    static constexpr int kBytesPerSecond = 240;
    static constexpr int kWidth = 79;

    explicit ProgressLine(int fd = 2);

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    void show(const QString &text);
    void finish(); // ends a shown line, so the next output starts on a line of its own

    // "[#######.............] 12/30 Namen  552/1380 Bytes  noch 0:04"
    static QString transferText(qint64 entriesDone, qint64 entriesTotal, const QString &unit,
                                qint64 bytesDone, qint64 bytesTotal);
    // "12 Namen  552 Bytes  still seit 1 s von 3 s"
    static QString receiveText(qint64 entries, const QString &unit, qint64 bytes, int quietSeconds,
                               int quietLimit);
    // m:ss of the bytes at kBytesPerSecond, rounded up.
    static QString lineTime(qint64 bytes);

private:
    int m_fd = 2;
    bool m_enabled = false;
    bool m_shown = false;
};
