#pragma once

#include <QString>
#include <optional>

// The address-book formats Velkaro reads and writes.
enum class ContactFormat { VCard, Csv, FritzBoxXml };

// From a file name's extension (".vcf", ".vcard", ".csv", ".txt" as CSV, ".xml" as the router's
// phone book), any case.
std::optional<ContactFormat> contactFormatForPath(const QString &path);
// From a name as the command line takes it: "vcard", "csv" or "fritzbox", any case.
std::optional<ContactFormat> contactFormatForName(const QString &name);
// The format's name in messages: "vCard", "CSV", "FRITZ!Box-XML".
QString contactFormatTitle(ContactFormat format);
