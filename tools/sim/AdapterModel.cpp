#include "AdapterModel.h"

#include <algorithm>
#include <cctype>

AdapterModel::AdapterModel(const SimOptions &options, EntryList names, EntryList settings,
                           PacedOutput &output)
    : options_(options), names_(std::move(names)), settings_(std::move(settings)), output_(output),
      random_(options.seed), echo_(options.echo)
{}

void AdapterModel::receive(std::string_view bytes, PacedOutput::Clock::time_point now)
{
    now_ = now;
    for (const char c : bytes) {
        if (echo_)
            send(std::string_view(&c, 1));
        if (c == '\n')
            continue;
        if (c == '\r') {
            const bool overflow = lineOverflow_;
            const std::string line = std::move(line_);
            resetLine();
            if (overflow)
                result(false);
            else
                command(line);
            continue;
        }
        if (line_.size() < kMaxCommandLength)
            line_ += c;
        else
            lineOverflow_ = true;
    }
}

void AdapterModel::command(const std::string &line)
{
    // Command words are matched as an AT device does, without regard to case; what follows the
    // word in a record line is data and stays byte for byte.
    std::string word = line.substr(0, 4);
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    if (word.size() < 2 || word.compare(0, 2, "AT") != 0)
        return;

    // A configuration upload is the unbroken run of ATPS lines; any other command ends it, so
    // the next run replaces the whole configuration again.
    const bool inSettingsUpload = settingsUpload_;
    settingsUpload_ = false;

    if (line.size() == 2) {
        result(true);
    } else if (word == "ATNG" && line.size() == 4) {
        sendListing("ATNS", names_);
    } else if (word == "ATPG" && line.size() == 4) {
        sendListing("ATPS", settings_);
    } else if (word == "ATNC" && line.size() == 4) {
        names_.clear();
        storedInUpload_ = 0;
        result(true);
    } else if (word == "ATNS") {
        Entry entry;
        const bool ok = splitRecord(std::string_view(line).substr(4), entry);
        if (ok && keepStored(entry, true))
            names_.push_back(std::move(entry));
        result(ok);
    } else if (word == "ATPS") {
        Entry entry;
        const bool ok = splitRecord(std::string_view(line).substr(4), entry);
        settingsUpload_ = true;
        if (!inSettingsUpload) {
            settings_.clear();
            storedInUpload_ = 0;
        }
        if (ok && keepStored(entry, false))
            settings_.push_back(std::move(entry));
        result(ok);
    } else if (word == "ATR" && line.size() == 3) {
        // An upload without record lines leaves an empty configuration, just as the name list
        // is empty after "ATNC" alone.
        if (!inSettingsUpload)
            settings_.clear();
        result(true);
    } else if ((word == "ATE0" || word == "ATE1") && line.size() == 4) {
        echo_ = word == "ATE1";
        result(true);
    } else {
        result(false);
    }
}

bool AdapterModel::splitRecord(std::string_view body, Entry &entry)
{
    const auto comma = body.find(',');
    if (comma == std::string_view::npos)
        return false;
    entry.key = body.substr(0, comma);
    entry.value = body.substr(comma + 1);
    return true;
}

bool AdapterModel::keepStored(Entry &entry, bool isName)
{
    // A phone that runs out of memory, cuts names to its display and pads values to its field
    // width: the faults an upload cannot see without reading the list back.
    ++storedInUpload_;
    if (options_.dropEvery > 0 && storedInUpload_ % options_.dropEvery == 0)
        return false;
    if (isName && options_.nameLength >= 0 &&
        entry.key.size() > static_cast<std::size_t>(options_.nameLength))
        entry.key.resize(static_cast<std::size_t>(options_.nameLength));
    if (entry.value.size() < static_cast<std::size_t>(options_.padValues))
        entry.value.resize(static_cast<std::size_t>(options_.padValues), ' ');
    return true;
}

void AdapterModel::send(std::string_view bytes)
{
    if (!options_.silent)
        output_.append(bytes, now_);
}

void AdapterModel::sendLine(std::string_view text)
{
    send(text);
    send(options_.eol);
}

void AdapterModel::result(bool ok)
{
    if (!options_.quiet)
        sendLine(ok ? "OK" : "ERROR");
}

void AdapterModel::sendListing(std::string_view prefix, const EntryList &entries)
{
    int number = 0;
    for (const Entry &e : entries)
        sendRecord(std::string(prefix) + e.key + ';' + e.value, ++number);
    result(true);
}

void AdapterModel::sendRecord(std::string text, int number)
{
    if (number % options_.faultEvery != 0) {
        sendLine(text);
        return;
    }
    if (options_.garbage > 0) {
        std::string junk;
        std::uniform_int_distribution<int> byte(0, 253);
        for (int i = 0; i < options_.garbage; ++i) {
            // Skip CR and LF so the junk stays one line of its own.
            int b = byte(random_);
            b += b >= '\n' ? 1 : 0;
            b += b >= '\r' ? 1 : 0;
            junk += static_cast<char>(b);
        }
        sendLine(junk);
    }
    for (int i = 0; text.size() < static_cast<std::size_t>(options_.longLength); ++i)
        text += static_cast<char>('0' + i % 10);
    auto insert = [&text](int at, char byte) {
        if (at >= 0)
            text.insert(std::min(static_cast<std::size_t>(at), text.size()), 1, byte);
    };
    insert(options_.nulAt, '\0');
    insert(options_.backspaceAt, '\b');
    if (options_.cut)
        text.resize((text.size() + 1) / 2);
    std::string bytes = text + (options_.cut ? std::string() : options_.eol);
    if (options_.splitAt >= 0 && static_cast<std::size_t>(options_.splitAt) < bytes.size()) {
        send(std::string_view(bytes).substr(0, options_.splitAt));
        if (!options_.silent)
            output_.pause(std::chrono::milliseconds(options_.splitPauseMs), now_);
        send(std::string_view(bytes).substr(options_.splitAt));
        return;
    }
    send(bytes);
}

int AdapterModel::applyEdits(const std::string &path)
{
    return EditFile::apply(path, names_, settings_);
}
