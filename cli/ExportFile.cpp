#include "ExportFile.h"

#include "storage/FolderNames.h"
#include "storage/SystemFault.h"
#include "storage/TableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString &path, int error)
{
    throw std::runtime_error(
        QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2.")
            .arg(path == QLatin1String("-") ? QStringLiteral("(Standardausgabe)") : native(path),
                 SystemFault::text(error))
            .toStdString());
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        left -= n;
    }
    return true;
}

// The kind of a target that is not a regular file, in German; empty for one that is written
// directly.
QString refusedKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("ein Ordner");
    if (S_ISBLK(mode))
        return QStringLiteral("ein Blockgerät");
    if (S_ISSOCK(mode))
        return QStringLiteral("ein Socket");
    if (S_ISCHR(mode) || S_ISFIFO(mode))
        return {};
    return QStringLiteral("keine gewöhnliche Datei");
}

void writeDirectly(const QString &path, const QByteArray &bytes)
{
    // What the user means by a device or a named pipe is the data in it, not a file in its place.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(path, errno);
    const bool written = writeAll(fd, bytes);
    const int error = errno;
    if (!written) {
        ::close(fd);
        fail(path, error);
    }
    if (::close(fd) != 0 && errno != EINTR)
        fail(path, errno);
}

bool replace(const QString &path, const QByteArray &bytes, const std::function<bool()> &goOn)
{
    QByteArray target = QFile::encodeName(path);
    // A symbolic link stays a link: the file it points to is replaced.
    if (char *resolved = ::realpath(target.constData(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old
    {};
    const bool exists = ::stat(target.constData(), &old) == 0;
    int fd = -1;
    QByteArray temp;
    // Held from the moment it has a name: another export that finds it locked leaves it alone.
    for (;;) {
        temp = target + ".velkaro-XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            fail(path, errno);
        struct stat byName
        {};
        struct stat byFd
        {};
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &byFd) == 0 &&
            ::stat(temp.constData(), &byName) == 0 && byName.st_ino == byFd.st_ino &&
            byName.st_dev == byFd.st_dev)
            break;
        // Taken away between its making and its lock: made anew.
        ::close(fd);
    }
    // A replaced file keeps its mode, a new one gets what the umask leaves of 0666.
    mode_t mode = 0;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int error = 0;
    if (!writeAll(fd, bytes) || ::fchmod(fd, mode) != 0 || ::fsync(fd) != 0)
        error = errno;
    if (error == 0 && goOn && !goOn()) {
        ::unlink(temp.constData());
        ::close(fd);
        return false;
    }
    if (error == 0 && ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        ::close(fd);
        fail(path, error);
    }
    ::close(fd);
    return true;
}

} // namespace

bool ExportFile::write(const QString &path, const QByteArray &bytes,
                       const std::function<bool()> &goOn)
{
    if (path == QLatin1String("-")) {
        if (goOn && !goOn())
            return false;
        std::fflush(stdout);
        if (!writeAll(STDOUT_FILENO, bytes))
            fail(path, errno);
        return true;
    }
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        if (const QString kind = refusedKind(st.st_mode); !kind.isEmpty())
            throw std::runtime_error(
                QStringLiteral("\"%1\" ist %2, keine Datei").arg(native(path), kind).toStdString());
        if (goOn && !goOn())
            return false;
        writeDirectly(path, bytes);
        return true;
    }
    return replace(path, bytes, goOn);
}

void ExportFile::removeLeftovers(const QString &directory)
{
    for (const QString &fileName : FolderNames::of(directory, FolderNames::Kind::Files)) {
        if (!TableFileName::isExportTemporary(fileName))
            continue;
        const QByteArray name = QFile::encodeName(directory + QLatin1Char('/') + fileName);
        const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A live export holds its temporary locked; only an unheld one is a leftover.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(name.constData());
        ::close(fd);
    }
}
