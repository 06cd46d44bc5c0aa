/*
 * Takes a run without windows from the raw program arguments to its exit code. wanted() and main()
 * read the arguments through the same helper, so the choice between windows and console rests on
 * the list that is parsed later. main() answers faults, help and version itself; for the rest a
 * runner creates the matching Command, runs it and then has its backup settled.
 */
#include "CommandRunner.h"

#include "BackupsCommand.h"
#include "CompareCommand.h"
#include "DownloadCommand.h"
#include "ExportCommand.h"
#include "FolderAlias.h"
#include "HelpText.h"
#include "ImportCommand.h"
#include "RestoreCommand.h"
#include "SignalGuard.h"
#include "UploadCommand.h"

#include "settings/VersionRecord.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Leaves out argv[0], as startsWindows() and parse() expect. The folder's value goes to
// FolderAlias as raw bytes, before any decoding; the other arguments are decoded with the local
// encoding.
QStringList argumentsOf(int argc, char *argv[])
{
    static const QByteArray kFolderOption = "--verzeichnis";
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        // A "--verzeichnis" at the very end has no value to convert. It passes on as an ordinary
        // argument, and parse() reports the missing value.
        if (argument == kFolderOption && i + 1 < argc) {
            arguments << QString::fromLatin1(argument)
                      << FolderAlias::argument(QByteArray(argv[++i]));
        } else if (argument.startsWith(kFolderOption + '=')) {
            // The extra 1 skips the "=", so only the path is converted and the option is put back
            // in front of it.
            arguments << QString::fromLatin1(kFolderOption + '=') +
                             FolderAlias::argument(argument.mid(kFolderOption.size() + 1));
        } else {
            arguments.append(QString::fromLocal8Bit(argument));
        }
    }
    return arguments;
}
} // namespace

QString CommandRunner::versionText()
{
    // applicationFilePath() needs an existing QCoreApplication, which is why main() creates one
    // before it asks for this text.
    const VersionRecord record =
        VersionRecord::fromProgramFile(QCoreApplication::applicationFilePath());
    const QString block = QStringLiteral("\\StringFileInfo\\040704E4\\");
    QString name =
        record.text(QString(block + QStringLiteral("OriginalFilename"))).value_or(QString());
    // A missing and an empty name are treated alike.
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
        Command::writeText(stderr,
                           QStringLiteral("velkaro: %1\n").arg(error) + HelpText::usageHint());
        return Command::kUsage;
    }
    if (parsed->command == CommandLine::Command::Help) {
        Command::writeText(stdout, HelpText::plainText());
        return Command::kDone;
    }
    QCoreApplication app(argc, argv);
    if (parsed->command == CommandLine::Command::Version) {
        Command::writeText(stdout, versionText());
        return Command::kDone;
    }
    // Faults, help and version have returned by now, so signals are watched only for commands that
    // do work.
    SignalGuard::install();
    return CommandRunner(*parsed).run();
}

CommandRunner::CommandRunner(CommandLine commandLine) : m_commandLine(std::move(commandLine)) {}

// Null stands for help and version, which have no Command object; run() must check for it.
std::unique_ptr<Command> CommandRunner::command() const
{
    switch (m_commandLine.command) {
    case CommandLine::Command::Download:
        return std::make_unique<DownloadCommand>(m_commandLine);
    case CommandLine::Command::Upload:
        return std::make_unique<UploadCommand>(m_commandLine);
    case CommandLine::Command::ListBackups:
        return std::make_unique<BackupsCommand>(m_commandLine);
    case CommandLine::Command::Restore:
        return std::make_unique<RestoreCommand>(m_commandLine);
    case CommandLine::Command::Import:
        return std::make_unique<ImportCommand>(m_commandLine);
    case CommandLine::Command::Export:
        return std::make_unique<ExportCommand>(m_commandLine);
    case CommandLine::Command::Compare:
        return std::make_unique<CompareCommand>(m_commandLine);
    case CommandLine::Command::Help:
    case CommandLine::Command::Version:
        break;
    }
    return nullptr;
}

int CommandRunner::run()
{
    const std::unique_ptr<Command> command = this->command();
    if (!command) {
        Command::writeText(stdout, m_commandLine.command == CommandLine::Command::Version
                                       ? versionText()
                                       : HelpText::plainText());
        return Command::kDone;
    }
    // Handed over before run(), because a signal may arrive as soon as the command starts.
    SignalGuard::setNothingDone(command->nothingDone());
    const int code = command->run();
    // Must follow run(), since the exit code helps decide what becomes of the copy taken before a
    // change.
    command->settleBackup(code);
    return code;
}
