#pragma once

#include "Command.h"

// "velkaro importieren": Imports an address book into the name list, after a copy of the table into
// the history.
class ImportCommand : public Command
{
public:
    explicit ImportCommand(CommandLine commandLine);
    int run() override;
};
