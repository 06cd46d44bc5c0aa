#include "ListFields.h"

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
