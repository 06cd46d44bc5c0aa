#pragma once

#include "CommandLine.h"
#include "ProgressLine.h"

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "exchange/PhoneExchange.h"
#include "link/AdapterProtocol.h"
#include "storage/TableFolderLock.h"

#include <QString>

#include <cstdio>
#include <exception>

class AdapterPort;
class DownloadSession;
class ListTable;
class ProtocolFile;
class RxTrace;

// One command of a run without windows, over what the commands share: the folder and its lock,
// the port, the --protokoll file, the table, the copy taken before a change, the exchanges with
// the phone, and the German lines on standard error that report them, naming the port or file
// and the cause.
class Command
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

    virtual ~Command();

    // Runs the command and gives its exit code.
    virtual int run() = 0;
    // What the command says when a signal stopped it before it changed anything.
    QString nothingDone() const { return m_nothingDone; }
    // After the run: the copy taken before a change joins the history only with the change; a
    // command that a signal stopped leaves the history as it found it.
    void settleBackup(int code);

    static void writeText(FILE *stream, const QString &text);

protected:
    Command(CommandLine commandLine, QString nothingDone);

    static QString native(const QString &path);
    // The storage messages end in a full stop; the caller's line adds its own.
    static QString trimmedMessage(QString text);
    static QString messageOf(const std::exception &error);
    static AdapterProtocol::Kind kindOf(CommandLine::Table table);
    static QString unitOf(CommandLine::Table table);

    // Reports the signal that stopped the command and gives its exit code.
    int interrupted(const QString &what);

    // The start the commands with the phone share: the folder locked, the --protokoll file
    // opened, the table of the command's kind set up in the folder (not opened yet). 0, or the
    // exit code of what failed, reported.
    int begin(TableFolderLock &lock, TableFolderLock::Mode mode, ProtocolFile &protocol,
              ListTable &table);
    // The file name, without extension, of the table the command works on.
    QString tableName() const;
    // Ends the exchange's waits at a signal.
    void watchSignals(PhoneExchange &phone);
    QString directory() const;
    QString tablePath(CommandLine::Table table) const;
    int keep() const;
    QString portName() const;
    QString devicePath() const;
    // 0, or the exit code of a folder that cannot be locked.
    int lockFolder(TableFolderLock &lock,
                   TableFolderLock::Mode mode = TableFolderLock::Mode::Exclusive);
    int openPort(AdapterPort &port);
    // Copies the table into the history; 0, or kTableFault reported with `notDone` after it.
    int saveBackup(const QString &tablePath, QString *copy,
                   const QString &notDone = QStringLiteral("; es wurde nichts gesendet."));
    // The list the phone holds after a completed exchange, kept for the next sync. A failure is
    // told; the exchange itself stands.
    void keepAncestor(const ListTable &table, const QList<ListComparison::Row> &phone) const;
    // The table was replaced: its copy in the history stays whatever ends the run.
    void tableReplaced() { m_tableReplaced = true; }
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
    // `beforeChange` runs once the opening "AT" is queued (see PhoneExchange::upload); what it
    // throws is reported as a fault that left the phone as it was.
    int sendUpload(PhoneExchange &phone, const QList<QByteArray> &records, CommandLine::Table which,
                   const std::function<void()> &beforeChange = {});
    int adapterSilent();
    // Prints the comparison on standard output; kDone when equal, else kDiffers.
    int report(const ListComparison::Result &result, ComparisonReport::Purpose purpose);
    void fail(const QString &message) const;
    void say(const QString &message) const;

    CommandLine m_commandLine;
    mutable ProgressLine m_progress;

private:
    QString m_nothingDone;
    QString m_directory; // absolute, worked out once
    // The copy saveBackup() took: pruned into the history at the end, removed after a signal.
    QString m_backupTable;
    QString m_backupCopy;
    bool m_backupMade = false;
    bool m_tableReplaced = false;
};
