/*
 * Compares the phone's list with the table in one pass from setup to report. ListTable gives the
 * rows of one side and PhoneExchange fetches the other into its DownloadSession; ListComparison
 * pairs them for the report. A setup step that gives a nonzero code ends the run with it.
 */
#include "CompareCommand.h"

#include "ProtocolFile.h"
#include "SignalGuard.h"

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "exchange/AdapterPort.h"
#include "exchange/ExchangeTable.h"
#include "exchange/PhoneExchange.h"
#include "link/DownloadSession.h"
#include "storage/ListTable.h"

CompareCommand::CompareCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts verglichen"))
{}

int CompareCommand::run()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    ProtocolFile protocol;
    // Only reads: it runs beside an open window, as an export does, and the table, its .BAK and
    // the history stay as they are.
    ListTable table(tableName());
    if (const int code = begin(folderLock, TableFolderLock::Mode::Shared, protocol, table))
        return code;
    if (const int code = requireTable(table, QStringLiteral("verglichen")))
        return code;
    // Read before the port is opened, so a table that cannot be read ends the run before the
    // adapter is asked for anything.
    QList<DownloadSession::Entry> rows;
    try {
        table.openForReading(QStringLiteral("velkaro vergleicht nur"));
        rows = ListComparison::tableRows(table, kind);
        table.close();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet."));
        return kTableFault;
    }

    AdapterPort port;
    if (const int code = openPort(port))
        return code;
    PhoneExchange phone(port, kind, table.codec());
    const DownloadSession &session = phone.session();
    // Nothing to undo here; held only so that a progress line on a terminal is ended first.
    const SignalGuard::Hold hold;
    const PhoneExchange::Outcome exchange = runSession(phone, which);
    // Asked before the outcome, so a run stopped by a signal is reported as interrupted and not as
    // a fault of the exchange.
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    if (exchange != PhoneExchange::Outcome::Complete) {
        // A failed exchange leaves its trace too; the code of this write is dropped because the
        // exchange fault decides the exit code.
        writeProtocol(protocol, session.trace());
        return exchangeFault(exchange, session, QStringLiteral("es wurde nichts verglichen"));
    }
    if (const int code = writeProtocol(protocol, session.trace()))
        return code;
    // Without this, silence would be compared as an empty list.
    if (session.receivedBytes() == 0)
        return adapterSilent();
    return report(ListComparison::compare(kind, rows, session.entries()),
                  ComparisonReport::Purpose::Compare);
}
