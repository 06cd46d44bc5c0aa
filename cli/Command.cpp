/*
 * Supplies the steps the commands share: locking the table folder, opening protocol and port,
 * saving a backup, running a download or upload, and turning failures into a message and an exit
 * code. A step that returns int gives kDone to go on; with another value the user has already been
 * told, and the caller only has to end with that code. begin() takes the lock before it touches
 * the protocol or the table. What saveBackup() records is used by settleBackup() once the exit
 * code is known. Messages go to standard error, the comparison report to standard output.
 */
#include "Command.h"

#include "ExportFile.h"
#include "FolderAlias.h"
#include "PortHolder.h"
#include "ProtocolFile.h"
#include "SignalGuard.h"

#include "exchange/AdapterPort.h"
#include "exchange/ExchangeTable.h"
#include "link/ComDrv32.h"
#include "link/DownloadSession.h"
#include "settings/BackupSetting.h"
#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"
#include "storage/TableTemporaries.h"
#include "sync/SyncAncestor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The folder is read from m_commandLine because the parameter has been moved from by then, which
// relies on m_commandLine being declared ahead of m_directory. A relative folder is made absolute
// once, here, so a later change of the working directory does not move it.
Command::Command(CommandLine commandLine, QString nothingDone)
    : m_commandLine(std::move(commandLine)), m_nothingDone(std::move(nothingDone)),
      m_directory(m_commandLine.directory.isEmpty() ? ProgramDir::path()
                                                    : QDir(m_commandLine.directory).absolutePath())
{}

Command::~Command() = default;

// Takes the exit code the command ends with. Until saveBackup() has succeeded, m_backupTable is
// empty and nothing happens here.
void Command::settleBackup(int code)
{
    // The copy taken before a change joins the history only with the change; a command that a
    // signal stopped leaves the history as it found it.
    if (!m_backupTable.isEmpty()) {
        BackupHistory history(m_backupTable);
        // Codes from exitCode(1) upwards count as an end by signal. The copy is then removed only
        // if this run made it and the table has not been replaced: a copy that was there before
        // belongs to the history, and after a replacement the copy is the way back to the old
        // rows.
        if (code >= SignalGuard::exitCode(1)) {
            if (m_backupMade && !m_tableReplaced)
                QFile::remove(m_backupCopy);
        } else {
            // Reached on other endings too, failures included, not just on success. If saveCopy()
            // gave back an empty path, the list stays empty instead of holding an empty name.
            history.prune(keep(),
                          m_backupCopy.isEmpty() ? QStringList() : QStringList{m_backupCopy});
        }
    }
}

// A failure is only mentioned and does not reach the exit code: the exchange itself is done, and
// just the state for the next one is lost.
void Command::keepAncestor(const ListTable &table, const QList<ListComparison::Row> &phone) const
{
    try {
        SyncAncestor(table.filePath()).keep(phone, uint8_t(table.languageDriver()));
    } catch (const std::exception &error) {
        say(QStringLiteral("Der Stand für den nächsten Abgleich kann nicht gespeichert werden: %1.")
                .arg(messageOf(error)));
    }
}

