#include "settings/ProgramModule.h"

#include <cerrno>
#include <dlfcn.h>
#include <limits.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
[[noreturn]] void fail(const std::string &path, const char *what)
{
    throw std::runtime_error("Der Programmteil " + path + ' ' + what);
}
} // namespace

std::string ProgramModule::path(const char *fileName)
{
    std::string program(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
    if (length > 0 && std::size_t(length) < program.size()) {
        program.resize(std::size_t(length));
    } else {
        // Without /proc: the file the program was started as, its links resolved. A relative
        // name is still right here, before anything changes the working directory.
        const char *started = reinterpret_cast<const char *>(::getauxval(AT_EXECFN));
        char resolved[PATH_MAX];
        if (!started || !::realpath(started, resolved))
            throw std::runtime_error(std::string("Der Programmteil ") + fileName +
                                     " kann nicht gefunden werden: Der Ordner des Programms "
                                     "kann nicht bestimmt werden");
        program = resolved;
    }
    return program.substr(0, program.rfind('/') + 1) + fileName;
}

void *ProgramModule::entry(const char *fileName, const char *entry)
{
    const std::string file = path(fileName);
    // dlopen keeps one handle a module and counts the opens, so a second call costs a lookup.
    void *handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror() speaks English; the German message says what the user can act on.
        struct stat st
        {};
        if (::stat(file.c_str(), &st) != 0 && errno == ENOENT)
            fail(file, "fehlt: Velkaro ist unvollständig installiert");
        fail(file,
             "kann nicht geladen werden: eine Bibliothek, die er braucht, fehlt oder passt nicht");
    }
    void *address = ::dlsym(handle, entry);
    if (!address)
        fail(file, "passt nicht zu diesem Programm");
    return address;
}
