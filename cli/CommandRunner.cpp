#include "CommandRunner.h"

#include "ExportFile.h"
#include "HelpText.h"
#include "PortHolder.h"
#include "ProgressLine.h"
#include "ProtocolFile.h"
#include "SignalGuard.h"
#include "UploadQuestion.h"

#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "contacts/ContactExport.h"
#include "contacts/ContactImport.h"
#include "exchange/AdapterPort.h"
#include "exchange/ExchangeTable.h"
#include "exchange/PhoneExchange.h"
#include "link/AdapterProtocol.h"
#include "link/ComDrv32.h"
#include "link/DownloadSession.h"
#include "link/ReceiveStream.h"
#include "settings/BackupSetting.h"
#include "settings/CountrySetting.h"
#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"
#include "settings/VersionRecord.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"
#include "storage/SettingCatalogue.h"
#include "storage/SystemFault.h"
#include "storage/TableFolderLock.h"
#include "storage/TableTemporaries.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace {

void writeText(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
    std::fflush(stream);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

QString trimmedMessage(QString text)
{
    // The storage messages end in a full stop; the caller's line adds its own.
    while (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

QString messageOf(const std::exception &error)
{
    return trimmedMessage(QString::fromUtf8(error.what()));
}

AdapterProtocol::Kind kindOf(CommandLine::Table table)
{
    return table == CommandLine::Table::Configuration ? AdapterProtocol::Kind::Configuration
                                                      : AdapterProtocol::Kind::NameList;
}

QString unitOf(CommandLine::Table table)
{
    return ExchangeTable::unit(kindOf(table));
}

// A folder given by a name that is not valid UTF-8 cannot pass through a QString; it is named
// through an open descriptor, /proc/self/fd/<n>, as the folder beside the program is. Messages
// show the name as it decodes.
struct FolderAlias
{
    QString alias;
    QString shown;
};
FolderAlias g_folderAlias;

QString folderArgument(const QByteArray &bytes)
{
    const QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes)
        return decoded;
    // Held open for the whole run: the alias lives as long as the descriptor.
    const int fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return decoded;
    g_folderAlias = {QStringLiteral("/proc/self/fd/%1").arg(fd), decoded};
    return g_folderAlias.alias;
}

QString shownPaths(QString text)
{
    const QString &alias = g_folderAlias.alias;
    // Followed by a separator or at the end, so "/fd/1" never matches "/fd/12".
    for (qsizetype at = alias.isEmpty() ? -1 : text.indexOf(alias); at >= 0;
         at = text.indexOf(alias, at)) {
        const qsizetype end = at + alias.size();
        if (end < text.size() && text.at(end).isDigit()) {
            at = end;
            continue;
        }
        text.replace(at, alias.size(), g_folderAlias.shown);
        at += g_folderAlias.shown.size();
    }
    return ProgramDir::forDisplay(text);
}

QStringList argumentsOf(int argc, char *argv[])
{
    static const QByteArray kFolderOption = "--verzeichnis";
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == kFolderOption && i + 1 < argc) {
            arguments << QString::fromLatin1(argument) << folderArgument(QByteArray(argv[++i]));
        } else if (argument.startsWith(kFolderOption + '=')) {
            arguments << QString::fromLatin1(kFolderOption + '=') +
                             folderArgument(argument.mid(kFolderOption.size() + 1));
        } else {
            arguments.append(QString::fromLocal8Bit(argument));
        }
    }
    return arguments;
}
} // namespace

QString CommandRunner::versionText()
{
    const VersionRecord record =
        VersionRecord::fromProgramFile(QCoreApplication::applicationFilePath());
    const QString block = QStringLiteral("\\StringFileInfo\\040704E4\\");
    QString name =
        record.text(QString(block + QStringLiteral("OriginalFilename"))).value_or(QString());
    if (name.isEmpty())
        name = QStringLiteral("velkaro");
    const std::optional<QString> version =
        record.text(QString(block + QStringLiteral("FileVersion")));
    if (!version || version->isEmpty())
        return name + QStringLiteral(" (ohne Versionsangabe)\n");
    QString text = name + QLatin1Char(' ') + *version;
    if (const auto stand = record.text(QString(block + QStringLiteral("Stand")));
        stand && !stand->isEmpty())
        text += QStringLiteral(" (Stand %1)").arg(*stand);
    return text + QLatin1Char('\n');
}

