/*
 * Turns a path or a typed name into an address-book format, and a format into its title for
 * messages. Both lookups compare in lower case and return nullopt for a word they do not list, so
 * the caller has to handle that case.
 */
#include "ContactFormat.h"

#include <QFileInfo>

std::optional<ContactFormat> contactFormatForPath(const QString &path)
{
    // The suffix is what follows the last dot: "book.old.CSV" gives "csv", while a name without a
    // dot gives nothing and ends at nullopt.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard"))
        return ContactFormat::VCard;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return ContactFormat::Csv;
    if (suffix == QLatin1String("xml"))
        return ContactFormat::FritzBoxXml;
    return std::nullopt;
}

std::optional<ContactFormat> contactFormatForName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("vcard") || n == QLatin1String("vcf"))
        return ContactFormat::VCard;
    if (n == QLatin1String("csv"))
        return ContactFormat::Csv;
    if (n == QLatin1String("fritzbox") || n == QLatin1String("fritz!box") ||
        n == QLatin1String("xml"))
        return ContactFormat::FritzBoxXml;
    return std::nullopt;
}

QString contactFormatTitle(ContactFormat format)
{
    switch (format) {
    case ContactFormat::VCard:
        return QStringLiteral("vCard");
    case ContactFormat::Csv:
        return QStringLiteral("CSV");
    case ContactFormat::FritzBoxXml:
        return QStringLiteral("FRITZ!Box-XML");
    }
    return {};
}
