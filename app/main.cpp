#include "cli/CommandRunner.h"
#include "settings/ProgramModule.h"

#include <cstdio>
#include <exception>

// The program file links only Qt Core and the command line: the windows live in a module beside
// it, opened when no command is given, so that a command loads no Qt Gui or Widgets.
int main(int argc, char *argv[])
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
