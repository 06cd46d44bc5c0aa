#pragma once

#include "EditFile.h"
#include "Entry.h"
#include "PacedOutput.h"
#include "SimOptions.h"

#include <random>
#include <string>
#include <string_view>

// The adapter's command interpreter: takes the bytes the PC sends, keeps the phone book and the
// configuration, and queues the answers, with the faults the options ask for.
class AdapterModel
{
public:
    AdapterModel(const SimOptions &options, EntryList names, EntryList settings,
                 PacedOutput &output);

    void receive(std::string_view bytes, PacedOutput::Clock::time_point now);
    // Forgets a half-received command line, as after the line was dropped.
    void resetLine() { line_.clear(), lineOverflow_ = false; }

    const EntryList &names() const { return names_; }
    const EntryList &settings() const { return settings_; }
    // Applies an edit file (EditFile) as a user at the keypad would; returns the edits made.
    int applyEdits(const std::string &path);

private:
    // Longer command lines cannot come from the PC (a record line has at most 46 bytes); the
    // bound only keeps a stream without CR from growing without end.
    static constexpr std::size_t kMaxCommandLength = 4096;

    void command(const std::string &line);
    void send(std::string_view bytes);
    void sendLine(std::string_view text);
    void result(bool ok);
    void sendListing(std::string_view prefix, const EntryList &entries);
    void sendRecord(std::string text, int number);
    static bool splitRecord(std::string_view body, Entry &entry);
    // Applies the storing faults to an uploaded entry; false when it is to be lost.
    bool keepStored(Entry &entry, bool isName);

    const SimOptions &options_;
    EntryList names_;
    EntryList settings_;
    PacedOutput &output_;
    PacedOutput::Clock::time_point now_{};
    std::mt19937 random_;
    std::string line_;
    bool lineOverflow_ = false;
    bool echo_ = false;
    bool settingsUpload_ = false;
    int storedInUpload_ = 0;
};
