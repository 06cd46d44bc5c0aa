#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The phone adapter's side of a real pseudo-terminal: the program under test opens the slave
// (linked as COMn into a program folder), the test reads and writes the master, which never
// blocks.
class PtyPeer
{
public:
    // Raw: no echo and no line editing before the program sets the line up itself. AsOpened:
    // the terminal as openpty() makes it, for tests of how the program sets it up.
    enum class Mode { Raw, AsOpened };

    // Linked as COM<port> into programDir.
    PtyPeer(const QString &programDir, int port, Mode mode = Mode::Raw);
    // Linked as COM2 into a temporary folder of its own (path()).
    explicit PtyPeer(Mode mode = Mode::Raw);
    // A pair that is linked nowhere: the program is given slavePath() itself.
    static std::unique_ptr<PtyPeer> unlinked(Mode mode = Mode::Raw);
    ~PtyPeer();
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    bool isOpen() const;
    // The folder the slave is linked into.
    QString path() const { return m_dir; }
    QString slavePath() const { return m_slavePath; }
    int masterFd() const { return m_master; }
    int slaveFd() const { return m_slave; }
    void closeMaster();
    void closeSlave();

    // One write of all bytes; false when the terminal took fewer.
    bool write(const QByteArray &bytes) const;
    // Writes until every byte is taken (or the terminal fails).
    void send(const QByteArray &bytes) const;
    // What arrived since the last call, waiting up to 20 ms for each further block.
    QByteArray readAll() const;
    // Everything that arrived since the peer was made or cleared.
    QByteArray drain();
    // Waits, handling events, until `expected` bytes have arrived; returns what arrived.
    QByteArray waitFor(qsizetype expected, int timeoutMs = 5000);
    void clear();

private:
    struct Unlinked
    {};
    PtyPeer(Unlinked, Mode mode);
    void open(Mode mode);
    void link(const QString &programDir, int port);

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_dir;
    std::unique_ptr<QTemporaryDir> m_ownDir;
    QByteArray m_received;
};
