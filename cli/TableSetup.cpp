/*
 * Sets up the fields of the two list tables and stores reply entries in them. Configuration rows
 * have one more column in front, which is filled with a null string, and a key field that is
 * read-only. Both storing methods lift that flag just for the write.
 */
#include "TableSetup.h"

#include "storage/ListFields.h"
#include "storage/ListTable.h"

void TableSetup::addFields(ListTable &table, CommandLine::Table which)
{
    if (which == CommandLine::Table::Configuration)
        // No descriptions: nothing here shows the calculated column.
        ListFields::setUpKonfig(table, {});
    else
        ListFields::setUpNamen(table);
}

void TableSetup::appendEntry(ListTable &table, CommandLine::Table which, const QString &key,
                             const QString &value)
{
    if (which != CommandLine::Table::Configuration) {
        table.appendValues({key, value});
        return;
    }
    // The key is read-only for the grid only; a download must still be able to write it.
    Field *name = table.findField(ListFields::kName);
    // The flag sits on the table's own field and would stay lifted after this call, so it is set
    // back on the normal way out and before an exception is passed on.
    name->readOnly = false;
    try {
        table.appendValues({QString(), key, value});
    } catch (...) {
        name->readOnly = true;
        throw;
    }
    name->readOnly = true;
}

void TableSetup::replaceEntries(
    ListTable &table, CommandLine::Table which, const QList<DownloadSession::Entry> &entries,
    const std::function<void(const DownloadSession::Entry &entry, const QString &message)> &refused)
{
    const bool configuration = which == CommandLine::Table::Configuration;
    QList<QStringList> rows;
    rows.reserve(entries.size());
    for (const DownloadSession::Entry &entry : entries) {
        if (configuration)
            rows.append({QString(), entry.key, entry.value});
        else
            rows.append({entry.key, entry.value});
    }
    // The index counts in rows, which was filled from entries one for one and in the same order,
    // so row 2 is entries.at(2). Without a callback, refused entries are dropped silently.
    const auto onRefused = [&](int index, const QString &message) {
        if (refused)
            refused(entries.at(index), message);
    };
    if (!configuration) {
        table.replaceRows(rows, onRefused);
        return;
    }
    // As in appendEntry: the key is read-only for the grid only.
    Field *name = table.findField(ListFields::kName);
    name->readOnly = false;
    try {
        table.replaceRows(rows, onRefused);
    } catch (...) {
        name->readOnly = true;
        throw;
    }
    name->readOnly = true;
}
