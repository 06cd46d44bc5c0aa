/*
 * Checks the command line from two sides. Tables of arguments go straight into the parser, which
 * has to give either the expected fields or the exact German error text, and into the decision
 * whether the program opens its windows. The built program is then run as a separate process,
 * where exit code, standard output and standard error are compared: 0 for help and version, 1 for
 * wrong usage, 3 for a folder that cannot be opened. Help output and manual page are both held
 * against the same text class, so neither can drift from the other.
 */
#include "cli/CommandLine.h"
#include "cli/HelpText.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Registers the types with Qt's metatype system, through which QTest stores and fetches column
// values. The macros have to stand outside the class, at namespace scope.
Q_DECLARE_METATYPE(CommandLine::Command)
Q_DECLARE_METATYPE(CommandLine::Table)
Q_DECLARE_METATYPE(ContactFormat)

// The arguments as parsed, and the help as the real program prints it and as the manual page
// holds it.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    // Each slot ending in _data fills the table for the slot of the same name without the ending,
    // which then runs once per row.
    void startsWindows_data();
    void startsWindows();
    void parses_data();
    void parses();
    void parsesContactCommands_data();
    void parsesContactCommands();
    void refuses_data();
    void refuses();
    void helpAndManualPageShareOneText();
    void usageErrorExitsOne_data();
    void usageErrorExitsOne();
    void versionComesFromTheVersionRecord_data();
    void versionComesFromTheVersionRecord();
    void missingFolderExitsThree_data();
    void missingFolderExitsThree();
};

void TestCommandLine::startsWindows_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("windows");
    QTest::newRow("none") << QStringList{} << true;
    // Qt's own options still mean windows. They count with one dash or two, with the value as the
    // next argument or after an equals sign, and -reverse takes none.
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << true;
    QTest::newRow("--platform offscreen") << QStringList{"--platform", "offscreen"} << true;
    QTest::newRow("-style=fusion -reverse") << QStringList{"-style=fusion", "-reverse"} << true;
    // With its value missing this is no complete Qt option, so no windows start.
    QTest::newRow("-platform without value") << QStringList{"-platform"} << false;
    QTest::newRow("command") << QStringList{"herunterladen", "namen"} << false;
    // Here xcb is used up as the value of -platform; sicherungen is left over and decides against
    // the windows.
    QTest::newRow("Qt option and command")
        << QStringList{"-platform", "xcb", "sicherungen"} << false;
    QTest::newRow("--hilfe") << QStringList{"--hilfe"} << false;
    // An argument that is neither a Qt option nor a command also keeps the windows shut, so a
    // mistyped option does not open them.
    QTest::newRow("unknown option") << QStringList{"-x"} << false;
    QTest::newRow("a lone dash") << QStringList{"-"} << false;
}

void TestCommandLine::startsWindows()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, windows);
    QCOMPARE(CommandLine::startsWindows(arguments), windows);
}

void TestCommandLine::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Command>("command");
    QTest::addColumn<CommandLine::Table>("table");
    // 0 stands for not given, here and in the keep column. Both options accept values from 1 up
    // only, so it cannot be mistaken for a real one.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("device");
    // The rows without --ruhe expect 3, the default in seconds.
    QTest::addColumn<int>("quiet");
    QTest::addColumn<int>("keep");
    QTest::addColumn<bool>("noWait");
    QTest::addColumn<bool>("force");
    using C = CommandLine::Command;
    using T = CommandLine::Table;
    QTest::newRow("download names, defaults")
        << QStringList{"herunterladen", "namen"} << C::Download << T::Names << 0 << "" << 3 << 0
        << false << false;
    // The 4 and the 10 have to be taken together with their options; a parser that looked for the
    // first word without dashes would read 4 as the command.
    QTest::newRow("options before the command")
        << QStringList{"--port", "4", "--ruhe", "10", "herunterladen", "konfig"} << C::Download
        << T::Configuration << 4 << "" << 10 << 0 << false << false;
    // Mixes both spellings: the value of --geraet is the next argument, that of --behalten follows
    // an equals sign. The port stays unset, as a device excludes it.
    QTest::newRow("upload with device, keep and no wait")
        << QStringList{"hochladen",    "konfig",        "--geraet",
                       "/dev/ttyUSB0", "--behalten=90", "--nicht-warten"}
        << C::Upload << T::Configuration << 0 << "/dev/ttyUSB0" << 3 << 90 << true << false;
    QTest::newRow("upload anyway") << QStringList{"hochladen", "namen", "--trotzdem"} << C::Upload
                                   << T::Names << 0 << "" << 3 << 0 << false << true;
    // Without a list name the listing covers both tables, whereas a download without one is
    // refused.
    QTest::newRow("list all") << QStringList{"sicherungen"} << C::ListBackups << T::Both << 0 << ""
                              << 3 << 0 << false << false;
    QTest::newRow("list one") << QStringList{"sicherungen", "konfig"} << C::ListBackups
                              << T::Configuration << 0 << "" << 3 << 0 << false << false;
    // Help wins over the rest: herunterladen without a list would be an error by itself.
    QTest::newRow("help among others") << QStringList{"herunterladen", "--help"} << C::Help
                                       << T::Both << 0 << "" << 3 << 0 << false << false;
}

