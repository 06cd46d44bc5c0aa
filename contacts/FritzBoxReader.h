#pragma once

#include "ContactReadResult.h"

#include <QByteArray>

// The phone book a FRITZ!Box router exports as XML: phonebooks/phonebook/contact, each with
// person/realName and telephony/number elements whose type says home, mobile, work or fax_work.
// Every number is one record; a contact with more than ContactReadResult::kMaxNumbersPerContact
// numbers is left out and reported.
class FritzBoxReader
{
public:
    // Longest text or tag the reader takes: a router writes short names and numbers, and the
    // XML parser would otherwise hold a giant text whole, twice its size.
    static constexpr qsizetype kMaxTokenBytes = 64 * 1024;
    // Deeper than any phone book nests.
    static constexpr int kMaxDepth = 32;

    static ContactReadResult read(const QByteArray &data);
};
