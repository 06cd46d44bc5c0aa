#pragma once

#include "Command.h"

// "velkaro wiederherstellen": Makes a copy from the history the table again, keeping the table it
// replaces.
class RestoreCommand : public Command
{
public:
    explicit RestoreCommand(CommandLine commandLine);
    int run() override;
};