void TestCommandLine::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Command, command);
    QFETCH(CommandLine::Table, table);
    QFETCH(int, port);
    QFETCH(QString, device);
    QFETCH(int, quiet);
    QFETCH(int, keep);
    QFETCH(bool, noWait);
    QFETCH(bool, force);
    QString error;
    const std::optional<CommandLine> c = CommandLine::parse(arguments, &error);
    // A refused line shows the parser's own text as the test's message. The check has to come
    // before c is dereferenced.
    QVERIFY2(c, qPrintable(error));
    QCOMPARE(c->command, command);
    QCOMPARE(c->table, table);
    // An unset optional becomes 0 here, the mark for not given used in the data rows.
    QCOMPARE(c->port.value_or(0), port);
    QCOMPARE(c->device, device);
    QCOMPARE(c->quietSeconds, quiet);
    QCOMPARE(c->keep.value_or(0), keep);
    QCOMPARE(c->noWait, noWait);
    QCOMPARE(c->force, force);
}

void TestCommandLine::parsesContactCommands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLine::Command>("command");
    QTest::addColumn<CommandLine::Table>("table");
    QTest::addColumn<QString>("file");
    QTest::addColumn<ContactFormat>("format");
    QTest::addColumn<bool>("dryRun");
    using C = CommandLine::Command;
    using T = CommandLine::Table;
    using F = ContactFormat;
    // Without a list name the import goes into the name list, and the format comes from the file's
    // extension.
    QTest::newRow("import, vCard by extension")
        << QStringList{"importieren", "adressen.vcf"} << C::Import << T::Names << "adressen.vcf"
        << F::VCard << false;
    // The extension is matched without regard to case, and an option may stand before the command.
    QTest::newRow("import into namen, extension in capitals, dry run first")
        << QStringList{"--probelauf", "importieren", "Kontakte.CSV", "namen"} << C::Import
        << T::Names << "Kontakte.CSV" << F::Csv << true;
    // The option beats the extension, so a file called .csv can be read as vCard.
    QTest::newRow("--format over the extension")
        << QStringList{"importieren", "telefon.csv", "--format", "vcard"} << C::Import << T::Names
        << "telefon.csv" << F::VCard << false;
    // The value of --format ignores case as well. It is needed here, because the path has no
    // extension to go by.
    QTest::newRow("--format=CSV on a file without extension")
        << QStringList{"exportieren", "/tmp/telefon", "--format=CSV"} << C::Export << T::Names
        << "/tmp/telefon" << F::Csv << false;
    // The name holds two dots; only the part after the last one decides.
    QTest::newRow("import, router phone book by extension")
        << QStringList{"importieren", "FRITZ.Box_Telefonbuch.XML"} << C::Import << T::Names
        << "FRITZ.Box_Telefonbuch.XML" << F::FritzBox << false;
    QTest::newRow("import, router phone book by --format")
        << QStringList{"importieren", "telefonbuch.txt", "--format", "FritzBox"} << C::Import
        << T::Names << "telefonbuch.txt" << F::FritzBox << false;
    QTest::newRow("export, the name list by default")
        << QStringList{"exportieren", "telefonbuch.vcard"} << C::Export << T::Names
        << "telefonbuch.vcard" << F::VCard << false;
    // The extension .dat tells no format, but the configuration has CSV as its only one, so the
    // line is complete. The same extension on the name list would give no format.
    QTest::newRow("export the configuration: CSV without being told")
        << QStringList{"exportieren", "einstellungen.dat", "konfig"} << C::Export
        << T::Configuration << "einstellungen.dat" << F::Csv << false;
    // Position alone decides: the first word after the command is the file, the second the list. A
    // file may therefore carry a list's name.
    QTest::newRow("a file named like a list")
        << QStringList{"exportieren", "konfig", "konfig"} << C::Export << T::Configuration
        << "konfig" << F::Csv << false;
}

