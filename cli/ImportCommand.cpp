#include "ImportCommand.h"

#include "SignalGuard.h"

#include "contacts/ContactImport.h"
#include "exchange/ExchangeTable.h"
#include "settings/CountrySetting.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"
#include "storage/SystemFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>

ImportCommand::ImportCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts importiert"))
{}

int ImportCommand::run()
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
    if (const int code = saveBackup(target, &copy, nothing))
        return code;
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
