/*
 * Controls the simulated adapter as a child process and reads its lists and the table files
 * without the program's own code. start() waits for the adapter's ready line; after that,
 * savedList() uses a signal to have the lists written and parses the fresh file.
 */
#include "SimAdapter.h"

#include "TestFiles.h"

#include <QFile>
#include <QTest>

#include <csignal>

namespace simadapter {

Entries listEntries(const QByteArray &bytes)
{
    Entries entries;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype comma = line.indexOf(',');
        // Splits at the first comma, so "a,b,c" gives the key "a" and the value "b,c".
        entries.append({line.left(comma), line.mid(comma + 1)});
    }
    return entries;
}

Entries tableEntries(const QString &path)
{
    const QByteArray bytes = testfiles::readBytes(path);
    // Shorter than the fixed part of a table header. A missing file reads as no bytes and ends
    // here too, as an empty list.
    if (bytes.size() < 32)
        return {};
    auto byte = [&](int at) {
        // Through quint8 first: a byte from 0x80 up would otherwise be extended with its sign
        // where char is signed.
        return quint32(quint8(bytes[at]));
    };
    // Lowest byte first: the bytes 5, 1, 0, 0 give 261.
    const quint32 count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    const int headerLength = int(byte(8) | byte(9) << 8);
    const int recordLength = int(byte(10) | byte(11) << 8);
    Entries entries;
    for (quint32 i = 0; i < count; ++i) {
        // 41 bytes are the deletion mark at 0 and two fields of 20, starting at 1 and 21.
        const QByteArray record = bytes.mid(headerLength + qsizetype(i) * recordLength, 41);
        if (record.startsWith('*'))
            continue;
        auto field = [&](int at) {
            QByteArray value = record.mid(at, 20);
            while (value.endsWith(' '))
                value.chop(1);
            return value;
        };
        entries.append({field(1), field(21)});
    }
    return entries;
}

} // namespace simadapter

SimAdapter::~SimAdapter()
{
    stop();
}

bool SimAdapter::start(const QString &program, const QString &dir, const QStringList &extra)
{
    stop();
    m_dir = dir;
    m_process = std::make_unique<QProcess>();
    m_process->start(program,
                     QStringList{"--dir", dir, "--port", "2", "--names", dir + "/sim-namen.txt",
                                 "--config", dir + "/sim-konfig.txt"} +
                         extra);
    // The first line must be the ready line. Any other output, or none within ten seconds, makes
    // the start fail.
    return m_process->waitForStarted() &&
           QTest::qWaitFor([this] { return m_process->canReadLine(); }, 10000) &&
           m_process->readLine().startsWith("ready ");
}

void SimAdapter::stop()
{
    if (!m_process)
        return;
    m_process->terminate();
    m_process->waitForFinished(5000);
    m_process.reset();
}

Entries SimAdapter::savedList(const QString &name)
{
    const QString path = m_dir + QLatin1Char('/') + name;
    // With the old file gone, its reappearance proves a new save. Needs a started adapter, as
    // m_process is used unchecked.
    QFile::remove(path);
    ::kill(pid_t(m_process->processId()), SIGUSR1);
    // The adapter writes a temporary file and renames it into place.
    if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000))
        return {};
    return simadapter::listEntries(testfiles::readBytes(path));
}
