/*
 * Turns the arguments of a run into a CommandLine or one German error sentence, and tells
 * beforehand whether they are left to the windows. Constant tables describe the options and say
 * where each value is stored; parse() looks every option up there and gathers the other arguments
 * as command and operands. The operands are read only after the loop, once the command is certain,
 * and the options given are then checked against the commands that take them. The first fault
 * found ends the parse.
 */
#include "CommandLine.h"

#include "storage/BackupHistory.h"

#include <QList>
#include <QSet>

#include <utility>

namespace {

// Qt's application options that take a value, as the next argument or after "=".
const QSet<QString> &qtOptionsWithValue()
{
    // The names stand without dashes, because startsWindows() cuts one or two of them off before
    // it looks a name up here.
    static const QSet<QString> options{
        QStringLiteral("platform"),        QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"),   QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),    QStringLiteral("session"),
        QStringLiteral("display"),         QStringLiteral("name"),
        QStringLiteral("geometry"),        QStringLiteral("style"),
        QStringLiteral("stylesheet"),      QStringLiteral("title"),
        QStringLiteral("visual"),          QStringLiteral("qmljsdebugger")};
    return options;
}

const QSet<QString> &qtFlags()
{
    // A flag does not use up the argument after it. With "-reverse namen" the flag passes, then
    // "namen" is looked at by itself and makes startsWindows() return false.
    static const QSet<QString> flags{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                     QStringLiteral("nograb"),  QStringLiteral("dograb"),
                                     QStringLiteral("sync"),    QStringLiteral("testability")};
    return flags;
}

// Both ends of the range are allowed. An empty text, trailing letters and a value too large for
// int make toInt() fail, so "", "3x" and "99999999999" are refused just as 257 is for a range of 1
// to 256.
std::optional<int> number(const QString &text, int min, int max)
{
    bool ok = false;
    // With the base fixed at 10, "010" is ten and "0x10" is refused; base 0 would read them as
    // octal and hexadecimal.
    const int value = text.toInt(&ok, 10);
    if (!ok || value < min || value > max)
        return std::nullopt;
    return value;
}

// Options without a value.
struct Flag
{
    QLatin1StringView name;
    // Names the bool to set, so one branch in parse() serves all flags and a new flag needs only a
    // table line here, plus a scope entry if it is not for every command.
    bool CommandLine::*member;
};
constexpr Flag kFlags[] = {{QLatin1StringView("--nicht-warten"), &CommandLine::noWait},
                           {QLatin1StringView("--pruefen"), &CommandLine::check},
                           {QLatin1StringView("--trotzdem"), &CommandLine::force},
                           {QLatin1StringView("--probelauf"), &CommandLine::dryRun}};

// Options whose value is a path; only an empty one is refused here.
struct PathOption
{
    QLatin1StringView name;
    QString CommandLine::*member;
    // Goes into the message through QString::fromUtf8(); read as Latin-1, the umlaut in
    // "Gerätepfad" would come out as two wrong characters.
    const char *allowed; // UTF-8
};
constexpr PathOption kPathOptions[] = {
    {QLatin1StringView("--geraet"), &CommandLine::device, "ein Gerätepfad wie /dev/ttyUSB0"},
    {QLatin1StringView("--protokoll"), &CommandLine::protocolFile, "ein Dateiname"},
    {QLatin1StringView("--verzeichnis"), &CommandLine::directory, "ein Ordner"}};

// Options whose value is a whole number in a range.
struct NumberOption
{
    QLatin1StringView name;
    int min;
    int max;
    // Brings its own leading space, so the message reads "1 bis 3600 Sekunden" with a unit and "1
    // bis 256" without a stray blank when there is none.
    const char *unit; // after the range in the message, UTF-8
    // A function instead of a member pointer, because port and keep are std::optional<int> while
    // quietSeconds is a plain int. The lambdas capture nothing, which lets them convert to this
    // pointer and the table stay constexpr.
    void (*store)(CommandLine &c, int value);
};
constexpr NumberOption kNumberOptions[] = {
    {QLatin1StringView("--port"), 1, 256, "",
     [](CommandLine &c, int n) {
         c.port = n;
     }},
    {QLatin1StringView("--ruhe"), 1, CommandLine::kMaxQuietSeconds, " Sekunden",
     [](CommandLine &c, int n) {
         c.quietSeconds = n;
     }},
    {QLatin1StringView("--behalten"), 1, BackupHistory::kMaxKeep, "", [](CommandLine &c, int n) {
         c.keep = n;
     }}};

// Taking the array by reference lets the compiler deduce N. The name must match in full and in
// case, so "--por" finds nothing. The pointer returned leads into the table itself and stays valid
// for the whole run; null means that the name is not in this table.
template<typename Option, std::size_t N>
const Option *findOption(const Option (&options)[N], const QString &name)
{
    for (const Option &option : options) {
        if (name == option.name)
            return &option;
    }
    return nullptr;
}

// There is no word for Table::Both. It remains only as the default when "sicherungen" is given no
// list.
std::optional<CommandLine::Table> tableOperand(const QString &text)
{
    if (text == QLatin1String("namen"))
        return CommandLine::Table::Names;
    if (text == QLatin1String("konfig"))
        return CommandLine::Table::Configuration;
    return std::nullopt;
}

QString unknownList(const QString &operand, const QString &allowed)
{
    // The two-argument arg() fills both places in one pass, so an operand that itself contains
    // "%2" is shown as typed; two chained calls would replace it.
    return QStringLiteral("Unbekannte Liste \"%1\" (erlaubt: %2).").arg(operand, allowed);
}

// The operands of importieren and exportieren: the file, then the list. Only the name list takes
// an import; the configuration is written to CSV only, so for it the format needs no telling.
std::optional<QString> contactOperands(CommandLine &c, const QString &commandName,
                                       const QStringList &operands)
{
    // The result here is the error text, so nullopt means success. The fields of c are filled
    // along the way, and after an error parse() drops c altogether.
    const bool import = c.command == CommandLine::Command::Import;
    // front() and back() below need at least one operand, so the count is checked before either is
    // used.
    if (operands.isEmpty() || operands.size() > 2)
        return import ? QStringLiteral("\"importieren\" braucht eine Datei und höchstens die "
                                       "Liste namen.")
                      : QStringLiteral("\"exportieren\" braucht eine Datei und höchstens eine "
                                       "Liste: namen oder konfig.");
    c.contactFile = operands.front();
    if (c.contactFile.isEmpty())
        return QStringLiteral("\"%1\" braucht einen Dateinamen.").arg(commandName);
    // Replaces the default Both: a file without a list means the name list.
    c.table = CommandLine::Table::Names;
    if (operands.size() == 2) {
        // For an import the message offers only "namen", yet "konfig" is still recognised here. It
        // passes this step and gets the more exact refusal below.
        const auto table = tableOperand(operands.back());
        if (!table)
            return unknownList(operands.back(),
                               import ? QStringLiteral("namen") : QStringLiteral("namen, konfig"));
        c.table = *table;
    }
    if (import && c.table == CommandLine::Table::Configuration)
        return QStringLiteral("Die Konfiguration kann nicht importiert werden, nur die "
                              "Namensliste (namen).");
    const bool configuration = c.table == CommandLine::Table::Configuration;
    // A format from --format is already in c.format and wins over the extension: "exportieren
    // liste.vcf --format csv" writes CSV.
    if (!c.format)
        c.format = contactFormatForPath(c.contactFile);
    // Only an extension that says nothing falls back to CSV. "exportieren k.txt konfig" becomes
    // CSV, while "exportieren k.vcf konfig" keeps the format of its extension and is refused at
    // the end.
    if (!c.format && configuration)
        c.format = ContactFormat::Csv;
    if (!c.format)
        return QStringLiteral("Das Format von \"%1\" ist unbekannt: die Datei muss auf .vcf, "
                              ".csv oder .xml enden, sonst --format vcard, csv oder fritzbox "
                              "angeben.")
            .arg(c.contactFile);
    // Reads *c.format, which is allowed only because the check before it has returned for an empty
    // one.
    if (configuration && *c.format != ContactFormat::Csv)
        return QStringLiteral("Die Konfiguration lässt sich nur als CSV exportieren "
                              "(--format csv).");
    return std::nullopt;
}

// Which commands take an option; --verzeichnis goes with every command.
struct OptionScope
{
    QLatin1StringView name;
    QList<CommandLine::Command> commands;
};
using Cmd = CommandLine::Command;
const QList<OptionScope> &optionScopes()
{
    // An option without an entry counts as taken by every command, so a new option that is meant
    // for some commands only must be entered here too. Each list needs at least one command,
    // because commandsTaking() takes the last name off without asking.
    static const QList<OptionScope> scopes{
        {QLatin1StringView("--port"), {Cmd::Download, Cmd::Upload, Cmd::Compare}},
        {QLatin1StringView("--geraet"), {Cmd::Download, Cmd::Upload, Cmd::Compare}},
        {QLatin1StringView("--protokoll"), {Cmd::Download, Cmd::Upload, Cmd::Compare}},
        {QLatin1StringView("--ruhe"), {Cmd::Download, Cmd::Upload, Cmd::Compare}},
        {QLatin1StringView("--behalten"), {Cmd::Download, Cmd::Upload, Cmd::Restore, Cmd::Import}},
        {QLatin1StringView("--nicht-warten"),
         {Cmd::Download, Cmd::Upload, Cmd::Compare, Cmd::Restore, Cmd::Import, Cmd::Export}},
        {QLatin1StringView("--pruefen"), {Cmd::Upload}},
        {QLatin1StringView("--trotzdem"), {Cmd::Upload}},
        {QLatin1StringView("--probelauf"), {Cmd::Import}},
        {QLatin1StringView("--format"), {Cmd::Import, Cmd::Export}},
    };
    return scopes;
}

QString commandName(CommandLine::Command command)
{
    // The words must stay equal to those parse() compares with, since they are quoted to the user
    // as commands to type. Without a default label, a compiler that warns about unhandled
    // enumerators points here when a command is added.
    switch (command) {
    case Cmd::Download:
        return QStringLiteral("herunterladen");
    case Cmd::Upload:
        return QStringLiteral("hochladen");
    case Cmd::ListBackups:
        return QStringLiteral("sicherungen");
    case Cmd::Restore:
        return QStringLiteral("wiederherstellen");
    case Cmd::Compare:
        return QStringLiteral("vergleichen");
    case Cmd::Import:
        return QStringLiteral("importieren");
    case Cmd::Export:
        return QStringLiteral("exportieren");
    case Cmd::Help:
    case Cmd::Version:
        break;
    }
    return {};
}

// Empty when the command takes the option, else the commands that do, quoted and joined.
QString commandsTaking(const QString &option, CommandLine::Command command)
{
    for (const OptionScope &scope : optionScopes()) {
        if (option != scope.name)
            continue;
        QStringList names;
        for (const Cmd c : scope.commands) {
            if (c == command)
                return {};
            names << QLatin1Char('"') + commandName(c) + QLatin1Char('"');
        }
        // The last name is taken off to be joined with "und". For --ruhe this gives
        // "herunterladen", "hochladen" und "vergleichen"; for --pruefen the list is then empty and
        // "hochladen" stands alone.
        const QString last = names.takeLast();
        return names.isEmpty() ? last
                               : names.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
    }
    return {};
}

} // namespace

