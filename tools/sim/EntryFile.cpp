#include "EntryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

std::optional<EntryList> EntryFile::load(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (errno == ENOENT)
            return std::nullopt;
        throw std::runtime_error("Datei " + path +
                                 " kann nicht gelesen werden: " + std::strerror(errno));
    }
    EntryList entries;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // A file edited on another system may end its lines with CR LF (or CR CR LF after a
        // second conversion); a CR at the end can never be part of an entry, since it ends every
        // line on the serial line, and a value kept with one would not survive the next save.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        const auto comma = line.find(',');
        if (comma == std::string::npos)
            throw std::runtime_error("Zeile " + std::to_string(number) + " in " + path +
                                     " hat kein Komma zwischen Schlüssel und Wert");
        entries.push_back({line.substr(0, comma), line.substr(comma + 1)});
    }
    if (in.bad())
        throw std::runtime_error("Datei " + path + " kann nicht gelesen werden");
    return entries;
}

void EntryFile::save(const std::string &path, const EntryList &entries)
{
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        for (const Entry &e : entries)
            out << e.key << ',' << e.value << '\n';
        out.flush();
        if (!out) {
            std::remove(temp.c_str());
            throw std::runtime_error("Datei " + temp + " kann nicht geschrieben werden");
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const std::string reason = std::strerror(errno);
        std::remove(temp.c_str());
        throw std::runtime_error("Datei " + path + " kann nicht ersetzt werden: " + reason);
    }
}
