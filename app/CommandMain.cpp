#include "cli/CommandRunner.h"
#include "settings/ProgramModule.h"

#include <cstdio>
#include <exception>

// The command line's start, in the module "velkaro-befehle.so" that the program opens when it is
// given arguments. Arguments that are only Qt's own options start the windows.
extern "C" __attribute__((visibility("default"))) int velkaro_command_main(int argc, char *argv[])
{
    // A command runs without windows: no display needed, nothing handed over to a running copy.
    if (CommandRunner::wanted(argc, argv))
        return CommandRunner::main(argc, argv);

    using WindowsMain = int (*)(int, char **);
    WindowsMain windowsMain = nullptr;
    try {
        windowsMain = reinterpret_cast<WindowsMain>(
            ProgramModule::entry("velkaro-fenster.so", "velkaro_windows_main"));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "velkaro: %s.\n", error.what());
        return 1;
    }
    return windowsMain(argc, argv);
}
