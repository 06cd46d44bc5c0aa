/*
 * Turns an open table into the bytes of an export format and writes them to a file. The two export
 * functions first build the complete data in memory through namesToBytes() or configToBytes() and
 * only then call save(), so a table that is not open throws before the target is touched. Errors
 * in these steps leave through fail() as exceptions.
 */
#include "ContactExport.h"

#include "CsvWriter.h"
#include "DialNumber.h"
#include "FritzBoxWriter.h"
#include "PhoneName.h"
#include "VCardWriter.h"
#include "storage/ListTable.h"

#include <QDir>
#include <QSaveFile>
#include <stdexcept>

namespace {

[[noreturn]] void fail(const QString &message)
{
    // toStdString() encodes as UTF-8, so a catcher has to read what() as UTF-8 to keep the
    // umlauts.
    throw std::runtime_error(message.toStdString());
}

int column(const ListTable &table, const char *name)
{
    const int index = table.fieldIndex(QString::fromLatin1(name));
    // A missing field and a closed table end alike, so callers can use the returned index without
    // a check.
    if (index < 0 || !table.isOpen())
        fail(QStringLiteral("Die Tabelle \"%1\" ist nicht geöffnet.").arg(table.tableName()));
    return index;
}

void save(const QString &path, const QByteArray &data)
{
    const QString shown = QDir::toNativeSeparators(path);
    // QSaveFile writes to a temporary file and puts it in place of the old one in commit(). When
    // fail() throws before that, the temporary file is discarded and the old one stays.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2.")
                 .arg(shown, file.errorString()));
    // A short write counts as a failure like the -1 of an error, and commit() is then not reached.
    if (file.write(data) != data.size() || !file.commit())
        fail(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2.")
                 .arg(shown, file.errorString()));
}

} // namespace

QByteArray ContactExport::namesToBytes(const ListTable &table, ContactFormat format,
                                       const QString &homeCountry)
{
    const int name = column(table, "Name");
    const int number = column(table, "Telefon");
    const int rows = table.rowCount();
    // homeCountry matters only for vCard; the other formats take the number as the table gives it.
    // A format added without its own case would leave the switch and be written as CSV.
    switch (format) {
    case ContactFormat::VCard: {
        VCardWriter writer;
        for (int row = 0; row < rows; ++row) {
            const QString n = table.value(row, name);
            writer.addCard(n, DialNumber::toInternational(table.value(row, number), homeCountry),
                           PhoneName::kindOf(n));
        }
        return writer.data();
    }
    case ContactFormat::FritzBoxXml: {
        FritzBoxWriter writer;
        for (int row = 0; row < rows; ++row) {
            const QString n = table.value(row, name);
            writer.addContact(n, table.value(row, number), PhoneName::kindOf(n));
        }
        return writer.data();
    }
    case ContactFormat::Csv:
        break;
    }
    CsvWriter writer;
    writer.addRow({QStringLiteral("Name"), QStringLiteral("Telefon")});
    for (int row = 0; row < rows; ++row)
        writer.addRow({table.value(row, name), table.value(row, number)});
    return writer.data();
}

QByteArray ContactExport::configToBytes(const ListTable &table, const Describe &describe)
{
    const int key = column(table, "Name");
    const int value = column(table, "Telefon");
    CsvWriter writer;
    writer.addRow(
        {QStringLiteral("Schlüssel"), QStringLiteral("Wert"), QStringLiteral("Beschreibung")});
    for (int row = 0, rows = table.rowCount(); row < rows; ++row) {
        const QString k = table.value(row, key);
        // Without a describe function the third column stays empty but is still written, so all
        // rows keep three columns.
        writer.addRow({k, table.value(row, value), describe ? describe(k) : QString()});
    }
    return writer.data();
}

int ContactExport::exportNames(const ListTable &table, const QString &path, ContactFormat format,
                               const QString &homeCountry)
{
    save(path, namesToBytes(table, format, homeCountry));
    // Counts table rows only: a CSV of 5 entries has 6 lines with its heading and returns 5.
    return table.rowCount();
}

int ContactExport::exportConfig(const ListTable &table, const QString &path,
                                const Describe &describe)
{
    save(path, configToBytes(table, describe));
    return table.rowCount();
}
