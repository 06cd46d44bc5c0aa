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
    name->readOnly = false;
    try {
        table.appendValues({QString(), key, value});
    } catch (...) {
        name->readOnly = true;
        throw;
    }
    name->readOnly = true;
}
