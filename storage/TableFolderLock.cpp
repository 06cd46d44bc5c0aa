/*
 * Holds a flock through a folder descriptor that m_fd keeps open: lock() stores it only on
 * success, and closing it in unlock() or the destructor releases the lock.
 */
#include "TableFolderLock.h"

#include "SystemFault.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TableFolderLock::TableFolderLock(QString directory) : m_directory(std::move(directory)) {}

TableFolderLock::~TableFolderLock()
{
    unlock();
}

TableFolderLock::Result TableFolderLock::lock(Mode mode, bool wait)
{
    // flock treats two descriptors of one process as rivals, so an earlier lock of this object
    // could block the new one.
    unlock();
    m_failure.clear();
    // A folder opens for reading even where it cannot be written, and flock needs no more.
    const int fd =
        ::open(QFile::encodeName(m_directory).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        m_failure = SystemFault::text(errno);
        return Result::Failed;
    }
    const int operation = (mode == Mode::Shared ? LOCK_SH : LOCK_EX) | (wait ? 0 : LOCK_NB);
    int r = 0;
    do {
        r = ::flock(fd, operation);
    } while (r != 0 && errno == EINTR);
    if (r != 0) {
        // Saved because close() may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (error == EWOULDBLOCK)
            return Result::Busy;
        m_failure = SystemFault::text(error);
        return Result::Failed;
    }
    m_fd = fd;
    return Result::Locked;
}

void TableFolderLock::unlock()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
