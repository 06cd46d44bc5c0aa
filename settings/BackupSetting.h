#pragma once

// How many copies of each table the history of backups keeps: key "behalten" of section
// "Optionen" in "Velkaro.INI" beside the program. The options dialog does not show it; it is
// for the few who want more or fewer than the default. Read afresh on every call.
class BackupSetting
{
public:
    // The default when the key is absent, unreadable or out of range.
    static int read();
};
