#include "contacts/numbers/NumberPlan.h"

#include <QStringList>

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

const DialNumber::Plan *velkaro_number_plan()
{
    static constexpr DialNumber::Plan plan{&NumberPlan::toDialable, &NumberPlan::toInternational};
    return &plan;
}

QString NumberPlan::toDialable(const QString &raw, const QString &homeCountry, Outcome *outcome)
{
    // A tel: address names its extension apart (";ext=12"); the phone reaches an extension by
    // dialling its digits after the number, as "4711-12" written in a German address book does.
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive)) {
        const QStringList parts = trimmed.mid(4).split(u';');
        QString extension;
        for (qsizetype i = 1; i < parts.size(); ++i) {
            if (parts[i].startsWith(QLatin1String("ext="), Qt::CaseInsensitive))
                extension = digitsOf(parts[i].mid(4));
        }
        Outcome result = Outcome::Empty;
        QString dial = toDialable(parts.front(), homeCountry, &result);
        if (result != Outcome::Empty)
            dial += extension;
        if (outcome)
            *outcome = result;
        return dial;
    }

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

QString NumberPlan::toInternational(const QString &digits, const QString &homeCountry)
{
    const QString text = digits.trimmed();
    // Without a trunk or international prefix the number is short or internal (see toDialable).
    if (!text.startsWith(u'0') || digitsOf(text) != text)
        return text;
    std::string region = homeCountry.trimmed().toUpper().toStdString();
    if (util().GetCountryCodeForRegion(region) == 0)
        region = "DE";
    PhoneNumber number;
    // Only a number the plan knows: for others the library may keep the trunk prefix inside the
    // international form ("0301" would become "+490301", which reaches nobody).
    if (util().Parse(text.toStdString(), region, &number) != PhoneNumberUtil::NO_PARSING_ERROR ||
        !util().IsValidNumber(number))
        return text;
    std::string formatted;
    util().Format(number, PhoneNumberUtil::E164, &formatted);
    return QString::fromStdString(formatted);
}
