/*
 * Writes the list to a temporary beside the mark and later renames it over it, so a reader finds
 * the old mark or the whole new one. The constructor writes, place() renames, and the destructor
 * removes a temporary that was not placed. Errors in writing or placing end in fail().
 */
#include "UploadMark.h"

#include "storage/SystemFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void fail(const QByteArray &path, int error)
{
    throw std::runtime_error(
        QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2.")
            .arg(QDir::toNativeSeparators(QFile::decodeName(path)), SystemFault::text(error))
            .toStdString());
}

// 0, or the errno of a failed fsync.
int syncToDisk(const QByteArray &name)
{
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

} // namespace

UploadMark::UploadMark(const SyncAncestor &ancestor, const QList<SyncAncestor::Row> &rows,
                       uint8_t languageDriver)
    : m_path(QFile::encodeName(ancestor.unsurePath()))
{
    const QByteArray bytes = ancestor.markBytes(rows, languageDriver);
    m_temporary = m_path + ".XXXXXX";
    const int fd = ::mkostemp(m_temporary.data(), O_CLOEXEC);
    if (fd < 0)
        fail(m_path, errno);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    // mkostemp() creates the file with mode 0600; this gives it the mode of an ordinary new file,
    // e.g. 0644 under a umask of 022.
    int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (error == 0) {
        QFile file;
        // Cleared so that a failure which sets no errno is reported as EIO, not as an older error.
        errno = 0;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
            file.write(bytes) != bytes.size() || !file.flush())
            error = errno != 0 ? errno : EIO;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    // A constructor that throws gets no destructor call, so the temporary is removed here.
    if (error != 0) {
        ::unlink(m_temporary.constData());
        fail(m_path, error);
    }
}

UploadMark::~UploadMark()
{
    if (!m_placed)
        ::unlink(m_temporary.constData());
}

void UploadMark::place()
{
    // The contents go to the disk before the rename, or a crash could leave the mark's name on an
    // incomplete file.
    if (const int error = syncToDisk(m_temporary))
        fail(m_path, error);
    if (::rename(m_temporary.constData(), m_path.constData()) != 0)
        fail(m_path, errno);
    // Set before the folder is synced: the temporary's name is already gone, even if that sync
    // fails.
    m_placed = true;
    if (const int error =
            syncToDisk(QFile::encodeName(QFileInfo(QFile::decodeName(m_path)).path())))
        fail(m_path, error);
}
