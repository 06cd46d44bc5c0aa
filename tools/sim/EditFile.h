#pragma once

#include "Entry.h"

#include <string>

// A small script of the edits a user makes at the phone's keypad between two exchanges, applied
// to the adapter's lists on request. One edit a line, bytes as they are (the adapter's code page):
//   [namen] or [konfig]  the list the following lines edit (namen at the start)
//   +KEY,VALUE           appends an entry
//   ~KEY,VALUE           gives the first entry of this key the value
//   >KEY,NEWKEY          renames the first entry of this key
//   -KEY                 deletes the first entry of this key
// Lines starting with "#" and empty lines are skipped.
class EditFile
{
public:
    // Applies every edit, or none: a line that cannot be read, or names a key the list does not
    // hold, throws std::runtime_error with a German message naming the line.
    // Returns the number of edits made.
    static int apply(const std::string &path, EntryList &names, EntryList &settings);
};