bool CommandRunner::wanted(int argc, char *argv[])
{
    return !CommandLine::startsWindows(argumentsOf(argc, argv));
}

int CommandRunner::main(int argc, char *argv[])
{
    const QStringList arguments = argumentsOf(argc, argv);
    QString error;
    const std::optional<CommandLine> parsed = CommandLine::parse(arguments, &error);
    if (!parsed) {
        writeText(stderr, QStringLiteral("velkaro: %1\n").arg(error) + HelpText::usageHint());
        return kUsage;
    }
    if (parsed->command == CommandLine::Command::Help) {
        writeText(stdout, HelpText::plainText());
        return kDone;
    }
    QCoreApplication app(argc, argv);
    if (parsed->command == CommandLine::Command::Version) {
        writeText(stdout, versionText());
        return kDone;
    }
    SignalGuard::install();
    return CommandRunner(*parsed).run();
}

CommandRunner::CommandRunner(CommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

int CommandRunner::run()
{
    SignalGuard::setNothingDone(nothingDone());
    const int code = runCommand();
    // The copy taken before a change joins the history only with the change; a command that a
    // signal stopped leaves the history as it found it.
    if (!m_backupTable.isEmpty()) {
        BackupHistory history(m_backupTable);
        if (code >= SignalGuard::exitCode(1)) {
            if (m_backupMade)
                QFile::remove(m_backupCopy);
        } else {
            history.prune(keep(),
                          m_backupCopy.isEmpty() ? QStringList() : QStringList{m_backupCopy});
        }
    }
    return code;
}

QString CommandRunner::nothingDone() const
{
    switch (m_commandLine.command) {
    case CommandLine::Command::Download:
        return QStringLiteral("es wurde nichts heruntergeladen");
    case CommandLine::Command::Upload:
        return QStringLiteral("es wurde nichts gesendet");
    case CommandLine::Command::Restore:
        return QStringLiteral("es wurde nichts wiederhergestellt");
    case CommandLine::Command::Compare:
        return QStringLiteral("es wurde nichts verglichen");
    case CommandLine::Command::Import:
        return QStringLiteral("es wurde nichts importiert");
    case CommandLine::Command::Export:
        return QStringLiteral("es wurde nichts exportiert");
    case CommandLine::Command::ListBackups:
    case CommandLine::Command::Help:
    case CommandLine::Command::Version:
        break;
    }
    return QStringLiteral("es wurde nichts geändert");
}

int CommandRunner::interrupted(const QString &what)
{
    const int signal = SignalGuard::caught();
    fail(QStringLiteral("durch %1 abgebrochen; %2.").arg(SignalGuard::name(signal), what));
    return SignalGuard::exitCode(signal);
}

int CommandRunner::runCommand()
{
    switch (m_commandLine.command) {
    case CommandLine::Command::Download:
        return download();
    case CommandLine::Command::Upload:
        return upload();
    case CommandLine::Command::ListBackups:
        return listBackups();
    case CommandLine::Command::Restore:
        return restore();
    case CommandLine::Command::Import:
        return importContacts();
    case CommandLine::Command::Export:
        return exportContacts();
    case CommandLine::Command::Help:
        writeText(stdout, HelpText::plainText());
        return kDone;
    case CommandLine::Command::Version:
        writeText(stdout, versionText());
        return kDone;
    case CommandLine::Command::Compare:
        return compare();
    }
    return kUsage;
}

void CommandRunner::fail(const QString &message) const
{
    m_progress.finish();
    writeText(stderr, QStringLiteral("velkaro: ") + shownPaths(message) + QLatin1Char('\n'));
}

void CommandRunner::say(const QString &message) const
{
    m_progress.finish();
    writeText(stderr, shownPaths(message) + QLatin1Char('\n'));
}

QString CommandRunner::directory() const
{
    if (!m_commandLine.directory.isEmpty())
        return QDir(m_commandLine.directory).absolutePath();
    return ProgramDir::path();
}

QString CommandRunner::tablePath(CommandLine::Table table) const
{
    return ExchangeTable::tablePath(directory(), kindOf(table));
}

int CommandRunner::keep() const
{
    return m_commandLine.keep ? *m_commandLine.keep : BackupSetting::read();
}

QString CommandRunner::devicePath() const
{
    if (!m_commandLine.device.isEmpty())
        return m_commandLine.device;
    const int port = m_commandLine.port ? *m_commandLine.port : PortSetting::read();
    return TCommPortDriver::resolveDevice(port, ProgramDir::path());
}

QString CommandRunner::portName() const
{
    if (!m_commandLine.device.isEmpty())
        return native(m_commandLine.device);
    const int port = m_commandLine.port ? *m_commandLine.port : PortSetting::read();
    return QStringLiteral("COM%1 (%2)").arg(port).arg(native(devicePath()));
}

int CommandRunner::lockFolder(TableFolderLock &lock, TableFolderLock::Mode mode)
{
    const QString dir = native(lock.directory());
    // Alone in the folder: whatever a killed run left half-written there can go.
    auto locked = [&] {
        if (mode == TableFolderLock::Mode::Exclusive)
            TableTemporaries::removeLeftovers(lock.directory());
        ExportFile::removeLeftovers(lock.directory());
        return kDone;
    };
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
    if (lock.lock(mode, true) == TableFolderLock::Result::Locked)
        return locked();
    fail(QStringLiteral("Der Ordner \"%1\" kann nicht geöffnet werden: %2.")
             .arg(dir, lock.failureText()));
    return kTableFault;
}

int CommandRunner::openPort(AdapterPort &port)
{
    switch (port.open(devicePath())) {
    case AdapterPort::OpenResult::Open:
        return kDone;
    case AdapterPort::OpenResult::Held:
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

int CommandRunner::protocolFault(const ProtocolFile &protocol)
{
    fail(QStringLiteral("Die Protokolldatei \"%1\" kann nicht geschrieben werden: %2.")
             .arg(native(m_commandLine.protocolFile), protocol.error()));
    return kTableFault;
}

int CommandRunner::openProtocol(ProtocolFile &protocol)
{
    return protocol.open(m_commandLine.protocolFile) ? kDone : protocolFault(protocol);
}

int CommandRunner::writeProtocol(ProtocolFile &protocol, const RxTrace &trace)
{
    return protocol.write(trace) ? kDone : protocolFault(protocol);
}

int CommandRunner::requireTable(const ListTable &table, const QString &notDone)
{
    if (QFileInfo::exists(table.filePath()))
        return kDone;
    fail(QStringLiteral("Die Tabelle \"%1\" fehlt; es wurde nichts %2.")
             .arg(native(table.filePath()), notDone));
    return kTableFault;
}

int CommandRunner::saveBackup(const QString &path, QString *copy)
{
    try {
        *copy = BackupHistory(path).saveCopy(&m_backupMade);
        m_backupTable = path;
        m_backupCopy = *copy;
    } catch (const std::exception &error) {
        fail(messageOf(error) + QStringLiteral("; es wurde nichts gesendet."));
        return kTableFault;
    }
    return kDone;
}

int CommandRunner::download()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    if (const int code = lockFolder(folderLock))
        return code;
    ProtocolFile protocol;
    if (const int code = openProtocol(protocol))
        return code;
    AdapterPort port;
    if (const int code = openPort(port))
        return code;

    const SignalGuard::Hold hold;
    ListTable table(ExchangeTable::tableName(kindOf(which)));
    ExchangeTable::setUpFields(table, kindOf(which));
    table.setDirectory(directory());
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

int CommandRunner::upload()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    if (const int code = lockFolder(folderLock))
        return code;
    ProtocolFile protocol;
    if (const int code = openProtocol(protocol))
        return code;

    ListTable table(ExchangeTable::tableName(kindOf(which)));
    ExchangeTable::setUpFields(table, kindOf(which));
    table.setDirectory(directory());
    // An upload replaces the phone's whole list: a table that is not there must not empty it.
    if (const int code = requireTable(table, QStringLiteral("gesendet")))
        return code;
    QList<QByteArray> records;
    QList<DownloadSession::Entry> rows;
    QList<UploadCheck::Finding> findings;
    try {
        table.openOrCreate();
        records = ExchangeTable::recordLines(kind, table);
        if (m_commandLine.check)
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

    ReceiveStream stream(AdapterProtocol::replyPrefix(kind), table.codec().toScreen);
    QObject::connect(&port, &AdapterPort::received, &port,
                     [&](const QByteArray &data) { stream.receive(data); });

    PhoneExchange phone(port, kind, table.codec());
    if (const int code = sendUpload(phone, records, which))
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
    if (!m_commandLine.check)
        return kDone;
    if (session.receivedBytes() == 0)
        return adapterSilent();
    return report(ListComparison::compare(kind, rows, session.entries()),
                  ComparisonReport::Purpose::ReadBack);
}

PhoneExchange::Outcome CommandRunner::runSession(PhoneExchange &phone, CommandLine::Table which)
{
    phone.setStopCheck([] { return SignalGuard::caught() != 0; });
    QObject::connect(&SignalGuard::install(), &SignalGuard::interrupted, &phone,
                     &PhoneExchange::stop, Qt::UniqueConnection);
    const PhoneExchange::Outcome outcome =
        phone.download(m_commandLine.quietSeconds * 1000, [&](const DownloadSession &session) {
            m_progress.show(ProgressLine::receiveText(
                session.entryCount(), unitOf(which), session.receivedBytes(),
                int(session.quietElapsedMs() / 1000), m_commandLine.quietSeconds));
        });
    m_progress.finish();
    return outcome;
}

int CommandRunner::exchangeFault(PhoneExchange::Outcome exchange, const DownloadSession &session,
                                 const QString &outcome)
{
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

int CommandRunner::sendUpload(PhoneExchange &phone, const QList<QByteArray> &records,
                              CommandLine::Table which)
{
    phone.setStopCheck([] { return SignalGuard::caught() != 0; });
    QObject::connect(&SignalGuard::install(), &SignalGuard::interrupted, &phone,
                     &PhoneExchange::stop, Qt::UniqueConnection);
    const PhoneExchange::Outcome outcome =
        phone.upload(records, [&](const PhoneExchange::Transfer &transfer) {
            m_progress.show(ProgressLine::transferText(transfer.rows, transfer.rowsTotal,
                                                       unitOf(which), transfer.bytes,
                                                       transfer.bytesTotal));
        });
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
    return interrupted(QStringLiteral("nach %1 von %2 Bytes; das Telefon hat die Liste "
                                      "möglicherweise nur zum Teil")
                           .arg(phone.queuedBytes())
                           .arg(phone.totalBytes()));
}

int CommandRunner::adapterSilent()
{
    fail(QStringLiteral("%1: der Adapter hat nach der Anfrage %2 s lang nichts gesendet.")
             .arg(portName())
             .arg(m_commandLine.quietSeconds));
    return kAdapterSilent;
}

int CommandRunner::report(const ListComparison::Result &result, ComparisonReport::Purpose purpose)
{
    writeText(stdout, ComparisonReport::plainText(result, purpose));
    return result.same() ? kDone : kDiffers;
}

int CommandRunner::compare()
{
    const CommandLine::Table which = m_commandLine.table;
    const AdapterProtocol::Kind kind = kindOf(which);
    TableFolderLock folderLock(directory());
    // Only reads: it runs beside an open window, as an export does.
    if (const int code = lockFolder(folderLock, TableFolderLock::Mode::Shared))
        return code;
    ProtocolFile protocol;
    if (const int code = openProtocol(protocol))
        return code;

    // Only read: the table, its .BAK and the history stay as they are.
    ListTable table(ExchangeTable::tableName(kindOf(which)));
    ExchangeTable::setUpFields(table, kindOf(which));
    table.setDirectory(directory());
    if (const int code = requireTable(table, QStringLiteral("verglichen")))
        return code;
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
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    if (exchange != PhoneExchange::Outcome::Complete) {
        writeProtocol(protocol, session.trace());
        return exchangeFault(exchange, session, QStringLiteral("es wurde nichts verglichen"));
    }
    if (const int code = writeProtocol(protocol, session.trace()))
        return code;
    if (session.receivedBytes() == 0)
        return adapterSilent();
    return report(ListComparison::compare(kind, rows, session.entries()),
                  ComparisonReport::Purpose::Compare);
}

int CommandRunner::importContacts()
{
    const bool dryRun = m_commandLine.dryRun;
    const QString file = native(m_commandLine.contactFile);
    const QString nothing = QStringLiteral("; es wurde nichts importiert.");
    TableFolderLock folderLock(directory());
    // A dry run only reads, so it may run beside an open window.
    if (const int code = lockFolder(folderLock, dryRun ? TableFolderLock::Mode::Shared
                                                       : TableFolderLock::Mode::Exclusive))
        return code;

    ListTable table(ExchangeTable::tableName(AdapterProtocol::Kind::NameList));
    ExchangeTable::setUpFields(table, AdapterProtocol::Kind::NameList);
    const QString target = tablePath(CommandLine::Table::Names);
    // A missing table is planned against an empty one in a scratch folder and made only when
    // rows are stored: an import that stops early must not leave an empty list for an upload.
    // The scratch folder lies beside the tables, so that the finished table moves in with one
    // rename; a dry run changes nothing there and may not be allowed to.
    const QFileInfo targetInfo(target);
    const bool exists = targetInfo.exists() || targetInfo.isSymLink();
    std::unique_ptr<QTemporaryDir> scratch;
    try {
        if (exists) {
            table.setDirectory(directory());
            if (dryRun)
                table.openForReading(QStringLiteral("Probelauf"));
            else
                table.openOrCreate();
        } else {
            errno = 0;
            scratch = std::make_unique<QTemporaryDir>(dryRun ? QDir::tempPath() +
                                                                   QStringLiteral("/velkaro-XXXXXX")
                                                             : target + QStringLiteral(".XXXXXX"));
            if (!scratch->isValid())
                throw std::runtime_error(
                    QStringLiteral("Ein temporärer Ordner kann nicht angelegt werden: %1")
                        .arg(errno != 0 ? SystemFault::text(errno) : scratch->errorString())
                        .toStdString());
            table.setDirectory(scratch->path());
            table.openOrCreate();
        }
    } catch (const std::exception &error) {
        fail(messageOf(error) + nothing);
        return kTableFault;
    }

    ImportPlan plan;
    try {
        plan = ContactImport::planFile(m_commandLine.contactFile, *m_commandLine.format, table,
                                       CountrySetting::read());
    } catch (const std::exception &error) {
        fail(messageOf(error) + nothing);
        return kTableFault;
    }
    writeText(stdout, plan.summaryText());
    // Not one entry: not an address book in this format (a CSV file read as vCard, say).
    if (plan.entries.isEmpty()) {
        fail(QStringLiteral("In \"%1\" steht keine Rufnummer im Format %2")
                 .arg(file, contactFormatTitle(*m_commandLine.format)) +
             nothing);
        return kTableFault;
    }
    if (dryRun) {
        say(QStringLiteral("Probelauf: es wurde nichts gespeichert."));
        return kDone;
    }
    if (plan.addedCount() == 0) {
        say(QStringLiteral("Nichts hinzuzufügen; die Namensliste bleibt, wie sie ist."));
        return kDone;
    }

    // The history exists so that a change can be undone; an import is one.
    const SignalGuard::Hold hold;
    QString copy;
    try {
        copy = BackupHistory(target).saveCopy(&m_backupMade);
        m_backupTable = target;
        m_backupCopy = copy;
    } catch (const std::exception &error) {
        fail(messageOf(error) + nothing);
        return kTableFault;
    }
    // The last moment at which a signal leaves everything as it was; the step below is one
    // rename, after which the import is done.
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    try {
        ContactImport::apply(plan, table);
        table.close();
        if (!exists) {
            const QByteArray made =
                QFile::encodeName(scratch->filePath(QFileInfo(target).fileName()));
            if (::rename(made.constData(), QFile::encodeName(target).constData()) != 0)
                throw std::runtime_error(SystemFault::text(errno).toStdString());
        }
    } catch (const std::exception &error) {
        table.close();
        fail(QStringLiteral("Die Tabelle \"%1\" kann nicht geschrieben werden: %2")
                 .arg(native(target), messageOf(error)) +
             nothing);
        return kTableFault;
    }
    QString summary = QStringLiteral("%1 Namen importiert nach \"%2\"")
                          .arg(plan.addedCount())
                          .arg(native(target));
    if (!copy.isEmpty())
        summary +=
            QStringLiteral("; die vorige Tabelle ist gesichert als \"%1\"").arg(native(copy));
    say(summary + QLatin1Char('.'));
    return kDone;
}

int CommandRunner::exportContacts()
{
    const CommandLine::Table which = m_commandLine.table;
    const bool toOutput = m_commandLine.contactFile == QLatin1String("-");
    const QString file = toOutput ? m_commandLine.contactFile
                                  : QFileInfo(m_commandLine.contactFile).absoluteFilePath();
    const QString shown = toOutput ? QStringLiteral("(Standardausgabe)") : native(file);
    TableFolderLock folderLock(directory());
    // An export only reads: it runs beside an open window, so a nightly script need not wait.
    if (const int code = lockFolder(folderLock, TableFolderLock::Mode::Shared))
        return code;

    ListTable table(ExchangeTable::tableName(kindOf(which)));
    ExchangeTable::setUpFields(table, kindOf(which));
    table.setDirectory(directory());
    // Written over a table, an export would destroy the very list it is meant to keep.
    for (const CommandLine::Table t :
         {CommandLine::Table::Names, CommandLine::Table::Configuration}) {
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
    if (!toOutput)
        ExportFile::removeLeftovers(QFileInfo(file).absolutePath());
    // The new file takes the target's name in one rename; until then a signal leaves it as it was.
    const SignalGuard::Hold hold;
    try {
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

int CommandRunner::listBackups()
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
    if (count == 0) {
        const QString folder = BackupHistory(tablePath(CommandLine::Table::Names)).folder();
        say(QStringLiteral("Keine Sicherungen in \"%1\".").arg(native(folder)));
        return kDone;
    }
    writeText(stdout, out);
    return kDone;
}

int CommandRunner::restore()
{
    QString path = m_commandLine.restoreFile;
    const QString fileName = QFileInfo(path).fileName();
    // A bare name is one of the copies in the history.
    if (!path.contains(QLatin1Char('/')))
        path =
            BackupHistory(tablePath(CommandLine::Table::Names)).folder() + QLatin1Char('/') + path;
    const QString name = BackupHistory::tableNameOf(fileName);
    if (name.isEmpty()) {
        fail(QStringLiteral("\"%1\" ist keine Sicherung: der Name muss namen-JJJJMMTT-hhmmss.DBF "
                            "oder Konfig-JJJJMMTT-hhmmss.DBF lauten.")
                 .arg(native(path)));
        return kTableFault;
    }
    if (!QFileInfo(path).isFile()) {
        fail(QStringLiteral("Die Sicherung \"%1\" fehlt.").arg(native(path)));
        return kTableFault;
    }
    TableFolderLock folderLock(directory());
    if (const int code = lockFolder(folderLock))
        return code;
    const QString target = directory() + QLatin1Char('/') + name + QStringLiteral(".DBF");
    BackupHistory history(target);
    // The restore below is one rename of a whole file; a signal before it changes nothing.
    const SignalGuard::Hold hold;
    if (SignalGuard::caught())
        return interrupted(nothingDone());
    try {
        history.restore(path, keep());
    } catch (const std::exception &error) {
        fail(messageOf(error) + QLatin1Char('.'));
        return kTableFault;
    }
    say(QStringLiteral("\"%1\" ist wiederhergestellt aus \"%2\".")
            .arg(native(target), native(path)));
    return kDone;
}
