/*
 * Fetches the Keep number through SettingsFile and caches nothing between calls.
 */
#include "settings/BackupSetting.h"

#include "settings/SettingsFile.h"

int BackupSetting::read()
{
    return SettingsFile::readNumber(SettingsFile::Setting::Keep);
}
