#include "DialNumber.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <string>

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

namespace {

QString digitsOf(const QString &text)
{
    QString digits;
    for (const QChar c : text) {
        // Only ASCII digits: the mask refuses every other character, Arabic-Indic digits too.
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    }
    return digits;
}

// Characters address books use to lay a number out; dropping them loses nothing.
bool isSpacing(QChar c)
{
    return c.isSpace() || c == u'-' || c == u'/' || c == u'(' || c == u')' || c == u'.' ||
           c == u'+' || c == u'\u00A0';
}

const PhoneNumberUtil &util()
{
    static const PhoneNumberUtil &instance = *PhoneNumberUtil::GetInstance();
    return instance;
}

} // namespace

QString DialNumber::toDialable(const QString &raw, const QString &homeCountry, Outcome *outcome)
{
    Outcome result = Outcome::Parsed;
    QString dial;
    std::string region = homeCountry.trimmed().toUpper().toStdString();
    if (util().GetCountryCodeForRegion(region) == 0)
        region = "DE";

    const QString text = raw.trimmed();
    PhoneNumber number;
    // A number without a country code and without a trunk prefix ("1234", "110") is a short or
    // internal number: the numbering plan would read it as an area code, so keep it as typed.
    const QString digits = digitsOf(text);
    const bool plainShort = !text.startsWith(u'+') && !digits.startsWith(u'0');
    const bool parsed = !plainShort && !digits.isEmpty() &&
                        util().ParseAndKeepRawInput(text.toStdString(), region, &number) ==
                            PhoneNumberUtil::NO_PARSING_ERROR;
    if (parsed) {
        // An extension is reached by a menu or an operator, not dialled: it is left out.
        QString extension;
        if (number.has_extension()) {
            extension = digitsOf(QString::fromStdString(number.extension()));
            number.clear_extension();
            result = Outcome::Dropped;
        }
        std::string formatted;
        if (number.country_code_source() == PhoneNumber::FROM_DEFAULT_COUNTRY) {
            // Written as it is dialled at home already; formatting would drop the trunk prefix
            // of numbers the plan does not know.
            dial = digits;
            if (!extension.isEmpty() && dial.endsWith(extension))
                dial.chop(extension.size());
        } else if (number.country_code() == util().GetCountryCodeForRegion(region) &&
                   !util().IsValidNumber(number)) {
            std::string nsn;
            std::string trunk;
            util().GetNationalSignificantNumber(number, &nsn);
            util().GetNddPrefixForRegion(region, true, &trunk);
            dial = QString::fromStdString(trunk + nsn);
        } else {
            util().FormatOutOfCountryCallingNumber(number, region, &formatted);
            dial = digitsOf(QString::fromStdString(formatted));
        }
    } else {
        dial = text.startsWith(u'+') ? QStringLiteral("00") + digits : digits;
        result = Outcome::Digits;
        for (const QChar c : text) {
            if (!c.isDigit() && !isSpacing(c)) {
                result = Outcome::Dropped;
                break;
            }
        }
    }
    if (dial.isEmpty())
        result = Outcome::Empty;
    if (outcome)
        *outcome = result;
    return dial;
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
