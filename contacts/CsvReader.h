#pragma once

#include "ContactReadResult.h"

#include <QByteArray>

// Comma-separated files as spreadsheets, mail programs and online address books write them: the
// delimiter (";", "," or Tab) is found from the first lines, the text is UTF-8 (with or without a
// byte order mark) or else Windows-1252, and quoted fields may hold doubled quotes, delimiters and
// line breaks.
class CsvReader
{
public:
    // Columns past this many carry no name or number of any address book and are not kept.
    static constexpr int kMaxColumns = 1024;
    // Bytes kept of one field: enough for any name or number in any encoding, so that one giant
    // line cannot fill the memory.
    static constexpr int kMaxFieldBytes = 1024;

    // Names and numbers. The first row names the columns: the titles are looked up in a table
    // of what German and English programs write ("Vorname", "Mobiltelefon", "Last Name",
    // "Business Phone", "Phone 1 - Value" with its "Phone 1 - Label", ...), without regard to case
    // or spacing. A first row that names no number column is refused; a first row that is no
    // header at all (a name beside a number) is read as data, the name first, then the number.
    static ContactReadResult readContacts(const QByteArray &data);
};
