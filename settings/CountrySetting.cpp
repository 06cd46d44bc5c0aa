/*
 * Fetches the Country text through SettingsFile and caches nothing between calls.
 */
#include "settings/CountrySetting.h"

#include "settings/SettingsFile.h"

QString CountrySetting::read()
{
    return SettingsFile::readText(SettingsFile::Setting::Country);
}
