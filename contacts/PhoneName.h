#pragma once

#include "ContactRecord.h"

#include <QString>
#include <functional>

// A contact's name made into one the phone takes: no "," or ";" (they separate the fields of the
// adapter's lines), only characters of the table's code page, and room for a label that tells a
// contact's numbers apart on the display. Every change is reported, so an import can list it.
class PhoneName
{
public:
    // Whether the table's code page holds a character.
    using Holds = std::function<bool(char32_t)>;

    struct Result
    {
        QString name;            // fitted, not yet cut to the field
        bool separators = false; // a "," or ";" became a blank
        QString transliterated;  // characters written in Latin letters instead, each once
        QString dropped;         // symbols, emoji and letters without a Latin form, each once
        bool changed() const
        {
            return separators || !transliterated.isEmpty() || !dropped.isEmpty();
        }
    };

    // Control characters become blanks, blanks are collapsed; a character the code page lacks is
    // transliterated ("Ł" to "L", Greek and Cyrillic to Latin letters) when the transliteration
    // gives characters the code page holds, and left out otherwise; symbols and emoji are left out.
    static Result fit(const QString &raw, const Holds &holds);

    // The name cut to leave room for " label" within fieldSize characters, then the label.
    static QString withLabel(const QString &name, const QString &label, int fieldSize);

    // The kind of number a stored name's label tells ("Jörg Schröder mobil 2": mobile), for the
    // exports; Unknown where the name ends in no label.
    static ContactRecord::Kind kindOf(const QString &name);

    // The first count characters (code points, so no surrogate pair is split), blanks at the end
    // dropped.
    static QString cut(const QString &text, int count);
    static int length(const QString &text); // in code points
};
