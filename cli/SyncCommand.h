#pragma once

#include "Command.h"

// "velkaro abgleichen": reads the phone's list into memory, merges it with the table against the
// list of the last exchange, prints the plan and settles the conflicts as told; then backs the
// table up, writes the merged list into it, uploads it, reads it back and keeps the list of the
// exchange for the next sync.
class SyncCommand : public Command
{
public:
    explicit SyncCommand(CommandLine commandLine);
    int run() override;
};
