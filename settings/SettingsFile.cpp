#include "settings/SettingsFile.h"

#include "settings/IniFile.h"
#include "settings/ProgramDir.h"

#include <QFile>

#include <exception>

namespace {
// The table is indexed by the enumeration: a row out of place would read another key.
constexpr bool tableInOrder()
{
    for (int i = 0; i < int(std::size(SettingsFile::kKeys)); ++i) {
        if (int(SettingsFile::kKeys[i].setting) != i)
            return false;
    }
    return true;
}
static_assert(tableInOrder());
} // namespace

QString SettingsFile::path()
{
    return ProgramDir::filePath(QString::fromLatin1(kFileName));
}

int SettingsFile::readNumber(Setting setting)
{
    const Key &k = key(setting);
    int value = k.defaultNumber;
    try {
        value = IniFile(path()).readInteger(kSection, k.name, k.defaultNumber);
    } catch (const std::exception &) {
        // Without the program's folder there is no file to read; writing says why.
    }
    return value < k.minimum || value > k.maximum ? k.defaultNumber : value;
}

QString SettingsFile::readText(Setting setting)
{
    const Key &k = key(setting);
    QByteArray content;
    try {
        QFile file(path());
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    } catch (const std::exception &) {
        // Without the program's folder there is no settings file: the default holds.
    }
    const auto value = IniFile::value(content, kSection, k.name);
    if (!value || value->trimmed().isEmpty())
        return QString::fromLatin1(k.defaultText);
    return QString::fromLatin1(value->trimmed());
}

void SettingsFile::writeNumber(Setting setting, int value)
{
    IniFile(path()).writeInteger(kSection, key(setting).name, value);
}
