#include "UploadCommand.h"

#include "ProtocolFile.h"
#include "SignalGuard.h"
#include "UploadQuestion.h"

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "exchange/AdapterPort.h"
#include "exchange/ExchangeTable.h"
#include "exchange/PhoneExchange.h"
#include "link/DownloadSession.h"
#include "link/ReceiveStream.h"
#include "storage/ListTable.h"
#include "sync/SyncAncestor.h"
#include "sync/UploadMark.h"
#include "uploadcheck/UploadCheck.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

UploadCommand::UploadCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts gesendet"))
{}

int UploadCommand::run()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    ProtocolFile protocol;
    ListTable table(tableName());
    if (const int code = begin(folderLock, TableFolderLock::Mode::Exclusive, protocol, table))
        return code;
    // An upload replaces the phone's whole list: a table that is not there must not empty it.
    if (const int code = requireTable(table, QStringLiteral("gesendet")))
        return code;
    QList<QByteArray> records;
    QList<DownloadSession::Entry> rows;
    QList<UploadCheck::Finding> findings;
    try {
        table.openOrCreate();
        records = ExchangeTable::recordLines(kind, table);
        rows = ListComparison::tableRows(table, kind);
        findings = UploadCheck::check(kind, table);
        table.close();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet."));
        return kTableFault;
    }

    // Asked before the port is taken: a user may think it over for a while.
    if (!UploadQuestion::goOn(findings, int(records.size()), table.filePath(), m_commandLine.force,
                              ::isatty(STDIN_FILENO) == 1, stdin, stderr))
        return kCheckStopped;
    AdapterPort port;
    if (const int code = openPort(port))
        return code;
    const SignalGuard::Hold hold;
    QString copy;
    if (const int code = saveBackup(table.filePath(), &copy))
        return code;
    // Should the upload break off, the next sync must know that the phone may hold only part
    // of this list: written now, in place before the phone changes.
    std::optional<UploadMark> mark;
    try {
        mark.emplace(SyncAncestor(table.filePath()), rows, uint8_t(table.languageDriver()));
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet."));
        return kTableFault;
    }

    ReceiveStream stream(AdapterProtocol::replyPrefix(kind), table.codec().toScreen);
    QObject::connect(&port, &AdapterPort::received, &port,
                     [&](const QByteArray &data) { stream.receive(data); });

    PhoneExchange phone(port, kind, table.codec());
    if (const int code = sendUpload(phone, records, which, [&] { mark->place(); }))
        return code;

    // The read-back starts once the upload has left the queue, so the upload's bytes on the line
    // are those of a plain upload; the stream above goes on tracing the replies.
    const DownloadSession &session = phone.session();
    if (m_commandLine.check) {
        // The adapter's answers to the upload must be over before the read-back is asked for.
        const PhoneExchange::Outcome exchange = runSession(phone, which);
        if (SignalGuard::caught())
            return interrupted(QStringLiteral("die Liste ist hochgeladen, aber nicht geprüft"));
        if (exchange != PhoneExchange::Outcome::Complete) {
            writeProtocol(protocol, stream.trace());
            return exchangeFault(exchange, session,
                                 QStringLiteral("die Liste ist hochgeladen, aber nicht geprüft"));
        }
    }

    if (const int code = writeProtocol(protocol, stream.trace()))
        return code;
    say(QStringLiteral("%1 %2 aus \"%3\" hochgeladen.")
            .arg(records.size())
            .arg(unitOf(which), native(table.filePath())));
    if (!m_commandLine.check) {
        keepAncestor(table, rows);
        return kDone;
    }
    if (session.receivedBytes() == 0)
        return adapterSilent();
    keepAncestor(table, session.entries());
    return report(ListComparison::compare(kind, rows, session.entries()),
                  ComparisonReport::Purpose::ReadBack);
}
