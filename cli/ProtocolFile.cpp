/*
 * Writes the received trace to an optional file: with an empty path the file stays closed and
 * write then succeeds without doing anything. When either method returns false, its reason is in
 * m_error.
 */
#include "ProtocolFile.h"

#include "link/RxTrace.h"
#include "storage/SystemFault.h"

#include <cerrno>

bool ProtocolFile::open(const QString &path)
{
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    // Cleared so that an older error code isn't reported; if it stays 0, Qt's own text is used.
    errno = 0;
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return true;
    m_error = errno != 0 ? SystemFault::text(errno) : m_file.errorString();
    return false;
}

bool ProtocolFile::write(const RxTrace &trace)
{
    if (!m_file.isOpen())
        return true;
    QByteArray bytes;
    for (qsizetype i = 0; i < trace.lineCount(); ++i) {
        const QByteArray &line = trace.line(i);
        // The last line is the one still growing: written only when it holds something.
        if (i + 1 == trace.lineCount() && line.isEmpty())
            break;
        bytes += line + '\n';
    }
    errno = 0;
    if (m_file.write(bytes) == bytes.size() && m_file.flush())
        return true;
    m_error = errno != 0 ? SystemFault::text(errno) : m_file.errorString();
    return false;
}
