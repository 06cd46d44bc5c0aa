#include "settings/ProgramModule.h"

#include <cstdio>
#include <exception>

// The program file links no Qt, only the C and C++ runtimes: it opens the part of the program the
// run needs, the windows ("velkaro-fenster.so") or the command line ("velkaro-befehle.so"), each a
// module beside it. Opened from a file this small, a module's libraries are searched first for
// the names they define, as in a program linked against them, which spares the start the search
// through every library of the other part.
int main(int argc, char *argv[])
{
    // No argument: the windows, the usual start, opened at once. With arguments the command line
    // decides, and hands a start with only Qt's own options on to the windows.
    const bool windows = argc <= 1;
    using Main = int (*)(int, char **);
    Main run = nullptr;
    try {
        run = reinterpret_cast<Main>(
            windows ? ProgramModule::entry("velkaro-fenster.so", "velkaro_windows_main")
                    : ProgramModule::entry("velkaro-befehle.so", "velkaro_command_main"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "velkaro: %s.\n", error.what());
        return 1;
    }
    return run(argc, argv);
}
