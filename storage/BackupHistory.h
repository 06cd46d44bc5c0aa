#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// Timestamped copies of a list table in the folder "Sicherungen" beside it, taken before a table
// is re-created, uploaded or replaced: "namen-JJJJMMTT-hhmmss.DBF", byte for byte the table they
// saved, each written whole or not at all. Only the newest copies of each table are kept.
//
// Failures throw std::runtime_error with a German UTF-8 message naming the file and the cause.
class BackupHistory
{
public:
    static constexpr int kDefaultKeep = 30;
    static constexpr int kMaxKeep = 100'000;

    struct Entry
    {
        QString filePath;
        QString fileName;
        QDateTime taken;  // local time, from the file name
        int sequence = 1; // 2, 3, ... for further copies taken within the same second
        qint64 size = 0;
        int rows = -1; // records not marked deleted; -1 when a restore would refuse the copy
    };
    using Clock = std::function<QDateTime()>;

    // tablePath is the table's file, e.g. <dir>/namen.DBF.
    explicit BackupHistory(QString tablePath);

    void setClock(Clock clock) { m_clock = std::move(clock); }

    QString tablePath() const { return m_tablePath; }
    QString tableName() const; // "namen"
    QString folder() const;    // <dir>/Sicherungen

    // Copies the table into the history and drops the oldest copies beyond `keep`. Returns the
    // copy that holds the table's bytes now: a new one, or the newest when it already holds
    // exactly these bytes. Empty when the table file does not exist: there is nothing to keep.
    QString save(int keep);
    // The same without dropping any copy; *made tells whether a new file was written, so that a
    // step that fails afterwards can take it back.
    QString saveCopy(bool *made = nullptr);
    // Drops the oldest copies beyond `keep`. The copies in `spare` stay, the first ones first,
    // as far as `keep` allows; the newest of the others fill the rest.
    void prune(int keep, const QStringList &spare = {}) const;

    // The copies of this table, oldest first.
    QList<Entry> entries() const;

    // Makes a copy the current table again. The copy must be a readable table with the two
    // character fields of a list table; the current table is saved into the history first, and
    // that copy is never among those the pruning drops.
    void restore(const QString &copyPath, int keep);

    // The table a copy belongs to, from its file name ("namen" or "Konfig"); empty for a name
    // that is not a copy.
    static QString tableNameOf(const QString &fileName);
    // Rows of a table file, read on its own: records not marked deleted; -1 when unreadable.
    static int countRows(const QString &path);
    // A copy that restore() would refuse: no readable table with the fields of a list table.
    static bool isDamaged(const QString &copyPath);

private:
    // The copies of this table, oldest first, without reading them: size and rows left unset.
    QList<Entry> copies() const;
    QString newFileName(const QList<Entry> &existing) const;

    QString m_tablePath;
    Clock m_clock;
};
