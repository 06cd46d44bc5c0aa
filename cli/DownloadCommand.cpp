#include "DownloadCommand.h"

#include "ProtocolFile.h"
#include "SignalGuard.h"

#include "exchange/AdapterPort.h"
#include "exchange/ExchangeTable.h"
#include "exchange/PhoneExchange.h"
#include "link/DownloadSession.h"
#include "storage/ListTable.h"

DownloadCommand::DownloadCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts heruntergeladen"))
{}

int DownloadCommand::run()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    ProtocolFile protocol;
    ListTable table(tableName());
    if (const int code = begin(folderLock, TableFolderLock::Mode::Exclusive, protocol, table))
        return code;
    AdapterPort port;
    if (const int code = openPort(port))
        return code;

    const SignalGuard::Hold hold;
    QString copy;
    if (const int code = saveBackup(table.filePath(), &copy))
        return code;
    if (SignalGuard::caught())
        return interrupted(nothingDone());

    // The list is read into memory and replaces the table only once it is complete, so a
    // download that is cut off or gets nothing leaves the table as it was. The table is closed:
    // its conversion is that of the new file.
    PhoneExchange phone(port, kind, table.codec());
    const DownloadSession &session = phone.session();
    const PhoneExchange::Outcome exchange = runSession(phone, which);
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    const bool protocolWritten = protocol.write(session.trace());
    const QString untouched =
        QStringLiteral("die Tabelle \"%1\" ist unverändert").arg(native(table.filePath()));
    if (exchange != PhoneExchange::Outcome::Complete)
        return exchangeFault(exchange, session, untouched);
    if (!protocolWritten)
        return protocolFault(protocol);
    if (session.receivedBytes() == 0)
        return adapterSilent();

    // Lines with the prefix but no entry in the table: no separator, or refused by a field rule.
    qint64 refused = session.entryCount() - session.entries().size();
    try {
        ExchangeTable::replaceEntries(table, session.entries(),
                                      [&](const DownloadSession::Entry &entry, const QString &why) {
                                          ++refused;
                                          say(QStringLiteral("Eintrag \"%1\" übergangen: %2.")
                                                  .arg(entry.key, trimmedMessage(why)));
                                      });
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; ") + untouched + QLatin1Char('.'));
        return kTableFault;
    }
    QString summary = QStringLiteral("%1 %2 heruntergeladen nach \"%3\"")
                          .arg(table.rowCount())
                          .arg(unitOf(which), native(table.filePath()));
    table.close();
    if (refused > 0)
        summary += refused == 1
                       ? QStringLiteral("; 1 Zeile des Adapters wurde abgewiesen")
                       : QStringLiteral("; %1 Zeilen des Adapters wurden abgewiesen").arg(refused);
    if (!copy.isEmpty())
        summary +=
            QStringLiteral("; die vorige Tabelle ist gesichert als \"%1\"").arg(native(copy));
    say(summary + QLatin1Char('.'));
    return kDone;
}