void TestCommandLine::parsesContactCommands()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLine::Command, command);
    QFETCH(CommandLine::Table, table);
    QFETCH(QString, file);
    QFETCH(ContactFormat, format);
    QFETCH(bool, dryRun);
    QString error;
    const std::optional<CommandLine> c = CommandLine::parse(arguments, &error);
    QVERIFY2(c, qPrintable(error));
    QCOMPARE(c->command, command);
    QCOMPARE(c->table, table);
    QCOMPARE(c->contactFile, file);
    // The format is optional and must be checked before it is dereferenced in the next line.
    QVERIFY(c->format);
    QCOMPARE(*c->format, format);
    QCOMPARE(c->dryRun, dryRun);
}

void TestCommandLine::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    // The full text as the user reads it, so a new wording in the parser has to be repeated here.
    QTest::addColumn<QString>("error");
    // The 2 belongs to --port, so no word is left to be the command.
    QTest::newRow("no command") << QStringList{"--port", "2"}
                                << QStringLiteral("Es fehlt ein Befehl.");
    // The commands are German words; an English one is no alias.
    QTest::newRow("unknown command")
        << QStringList{"download"} << QStringLiteral("Unbekannter Befehl \"download\".");
    QTest::newRow("list missing")
        << QStringList{"herunterladen"}
        << QStringLiteral("\"herunterladen\" braucht genau eine Liste: namen oder konfig.");
    // List names are matched exactly, unlike extensions and the values of --format.
    QTest::newRow("list in capitals")
        << QStringList{"hochladen", "NAMEN"}
        << QStringLiteral("Unbekannte Liste \"NAMEN\" (erlaubt: namen, konfig).");
    QTest::newRow("two lists") << QStringList{"hochladen", "namen", "konfig"}
                               << QStringLiteral(
                                      "\"hochladen\" braucht genau eine Liste: namen oder konfig.");
    // Zero is the nearest value below the range, so this row and those for --ruhe and --behalten
    // pin the lower ends of the three ranges.
    QTest::newRow("port 0") << QStringList{"herunterladen", "namen", "--port", "0"}
                            << QStringLiteral(
                                   "Ungültiger Wert für --port: \"0\" (erlaubt: 1 bis 256).");
    QTest::newRow("port without value") << QStringList{"herunterladen", "namen", "--port"}
                                        << QStringLiteral("Die Option --port braucht einen Wert.");
    QTest::newRow("quiet 0") << QStringList{"herunterladen", "namen", "--ruhe", "0"}
                             << QStringLiteral("Ungültiger Wert für --ruhe: \"0\" (erlaubt: 1 "
                                               "bis 3600 Sekunden).");
    QTest::newRow("keep none") << QStringList{"herunterladen", "namen", "--behalten", "0"}
                               << QStringLiteral("Ungültiger Wert für --behalten: \"0\" "
                                                 "(erlaubt: 1 bis 100000).");
    // Each option is valid alone; only the pair is refused, since both say where the telephone
    // system is connected.
    QTest::newRow("port and device")
        << QStringList{"herunterladen", "namen", "--port", "1", "--geraet", "/dev/ttyS0"}
        << QStringLiteral("--port und --geraet schließen einander aus.");
    QTest::newRow("restore without file")
        << QStringList{"wiederherstellen"}
        << QStringLiteral("\"wiederherstellen\" braucht genau eine Datei.");
    // A switch that takes no value refuses one instead of ignoring it, even if the value seems to
    // agree.
    QTest::newRow("upload anyway with a value")
        << QStringList{"hochladen", "namen", "--trotzdem=ja"}
        << QStringLiteral("Die Option --trotzdem nimmt keinen Wert.");
    QTest::newRow("unknown option")
        << QStringList{"sicherungen", "--alle"} << QStringLiteral("Unbekannte Option \"--alle\".");
    // The switch is allowed for this command, so the missing file is the only fault.
    QTest::newRow("import without file")
        << QStringList{"importieren", "--probelauf"}
        << QStringLiteral("\"importieren\" braucht eine Datei und höchstens die Liste namen.");
    QTest::newRow("export with two lists")
        << QStringList{"exportieren", "a.csv", "namen", "konfig"}
        << QStringLiteral("\"exportieren\" braucht eine Datei und höchstens eine Liste: namen "
                          "oder konfig.");
    // An empty argument counts as given, so the message asks for a name and not for the file.
    QTest::newRow("empty file name") << QStringList{"exportieren", ""}
                                     << QStringLiteral("\"exportieren\" braucht einen Dateinamen.");
    // The configuration is a known list that cannot be imported, so it gets a reason of its own;
    // the unknown list in the next row is answered with the only name allowed here.
    QTest::newRow("import into the configuration")
        << QStringList{"importieren", "a.csv", "konfig"}
        << QStringLiteral("Die Konfiguration kann nicht importiert werden, nur die Namensliste "
                          "(namen).");
    QTest::newRow("import into an unknown list")
        << QStringList{"importieren", "a.csv", "adressen"}
        << QStringLiteral("Unbekannte Liste \"adressen\" (erlaubt: namen).");
    // Neither the extension nor an option tells the format, and for the name list there is no
    // default, so the message names both ways to give it.
    QTest::newRow("extension that tells no format")
        << QStringList{"importieren", "adressen.ldif"}
        << QStringLiteral("Das Format von \"adressen.ldif\" ist unbekannt: die Datei muss auf "
                          ".vcf, .csv oder .xml enden, sonst --format vcard, csv oder fritzbox "
                          "angeben.");
    QTest::newRow("unknown format")
        << QStringList{"importieren", "a.vcf", "--format", "ldif"}
        << QStringLiteral(
               "Ungültiger Wert für --format: \"ldif\" (erlaubt: vcard, csv, fritzbox).");
    QTest::newRow("format without value") << QStringList{"exportieren", "a.vcf", "--format"}
                                          << QStringLiteral("Die Option --format braucht einen "
                                                            "Wert.");
    // Unlike .dat, which falls back to CSV, an extension that stands for another format is refused
    // and not overruled.
    QTest::newRow("configuration as vCard by extension")
        << QStringList{"exportieren", "k.vcf", "konfig"}
        << QStringLiteral("Die Konfiguration lässt sich nur als CSV exportieren (--format csv).");
    // The file name alone would be accepted here, so the refusal must come from the option, which
    // again beats the extension.
    QTest::newRow("configuration as vCard by --format")
        << QStringList{"exportieren", "k.csv", "konfig", "--format", "vcard"}
        << QStringLiteral("Die Konfiguration lässt sich nur als CSV exportieren (--format csv).");
    // From here on, apart from the two rows that give a value to a switch, an option is valid in
    // itself but not for its command, and the message lists the commands that take it. The lines
    // are otherwise complete, so no other error can come first.
    QTest::newRow("dry run of a download")
        << QStringList{"herunterladen", "namen", "--probelauf"}
        << QStringLiteral(
               "Die Option --probelauf gilt nur für \"importieren\" und \"abgleichen\".");
    QTest::newRow("dry run of an export")
        << QStringList{"exportieren", "a.csv", "--probelauf"}
        << QStringLiteral(
               "Die Option --probelauf gilt nur für \"importieren\" und \"abgleichen\".");
    QTest::newRow("dry run with a value")
        << QStringList{"importieren", "a.csv", "--probelauf=ja"}
        << QStringLiteral("Die Option --probelauf nimmt keinen Wert.");
    QTest::newRow("format of an upload")
        << QStringList{"hochladen", "namen", "--format", "csv"}
        << QStringLiteral("Die Option --format gilt nur für \"importieren\" und \"exportieren\".");
    QTest::newRow("anyway on a download")
        << QStringList{"herunterladen", "namen", "--trotzdem"}
        << QStringLiteral("Die Option --trotzdem gilt nur für \"hochladen\" und \"abgleichen\".");
    QTest::newRow("keep on a compare")
        << QStringList{"vergleichen", "namen", "--behalten", "3"}
        << QStringLiteral("Die Option --behalten gilt nur für \"herunterladen\", \"hochladen\", "
                          "\"wiederherstellen\", \"importieren\" und \"abgleichen\".");
    QTest::newRow("port on the backup listing")
        << QStringList{"sicherungen", "--port", "2"}
        << QStringLiteral("Die Option --port gilt nur für \"herunterladen\", \"hochladen\", "
                          "\"vergleichen\" und \"abgleichen\".");
    QTest::newRow("quiet time on an export")
        << QStringList{"exportieren", "a.csv", "--ruhe=5"}
        << QStringLiteral("Die Option --ruhe gilt nur für \"herunterladen\", \"hochladen\", "
                          "\"vergleichen\" und \"abgleichen\".");
    // The restore gets its file name, so that the option is the only thing wrong.
    QTest::newRow("protocol of a restore")
        << QStringList{"wiederherstellen", "namen-20261216-030000.DBF", "--protokoll", "p.txt"}
        << QStringLiteral("Die Option --protokoll gilt nur für \"herunterladen\", \"hochladen\", "
                          "\"vergleichen\" und \"abgleichen\".");
    QTest::newRow("no wait on the backup listing")
        << QStringList{"sicherungen", "--nicht-warten"}
        << QStringLiteral("Die Option --nicht-warten gilt nur für \"herunterladen\", "
                          "\"hochladen\", \"vergleichen\", \"wiederherstellen\", "
                          "\"importieren\", \"exportieren\" und \"abgleichen\".");
    QTest::newRow("check on an import")
        << QStringList{"importieren", "a.csv", "--pruefen"}
        << QStringLiteral("Die Option --pruefen gilt nur für \"hochladen\".");
    QTest::newRow("version with a value")
        << QStringList{"--version=1"} << QStringLiteral("Die Option --version nimmt keinen Wert.");
}

