#include "AdapterModel.h"
#include "EntryFile.h"
#include "PacedOutput.h"
#include "PortLink.h"
#include "PseudoTerminal.h"
#include "SampleData.h"
#include "SimOptions.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <poll.h>
#include <stdexcept>
#include <sys/signalfd.h>
#include <unistd.h>

namespace {

using Clock = PacedOutput::Clock;

// A hang-up waits for the PC to read what was sent before it: at least kHangupDelay, since the
// kernel hands bytes written to the master on to the slave's queue a little later; then until
// that queue is empty, or kHangupGrace at most.
constexpr std::chrono::milliseconds kHangupDelay{200};
constexpr std::chrono::seconds kHangupGrace{2};
// How often an exclusive mode left behind by a killed PC program is looked for.
constexpr std::chrono::milliseconds kExclusiveCheck{250};

EntryList loadList(const std::string &path, EntryList (*sample)())
{
    if (path.empty())
        return sample();
    if (auto loaded = EntryFile::load(path))
        return *loaded;
    return sample();
}

// Returns false (after saying why) when a file could not be written.
bool saveLists(const SimOptions &options, const AdapterModel &model)
{
    bool ok = true;
    const std::pair<const std::string &, const EntryList &> lists[] = {
        {options.namesFile, model.names()}, {options.configFile, model.settings()}};
    for (const auto &[path, entries] : lists) {
        if (path.empty())
            continue;
        try {
            EntryFile::save(path, entries);
        } catch (const std::exception &e) {
            std::cerr << "velkaro-sim: " << e.what() << '\n';
            ok = false;
        }
    }
    return ok;
}

// The edits made, 0 (after saying why) when none could be.
int applyEdits(const SimOptions &options, AdapterModel &model)
{
    if (options.editsFile.empty()) {
        std::cerr << "velkaro-sim: SIGUSR2 ohne --edits: nichts geändert\n";
        return 0;
    }
    try {
        return model.applyEdits(options.editsFile);
    } catch (const std::exception &e) {
        std::cerr << "velkaro-sim: " << e.what() << '\n';
        return 0;
    }
}

void announce(const PseudoTerminal &pty)
{
    std::cout << "ready " << pty.slavePath() << std::endl;
}

int run(const SimOptions &options)
{
    sigset_t signals;
    sigemptyset(&signals);
    for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2})
        sigaddset(&signals, s);
    if (sigprocmask(SIG_BLOCK, &signals, nullptr) != 0)
        throw std::runtime_error("Signale nicht einrichtbar");
    const int signalFd = signalfd(-1, &signals, SFD_CLOEXEC);
    if (signalFd < 0)
        throw std::runtime_error("Signale nicht einrichtbar");
    // A reader of the ready line may go away; that must not end the adapter.
    std::signal(SIGPIPE, SIG_IGN);

    PacedOutput output(options.pace);
    AdapterModel model(options, loadList(options.namesFile, &SampleData::names),
                       loadList(options.configFile, &SampleData::settings), output);

    const std::string linkPath = options.dir + "/COM" + std::to_string(options.port);
    PseudoTerminal pty;
    PortLink link;
    pty.open();
    link.create(linkPath, pty.slavePath());
    announce(pty);

    long long sentBytes = 0;
    bool hungUp = false;
    Clock::time_point exclusiveChecked = Clock::now();
    std::optional<Clock::time_point> hangupSince;
    for (;;) {
        const Clock::time_point now = Clock::now();
        if (hangupSince && now - *hangupSince >= kHangupDelay &&
            (pty.unread() == 0 || now - *hangupSince > kHangupGrace)) {
            // Unplugged: the PC's open port goes dead and what was still to be sent is lost.
            // Plugged in again: a fresh pair under the same name.
            hangupSince.reset();
            hungUp = true;
            output.clear();
            model.resetLine();
            pty.open();
            link.create(linkPath, pty.slavePath());
            announce(pty);
        }
        if (now - exclusiveChecked >= kExclusiveCheck) {
            exclusiveChecked = now;
            pty.releaseAbandonedExclusiveMode();
        }
        int timeout = int(kExclusiveCheck.count());
        if (hangupSince) {
            timeout = 20;
        } else if (const auto due = output.nextDue()) {
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*due - now).count();
            timeout = static_cast<int>(std::clamp<long long>(wait, 0, kExclusiveCheck.count()));
        }
        pollfd fds[2] = {{signalFd, POLLIN, 0}, {pty.master(), POLLIN, 0}};
        if (poll(fds, 2, timeout) < 0 && errno != EINTR)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));

        if (fds[0].revents & POLLIN) {
            signalfd_siginfo info{};
            if (read(signalFd, &info, sizeof info) == sizeof info) {
                if (info.ssi_signo == SIGUSR2) {
                    std::cout << "bearbeitet " << applyEdits(options, model) << std::endl;
                } else {
                    const bool saved = saveLists(options, model);
                    if (info.ssi_signo != SIGUSR1)
                        return saved ? 0 : 1;
                }
            }
        }

        if (fds[1].revents & POLLIN) {
            char buffer[4096];
            const ssize_t n = read(pty.master(), buffer, sizeof buffer);
            if (n > 0)
                model.receive(std::string_view(buffer, static_cast<std::size_t>(n)), Clock::now());
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Cannot last while the adapter holds the slave itself; do not spin if it does.
            usleep(50'000);
        }

        while (!hangupSince) {
            std::string_view bytes = output.due(Clock::now());
            if (bytes.empty())
                break;
            if (options.hangupAfter >= 0 && !hungUp) {
                if (sentBytes >= options.hangupAfter) {
                    // Closing the pair at once would discard what the PC has not read yet; a
                    // real line delivers those bytes before it drops.
                    hangupSince = Clock::now();
                    break;
                }
                bytes = bytes.substr(0, static_cast<std::size_t>(options.hangupAfter - sentBytes));
            }
            const ssize_t n = write(pty.master(), bytes.data(), bytes.size());
            if (n <= 0)
                break;
            output.consumed(static_cast<std::size_t>(n));
            sentBytes += n;
        }
    }
}

} // namespace

int main(int argc, char *argv[])
{
    try {
        const SimOptions options =
            SimOptions::parse(std::vector<std::string>(argv + 1, argv + argc));
        if (options.help) {
            std::cout << SimOptions::helpText();
            return 0;
        }
        return run(options);
    } catch (const std::exception &e) {
        std::cerr << "velkaro-sim: " << e.what() << '\n';
        return 1;
    }
}
