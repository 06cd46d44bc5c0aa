#pragma once

#include "Field.h"

#include <QString>

// The rule on the key field "Name" of both list tables: "," and ";" separate key and value in the
// adapter's lines, so a key may hold neither. The comma is checked first.
class NameRule
{
public:
    // Throws std::runtime_error with the German message when the value holds "," or ";".
    static void validate(const Field &field, const QString &value);
    // The message for a value, empty when the value is accepted.
    static QString message(const QString &value);
};
