#pragma once

#include <string>

// A part of the program kept in a shared module beside the program file ("velkaro-fenster.so"),
// opened only when a run needs it, so that a start loads no library it does not use. The folder
// is that of /proc/self/exe (without /proc: of the file the program was started as), taken as
// bytes, so any folder name serves; an installed copy finds its modules as the build folder does.
// Free of Qt: the program file itself opens its first module with it.
class ProgramModule
{
public:
    // The address of `entry` in the module `fileName`, opened on first use and kept open. Throws
    // std::runtime_error with a German message (UTF-8) naming the module when it is missing or
    // cannot be loaded, or lacks the entry.
    static void *entry(const char *fileName, const char *entry);
    // The full path of a module beside the program file, as bytes.
    static std::string path(const char *fileName);
};
