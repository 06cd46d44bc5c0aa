#include "DialNumber.h"

#include "settings/ProgramModule.h"

// Defined where the numbering plan is linked in (tests, tools); the program leaves it out and
// opens the module instead, so that a start without an import loads no libphonenumber.
extern "C" const DialNumber::Plan *velkaro_number_plan() __attribute__((weak));

namespace {
const DialNumber::Plan &plan()
{
    static const DialNumber::Plan *const linked =
        velkaro_number_plan ? velkaro_number_plan() : nullptr;
    if (linked)
        return *linked;
    // Not cached on failure: the next import says again what is missing.
    static const DialNumber::Plan *loaded = nullptr;
    if (!loaded) {
        using Entry = const DialNumber::Plan *(*)();
        loaded = reinterpret_cast<Entry>(
            ProgramModule::entry("velkaro-rufnummern.so", "velkaro_number_plan"))();
    }
    return *loaded;
}
} // namespace

QString DialNumber::toDialable(const QString &raw, const QString &homeCountry, Outcome *outcome)
{
    return plan().toDialable(raw, homeCountry, outcome);
}

QString DialNumber::toInternational(const QString &digits, const QString &homeCountry)
{
    return plan().toInternational(digits, homeCountry);
}

bool DialNumber::fitsField(const QString &digits, int maxDigits)
{
    if (digits.size() > maxDigits)
        return false;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}
