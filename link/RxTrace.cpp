#include "RxTrace.h"

RxTrace::RxTrace(QObject *parent) : QObject(parent) {}

QList<QByteArray> RxTrace::lines() const
{
    return QList<QByteArray>(m_lines.begin(), m_lines.end());
}

void RxTrace::setLastLine(const QByteArray &line)
{
    QByteArray &last = m_lines.back();
    if (last == line)
        return;
    m_bytes += line.size() - last.size();
    last = line;
    emit lastLineReplaced(line);
    dropOldLines();
}

void RxTrace::appendLine(const QByteArray &line)
{
    m_lines.push_back(line);
    m_bytes += line.size();
    emit lineAppended(line);
    dropOldLines();
}

void RxTrace::dropOldLines()
{
    qsizetype dropped = 0;
    while (m_lines.size() > 1 && (qsizetype(m_lines.size()) > kMaxLines || m_bytes > kMaxBytes)) {
        m_bytes -= m_lines.front().size();
        m_lines.pop_front();
        ++dropped;
    }
    if (dropped > 0)
        emit linesDropped(dropped);
}
