/*
 * Prints the stored backup copies to standard output, one line per entry, for one list or for the
 * names and then the configuration. run() takes no folder lock. A path that is not a folder ends
 * it with kTableFault before any history is read, while an empty history counts as success.
 */
#include "BackupsCommand.h"

#include "storage/BackupHistory.h"
#include "storage/SystemFault.h"

#include <QFileInfo>

#include <cerrno>

BackupsCommand::BackupsCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts geändert"))
{}

int BackupsCommand::run()
{
    QList<CommandLine::Table> tables;
    if (m_commandLine.table == CommandLine::Table::Both)
        tables = {CommandLine::Table::Names, CommandLine::Table::Configuration};
    else
        tables = {m_commandLine.table};
    // A folder that is not there is a wrong path, not an empty history.
    if (!QFileInfo(directory()).isDir()) {
        fail(QStringLiteral("Der Ordner \"%1\" kann nicht geöffnet werden: %2.")
                 .arg(native(directory()),
                      SystemFault::text(QFileInfo::exists(directory()) ? ENOTDIR : ENOENT)));
        return kTableFault;
    }
    QString out;
    // Counts across both tables, so the heading is printed once, ahead of the first entry found in
    // either of them.
    int count = 0;
    for (const CommandLine::Table which : tables) {
        for (const BackupHistory::Entry &entry : BackupHistory(tablePath(which)).entries()) {
            if (count++ == 0)
                out += QStringLiteral("Datum                    Zeilen      Bytes  Datei\n");
            // A copy that wiederherstellen would refuse says so instead of a row count.
            out += QStringLiteral("%1  %2  %3  %4\n")
                       .arg(entry.taken.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                       .arg(entry.rows >= 0 ? QString::number(entry.rows)
                                            : QStringLiteral("beschädigt"),
                            10)
                       .arg(entry.size, 9)
                       .arg(entry.fileName);
        }
    }
    // With no entry at all, the notice goes to standard error through say(), so standard output
    // stays empty for a script that reads the list, and the exit code is still kDone.
    if (count == 0) {
        const QString folder = BackupHistory(tablePath(CommandLine::Table::Names)).folder();
        say(QStringLiteral("Keine Sicherungen in \"%1\".").arg(native(folder)));
        return kDone;
    }
    writeText(stdout, out);
    return kDone;
}
