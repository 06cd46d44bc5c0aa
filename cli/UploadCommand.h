#pragma once

#include "Command.h"

// "velkaro hochladen": Uploads a table to the phone after the check before an upload, and with
// --pruefen reads the list back and compares it.
class UploadCommand : public Command
{
public:
    explicit UploadCommand(CommandLine commandLine);
    int run() override;
};
