#pragma once

#include "Entry.h"

#include <optional>
#include <string>

// Plain text store of an entry list: one entry a line, key "," value, ended by LF. The key ends
// at the first comma (a record line cannot carry a comma in its key); the value runs to the end
// of the line. Bytes are kept as they are. Empty lines are skipped.
class EntryFile
{
public:
    // Returns nothing when the file does not exist; throws std::runtime_error when it cannot
    // be read or holds a line without a comma.
    static std::optional<EntryList> load(const std::string &path);
    // Writes a temporary file beside the target and renames it over, so a failed save never
    // leaves a half-written list behind. Throws std::runtime_error on failure.
    static void save(const std::string &path, const EntryList &entries);
};
