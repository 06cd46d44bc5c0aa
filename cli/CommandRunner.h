#pragma once

#include "CommandLine.h"
#include "ProgressLine.h"

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "exchange/PhoneExchange.h"
#include "storage/TableFolderLock.h"

#include <QString>

class AdapterPort;
class DownloadSession;
class ListTable;
class ProtocolFile;
class RxTrace;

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
        kDiffers = 5,      // the phone's list is not the table's
        kCheckStopped = 6, // the check before an upload found something; nothing was sent
    };

    // Whether the arguments ask for a run without windows: anything but Qt's own options.
    static bool wanted(int argc, char *argv[]);
    // The whole run: parses the arguments (without the program name), makes the core
    // application object and runs the command.
    static int main(int argc, char *argv[]);

    explicit CommandRunner(CommandLine commandLine);
    int run();

    // "velkaro 1.04 (Stand ...)" from the version record of the program file.
    static QString versionText();

private:
    int runCommand();
    // What a command stopped before it changed anything says: "es wurde nichts ...".
    QString nothingDone() const;
    // Reports the signal that stopped the command and gives its exit code.
    int interrupted(const QString &what);
    int download();
    int upload();
    int listBackups();
    int restore();
    int compare();
    int importContacts();
    int exportContacts();

    QString directory() const;
    QString tablePath(CommandLine::Table table) const;
    int keep() const;
    QString portName() const;
    QString devicePath() const;
    // 0, or the exit code of a folder that cannot be locked.
    int lockFolder(TableFolderLock &lock,
                   TableFolderLock::Mode mode = TableFolderLock::Mode::Exclusive);
    int openPort(AdapterPort &port);
    int saveBackup(const QString &tablePath, QString *copy);
    // 0, or kTableFault when the table's file is missing, reported as "es wurde nichts <notDone>".
    int requireTable(const ListTable &table, const QString &notDone);
    // 0, or the exit code of a --protokoll file that cannot be opened or written (reported).
    int openProtocol(ProtocolFile &protocol);
    int writeProtocol(ProtocolFile &protocol, const RxTrace &trace);
    int protocolFault(const ProtocolFile &protocol);
    // Waits until the line is quiet, then runs a download exchange until the adapter has been
    // silent for --ruhe seconds, showing the progress line.
    PhoneExchange::Outcome runSession(PhoneExchange &phone, CommandLine::Table which);
    // Reports an exchange that did not complete, ending with `outcome` (what is left as it was);
    // gives the exit code.
    int exchangeFault(PhoneExchange::Outcome exchange, const DownloadSession &session,
                      const QString &outcome);
    // The upload with the progress line, until the queue has drained; reports how it ended.
    int sendUpload(PhoneExchange &phone, const QList<QByteArray> &records,
                   CommandLine::Table which);
    int adapterSilent();
    // Prints the comparison on standard output; kDone when equal, else kDiffers.
    int report(const ListComparison::Result &result, ComparisonReport::Purpose purpose);
    void fail(const QString &message) const;
    void say(const QString &message) const;

    CommandLine m_commandLine;
    mutable ProgressLine m_progress;
    // The copy saveBackup() took: pruned into the history at the end, removed after a signal.
    QString m_backupTable;
    QString m_backupCopy;
    bool m_backupMade = false;
};
