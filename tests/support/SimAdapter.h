#pragma once

// The simulated adapter as a child process for the tests that run a window or the program
// against it, and the two ways of reading lists back that do not go through the program's code.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

using Entries = QList<QPair<QByteArray, QByteArray>>;

namespace simadapter {

// One "key,value" line an entry, as the simulated adapter saves its lists.
Entries listEntries(const QByteArray &bytes);

// A table file read on its own: the two 20-byte character fields of every record not marked
// deleted, trailing blanks dropped.
Entries tableEntries(const QString &path);

} // namespace simadapter

// velkaro-sim on a pseudo-terminal linked as COM2 in a folder, its lists kept in that folder's
// sim-namen.txt and sim-konfig.txt. Stopped when it goes out of scope.
class SimAdapter
{
public:
    SimAdapter() = default;
    ~SimAdapter();
    SimAdapter(const SimAdapter &) = delete;
    SimAdapter &operator=(const SimAdapter &) = delete;

    // True once the adapter says it is ready.
    bool start(const QString &program, const QString &dir, const QStringList &extra = {});
    void stop();

    // Asks the adapter to save its lists, then reads the one named back.
    Entries savedList(const QString &name);

    QProcess *process() const { return m_process.get(); }

private:
    QString m_dir;
    std::unique_ptr<QProcess> m_process;
};