void TestCommandLine::refuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QString got;
    // A refusal is an empty optional with the reason in got. Comparing the reason matters, because
    // a line refused for the wrong cause would pass this check alone.
    QVERIFY(!CommandLine::parse(arguments, &got));
    QCOMPARE(got, error);
}

void TestCommandLine::helpAndManualPageShareOneText()
{
    QProcess program;
    program.start(QStringLiteral(VELKARO_PROGRAM), {QStringLiteral("--hilfe")});
    // A program that cannot be started or runs longer than ten seconds fails here, before its exit
    // code is read.
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitCode(), 0);
    const QString help = QString::fromUtf8(program.readAllStandardOutput());
    // The whole output is compared after decoding it as UTF-8, so another encoding would fail at
    // the first umlaut.
    QCOMPARE(help, HelpText::plainText());
    QVERIFY(program.readAllStandardError().isEmpty());

    QFile page(QStringLiteral(VELKARO_MANPAGE));
    QVERIFY(page.open(QIODevice::ReadOnly));
    // The page must match byte for byte what the help text gives for this version, so a change to
    // the text or the version number needs the page produced again.
    QCOMPARE(page.readAll(), HelpText::manPage(QStringLiteral(VELKARO_VERSION)));
    // Every option and command of the help is in both, each with an example.
    for (const HelpText::Section &section : HelpText::sections()) {
        for (const HelpText::Item &item : section.items) {
            QVERIFY2(help.contains(item.term), qPrintable(item.term));
            // Exit codes are nothing to type in, so this section alone may go without examples.
            if (section.title != QStringLiteral("Rückgabewerte"))
                QVERIFY2(!item.example.isEmpty(), qPrintable(item.term));
        }
    }
}

