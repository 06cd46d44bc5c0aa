#pragma once

#include <QString>
#include <optional>

// The address-book formats Velkaro reads and writes: vCard, CSV and the XML phone book of a
// FRITZ!Box router.
enum class ContactFormat { VCard, Csv, FritzBox };

// From a file name's extension (".vcf", ".vcard", ".csv", ".txt" as CSV, ".xml"), any case.
std::optional<ContactFormat> contactFormatForPath(const QString &path);
// From a name as the command line takes it: "vcard", "csv" or "fritzbox", any case.
std::optional<ContactFormat> contactFormatForName(const QString &name);
// The format as messages name it: "vCard", "CSV", "FRITZ!Box-XML".
QString contactFormatTitle(ContactFormat format);
