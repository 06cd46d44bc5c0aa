/*
 * Passes the port number through to SettingsFile and keeps no copy.
 */
#include "settings/PortSetting.h"

int PortSetting::read()
{
    return SettingsFile::readNumber(SettingsFile::Setting::Port);
}

void PortSetting::write(int port)
{
    SettingsFile::writeNumber(SettingsFile::Setting::Port, port);
}
