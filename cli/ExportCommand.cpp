/*
 * Exports a table by building the whole content in memory and handing it to ExportFile in one
 * piece. The folder is locked and the target compared with the tables before anything is read, and
 * the table is closed again before the target is touched. A fault while reading therefore leaves
 * an existing export as it was.
 */
#include "ExportCommand.h"

#include "ExportFile.h"
#include "SignalGuard.h"

#include "contacts/ContactExport.h"
#include "exchange/ExchangeTable.h"
#include "settings/CountrySetting.h"
#include "storage/ListTable.h"
#include "storage/SettingCatalogue.h"

#include <QFileInfo>

ExportCommand::ExportCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts exportiert"))
{}

int ExportCommand::run()
{
    const CommandLine::Table which = m_commandLine.table;
    // "-" has to stay as it is for ExportFile::write() to know it; absoluteFilePath() would turn
    // it into a file of that name in the current folder.
    const bool toOutput = m_commandLine.contactFile == QLatin1String("-");
    const QString file = toOutput ? m_commandLine.contactFile
                                  : QFileInfo(m_commandLine.contactFile).absoluteFilePath();
    const QString shown = toOutput ? QStringLiteral("(Standardausgabe)") : native(file);
    TableFolderLock folderLock(directory());
    // An export only reads: it runs beside an open window, so a nightly script need not wait.
    if (const int code = lockFolder(folderLock, TableFolderLock::Mode::Shared))
        return code;

    ListTable table(tableName());
    ExchangeTable::setUpFields(table, kindOf(which));
    table.setDirectory(directory());
    // Written over a table, an export would destroy the very list it is meant to keep.
    for (const CommandLine::Table t :
         {CommandLine::Table::Names, CommandLine::Table::Configuration}) {
        // The canonical path sees through links and other spellings of the same file. It is empty
        // for a file that does not exist, hence the test: a missing table and a new target would
        // otherwise count as equal.
        const QString tableFile = QFileInfo(tablePath(t)).canonicalFilePath();
        if (!tableFile.isEmpty() && QFileInfo(file).canonicalFilePath() == tableFile) {
            fail(QStringLiteral("\"%1\" ist eine Tabelle von Velkaro; es wurde nichts exportiert.")
                     .arg(native(file)));
            return kTableFault;
        }
    }
    if (const int code = requireTable(table, QStringLiteral("exportiert")))
        return code;
    int rows = 0;
    QByteArray bytes;
    try {
        table.openForReading(QStringLiteral("Export"));
        // Only the name list reads m_commandLine.format, which must be set by then.
        bytes =
            which == CommandLine::Table::Configuration
                ? ContactExport::configToBytes(table, &SettingCatalogue::describe)
                : ContactExport::namesToBytes(table, *m_commandLine.format, CountrySetting::read());
        rows = table.rowCount();
        table.close();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts exportiert."));
        return kTableFault;
    }
    // Leftovers lie beside the target, so standard output has no folder to clear.
    if (!toOutput)
        ExportFile::removeLeftovers(QFileInfo(file).absolutePath());
    // The new file takes the target's name in one rename; until then a signal leaves it as it was.
    const SignalGuard::Hold hold;
    try {
        // The function is asked before the target is changed; after a caught signal it says no.
        if (!ExportFile::write(file, bytes, [] { return SignalGuard::caught() == 0; }))
            return interrupted(nothingDone());
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts exportiert."));
        return kTableFault;
    }
    say(QStringLiteral("%1 %2 aus \"%3\" exportiert nach \"%4\".")
            .arg(rows)
            .arg(unitOf(which), native(table.filePath()), shown));
    return kDone;
}
