#include "shell/PortSetting.h"

#include "shell/IniFile.h"
#include "shell/ProgramDir.h"

#include <exception>

namespace {
IniFile settingsFile()
{
    return IniFile(ProgramDir::filePath(QStringLiteral("Velkaro.INI")));
}
} // namespace

int PortSetting::read()
{
    try {
        return settingsFile().readInteger("Optionen", "com", kDefault);
    } catch (const std::exception &) {
        // Without the program's folder there is no file to read; writing says why.
        return kDefault;
    }
}

void PortSetting::write(int port)
{
    settingsFile().writeInteger("Optionen", "com", port);
}
