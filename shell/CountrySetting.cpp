#include "shell/CountrySetting.h"

#include "shell/IniFile.h"
#include "shell/ProgramDir.h"

#include <QFile>

#include <exception>

QString CountrySetting::read()
{
    QByteArray content;
    try {
        QFile ini(ProgramDir::filePath(QStringLiteral("Velkaro.INI")));
        if (ini.open(QIODevice::ReadOnly))
            content = ini.readAll();
    } catch (const std::exception &) {
        // Without the program's folder there is no settings file: the default holds.
    }
    const auto country = IniFile::value(content, "Optionen", "Land");
    if (!country || country->trimmed().isEmpty())
        return kDefault;
    return QString::fromLatin1(country->trimmed());
}
