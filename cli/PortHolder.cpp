#include "PortHolder.h"

#include "CommandLine.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The process holding a flock on the file with this device and inode, or 0. A line of
// /proc/locks reads "1: FLOCK  ADVISORY  WRITE 4711 00:19:12 0 EOF"; a process waiting for a
// lock is listed with "->" and holds nothing.
qint64 flockHolder(dev_t device, ino_t inode)
{
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || fields.at(1) != "FLOCK")
            continue;
        const QList<QByteArray> id = fields.at(5).split(':');
        if (id.size() != 3)
            continue;
        bool ok[4] = {};
        const uint high = id.at(0).toUInt(&ok[0], 16);
        const uint low = id.at(1).toUInt(&ok[1], 16);
        const qulonglong node = id.at(2).toULongLong(&ok[2]);
        const qint64 pid = fields.at(4).toLongLong(&ok[3]);
        if (ok[0] && ok[1] && ok[2] && ok[3] && high == major(device) && low == minor(device) &&
            node == inode)
            return pid;
    }
    return 0;
}

// Whether two processes run this program: the same file, or a copy under the same name (the
// build's program beside an installed one).
bool sameProgram(const QByteArray &exe, const QByteArray &ownExe)
{
    struct stat sa
    {};
    struct stat sb
    {};
    if (::stat(exe.constData(), &sa) != 0 || ::stat(ownExe.constData(), &sb) != 0)
        return false;
    if (sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino)
        return true;
    const QFileInfo a(QFile::symLinkTarget(QFile::decodeName(exe)));
    const QFileInfo b(QFile::symLinkTarget(QFile::decodeName(ownExe)));
    return !a.fileName().isEmpty() && a.fileName() == b.fileName();
}

} // namespace

PortHolder::Kind PortHolder::of(const QString &devicePath)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(devicePath).constData(), &st) != 0)
        return Kind::Unknown;
    const qint64 pid = flockHolder(st.st_dev, st.st_ino);
    if (pid <= 0)
        return Kind::Unknown;
    const QByteArray process = "/proc/" + QByteArray::number(pid);
    if (!sameProgram(process + "/exe", "/proc/self/exe"))
        return Kind::Unknown;
    QFile cmdline(QFile::decodeName(process + "/cmdline"));
    if (!cmdline.open(QIODevice::ReadOnly))
        return Kind::Unknown;
    QByteArray bytes = cmdline.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList arguments;
    const QList<QByteArray> parts = bytes.split('\0');
    for (qsizetype i = 1; i < parts.size(); ++i)
        arguments.append(QString::fromLocal8Bit(parts.at(i)));
    return CommandLine::startsWindows(arguments) ? Kind::Window : Kind::Command;
}
