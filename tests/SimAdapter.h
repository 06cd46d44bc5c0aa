#pragma once

// The simulated adapter as a child process for the tests that run a window or the program
// against it, and the two ways of reading lists back that do not go through the program's code.

#include "TestFiles.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTest>

#include <csignal>
#include <memory>

using Entries = QList<QPair<QByteArray, QByteArray>>;

namespace simadapter {

// One "key,value" line an entry, as the simulated adapter saves its lists.
inline Entries listEntries(const QByteArray &bytes)
{
    Entries entries;
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype comma = line.indexOf(',');
        entries.append({line.left(comma), line.mid(comma + 1)});
    }
    return entries;
}

// A table file read on its own: the two 20-byte character fields of every record not marked
// deleted, trailing blanks dropped.
inline Entries tableEntries(const QString &path)
{
    const QByteArray bytes = testfiles::readBytes(path);
    if (bytes.size() < 32)
        return {};
    auto byte = [&](int at) {
        return quint32(quint8(bytes[at]));
    };
    const quint32 count = byte(4) | byte(5) << 8 | byte(6) << 16 | byte(7) << 24;
    const int headerLength = int(byte(8) | byte(9) << 8);
    const int recordLength = int(byte(10) | byte(11) << 8);
    Entries entries;
    for (quint32 i = 0; i < count; ++i) {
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

// velkaro-sim on a pseudo-terminal linked as COM2 in a folder, its lists kept in that folder's
// sim-namen.txt and sim-konfig.txt. Stopped when it goes out of scope.
class SimAdapter
{
public:
    ~SimAdapter() { stop(); }

    // True once the adapter says it is ready.
    bool start(const QString &program, const QString &dir, const QStringList &extra = {})
    {
        stop();
        m_dir = dir;
        m_process = std::make_unique<QProcess>();
        m_process->start(program,
                         QStringList{"--dir", dir, "--port", "2", "--names", dir + "/sim-namen.txt",
                                     "--config", dir + "/sim-konfig.txt"} +
                             extra);
        return m_process->waitForStarted() &&
               QTest::qWaitFor([this] { return m_process->canReadLine(); }, 10000) &&
               m_process->readLine().startsWith("ready ");
    }

    void stop()
    {
        if (!m_process)
            return;
        m_process->terminate();
        m_process->waitForFinished(5000);
        m_process.reset();
    }

    // Asks the adapter to save its lists, then reads the one named back.
    Entries savedList(const QString &name)
    {
        const QString path = m_dir + QLatin1Char('/') + name;
        QFile::remove(path);
        ::kill(pid_t(m_process->processId()), SIGUSR1);
        // The adapter writes a temporary file and renames it into place.
        if (!QTest::qWaitFor([&] { return QFile::exists(path); }, 5000))
            return {};
        return simadapter::listEntries(testfiles::readBytes(path));
    }

    QProcess *process() const { return m_process.get(); }

private:
    QString m_dir;
    std::unique_ptr<QProcess> m_process;
};
