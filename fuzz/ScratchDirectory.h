#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// A private folder for the files one fuzz process writes, removed when the process ends. It lies
// in memory where the system offers that: the code under test ends its writes with fsync, which
// on a disk would cost most of a run's time without reaching more code.
inline const std::string &scratchDirectory(const char *name)
{
    // Never destroyed, so that the removal at exit can still name it.
    static const std::string &dir = *new std::string([name] {
        const std::string base = ::access("/dev/shm", W_OK | X_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + '/' + name + ".XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] { std::filesystem::remove_all(scratchDirectory(nullptr)); });
        return pattern;
    }());
    return dir;
}
