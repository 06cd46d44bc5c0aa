#pragma once

#include "settings/SettingsFile.h"

// The serial port number kept in "Velkaro.INI" beside the program, section "Optionen", key
// "com": 1 to 4 name COM1 to COM4. Read afresh on every call, so a change by hand takes effect
// the next time a window reads it.
class PortSetting
{
public:
    static constexpr int kDefault = SettingsFile::key(SettingsFile::Setting::Port).defaultNumber;

    static int read();
    // Throws std::runtime_error "nach <path> kann nicht geschrieben werden", or the program
    // folder's own error when that cannot be found.
    static void write(int port);
};
