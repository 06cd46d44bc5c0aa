/*
 * Merges the phone's list with the table against the list kept from the last exchange, then brings
 * both sides to the result. One PhoneExchange serves the first reading, the upload and the
 * read-back, and one ReceiveStream gathers the replies of all three. The table is replaced before
 * the phone: its stored rows are read again, and those are what is sent. The kept list is renewed
 * only when the phone is known to match the table or has been read back.
 */
#include "SyncCommand.h"

#include "ConflictQuestion.h"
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
#include "sync/SyncMerge.h"
#include "sync/SyncReport.h"
#include "sync/UploadMark.h"
#include "uploadcheck/UploadCheck.h"

#include <cstdio>
#include <optional>
#include <unistd.h>

SyncCommand::SyncCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts abgeglichen"))
{}

// A step that fails yields a code other than 0, which ends the run. The message of an early exit
// tells how far it got: nothing reconciled, nothing changed, nothing sent, or uploaded but not
// verified.
int SyncCommand::run()
{
    using Row = ListComparison::Row;
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    const bool dryRun = m_commandLine.dryRun;
    TableFolderLock folderLock(directory());
    ProtocolFile protocol;
    ListTable table(tableName());
    // A dry run only reads, as a compare does.
    if (const int code = begin(
            folderLock, dryRun ? TableFolderLock::Mode::Shared : TableFolderLock::Mode::Exclusive,
            protocol, table))
        return code;
    // Without the table every entry would count as deleted there, and the phone would lose it.
    if (const int code = requireTable(table, QStringLiteral("abgeglichen")))
        return code;
    const SyncAncestor ancestorFile(table.filePath());
    QList<Row> tableRows;
    std::optional<SyncAncestor::State> ancestor;
    try {
        // Read and closed before the port is opened. tableRows is the table's side of the merge
        // and later shows whether the table has to change at all.
        table.openForReading(QStringLiteral("velkaro gleicht ab"));
        tableRows = ListComparison::tableRows(table, kind);
        table.close();
        ancestor = ancestorFile.read();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts abgeglichen."));
        return kTableFault;
    }

    AdapterPort port;
    if (const int code = openPort(port))
        return code;
    // Up to here a signal ends the process at once. From here to the end of the run it is only
    // noted, and takes effect where caught() is asked.
    const SignalGuard::Hold hold;
    // The whole exchange in one trace: the list read, the upload's answers and the read-back.
    ReceiveStream trace(AdapterProtocol::replyPrefix(kind), table.codec().toScreen);
    QObject::connect(&port, &AdapterPort::received, &port,
                     [&](const QByteArray &data) { trace.receive(data); });
    PhoneExchange exchange(port, kind, table.codec());
    const DownloadSession &session = exchange.session();
    const PhoneExchange::Outcome reading = runSession(exchange, which);
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    if (reading != PhoneExchange::Outcome::Complete) {
        writeProtocol(protocol, trace.trace());
        return exchangeFault(reading, session, nothingDone());
    }
    // A reading that completes without a single byte is a silent adapter, not an empty list.
    // Merged as a list, it would look as if the phone had lost every entry.
    if (session.receivedBytes() == 0) {
        writeProtocol(protocol, trace.trace());
        return adapterSilent();
    }
    // Kept apart from the session, which is used again for the read-back and then yields that list
    // instead.
    const QList<Row> phone = session.entries();

    // Without a kept list the merge gets no base and unsure is false; the phone and the table are
    // then all it has to go by.
    const SyncMerge::Plan plan =
        SyncMerge::plan(kind, ancestor ? std::optional(ancestor->rows) : std::nullopt, phone,
                        tableRows, ancestor && ancestor->unsure);
    writeText(stdout, SyncReport::plainText(plan, ancestor ? ancestor->taken : QDateTime()));
    if (dryRun) {
        if (const int code = writeProtocol(protocol, trace.trace()))
            return code;
        say(QStringLiteral("Probelauf: es wurde nichts geändert."));
        // Only open conflicts make a dry run end with kDiffers: a plan with five changes and no
        // conflict still gives kDone.
        return plan.conflicts.isEmpty() ? kDone : kDiffers;
    }
    const std::optional<QList<SyncMerge::Choice>> choices = ConflictQuestion::settle(
        plan, m_commandLine.conflictPolicy, ::isatty(STDIN_FILENO) == 1, stdin, stderr);
    // No value means that conflicts stayed undecided. Neither the table nor the phone has been
    // touched yet, so the run can simply stop.
    if (!choices) {
        writeProtocol(protocol, trace.trace());
        fail(QStringLiteral("%1 offen; es wurde nichts geändert (entscheiden lassen sie sich "
                            "an einem Terminal oder mit --bei-konflikt telefon bzw. tabelle).")
                 .arg(plan.conflicts.size() == 1
                          ? QStringLiteral("Ein Konflikt ist")
                          : QStringLiteral("%1 Konflikte sind").arg(plan.conflicts.size())));
        return kDiffers;
    }
    const QList<Row> merged = plan.merged(*choices);
    // When the merge yields the table's own rows, the backup and the replacement are both skipped
    // and the file stays as it is.
    const bool tableChanges = !ListComparison::compare(kind, merged, tableRows).same();

    QList<UploadCheck::Finding> findings;
    try {
        table.openForReading(QStringLiteral("velkaro gleicht ab"));
        // The check matters only when something has to be sent. If the merged list already equals
        // the phone's, findings stays empty and the question below lets the run go on without
        // asking.
        if (!ListComparison::compare(kind, merged, phone).same()) {
            QList<UploadCheck::Row> rows;
            for (const Row &row : merged)
                rows.append({row.key, row.value, {}});
            findings = UploadCheck::check(kind, table, rows);
        }
        table.close();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts geändert."));
        return kTableFault;
    }
    // Asked while both sides are still as they were, so that a no leaves nothing to undo.
    if (!UploadQuestion::goOn(findings, int(merged.size()), table.filePath(), m_commandLine.force,
                              ::isatty(STDIN_FILENO) == 1, stdin, stderr))
        return kCheckStopped;

    if (tableChanges) {
        QString copy;
        if (const int code = saveBackup(table.filePath(), &copy))
            return code;
        // The last look at a signal before the table is replaced; "nothing done" would no longer
        // be true after that.
        if (SignalGuard::caught())
            return interrupted(nothingDone());
        try {
            // A refused entry is reported and left out, so the table can end up shorter than
            // merged: of 30 entries with one refused, 29 are stored. That is why the rows to send
            // are read from the table again and not taken from merged.
            ExchangeTable::replaceEntries(table, merged, [&](const Row &entry, const QString &why) {
                say(QStringLiteral("Eintrag \"%1\" übergangen: %2.")
                        .arg(entry.key, trimmedMessage(why)));
            });
        } catch (const std::exception &error) {
            fail(messageOf(error) + QStringLiteral("; es wurde nichts geändert."));
            return kTableFault;
        }
        tableReplaced();
        table.close();
    }

    // What goes to the phone is what the table now holds, row for row as an upload sends it.
    QList<Row> sent;
    QList<QByteArray> records;
    try {
        table.openForReading(QStringLiteral("velkaro gleicht ab"));
        sent = ListComparison::tableRows(table, kind);
        records = ExchangeTable::recordLines(kind, table);
        table.close();
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet."));
        return kTableFault;
    }
    // Added to the message when the upload cannot be prepared, so that the user learns the table
    // has already changed. Empty when it was left alone.
    const QString tableDone =
        tableChanges ? QStringLiteral("die Tabelle ist abgeglichen") : QString();
    if (ListComparison::compare(kind, sent, phone).same()) {
        if (const int code = writeProtocol(protocol, trace.trace()))
            return code;
        // The phone's list can stand for both sides here, as the comparison has just found them
        // the same.
        keepAncestor(table, phone);
        say(QStringLiteral("Abgeglichen: Telefon und Tabelle stimmen überein, %1 %2; ins "
                           "Telefon wurde nichts gesendet.")
                .arg(sent.size())
                .arg(ComparisonReport::entryWord(sent.size())));
        return kDone;
    }

    // Optional, so that the mark can be built inside the try and still live until sendUpload calls
    // place(). If building it throws, nothing has been sent yet.
    std::optional<UploadMark> mark;
    try {
        mark.emplace(ancestorFile, sent, uint8_t(table.languageDriver()));
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet") +
             (tableDone.isEmpty() ? QString() : QStringLiteral(", ") + tableDone) +
             QLatin1Char('.'));
        return kTableFault;
    }
    if (const int code = sendUpload(exchange, records, which, [&] { mark->place(); })) {
        writeProtocol(protocol, trace.trace());
        return code;
    }
    const PhoneExchange::Outcome checked = runSession(exchange, which);
    const QString unchecked = QStringLiteral("die Liste ist hochgeladen, aber nicht geprüft");
    // The list is on the phone by now, so this exit and the one for a failed reading use the text
    // for an unverified upload in place of nothingDone().
    if (SignalGuard::caught())
        return interrupted(unchecked);
    if (const int code = writeProtocol(protocol, trace.trace()))
        return code;
    if (checked != PhoneExchange::Outcome::Complete)
        return exchangeFault(checked, session, unchecked);
    if (session.receivedBytes() == 0)
        return adapterSilent();
    // What was read back is kept, not what was sent, so that the next sync starts from what the
    // phone really returned. The exits above skip this, because they have no complete list to
    // keep.
    keepAncestor(table, session.entries());
    say(QStringLiteral("%1 %2 aus \"%3\" hochgeladen.")
            .arg(records.size())
            .arg(unitOf(which), native(table.filePath())));
    return report(ListComparison::compare(kind, sent, session.entries()),
                  ComparisonReport::Purpose::ReadBack);
}
