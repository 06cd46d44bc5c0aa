#pragma once

// What every contact reader must give, whatever the bytes: no more records than its limit, and
// numbers the dialling conversion turns into digits only.
#include "contacts/ContactReadResult.h"
#include "contacts/DialNumber.h"

#include <QString>
#include <cstdlib>

inline void checkContacts(const ContactReadResult &result)
{
    if (result.records.size() > ContactReadResult::kMaxRecords)
        std::abort();
    for (const ContactRecord &record : result.records) {
        const QString dial = DialNumber::toDialable(record.number, QStringLiteral("DE"));
        for (const QChar c : dial) {
            if (c < u'0' || c > u'9')
                std::abort(); // only digits may leave the conversion
        }
    }
}
