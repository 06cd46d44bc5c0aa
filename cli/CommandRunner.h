#pragma once

#include "Command.h"
#include "CommandLine.h"

#include <QString>

#include <memory>

// Runs one command line without windows and gives its exit code; each command is a class of
// its own over Command, which holds what they share.
class CommandRunner
{
public:
    // Whether the arguments ask for a run without windows: anything but Qt's own options.
    static bool wanted(int argc, char *argv[]);
    // The whole run: parses the arguments (without the program name), makes the core
    // application object and runs the command.
    static int main(int argc, char *argv[]);

    explicit CommandRunner(CommandLine commandLine);
    int run();

    // "velkaro 1.04 (Stand ...)" from the version record of the program file.
    static QString versionText();

private:
    // The command to run; none for help and version.
    std::unique_ptr<Command> command() const;

    CommandLine m_commandLine;
};