// The first argument that does not fit Qt's options decides for the run without windows. With no
// arguments the loop is skipped and the windows start. "--style=fusion" loses its dashes, "style"
// is found before the "=", and the loop goes on; "--port=2" yields "port", which is not in the
// set, so the result is false.
bool CommandLine::startsWindows(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        QString option = arguments[i];
        // Qt takes its options with one dash or two.
        if (option.startsWith(QLatin1String("--")))
            option.remove(0, 1);
        // Stops at plain words and at an empty argument. "-" and "--" end here too, because both
        // have shrunk to a single dash.
        if (!option.startsWith(QLatin1Char('-')) || option.size() < 2)
            return false;
        option.remove(0, 1);
        const qsizetype equals = option.indexOf(QLatin1Char('='));
        if (equals >= 0) {
            // Only options with a value may carry "=", so "-reverse=1" does not count as one of
            // Qt's.
            if (!qtOptionsWithValue().contains(option.left(equals)))
                return false;
            continue;
        }
        if (qtFlags().contains(option))
            continue;
        // qmljsdebugger is accepted only with "=", and an option that is the last argument has no
        // value to take.
        if (!qtOptionsWithValue().contains(option) || option == QLatin1String("qmljsdebugger") ||
            i + 1 >= arguments.size())
            return false;
        // Steps over the value without looking at it, so "-title hochladen" still starts the
        // windows.
        ++i;
    }
    return true;
}

