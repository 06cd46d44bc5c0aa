#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <deque>

// The trace of everything received: a list of byte lines whose last one is the current line.
// It always holds at least that line (empty at the start), as a text view always shows one.
// Memory stays bounded over hours of traffic: the oldest lines are dropped once the trace holds
// more than kMaxLines lines or kMaxBytes bytes. The receive stream keeps every line at most
// kMaxLineLength bytes long. The signals describe each change, so a view can follow in O(change).
class RxTrace : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxLines = 500'000;
    static constexpr qsizetype kMaxBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kMaxLineLength = 1024;

    explicit RxTrace(QObject *parent = nullptr);

    qsizetype lineCount() const { return qsizetype(m_lines.size()); }
    const QByteArray &line(qsizetype index) const { return m_lines[std::size_t(index)]; }
    const QByteArray &lastLine() const { return m_lines.back(); }
    qsizetype byteCount() const { return m_bytes; }
    QList<QByteArray> lines() const;

    void setLastLine(const QByteArray &line);
    void appendLine(const QByteArray &line);

signals:
    void lastLineReplaced(const QByteArray &line);
    void lineAppended(const QByteArray &line);
    void linesDropped(qsizetype count); // from the front

private:
    void dropOldLines();

    std::deque<QByteArray> m_lines{QByteArray()};
    qsizetype m_bytes = 0;
};
