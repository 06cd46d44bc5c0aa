#include "ListFields.h"

namespace {

// The configuration's key is read-only for the grid only: what comes from the phone still
// writes it. The name list's key is writable anyway and stays as it is.
template<typename Store>
void withKeyWritable(ListTable &table, Store store)
{
    Field *key = table.findField(ListFields::kName);
    const bool readOnly = key && key->readOnly;
    if (key)
        key->readOnly = false;
    try {
        store();
    } catch (...) {
        if (key)
            key->readOnly = readOnly;
        throw;
    }
    if (key)
        key->readOnly = readOnly;
}

// The entry as the values of a row in field order: the configuration's first field is the
// calculated description.
QStringList rowOf(const ListTable &table, const QString &key, const QString &value)
{
    if (table.fieldIndex(ListFields::kAktion) >= 0)
        return {QString(), key, value};
    return {key, value};
}

} // namespace

void ListFields::setUpNamen(ListTable &table, Field::Validator nameValidate)
{
    Field &name = table.addField(Field(kName, kTextSize));
    name.required = true;
    name.onValidate = std::move(nameValidate);
    Field &telefon = table.addField(Field(kTelefon, kTextSize));
    telefon.required = true;
    telefon.editMask = kTelefonMask;
}

void ListFields::setUpKonfig(ListTable &table, ListTable::CalcFieldsHandler calcFields,
                             Field::Validator nameValidate)
{
    Field &aktion = table.addField(Field(kAktion, kDescriptionSize, Field::Kind::Calculated));
    aktion.displayLabel = QStringLiteral("Funktion");
    aktion.displayWidth = kDescriptionSize;
    // The key is written by downloads only; the user sees its description instead.
    Field &name = table.addField(Field(kName, kTextSize));
    name.displayLabel = QStringLiteral("Funktion");
    name.readOnly = true;
    name.visible = false;
    name.onValidate = std::move(nameValidate);
    Field &telefon = table.addField(Field(kTelefon, kTextSize));
    telefon.displayLabel = QStringLiteral("Wert");
    table.setCalcFieldsHandler(std::move(calcFields));
}

void ListFields::describeKey(ListTable::CalcRow &row, const Describe &describe)
{
    row.setValue(kAktion, describe(row.value(kName)));
}

void ListFields::storeEntry(ListTable &table, const QString &key, const QString &value)
{
    withKeyWritable(table, [&] { table.appendValues(rowOf(table, key, value)); });
}

void ListFields::replaceEntries(ListTable &table, const QList<Entry> &entries,
                                const ListTable::RefusedRow &refused)
{
    QList<QStringList> rows;
    rows.reserve(entries.size());
    for (const Entry &entry : entries)
        rows.append(rowOf(table, entry.first, entry.second));
    withKeyWritable(table, [&] { table.replaceRows(rows, refused); });
}
