#pragma once

#include <QString>

// A phone number as the telephone dials it from its home country: only digits, as the "Telefon"
// field of the name list holds them. Numbers of the home country become national digits with
// their trunk prefix ("+49 30 1234567" from Germany: "0301234567"), others the home country's
// international prefix, country code and number ("0033..." from Germany). Short and internal
// numbers that the numbering plan does not know keep their digits. A tel: address ("tel:+49-89-
// 7654321;ext=12") keeps its extension as digits dialled after the number.
class DialNumber
{
public:
    enum class Outcome {
        Parsed,  // understood as a number of the numbering plan
        Digits,  // not understood: its digits were kept as they stand
        Dropped, // characters other than digits and spacing, or an extension, were left out
        Empty,   // no digit at all
    };

    // homeCountry is a two-letter region code ("DE"); an unknown code falls back to "DE".
    // toDialable and toInternational throw std::runtime_error when the module with the
    // numbering plan is missing.
    static QString toDialable(const QString &raw, const QString &homeCountry,
                              Outcome *outcome = nullptr);

    // The other way: digits as the phone dials them from homeCountry in international form
    // ("0301234567" from Germany: "+49301234567"), so that another address book can dial them
    // abroad. Short and internal numbers, and numbers the plan does not know, are returned as
    // they stand: only the phone's own line can dial them.
    static QString toInternational(const QString &digits, const QString &homeCountry);

    // The text holds only what the field's mask lets through: digits, at most maxDigits.
    static bool fitsField(const QString &digits, int maxDigits = kFieldDigits);

    static constexpr int kFieldDigits = 20;

    // The two conversions on the numbering plan, from the module that holds them.
    struct Plan
    {
        QString (*toDialable)(const QString &raw, const QString &homeCountry, Outcome *outcome);
        QString (*toInternational)(const QString &digits, const QString &homeCountry);
    };
};
