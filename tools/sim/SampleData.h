#pragma once

#include "Entry.h"

#include <string_view>

// What the simulated adapter holds when it is started without files: a German phone book and a
// plausible configuration, in the adapter's code page (cp850).
class SampleData
{
public:
    static EntryList names();
    static EntryList settings();
    // Converts UTF-8 text that holds only ASCII and German letters to cp850; throws
    // std::logic_error on any other character, so a sample typo shows at once.
    static std::string toCp850(std::string_view utf8);
};
