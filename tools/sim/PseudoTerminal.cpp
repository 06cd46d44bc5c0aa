/*
 * Opens a pseudo-terminal pair, makes its slave side raw and holds both descriptors until close().
 * The slave descriptor also serves to ask for unread bytes and for the exclusive flag. Whether
 * that flag may be cleared is decided by searching the descriptor links of other processes under
 * /proc for the slave's path.
 */
#include "PseudoTerminal.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Whether a process other than this one has `path` open.
bool openElsewhere(const std::string &path)
{
    DIR *proc = opendir("/proc");
    // Without /proc no other user can be ruled out, so the answer is yes and the exclusive mode
    // stays.
    if (!proc)
        return true;
    const std::string self = std::to_string(getpid());
    bool found = false;
    while (const dirent *process = readdir(proc)) {
        const std::string pid = process->d_name;
        // This process holds the slave itself and would match every time.
        if (pid.find_first_not_of("0123456789") != std::string::npos || pid == self)
            continue;
        const std::string fdDir = "/proc/" + pid + "/fd";
        DIR *fds = opendir(fdDir.c_str());
        if (!fds)
            continue;
        while (const dirent *fd = readdir(fds)) {
            char target[PATH_MAX];
            const std::string link = fdDir + "/" + fd->d_name;
            const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
            // readlink writes no closing NUL, so the length is passed along. The whole path must
            // match: "/dev/pts/1" is not found in "/dev/pts/12".
            if (n > 0 && path.compare(0, std::string::npos, target, std::size_t(n)) == 0) {
                found = true;
                break;
            }
        }
        closedir(fds);
        if (found)
            break;
    }
    closedir(proc);
    return found;
}

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void fail(const std::string &what)
{
    throw std::runtime_error(what + ": " + std::strerror(errno));
}

} // namespace

void PseudoTerminal::open()
{
    close();
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master_ < 0)
        fail("Pseudoterminal kann nicht geöffnet werden");
    // The slave cannot be opened until the pair is unlocked.
    if (grantpt(master_) != 0 || unlockpt(master_) != 0)
        fail("Pseudoterminal kann nicht freigegeben werden");
    const char *name = ptsname(master_);
    if (!name)
        fail("Name des Pseudoterminals unbekannt");
    slavePath_ = name;
    slave_ = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (slave_ < 0)
        fail("Slave-Seite " + slavePath_ + " kann nicht geöffnet werden");

    // Raw from the start, so a PC that does not set its own line settings still sees every byte
    // unchanged (no CR to LF mapping, no echo by the line discipline).
    termios tio{};
    if (tcgetattr(slave_, &tio) != 0)
        fail("Leitungseinstellungen nicht lesbar");
    cfmakeraw(&tio);
    // On a pseudo-terminal the speed is only a recorded setting and slows nothing; PacedOutput
    // does the pacing.
    cfsetispeed(&tio, B2400);
    cfsetospeed(&tio, B2400);
    tio.c_cflag |= CLOCAL | CREAD;
    if (tcsetattr(slave_, TCSANOW, &tio) != 0)
        fail("Leitungseinstellungen nicht setzbar");
}

void PseudoTerminal::close()
{
    if (slave_ >= 0)
        ::close(slave_);
    if (master_ >= 0)
        ::close(master_);
    slave_ = -1;
    master_ = -1;
    slavePath_.clear();
}

int PseudoTerminal::unread() const
{
    int count = 0;
    return slave_ >= 0 && ioctl(slave_, FIONREAD, &count) == 0 ? count : 0;
}

void PseudoTerminal::releaseAbandonedExclusiveMode()
{
    int exclusive = 0;
    if (slave_ < 0 || ioctl(slave_, TIOCGEXCL, &exclusive) != 0 || exclusive == 0)
        return;
    if (!openElsewhere(slavePath_))
        ioctl(slave_, TIOCNXCL);
}
