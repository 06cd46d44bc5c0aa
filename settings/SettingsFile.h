#pragma once

#include "storage/BackupHistory.h"

#include <QString>

#include <climits>

// "Velkaro.INI" beside the program, section "Optionen". Every key Velkaro keeps there is
// declared once, in the table below: its name, what holds when it is absent, and its range.
// Reading never fails: a missing file or folder, an unreadable value or one out of range gives
// the key's default.
class SettingsFile
{
public:
    static constexpr char kFileName[] = "Velkaro.INI";
    static constexpr char kSection[] = "Optionen";

    enum class Setting { Port, Keep, Country };

    struct Key
    {
        Setting setting;
        const char *name;
        int defaultNumber = 0;
        int minimum = 0;
        int maximum = 0;
        const char *defaultText = nullptr; // set for a text; a number's is nullptr
    };

    // clang-format off
    static constexpr Key kKeys[] = {
        // The port COMn: every number is passed on (the port takes n - 1 modulo 256); the options
        // dialog writes 1 to 4.
        {Setting::Port,    "com",      2, INT_MIN, INT_MAX, nullptr},
        // How many copies of each table the history of backups keeps.
        {Setting::Keep,    "behalten", BackupHistory::kDefaultKeep, 1, BackupHistory::kMaxKeep, nullptr},
        // The home country imported numbers are dialled from, a region code.
        {Setting::Country, "Land",     0, 0, 0, "DE"},
    };
    // clang-format on

    static constexpr const Key &key(Setting setting) { return kKeys[int(setting)]; }

    // The file's full path; throws the program folder's error when that cannot be found.
    static QString path();

    static int readNumber(Setting setting);
    // Trimmed, as Latin-1; the default when empty.
    static QString readText(Setting setting);
    // Throws std::runtime_error "nach <path> kann nicht geschrieben werden", or the program
    // folder's own error.
    static void writeNumber(Setting setting, int value);
};
