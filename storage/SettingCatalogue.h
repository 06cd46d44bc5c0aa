#pragma once

#include <QString>

#include <span>

// The German descriptions of the telephone's configuration keys, in the order they are tried.
class SettingCatalogue
{
public:
    struct Entry
    {
        const char *key;         // six characters, as the telephone names the setting
        const char *description; // UTF-8, at most 29 characters
    };

    static std::span<const Entry> entries();

    // The description of the first entry whose key equals `key` exactly (case and all);
    // the key itself when none does.
    static QString describe(const QString &key);
};
