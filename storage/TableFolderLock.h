#pragma once

#include <QString>

// An advisory lock (flock) on a folder of list tables. A command-line run holds it exclusively
// for as long as it works on the tables there; a window holds it shared while its table is open,
// so that neither changes a table under the other.
//
// The lock is on the folder, not on the table file: re-creating or restoring a table renames a
// new file over the old one, and a lock on the old file would no longer guard the name.
class TableFolderLock
{
public:
    enum class Mode { Shared, Exclusive };
    enum class Result { Locked, Busy, Failed };

    explicit TableFolderLock(QString directory);
    ~TableFolderLock();
    TableFolderLock(const TableFolderLock &) = delete;
    TableFolderLock &operator=(const TableFolderLock &) = delete;

    // Busy only without wait: someone else holds a lock that conflicts. Failed: the folder
    // cannot be opened (failureText says why).
    Result lock(Mode mode, bool wait);
    void unlock();
    bool isLocked() const { return m_fd >= 0; }
    QString directory() const { return m_directory; }
    QString failureText() const { return m_failure; }

private:
    QString m_directory;
    QString m_failure;
    int m_fd = -1;
};