void TestCommandLine::usageErrorExitsOne_data()
{
    // The parser's texts are checked in refuses(); these few rows only show that its refusals
    // reach the user through the real program.
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("unknown argument") << QStringList{"--unbekannt"};
    QTest::newRow("unknown command") << QStringList{"backup"};
    QTest::newRow("bad value") << QStringList{"herunterladen", "namen", "--ruhe", "x"};
    QTest::newRow("import of unknown format") << QStringList{"importieren", "adressen.ldif"};
    QTest::newRow("dry run of a download") << QStringList{"herunterladen", "namen", "--probelauf"};
}

void TestCommandLine::usageErrorExitsOne()
{
    QFETCH(QStringList, arguments);
    QProcess program;
    program.start(QStringLiteral(VELKARO_PROGRAM), arguments);
    QVERIFY(program.waitForFinished(10000));
    // The exit code means something only after a normal end, so a crash is ruled out first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    // The complaint goes to standard error alone, so a script that reads the output does not take
    // it for data.
    QVERIFY(program.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(program.readAllStandardError());
    // The first line names the program and the fault; the usage text has to follow it.
    QVERIFY2(error.startsWith(QStringLiteral("velkaro: ")), qPrintable(error));
    QVERIFY2(error.contains(QStringLiteral("\nAufruf:\n")), qPrintable(error));
}

void TestCommandLine::versionComesFromTheVersionRecord_data()
{
    // Empty means that the program is run as it was built, without a copy.
    QTest::addColumn<QString>("section"); // what objcopy does to the record
    QTest::addColumn<QByteArray>("out");
    // The output is compared with its line end, and the second row shows that a program without
    // the record still answers and ends with 0.
    QTest::newRow("as built") << QString() << QByteArray("velkaro 1.04 (Stand 08.11.1998)\n");
    QTest::newRow("without a record")
        << "--remove-section=.versioninfo" << QByteArray("velkaro (ohne Versionsangabe)\n");
}

void TestCommandLine::versionComesFromTheVersionRecord()
{
    QFETCH(QString, section);
    QFETCH(QByteArray, out);
    QString program = QStringLiteral(VELKARO_PROGRAM);
    QTemporaryDir dir;
    if (!section.isEmpty()) {
        // The changed program goes into a temporary folder, so the built one stays as it is for
        // the other tests.
        program = dir.filePath("velkaro");
        // execute() waits for objcopy and returns its exit code, or a negative number if it could
        // not be started, so 0 shows that the copy was made.
        QCOMPARE(QProcess::execute("objcopy", {section, QStringLiteral(VELKARO_PROGRAM), program}),
                 0);
        // The command line is a module beside the program file.
        const QString commands = QFileInfo(QStringLiteral(VELKARO_PROGRAM))
                                     .dir()
                                     .filePath(QStringLiteral("velkaro-befehle.so"));
        // Without the module beside it, the copied program could not handle its arguments. Run
        // from its own place, the built program already has it there.
        QVERIFY(QFile::copy(commands, dir.filePath("velkaro-befehle.so")));
    }
    QProcess run;
    run.start(program, {"--version"});
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitCode(), 0);
    QCOMPARE(run.readAllStandardOutput(), out);
    QVERIFY(run.readAllStandardError().isEmpty());
}

