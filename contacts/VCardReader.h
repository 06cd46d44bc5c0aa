#pragma once

#include "ContactReadResult.h"

#include <QByteArray>

// A strict reader of vCard 2.1, 3.0 and 4.0 files: folded lines, quoted-printable with soft line
// breaks, CHARSET= per property, several cards per file. It takes each card's name (FN, else N
// as "Vorname Nachname", else ORG), its ORG as the company, and every TEL as one record; a card
// with more than ContactReadResult::kMaxNumbersPerContact numbers is left out and reported.
class VCardReader
{
public:
    // Bytes kept of one unfolded line: FN, N, ORG and TEL fit many times over, and a photo or a
    // hostile line of many megabytes is not held whole.
    static constexpr qsizetype kMaxLineBytes = 8192;

    static ContactReadResult read(const QByteArray &data);

    // German words for the vCard number types, as they stand in brackets after a name.
    static QString labelForTypes(const QStringList &types);
};
