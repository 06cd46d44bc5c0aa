#pragma once

#include "contacts/ContactFormat.h"

#include <QString>
#include <QStringList>
#include <optional>

// The arguments of a run without windows, parsed: one command with its operand and the options.
// Parsing only checks the form; whether a port or file is usable is found out when it is used.
class CommandLine
{
public:
    enum class Command {
        Help,
        Version,
        Download,
        Upload,
        ListBackups,
        Restore,
        Compare,
        Import,
        Export
    };
    enum class Table { Names, Configuration, Both };

    static constexpr int kDefaultQuietSeconds = 3;
    static constexpr int kMaxQuietSeconds = 3600;

    Command command = Command::Help;
    Table table = Table::Both;
    QString restoreFile;
    std::optional<int> port; // --port N
    QString device;          // --geraet PATH
    QString protocolFile;    // --protokoll FILE
    QString directory;       // --verzeichnis DIR; empty: beside the program
    int quietSeconds = kDefaultQuietSeconds;
    std::optional<int> keep; // --behalten N; else the settings file
    bool noWait = false;     // --nicht-warten
    bool check = false;      // --pruefen: an upload reads the list back and compares
    bool force = false;      // --trotzdem: upload whatever the check before it finds
    QString contactFile;     // the address book that importieren reads or exportieren writes
    // Its format: --format, else the file's extension; always set for importieren/exportieren.
    std::optional<ContactFormat> format;
    bool dryRun = false; // --probelauf

    // The command line, or nothing and the German reason in *error.
    static std::optional<CommandLine> parse(const QStringList &arguments, QString *error);

    // True when the arguments (without the program name) are empty or only options that Qt's
    // own application object takes (-platform xcb, -style=fusion, ...): the windows start.
    static bool startsWindows(const QStringList &arguments);
};
