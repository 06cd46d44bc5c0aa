#pragma once

#include "contacts/DialNumber.h"

#include <QString>

// DialNumber's conversions on the numbering plan of libphonenumber. libphonenumber brings
// protobuf and Abseil with it, which only imports and exports need: the program therefore loads
// this code as the module "velkaro-rufnummern.so" on first use; tests and tools link it.
class NumberPlan
{
public:
    using Outcome = DialNumber::Outcome;

    static QString toDialable(const QString &raw, const QString &homeCountry,
                              Outcome *outcome = nullptr);
    static QString toInternational(const QString &digits, const QString &homeCountry);
};

// The module's entry: both conversions, for DialNumber.
extern "C" const DialNumber::Plan *velkaro_number_plan();
