#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <deque>
#include <memory>

// The trace of everything received: a list of byte lines whose last one is the current line.
// It always holds at least that line (empty at the start), as a text view always shows one.
//
// Memory stays bounded over hours of traffic: the oldest lines are dropped once the trace holds
// more than its line or byte limit, and a line keeps at most kMaxLineLength bytes (the receive
// stream starts a new line there). The bytes live back to back in one ring of the byte limit
// plus two lines, so a trace at its bound costs its bytes and 8 bytes a line, nothing per line
// besides; the ring's pages are touched only as the trace grows into them.
//
// The signals describe each change, so a view can follow in O(change).
class RxTrace : public QObject
{
    Q_OBJECT
public:
    // A text view showing the whole trace costs far more than this store, some 800 bytes a line
    // and 3 a byte: these bounds keep a trace at its bound within 64 MiB, shown or hidden.
    static constexpr qsizetype kMaxLines = 40'000;
    static constexpr qsizetype kMaxBytes = 4 * 1024 * 1024;
    static constexpr qsizetype kMaxLineLength = 1024;

    struct Limits
    {
        qsizetype lines = kMaxLines;
        qsizetype bytes = kMaxBytes;
    };

    explicit RxTrace(QObject *parent = nullptr);
    // Other limits, for tests that drive the trace to its bounds quickly; at least one line.
    explicit RxTrace(Limits limits, QObject *parent = nullptr);
    ~RxTrace() override;

    Limits limits() const { return m_limits; }
    qsizetype lineCount() const { return qsizetype(m_starts.size()); }
    QByteArray line(qsizetype index) const;
    QByteArray lastLine() const { return line(lineCount() - 1); }
    qsizetype byteCount() const { return qsizetype(m_end - m_starts.front()); }
    QList<QByteArray> lines() const;

    // A line longer than kMaxLineLength keeps its first kMaxLineLength bytes.
    void setLastLine(QByteArrayView line);
    void appendLine(QByteArrayView line);

signals:
    void lastLineReplaced(const QByteArray &line);
    void lineAppended(const QByteArray &line);
    void linesDropped(qsizetype count); // from the front

private:
    void write(QByteArrayView bytes);
    void dropOldLines();

    Limits m_limits;
    qsizetype m_capacity = 0;
    std::unique_ptr<char[]> m_ring; // made with the first byte
    // Positions count every byte ever stored; a position p lies at p % m_capacity in the ring.
    qint64 m_end = 0;
    std::deque<qint64> m_starts{0}; // where each line begins
};
