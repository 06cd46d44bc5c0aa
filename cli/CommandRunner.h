#pragma once

#include "CommandLine.h"
#include "ProgressLine.h"

#include <QString>

class AdapterPort;
class TableFolderLock;

// Runs one command line without windows and gives its exit code. Messages are German, one line
// each on standard error, naming the port or file and the cause.
class CommandRunner
{
public:
    enum ExitCode {
        kDone = 0,
        kUsage = 1,
        kPortUnavailable = 2, // also: the folder is in use and --nicht-warten was given
        kTableFault = 3,
        kAdapterSilent = 4,
        kCheckStopped = 6, // the check before an upload found something; nothing was sent
    };

    // Whether the arguments ask for a run without windows: anything but Qt's own options.
    static bool wanted(int argc, char *argv[]);
    // The whole run: parses the arguments (without the program name), makes the core
    // application object and runs the command.
    static int main(int argc, char *argv[]);

    explicit CommandRunner(CommandLine commandLine);
    int run();

private:
    int download();
    int upload();
    int listBackups();
    int restore();

    QString directory() const;
    QString tablePath(CommandLine::Table table) const;
    int keep() const;
    QString portName() const;
    QString devicePath() const;
    // 0, or the exit code of a folder that cannot be locked.
    int lockFolder(TableFolderLock &lock);
    int openPort(AdapterPort &port);
    int saveBackup(const QString &tablePath, QString *copy);
    void fail(const QString &message) const;
    void say(const QString &message) const;

    CommandLine m_commandLine;
    mutable ProgressLine m_progress;
};
