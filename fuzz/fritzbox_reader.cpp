// Feeds arbitrary bytes as a router's XML phone book to the reader and every number it finds to
// the dialling conversion: no crash, no hang, and never more records than the reader's limit.
#include "ContactChecks.h"
#include "contacts/FritzBoxReader.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    checkContacts(FritzBoxReader::read(input));
    return 0;
}
