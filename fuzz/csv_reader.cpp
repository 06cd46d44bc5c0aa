// Feeds arbitrary bytes as a CSV file to the reader and every number it finds to the dialling
// conversion: no crash, no hang, and never more records than the reader's limit.
#include "contacts/CsvReader.h"
#include "contacts/DialNumber.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    const ContactReadResult result = CsvReader::readContacts(input);
    if (result.records.size() > ContactReadResult::kMaxRecords)
        std::abort();
    for (const ContactRecord &record : result.records) {
        const QString dial = DialNumber::toDialable(record.number, QStringLiteral("DE"));
        for (const QChar c : dial) {
            if (c < u'0' || c > u'9')
                std::abort(); // only digits may leave the conversion
        }
    }
    return 0;
}
