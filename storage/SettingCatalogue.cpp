/*
 * Maps setting keys to German descriptions through one constant table, which is handed out whole
 * as a view or searched from the top for a single key.
 */
#include "storage/SettingCatalogue.h"

#include <array>

namespace {

// The size is written out, so a new row needs a new count: too many rows fail to compile, while
// too few leave trailing entries with null pointers.
constexpr std::array<SettingCatalogue::Entry, 36> kEntries{{
    {"MSNNBA", "Rufnummer für MSN 1"},
    {"MSNNBB", "Rufnummer für MSN 2"},
    {"MSNNBC", "Rufnummer für MSN 3"},
    {"MSNNBD", "Rufnummer für MSN 4"},
    {"MSNNBE", "Rufnummer für MSN 5"},
    {"MSNTXA", "Text für MSN 1"},
    {"MSNTXB", "Text für MSN 2"},
    {"MSNTXC", "Text für MSN 3"},
    {"MSNTXD", "Text für MSN 4"},
    {"MSNTXE", "Text für MSN 5"},
    {"MELODA", "Rufmelodie für MSN 1 (0-6)"},
    {"MELODB", "Rufmelodie für MSN 2 (0-6)"},
    {"MELODC", "Rufmelodie für MSN 3 (0-6)"},
    {"MELODD", "Rufmelodie für MSN 4 (0-6)"},
    {"MELODE", "Rufmelodie für MSN 5 (0-6)"},
    {"VOLUMA", "Ruflautstärke für MSN 1 (0-6)"},
    {"VOLUMB", "Ruflautstärke für MSN 2 (0-6)"},
    {"VOLUMC", "Ruflautstärke für MSN 3 (0-6)"},
    {"VOLUMD", "Ruflautstärke für MSN 4 (0-6)"},
    {"VOLUME", "Ruflautstärke für MSN 5 (0-6)"},
    {"SPRACH", "Sprache 0=D,1=F,2=I,3=GB"},
    {"AMT_NB", "Amtskennziffer"},
    {"PARKID", "Parkkennziffer"},
    {"UNITSW", "Gebühreneinheit in Pfennig"},
    {"ZIEL_1", "Zielwahltaste 1"},
    {"ZIEL_2", "Zielwahltaste 2"},
    {"ZIEL_3", "Zielwahltaste 3"},
    {"ZIEL_4", "Zielwahltaste 4"},
    {"ZIEL_5", "Zielwahltaste 5"},
    {"ZIEL_6", "Zielwahltaste 6"},
    {"ZIEL_7", "Zielwahltaste 7"},
    {"ZIEL_8", "Zielwahltaste 8"},
    {"ZIEL_9", "Zielwahltaste 9"},
    {"ZIEL10", "Zielwahltaste 10"},
    {"ZIEL11", "Zielwahltaste 11"},
    {"ZIEL12", "Zielwahltaste 12"},
}};

} // namespace

// The span refers to static storage, so it stays valid for the whole run and callers need not copy
// it.
std::span<const SettingCatalogue::Entry> SettingCatalogue::entries()
{
    return kEntries;
}

QString SettingCatalogue::describe(const QString &key)
{
    for (const Entry &entry : kEntries) {
        // Keys are plain ASCII, so Latin-1 comparison suffices; descriptions hold umlauts and need
        // UTF-8 decoding. "ZIEL10" gives "Zielwahltaste 10", but "ziel10" comes back unchanged.
        if (key == QLatin1String(entry.key))
            return QString::fromUtf8(entry.description);
    }
    return key;
}
