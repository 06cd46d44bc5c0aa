/*
 * Puts a backup copy back in place of its table. Which table that is follows from the copy's file
 * name alone, so the name is checked first, then the file, and only then is the folder locked. The
 * Hold set after that keeps a signal from ending the run in the middle of the restore.
 */
#include "RestoreCommand.h"

#include "SignalGuard.h"

#include "storage/BackupHistory.h"

#include <QFileInfo>

RestoreCommand::RestoreCommand(CommandLine commandLine)
    : Command(std::move(commandLine), QStringLiteral("es wurde nichts wiederhergestellt"))
{}

int RestoreCommand::run()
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
    // A signal since the Hold was set has only been noted, so it is asked for here. One that comes
    // later is not looked at again: the restore runs to its end and reports its own result.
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
