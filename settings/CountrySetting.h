#pragma once

#include <QString>

// The home country that imported numbers are dialled from: key "Land" of section "Optionen" in
// "Velkaro.INI" beside the program, a region code such as "DE" or "AT". Read afresh on every
// call, so a changed setting counts at the next import without a restart.
class CountrySetting
{
public:
    // The default when the key is absent or empty, or the file cannot be read.
    static QString read();
};
