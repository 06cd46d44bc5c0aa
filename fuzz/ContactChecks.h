#pragma once

// What every contact reader must give, whatever the bytes: no more records than its limit, values
// no longer than its clip, and numbers the dialling conversion turns into digits only.
#include "contacts/ContactReadResult.h"
#include "contacts/DialNumber.h"

#include <QString>
#include <cstdlib>

inline void checkContacts(const ContactReadResult &result)
{
    if (result.records.size() > ContactReadResult::kMaxRecords)
        std::abort();
    for (const ContactRecord &record : result.records) {
        // Values are clipped, so no message can quote a long one.
        for (const QString *value :
             {&record.name, &record.company, &record.label, &record.number}) {
            if (value->size() > ContactReadResult::kMaxValueLength + 1)
                std::abort();
        }
        const QString dial = DialNumber::toDialable(record.number, QStringLiteral("DE"));
        for (const QChar c : dial) {
            if (c < u'0' || c > u'9')
                std::abort(); // only digits may leave the conversion
        }
    }
}
