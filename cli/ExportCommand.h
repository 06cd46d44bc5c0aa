#pragma once

#include "Command.h"

// "velkaro exportieren": Exports a table as an address book or a list, replacing the file only once
// it is whole.
class ExportCommand : public Command
{
public:
    explicit ExportCommand(CommandLine commandLine);
    int run() override;
};
