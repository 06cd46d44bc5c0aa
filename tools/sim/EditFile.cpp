/*
 * Plays an edit script onto copies of the two lists, line by line, and hands the copies back only
 * after the last line has gone through. A section line turns a pointer to the other copy, so one
 * loop serves both lists. Each edit sees the result of the edits before it, and an exception on
 * the way leaves the caller's lists as they were.
 */
#include "EditFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

int EditFile::apply(const std::string &path, EntryList &names, EntryList &settings)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Datei " + path +
                                 " kann nicht gelesen werden: " + std::strerror(errno));
    EntryList newNames = names;
    EntryList newSettings = settings;
    EntryList *list = &newNames;
    std::string line;
    int number = 0;
    int edits = 0;
    while (std::getline(in, line)) {
        ++number;
        // Without this a script with CR LF line ends would not match the section names and would
        // store a CR in its values.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        auto fail = [&](const std::string &why) {
            throw std::runtime_error("Zeile " + std::to_string(number) + " in " + path + ": " +
                                     why);
        };
        if (line.empty() || line.front() == '#')
            continue;
        if (line == "[namen]" || line == "[konfig]") {
            list = line == "[namen]" ? &newNames : &newSettings;
            continue;
        }
        const char op = line.front();
        const std::string body = line.substr(1);
        const auto comma = body.find(',');
        // A deletion takes the whole rest of the line as its key, commas included. The other edits
        // split at the first comma, so "+A,1,2" gives the key "A" and the value "1,2".
        const std::string key = op == '-' ? body : body.substr(0, comma);
        const std::string value =
            comma == std::string::npos ? std::string() : body.substr(comma + 1);
        if (op != '-' && comma == std::string::npos)
            fail("kein Komma zwischen Schlüssel und Wert");
        if (op == '+') {
            list->push_back({key, value});
            ++edits;
            continue;
        }
        const auto found = std::find_if(list->begin(), list->end(),
                                        [&key](const Entry &entry) { return entry.key == key; });
        if (op != '~' && op != '>' && op != '-')
            fail("unbekannte Änderung \"" + std::string(1, op) + "\" (erlaubt + ~ > -)");
        if (found == list->end())
            fail("kein Eintrag \"" + key + "\" in der Liste");
        if (op == '~')
            found->value = value;
        else if (op == '>')
            found->key = value;
        else
            list->erase(found);
        ++edits;
    }
    if (in.bad())
        throw std::runtime_error("Datei " + path + " kann nicht gelesen werden");
    names = std::move(newNames);
    settings = std::move(newSettings);
    return edits;
}
