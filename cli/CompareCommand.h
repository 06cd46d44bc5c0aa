#pragma once

#include "Command.h"

// "velkaro vergleichen": Reads the phone's list into memory and compares it with the table; nothing
// is written.
class CompareCommand : public Command
{
public:
    explicit CompareCommand(CommandLine commandLine);
    int run() override;
};
