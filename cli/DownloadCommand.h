#pragma once

#include "Command.h"

// "velkaro herunterladen": Downloads the phone's list into its table, replacing the table in one
// step once the adapter has been silent for --ruhe seconds.
class DownloadCommand : public Command
{
public:
    explicit DownloadCommand(CommandLine commandLine);
    int run() override;
};
