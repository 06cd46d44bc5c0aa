#pragma once

#include "Command.h"

// "velkaro sicherungen": Lists the history of backups of one table or both.
class BackupsCommand : public Command
{
public:
    explicit BackupsCommand(CommandLine commandLine);
    int run() override;
};
