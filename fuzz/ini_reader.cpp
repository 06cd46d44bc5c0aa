// Any bytes as the settings file: reading never fails, and a written value always reads back.
#include "settings/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView content(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto text = IniFile::value(content, "Optionen", "com");
    if (text)
        (void)IniFile::parseInteger(*text);
    (void)IniFile::parseInteger(content);

    const int number = size > 0 ? int(data[0]) - 128 : 2;
    const QByteArray written =
        IniFile::withValue(content, "Optionen", "com", QByteArray::number(number));
    const auto back = IniFile::value(written, "Optionen", "com");
    if (!back || IniFile::parseInteger(*back) != number)
        std::abort();
    return 0;
}
