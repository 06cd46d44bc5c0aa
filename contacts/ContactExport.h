#pragma once

#include "ContactFormat.h"

#include <QByteArray>
#include <QString>
#include <functional>

class ListTable;

// Export of the name list to vCard, CSV or a FRITZ!Box phone book, and of the configuration to
// CSV. vCard numbers are written in international form from homeCountry (a region code such as
// "DE"), so that another address book dials them from anywhere. Files are replaced
// as a whole (a failed export leaves the old file); failures are thrown as std::runtime_error
// with a German message. Each returns the number of rows written.
class ContactExport
{
public:
    // The description of a setting key, as the configuration window shows it.
    using Describe = std::function<QString(const QString &key)>;

    static QByteArray namesToBytes(const ListTable &table, ContactFormat format,
                                   const QString &homeCountry = QStringLiteral("DE"));
    static QByteArray configToBytes(const ListTable &table, const Describe &describe);

    static int exportNames(const ListTable &table, const QString &path, ContactFormat format,
                           const QString &homeCountry = QStringLiteral("DE"));
    static int exportConfig(const ListTable &table, const QString &path, const Describe &describe);
};
