#pragma once

#include "Field.h"
#include "ListTable.h"
#include "NameRule.h"

#include <QLatin1String>
#include <QString>
#include <functional>
#include <utility>

// The field objects of the two list tables, defined once for the windows, the tests and the
// tools: order, sizes, required and read-only flags, edit mask, display labels and widths. What a
// window decides for itself comes in as handlers: the check on the key field, and in the
// configuration the description of a key.
class ListFields
{
public:
    static constexpr QLatin1String kNamenTable{"namen"};
    static constexpr QLatin1String kKonfigTable{"Konfig"};
    static constexpr QLatin1String kAktion{"Aktion"};
    static constexpr QLatin1String kName{"Name"};
    static constexpr QLatin1String kTelefon{"Telefon"};
    static constexpr int kTextSize = 20;
    static constexpr int kDescriptionSize = 30;
    // Twenty positions, each an optional digit; the value keeps no literal characters.
    static constexpr QLatin1String kTelefonMask{"99999999999999999999;0;_"};

    using Describe = std::function<QString(const QString &key)>;

    // The name list: "Name" (required, checked by nameValidate) and "Telefon" (required, digits).
    static void setUpNamen(ListTable &table, Field::Validator nameValidate = &NameRule::validate);

    // The configuration: "Aktion", filled by calcFields and titled "Funktion"; "Name", the key,
    // hidden, read-only and checked by nameValidate; "Telefon", the value, titled "Wert".
    static void setUpKonfig(ListTable &table, ListTable::CalcFieldsHandler calcFields,
                            Field::Validator nameValidate = &NameRule::validate);

    // What the configuration's calculated field holds: the description of the row's key.
    static void describeKey(ListTable::CalcRow &row, const Describe &describe);

    // A key and value from the phone (a name and number, or a setting and its value).
    using Entry = std::pair<QString, QString>;
    // Stores one entry as the new last row of either table, through the field rules; throws when
    // a rule or the file refuses it.
    static void storeEntry(ListTable &table, const QString &key, const QString &value);
    // Replaces the table's file in one step with these entries as rows (ListTable::replaceRows);
    // an entry a rule refuses is left out and handed to `refused` by its index.
    static void replaceEntries(ListTable &table, const QList<Entry> &entries,
                               const ListTable::RefusedRow &refused);
};
