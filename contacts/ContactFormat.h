#pragma once

#include <QString>
#include <optional>

// The two address-book formats Velkaro reads and writes.
enum class ContactFormat { VCard, Csv };

// From a file name's extension (".vcf", ".vcard", ".csv", ".txt" as CSV), any case.
std::optional<ContactFormat> contactFormatForPath(const QString &path);
// From a name as the command line takes it: "vcard" or "csv", any case.
std::optional<ContactFormat> contactFormatForName(const QString &name);