// errorText is written only on failure and must not be null. If an option is repeated, its last
// value counts.
std::optional<CommandLine> CommandLine::parse(const QStringList &arguments, QString *errorText)
{
    CommandLine c;
    // Kept apart from c.command, whose default Help could not be told from a missing command.
    std::optional<Command> command;
    QString commandName;
    QStringList operands;
    QStringList given; // the options named, each once, to check against the command
    auto error = [errorText](const QString &text) -> std::optional<CommandLine> {
        *errorText = text;
        return std::nullopt;
    };

    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments[i];
        // "--port=2" as well as "--port 2".
        QString name = a;
        std::optional<QString> attached;
        if (a.startsWith(QLatin1String("--"))) {
            // Only the first "=" separates, so "--protokoll=a=b" names the file "a=b".
            const qsizetype equals = a.indexOf(QLatin1Char('='));
            if (equals > 0) {
                name = a.left(equals);
                attached = a.mid(equals + 1);
            }
        }
        // Without an attached value this moves i on to the next argument and takes it whatever it
        // looks like, so it may be called only once for each option. "--geraet=" gives an empty
        // value, not a missing one, and is therefore reported as invalid.
        auto value = [&]() -> std::optional<QString> {
            if (attached)
                return attached;
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };
        auto missing = [&] {
            return error(QStringLiteral("Die Option %1 braucht einen Wert.").arg(name));
        };
        auto invalid = [&](const QString &text, const QString &allowed) {
            return error(QStringLiteral("Ungültiger Wert für %1: \"%2\" (erlaubt: %3).")
                             .arg(name, text, allowed));
        };

        // Help and version answer at once with a fresh object: what was parsed before is dropped
        // and what follows is not checked. A fault further left has already ended the parse.
        if (name == QLatin1String("--hilfe") || name == QLatin1String("--help") ||
            name == QLatin1String("-h")) {
            if (attached)
                return error(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(name));
            return CommandLine{};
        } else if (name == QLatin1String("--version")) {
            if (attached)
                return error(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(name));
            CommandLine version;
            version.command = Command::Version;
            return version;
        }
        // Records the name without its value, so "--port=2" and "--port 2" both count as "--port",
        // the form the scope table uses.
        if (name.startsWith(QLatin1String("--")) && !given.contains(name))
            given.append(name);
        if (const Flag *flag = findOption(kFlags, name)) {
            if (attached)
                return error(QStringLiteral("Die Option %1 nimmt keinen Wert.").arg(name));
            // The arrow binds tighter than .*, so this sets the member of c that the table entry
            // points to.
            c.*flag->member = true;
        } else if (const PathOption *option = findOption(kPathOptions, name)) {
            const auto text = value();
            if (!text)
                return missing();
            if (text->isEmpty())
                return invalid(*text, QString::fromUtf8(option->allowed));
            c.*option->member = *text;
        } else if (const NumberOption *option = findOption(kNumberOptions, name)) {
            const auto text = value();
            if (!text)
                return missing();
            const auto n = number(*text, option->min, option->max);
            // For "--ruhe 0" the reason reads: Ungültiger Wert für --ruhe: "0" (erlaubt: 1 bis
            // 3600 Sekunden).
            if (!n)
                return invalid(*text, QStringLiteral("%1 bis %2%3")
                                          .arg(option->min)
                                          .arg(option->max)
                                          .arg(QString::fromUtf8(option->unit)));
            option->store(c, *n);
        } else if (name == QLatin1String("--format")) {
            const auto text = value();
            if (!text)
                return missing();
            c.format = contactFormatForName(*text);
            if (!c.format)
                return invalid(*text, QStringLiteral("vcard, csv, fritzbox"));
        } else if (a.startsWith(QLatin1Char('-')) && a.size() > 1) {
            // A lone "-" does not come here; it is taken as a command or operand.
            return error(QStringLiteral("Unbekannte Option \"%1\".").arg(a));
        } else if (!command) {
            // The first argument that is no option is the command, wherever it stands: "--port 2
            // hochladen namen" and "hochladen namen --port 2" give the same result.
            commandName = a;
            if (a == QLatin1String("herunterladen"))
                command = Command::Download;
            else if (a == QLatin1String("hochladen"))
                command = Command::Upload;
            else if (a == QLatin1String("sicherungen"))
                command = Command::ListBackups;
            else if (a == QLatin1String("wiederherstellen"))
                command = Command::Restore;
            else if (a == QLatin1String("vergleichen"))
                command = Command::Compare;
            else if (a == QLatin1String("importieren"))
                command = Command::Import;
            else if (a == QLatin1String("exportieren"))
                command = Command::Export;
            else
                return error(QStringLiteral("Unbekannter Befehl \"%1\".").arg(a));
        } else {
            operands.append(a);
        }
    }

    if (!command)
        return error(QStringLiteral("Es fehlt ein Befehl."));
    c.command = *command;
    // Each case checks the number of operands before it reads one.
    switch (c.command) {
    case Command::Download:
    case Command::Upload:
    case Command::Compare: {
        if (operands.size() != 1)
            return error(QStringLiteral("\"%1\" braucht genau eine Liste: namen oder konfig.")
                             .arg(commandName));
        const auto table = tableOperand(operands.front());
        if (!table)
            return error(unknownList(operands.front(), QStringLiteral("namen, konfig")));
        c.table = *table;
        break;
    }
    case Command::ListBackups:
        if (operands.size() > 1)
            return error(QStringLiteral("\"sicherungen\" nimmt höchstens eine Liste: namen oder "
                                        "konfig."));
        // Without an operand c.table stays Both.
        if (operands.size() == 1) {
            const auto table = tableOperand(operands.front());
            if (!table)
                return error(unknownList(operands.front(), QStringLiteral("namen, konfig")));
            c.table = *table;
        }
        break;
    case Command::Restore:
        if (operands.size() != 1)
            return error(QStringLiteral("\"wiederherstellen\" braucht genau eine Datei."));
        c.restoreFile = operands.front();
        break;
    case Command::Import:
    case Command::Export:
        if (const auto text = contactOperands(c, commandName, operands))
            return error(*text);
        break;
    // Not reached from the loop, which returns at once for help and version; the cases complete
    // the switch.
    case Command::Help:
    case Command::Version:
        break;
    }
    // An option a command does not use is refused, not ignored: a script that asks for a dry
    // run, a check or a port would otherwise believe it got one.
    for (const QString &option : std::as_const(given)) {
        // "importieren a.vcf --port 2" is refused here, naming the three commands that take
        // --port. An empty result means that the option fits.
        if (const QString allowed = commandsTaking(option, c.command); !allowed.isEmpty())
            return error(QStringLiteral("Die Option %1 gilt nur für %2.").arg(option, allowed));
    }
    // Both say which port to use, so neither may silently win. Checking after the loop makes their
    // order irrelevant, and an empty device means not given, since an empty value was refused.
    if (c.port && !c.device.isEmpty())
        return error(QStringLiteral("--port und --geraet schließen einander aus."));
    return c;
}