void Command::writeText(FILE *stream, const QString &text)
{
    // The text goes out as UTF-8 whatever the locale. The flush after each text keeps standard
    // output and standard error in the order they were written when both end up in one place.
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString Command::native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Drops all full stops at the end, since callers put the text inside a sentence with its own
// punctuation: "Datei fehlt.." becomes "Datei fehlt".
QString Command::trimmedMessage(QString text)
{
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString Command::messageOf(const std::exception &error)
{
    return trimmedMessage(QString::fromUtf8(error.what()));
}

// Both also yields NameList. A command that works on both tables has to ask for each one
// separately, as the backup listing does.
AdapterProtocol::Kind Command::kindOf(CommandLine::Table table)
{
    return table == CommandLine::Table::Configuration ? AdapterProtocol::Kind::Configuration
                                                      : AdapterProtocol::Kind::NameList;
}

QString Command::unitOf(CommandLine::Table table)
{
    return ExchangeTable::unit(kindOf(table));
}

int Command::interrupted(const QString &what)
{
    // Read once, so that the message and the exit code speak of the same signal even if another
    // one arrives in between. The text passed in ends the sentence and comes without a full stop.
    const int signal = SignalGuard::caught();
    fail(QStringLiteral("durch %1 abgebrochen; %2.").arg(SignalGuard::name(signal), what));
    return SignalGuard::exitCode(signal);
}

void Command::fail(const QString &message) const
{
    // The progress display is finished first, so that the message does not run into it. Only the
    // text is written here; the exit code is up to the caller.
    m_progress.finish();
    writeText(stderr,
              QStringLiteral("velkaro: ") + FolderAlias::shown(message) + QLatin1Char('\n'));
}

void Command::say(const QString &message) const
{
    m_progress.finish();
    writeText(stderr, FolderAlias::shown(message) + QLatin1Char('\n'));
}

QString Command::directory() const
{
    return m_directory;
}

QString Command::tablePath(CommandLine::Table table) const
{
    return ExchangeTable::tablePath(directory(), kindOf(table));
}

int Command::keep() const
{
    // The option wins whenever it was given, even with the value 0, because its presence is tested
    // and not its number.
    return m_commandLine.keep ? *m_commandLine.keep : BackupSetting::read();
}

// A device given by path wins over a port number, and a given number over the saved setting.
// Numbers are resolved against the program's folder, not the table folder, so choosing other
// tables does not change the port.
QString Command::devicePath() const
{
    if (!m_commandLine.device.isEmpty())
        return m_commandLine.device;
    const int port = m_commandLine.port ? *m_commandLine.port : PortSetting::read();
    return TCommPortDriver::resolveDevice(port, ProgramDir::path());
}

// Must follow the same precedence as devicePath(), or messages would name a port other than the
// one opened. A number is shown with its device, as in "COM2 (/dev/ttyS1)".
QString Command::portName() const
{
    if (!m_commandLine.device.isEmpty())
        return native(m_commandLine.device);
    const int port = m_commandLine.port ? *m_commandLine.port : PortSetting::read();
    return QStringLiteral("COM%1 (%2)").arg(port).arg(native(devicePath()));
}

int Command::begin(TableFolderLock &lock, TableFolderLock::Mode mode, ProtocolFile &protocol,
                   ListTable &table)
{
    // The lock comes first, so a run that is turned away has not opened the protocol file. The
    // table only gets its fields and folder here; opening it is left to the command.
    if (const int code = lockFolder(lock, mode))
        return code;
    if (const int code = openProtocol(protocol))
        return code;
    ExchangeTable::setUpFields(table, kindOf(m_commandLine.table));
    table.setDirectory(directory());
    return kDone;
}

QString Command::tableName() const
{
    return ExchangeTable::tableName(kindOf(m_commandLine.table));
}

void Command::watchSignals(PhoneExchange &phone)
{
    // The stop check also sees a signal caught before the connection below was made.
    // UniqueConnection keeps a command that downloads and then uploads with the same object from
    // being connected twice.
    phone.setStopCheck([] { return SignalGuard::caught() != 0; });
    QObject::connect(&SignalGuard::install(), &SignalGuard::interrupted, &phone,
                     &PhoneExchange::stop, Qt::UniqueConnection);
}

int Command::lockFolder(TableFolderLock &lock, TableFolderLock::Mode mode)
{
    const QString dir = native(lock.directory());
    // Alone in the folder: whatever a killed run left half-written there can go.
    auto locked = [&] {
        // In shared mode others may hold the folder as well, so the tables' temporary files stay.
        // Leftovers of exports are cleared in either mode.
        if (mode == TableFolderLock::Mode::Exclusive)
            TableTemporaries::removeLeftovers(lock.directory());
        ExportFile::removeLeftovers(lock.directory());
        return kDone;
    };
    // The first try does not wait, so the user can be told why nothing happens before the second
    // one blocks.
    switch (lock.lock(mode, false)) {
    case TableFolderLock::Result::Locked:
        return locked();
    case TableFolderLock::Result::Failed:
        fail(QStringLiteral("Der Ordner \"%1\" kann nicht geöffnet werden: %2.")
                 .arg(dir, lock.failureText()));
        return kTableFault;
    case TableFolderLock::Result::Busy:
        break;
    }
    if (m_commandLine.noWait) {
        fail(QStringLiteral("Die Tabellen in \"%1\" sind gerade in Benutzung (ein anderes Velkaro "
                            "oder ein offenes Fenster).")
                 .arg(dir));
        return kPortUnavailable;
    }
    say(QStringLiteral("Die Tabellen in \"%1\" sind gerade in Benutzung; velkaro wartet.")
            .arg(dir));
    // A wait that ends without the lock is reported as a fault of the folder, not as a busy one.
    if (lock.lock(mode, true) == TableFolderLock::Result::Locked)
        return locked();
    fail(QStringLiteral("Der Ordner \"%1\" kann nicht geöffnet werden: %2.")
             .arg(dir, lock.failureText()));
    return kTableFault;
}

int Command::openPort(AdapterPort &port)
{
    switch (port.open(devicePath())) {
    case AdapterPort::OpenResult::Open:
        return kDone;
    case AdapterPort::OpenResult::Held:
        // The holder only decides the wording; the exit code is the same in each case. If it is
        // unknown, the port's own failure text is used.
        switch (PortHolder::of(devicePath())) {
        case PortHolder::Kind::Window:
            fail(QStringLiteral("%1 wird von einem geöffneten Velkaro-Fenster benutzt; es wurde "
                                "nichts gesendet.")
                     .arg(portName()));
            return kPortUnavailable;
        case PortHolder::Kind::Command:
            fail(QStringLiteral("%1 wird von einem anderen velkaro-Befehl benutzt; es wurde "
                                "nichts gesendet.")
                     .arg(portName()));
            return kPortUnavailable;
        case PortHolder::Kind::Unknown:
            break;
        }
        fail(QStringLiteral("%1 ist belegt: %2.").arg(portName(), port.failureText()));
        return kPortUnavailable;
    case AdapterPort::OpenResult::Failed:
        break;
    }
    fail(QStringLiteral("%1 kann nicht geöffnet werden: %2.").arg(portName(), port.failureText()));
    return kPortUnavailable;
}

int Command::protocolFault(const ProtocolFile &protocol)
{
    fail(QStringLiteral("Die Protokolldatei \"%1\" kann nicht geschrieben werden: %2.")
             .arg(native(m_commandLine.protocolFile), protocol.error()));
    return kTableFault;
}

int Command::openProtocol(ProtocolFile &protocol)
{
    return protocol.open(m_commandLine.protocolFile) ? kDone : protocolFault(protocol);
}

int Command::writeProtocol(ProtocolFile &protocol, const RxTrace &trace)
{
    return protocol.write(trace) ? kDone : protocolFault(protocol);
}

// The second text completes "es wurde nichts", so "gesendet" gives "es wurde nichts gesendet".
int Command::requireTable(const ListTable &table, const QString &notDone)
{
    if (QFileInfo::exists(table.filePath()))
        return kDone;
    fail(QStringLiteral("Die Tabelle \"%1\" fehlt; es wurde nichts %2.")
             .arg(native(table.filePath()), notDone));
    return kTableFault;
}

// The text in notDone is added straight after the message and has to bring its own separator.
int Command::saveBackup(const QString &path, QString *copy, const QString &notDone)
{
    try {
        *copy = BackupHistory(path).saveCopy(&m_backupMade);
        // Set only after the copy succeeded, so a failed backup leaves settleBackup() with nothing
        // to do. One table is remembered: another call replaces the record of the one before.
        m_backupTable = path;
        m_backupCopy = *copy;
    } catch (const std::exception &error) {
        fail(messageOf(error) + notDone);
        return kTableFault;
    }
    return kDone;
}

PhoneExchange::Outcome Command::runSession(PhoneExchange &phone, CommandLine::Table which)
{
    watchSignals(phone);
    // The quiet time is kept in seconds but download() takes milliseconds: 5 becomes 5000. The
    // elapsed time is cut to whole seconds for display, so 2900 ms shows as 2.
    const PhoneExchange::Outcome outcome =
        phone.download(m_commandLine.quietSeconds * 1000, [&](const DownloadSession &session) {
            m_progress.show(ProgressLine::receiveText(
                session.entryCount(), unitOf(which), session.receivedBytes(),
                int(session.quietElapsedMs() / 1000), m_commandLine.quietSeconds));
        });
    m_progress.finish();
    return outcome;
}

int Command::exchangeFault(PhoneExchange::Outcome exchange, const DownloadSession &session,
                           const QString &outcome)
{
    // Stopped gives kDone just like Complete, since a stop is no fault of the port. The caller has
    // to test for it and end through interrupted().
    switch (exchange) {
    case PhoneExchange::Outcome::Complete:
    case PhoneExchange::Outcome::Stopped:
        return kDone;
    case PhoneExchange::Outcome::NotTaken:
        fail(QStringLiteral("%1 hat die Anfrage nicht angenommen; %2.").arg(portName(), outcome));
        return kPortUnavailable;
    case PhoneExchange::Outcome::BrokenOff:
        fail(QStringLiteral("%1: die Übertragung ist nach %2 Bytes abgebrochen, die Verbindung "
                            "zum Adapter ist getrennt; %3.")
                 .arg(portName())
                 .arg(session.receivedBytes())
                 .arg(outcome));
        return kPortUnavailable;
    case PhoneExchange::Outcome::LineBusy:
        fail(QStringLiteral("%1: der Adapter sendet seit %2 s ohne Pause, die Anfrage wurde nicht "
                            "gesendet; %3.")
                 .arg(portName())
                 .arg(PhoneExchange::kSettleMaxMs / 1000)
                 .arg(outcome));
        return kPortUnavailable;
    }
    return kPortUnavailable;
}

int Command::sendUpload(PhoneExchange &phone, const QList<QByteArray> &records,
                        CommandLine::Table which, const std::function<void()> &beforeChange)
{
    watchSignals(phone);
    PhoneExchange::Outcome outcome = PhoneExchange::Outcome::Complete;
    // beforeChange runs inside upload(), so an exception it throws, for instance from preparing
    // the tables, also ends here.
    try {
        outcome = phone.upload(
            records,
            [&](const PhoneExchange::Transfer &transfer) {
                m_progress.show(ProgressLine::transferText(transfer.rows, transfer.rowsTotal,
                                                           unitOf(which), transfer.bytes,
                                                           transfer.bytesTotal));
            },
            beforeChange);
    } catch (const std::exception &error) {
        // Only "AT" went out, which asks for the adapter's attention and nothing more.
        fail(messageOf(error) + QStringLiteral("; am Telefon wurde nichts geändert."));
        return kTableFault;
    }
    switch (outcome) {
    case PhoneExchange::Outcome::Complete:
        m_progress.finish();
        return kDone;
    case PhoneExchange::Outcome::BrokenOff:
        fail(QStringLiteral("%1 hat nach %2 von %3 Bytes nichts mehr angenommen; das Telefon hat "
                            "die Liste nur zum Teil.")
                 .arg(portName())
                 .arg(phone.queuedBytes())
                 .arg(phone.totalBytes()));
        return kPortUnavailable;
    case PhoneExchange::Outcome::Stopped:
    case PhoneExchange::Outcome::NotTaken:
    case PhoneExchange::Outcome::LineBusy:
        break;
    }
    // Once a byte is on its way, the phone's old list is gone.
    if (phone.queuedBytes() == 0)
        return interrupted(nothingDone());
    // Queued bytes need not have reached the phone, so the message gives the count and leaves the
    // state of the list open.
    return interrupted(QStringLiteral("nach %1 von %2 Bytes; das Telefon hat die Liste "
                                      "möglicherweise nur zum Teil")
                           .arg(phone.queuedBytes())
                           .arg(phone.totalBytes()));
}

int Command::adapterSilent()
{
    // The seconds named are the configured quiet time, not a measured one.
    fail(QStringLiteral("%1: der Adapter hat nach der Anfrage %2 s lang nichts gesendet.")
             .arg(portName())
             .arg(m_commandLine.quietSeconds));
    return kAdapterSilent;
}

int Command::report(const ListComparison::Result &result, ComparisonReport::Purpose purpose)
{
    writeText(stdout, ComparisonReport::plainText(result, purpose));
    // A difference is a result and not a failure: it has its own exit code and writes nothing to
    // standard error.
    return result.same() ? kDone : kDiffers;
}
