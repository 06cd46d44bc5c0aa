#include "ContactFormat.h"

#include <QFileInfo>

std::optional<ContactFormat> contactFormatForPath(const QString &path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("vcf") || suffix == QLatin1String("vcard"))
        return ContactFormat::VCard;
    if (suffix == QLatin1String("csv") || suffix == QLatin1String("txt"))
        return ContactFormat::Csv;
    return std::nullopt;
}

std::optional<ContactFormat> contactFormatForName(const QString &name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("vcard") || n == QLatin1String("vcf"))
        return ContactFormat::VCard;
    if (n == QLatin1String("csv"))
        return ContactFormat::Csv;
    return std::nullopt;
}
