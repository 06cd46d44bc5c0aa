#pragma once

#include <string>
#include <vector>

// One name and number of the phone book, or one setting key and value; raw bytes in the
// adapter's code page.
struct Entry
{
    std::string key;
    std::string value;

    bool operator==(const Entry &) const = default;
};

using EntryList = std::vector<Entry>;
