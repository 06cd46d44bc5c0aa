/*
 * Publishes a path as a symbolic link and withdraws it again, remembering both ends to know its
 * own link later. create() checks what stands at the path before touching it, then swaps the new
 * link in; remove() first compares the link's present target with the remembered one.
 */
#include "PortLink.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string linkTarget(const std::string &path)
{
    std::string buffer(4096, '\0');
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0)
        return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

} // namespace

void PortLink::create(const std::string &path, const std::string &target)
{
    // With an unchanged path the old link stays until the rename below replaces it.
    if (path != path_)
        remove();
    struct stat st
    {};
    // lstat looks at the link itself, so a link whose terminal is gone is still found; stat would
    // follow it and report ENOENT.
    if (lstat(path.c_str(), &st) == 0) {
        if (!S_ISLNK(st.st_mode))
            throw std::runtime_error(path + " existiert und ist kein symbolischer Verweis; " +
                                     "bleibt unverändert");
        const std::string old = linkTarget(path);
        if (old.rfind("/dev/pts/", 0) != 0)
            throw std::runtime_error(path + " verweist auf " + old +
                                     ", kein Pseudoterminal; bleibt unverändert");
    } else if (errno != ENOENT) {
        throw std::runtime_error(path + " nicht prüfbar: " + std::strerror(errno));
    }
    // Made beside and renamed over, so the PC never finds the name missing or half made.
    const std::string temp = path + ".new";
    ::unlink(temp.c_str());
    if (symlink(target.c_str(), temp.c_str()) != 0)
        throw std::runtime_error("Verweis " + temp +
                                 " kann nicht angelegt werden: " + std::strerror(errno));
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Kept before the unlink, which may change errno.
        const std::string reason = std::strerror(errno);
        ::unlink(temp.c_str());
        throw std::runtime_error("Verweis " + path + " kann nicht gesetzt werden: " + reason);
    }
    path_ = path;
    target_ = target;
}

void PortLink::remove()
{
    if (!path_.empty() && linkTarget(path_) == target_)
        ::unlink(path_.c_str());
    path_.clear();
    target_.clear();
}
