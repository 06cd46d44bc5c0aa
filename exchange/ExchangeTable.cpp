/*
 * Ties each kind of list to its table and converts between table rows and the data of an exchange.
 * Configuration selects one table and any other kind the names table, with the same choice made
 * for name, unit and fields. Rows go out as protocol lines through the table's codec, and
 * downloaded entries are handed to ListFields as rows to store.
 */
#include "ExchangeTable.h"

#include "storage/ListFields.h"
#include "storage/ListTable.h"

QString ExchangeTable::tableName(AdapterProtocol::Kind kind)
{
    return kind == AdapterProtocol::Kind::Configuration ? QString(ListFields::kKonfigTable)
                                                        : QString(ListFields::kNamenTable);
}

QString ExchangeTable::tablePath(const QString &directory, AdapterProtocol::Kind kind)
{
    return directory + QLatin1Char('/') + tableName(kind) + QStringLiteral(".DBF");
}

QString ExchangeTable::unit(AdapterProtocol::Kind kind)
{
    return kind == AdapterProtocol::Kind::Configuration ? QStringLiteral("Einträge")
                                                        : QStringLiteral("Namen");
}

void ExchangeTable::setUpFields(ListTable &table, AdapterProtocol::Kind kind)
{
    if (kind == AdapterProtocol::Kind::Configuration)
        ListFields::setUpKonfig(table, {});
    else
        ListFields::setUpNamen(table);
}

QList<QByteArray> ExchangeTable::recordLines(AdapterProtocol::Kind kind, ListTable &table)
{
    QList<QByteArray> lines;
    if (!table.isOpen())
        return lines;
    const int name = table.fieldIndex(ListFields::kName);
    const int telefon = table.fieldIndex(ListFields::kTelefon);
    const ListTable::Codec codec = table.codec();
    // The row is read from the cursor on each pass, so the walk moves the table's current row and
    // does not restore it afterwards.
    for (table.first(); !table.eof(); table.next()) {
        const int row = table.currentRow();
        lines.append(AdapterProtocol::recordLine(kind, table.value(row, name),
                                                 table.value(row, telefon), codec.toTable));
    }
    return lines;
}

void ExchangeTable::replaceEntries(
    ListTable &table, const QList<DownloadSession::Entry> &entries,
    const std::function<void(const DownloadSession::Entry &entry, const QString &message)> &refused)
{
    QList<ListFields::Entry> rows;
    rows.reserve(entries.size());
    // Each entry gets a row at the same index, with none skipped, because the refusal callback
    // below uses that index to find the original entry.
    for (const DownloadSession::Entry &entry : entries)
        rows.append({entry.key, entry.value});
    ListFields::replaceEntries(table, rows, [&](int index, const QString &message) {
        if (refused)
            refused(entries.at(index), message);
    });
}
