#include "settings/ProgramModule.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <dlfcn.h>
#include <limits.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const QByteArray &path, const char *what)
{
    throw std::runtime_error(QStringLiteral("Der Programmteil %1 %2")
                                 .arg(QFile::decodeName(path), QString::fromUtf8(what))
                                 .toStdString());
}
} // namespace

QByteArray ProgramModule::path(const char *fileName)
{
    QByteArray program(PATH_MAX, Qt::Uninitialized);
    const ssize_t length =
        ::readlink("/proc/self/exe", program.data(), std::size_t(program.size()));
    if (length > 0 && length < program.size()) {
        program.truncate(length);
    } else {
        // Without /proc: the file the program was started as, its links resolved. A relative
        // name is still right here, before anything changes the working directory.
        const char *started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (!started || !::realpath(started, resolved))
            throw std::runtime_error(
                QStringLiteral("Der Programmteil %1 kann nicht gefunden werden: Der Ordner des "
                               "Programms kann nicht bestimmt werden")
                    .arg(QString::fromUtf8(fileName))
                    .toStdString());
        program = resolved;
    }
    return program.left(program.lastIndexOf('/') + 1) + fileName;
}

void *ProgramModule::entry(const char *fileName, const char *entry)
{
    const QByteArray file = path(fileName);
    // dlopen keeps one handle a module and counts the opens, so a second call costs a lookup.
    void *handle = ::dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() speaks English; the German message says what the user can act on.
        struct stat st
        {};
        if (::stat(file.constData(), &st) != 0 && errno == ENOENT)
            fail(file, "fehlt: Velkaro ist unvollständig installiert");
        fail(file,
             "kann nicht geladen werden: eine Bibliothek, die er braucht, fehlt oder passt nicht");
    }
    void *address = ::dlsym(handle, entry);
    if (!address)
        fail(file, "passt nicht zu diesem Programm");
    return address;
}
