/*
 * Tests a value for a comma and then a semicolon; validate() throws any resulting message as
 * UTF-8, so "a;b,c" reports the comma.
 */
#include "NameRule.h"

#include <stdexcept>

QString NameRule::message(const QString &value)
{
    if (value.contains(QLatin1Char(',')))
        return QStringLiteral("\",\" ist nicht erlaubt!");
    if (value.contains(QLatin1Char(';')))
        return QStringLiteral("\";\" ist nicht erlaubt!");
    return {};
}

void NameRule::validate(const Field &, const QString &value)
{
    const QString text = message(value);
    if (!text.isEmpty())
        throw std::runtime_error(text.toStdString());
}
