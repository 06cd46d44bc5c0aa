#pragma once

#include "ContactReadResult.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

// Comma-separated files as spreadsheets and mail programs write them: the delimiter (";", "," or
// Tab) is found from the first lines, the text is UTF-8 (with or without a byte order mark) or
// else Windows-1252, and quoted fields may hold doubled quotes, delimiters and line breaks.
class CsvReader
{
public:
    static constexpr int kMaxColumns = 1024;

    // Calls row() for each record with its fields and the line it starts on; row() returns false
    // to stop early.
    static void parse(const QByteArray &data,
                      const std::function<bool(const QStringList &fields, int line)> &row);

    // Names and numbers: a header row naming the columns (Name, Vorname and Nachname, Telefon,
    // Nummer, Rufnummer, Mobil, also as the start of a longer title such as "Mobiltelefon") is
    // recognised; without one the first column is the name and the second the number.
    static ContactReadResult readContacts(const QByteArray &data);
};
