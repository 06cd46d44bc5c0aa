#include "TableSetup.h"

#include "storage/Field.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

void TableSetup::addFields(ListTable &table, CommandLine::Table which)
{
    Field name(QStringLiteral("Name"), 20);
    name.onValidate = NameRule::validate;
    Field telefon(QStringLiteral("Telefon"), 20);
    if (which == CommandLine::Table::Names) {
        name.required = true;
        telefon.required = true;
    } else {
        // The description column of the window is computed, never stored; the key keeps the
        // window's display label so that a refused key is named alike.
        name.displayLabel = QStringLiteral("Funktion");
        telefon.displayLabel = QStringLiteral("Wert");
    }
    table.addField(name);
    table.addField(telefon);
}
