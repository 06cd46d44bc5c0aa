#include "shell/PortSetting.h"

#include "shell/IniFile.h"
#include "shell/ProgramDir.h"

namespace {
IniFile settingsFile()
{
    return IniFile(ProgramDir::filePath(QStringLiteral("Velkaro.INI")));
}
} // namespace

int PortSetting::read()
{
    return settingsFile().readInteger("Optionen", "com", kDefault);
}

void PortSetting::write(int port)
{
    settingsFile().writeInteger("Optionen", "com", port);
}