void TestCommandLine::missingFolderExitsThree_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("sicherungen") << QStringList{"sicherungen"};
    // The rows name a.csv without creating it: the folder has to be reported before the file
    // matters.
    QTest::newRow("exportieren") << QStringList{"exportieren", "a.csv"};
    QTest::newRow("importieren") << QStringList{"importieren", "a.csv"};
}

void TestCommandLine::missingFolderExitsThree()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir dir;
    // A name inside a new, empty folder that is never created, so it is missing for certain.
    const QString missing = dir.filePath("fehlt");
    QProcess run;
    run.start(QStringLiteral(VELKARO_PROGRAM), arguments + QStringList{"--verzeichnis", missing});
    QVERIFY(run.waitForFinished(10000));
    // 3 keeps this apart from the 1 of a usage error: the arguments are right, but the folder is
    // not there.
    QCOMPARE(run.exitCode(), 3);
    // All of standard error is compared, so no usage text may follow here, unlike after wrong
    // arguments.
    QCOMPARE(QString::fromUtf8(run.readAllStandardError()),
             QStringLiteral("velkaro: Der Ordner \"%1\" kann nicht geöffnet werden: Die Datei "
                            "oder das Verzeichnis fehlt.\n")
                 .arg(missing));
}

// Gives the test a QCoreApplication without any windows, so it runs without a display; whatever
// the programs it starts need is their own affair.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
