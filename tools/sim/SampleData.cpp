/*
 * Builds two fixed lists from tables written in UTF-8 and turns their text into single-byte cp850.
 * names() and settings() make a fresh list on each call, in the order of their table, so a caller
 * may change what it gets. Both rely on toCp850(), which throws on a character its own table
 * lacks.
 */
#include "SampleData.h"

#include <stdexcept>
#include <utility>

std::string SampleData::toCp850(std::string_view utf8)
{
    // Each row maps a two-byte UTF-8 sequence to one byte, so the result can be shorter than the
    // input: "Büro" is five bytes going in and four coming out. Another accented letter in the
    // samples needs a row here first.
    static constexpr std::pair<std::string_view, char> kGerman[] = {
        {"ä", '\x84'}, {"ö", '\x94'}, {"ü", '\x81'}, {"Ä", '\x8E'},
        {"Ö", '\x99'}, {"Ü", '\x9A'}, {"ß", '\xE1'}, {"é", '\x82'},
    };
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        // Where char is signed, a lead byte such as 0xC3 would be negative and pass the next test
        // as ASCII without this cast.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += utf8[i++];
            continue;
        }
        bool found = false;
        for (const auto &[letter, byte] : kGerman) {
            if (utf8.substr(i, letter.size()) == letter) {
                out += byte;
                // Steps over the whole sequence. A step of one byte would land on the continuation
                // byte, which no row matches, and end in the exception.
                i += letter.size();
                found = true;
                break;
            }
        }
        if (!found)
            throw std::logic_error("sample text holds a character without cp850 mapping");
    }
    return out;
}

EntryList SampleData::names()
{
    // Names fit the 20 characters of the PC's table and never hold "," or ";"; numbers are
    // digits only, from a three-digit emergency number to an international one.
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"Anna Müller", "0301234567"},       {"Jürgen Weiß", "0895566778"},
        {"Jörg Schäfer", "0221987654"},      {"Käthe Groß", "040223344"},
        {"Björn Krüger", "01715551234"},     {"Sören Bäcker", "0351778899"},
        {"Uwe Köhler", "06912345"},          {"Ärztehaus Süd", "0711456789"},
        {"Öko-Laden Fürth", "0911765432"},   {"Übersetzungsbüro", "02281234"},
        {"Straßenmeisterei", "0761223344"},  {"Familie Meißner", "035122"},
        {"Dörte Jäger", "0421334455"},       {"Hans-Peter Fuß", "0821998877"},
        {"Rüdiger Strauß", "004143123456"},  {"Bärbel Schröder", "0511667788"},
        {"Grete Böhm", "004312345678"},      {"Lübecker Hof", "0451706050"},
        {"Tante Gudrun", "0431112233"},      {"Opa Heinz", "04621"},
        {"Zahnarzt Dr. Röhl", "0201345678"}, {"Praxis Dr. Müßig", "0231876543"},
        {"Pizzeria Bella", "0621445566"},    {"Taxi-Zentrale", "19410"},
        {"Werkstatt Maßmann", "0531909090"}, {"Kindergarten Löwen", "0611220011"},
        {"Schule am Tor", "0981123"},        {"Büro", "030123456789012"},
        {"Giftnotruf", "03019240"},          {"Notruf", "112"},
    };
    EntryList list;
    // Only the name needs converting, as digits are the same bytes in both encodings.
    for (const auto &[name, number] : kNames)
        list.push_back({toCp850(name), std::string(number)});
    return list;
}

EntryList SampleData::settings()
{
    // The help text in SimOptions gives the sizes of both tables, 30 names and 36 settings, so
    // added or removed rows must be counted there too. An entry with an empty value still appears
    // in a listing, as "ATPSZIEL_6;" for example.
    static constexpr std::pair<std::string_view, std::string_view> kSettings[] = {
        {"MSNNBA", "4711"},       {"MSNNBB", "4712"},
        {"MSNNBC", "4713"},       {"MSNNBD", ""},
        {"MSNNBE", ""},           {"MSNTXA", "Büro"},
        {"MSNTXB", "Privat"},     {"MSNTXC", "Fax"},
        {"MSNTXD", ""},           {"MSNTXE", ""},
        {"MELODA", "1"},          {"MELODB", "3"},
        {"MELODC", "0"},          {"MELODD", "2"},
        {"MELODE", "2"},          {"VOLUMA", "4"},
        {"VOLUMB", "5"},          {"VOLUMC", "0"},
        {"VOLUMD", "3"},          {"VOLUME", "3"},
        {"SPRACH", "0"},          {"AMT_NB", "0"},
        {"PARKID", "9"},          {"UNITSW", "12"},
        {"ZIEL_1", "0301234567"}, {"ZIEL_2", "0895566778"},
        {"ZIEL_3", "112"},        {"ZIEL_4", "110"},
        {"ZIEL_5", "0221987654"}, {"ZIEL_6", ""},
        {"ZIEL_7", ""},           {"ZIEL_8", "01715551234"},
        {"ZIEL_9", ""},           {"ZIEL10", ""},
        {"ZIEL11", "19410"},      {"ZIEL12", "03019240"},
    };
    EntryList list;
    // The keys are plain ASCII; the value is the side that can hold an umlaut, as in "Büro".
    for (const auto &[key, value] : kSettings)
        list.push_back({std::string(key), toCp850(value)});
    return list;
}
