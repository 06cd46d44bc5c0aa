/*
 * Runs the built program as a separate process for its import and export commands and checks what
 * a user would see: exit code, both output streams and the files left in the folder. Most runs go
 * through velkaro(), which points the program at a temporary folder made anew for each data row.
 * Tables and exports are read back with Python, so an error that the program's writer and reader
 * share still shows. The _data methods run before init(), when there is no folder yet; they give
 * bare names and placeholders, which the test methods turn into paths.
 */
#include "tests/support/ProgramRun.h"
#include "tests/support/PythonRun.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Run = ProgramRun;

using testfiles::readBytes;
using testfiles::writeBytes;

// The name is appended as it stands, so a relative step such as "../storage/namen.DBF" reaches a
// neighbouring fixture folder.
QString contactFile(const QString &name)
{
    // CONTACTS_DATA_DIR has to be a string literal set by the build, since it is joined to "/" at
    // compile time.
    return QStringLiteral(CONTACTS_DATA_DIR "/") + name;
}

// Output of a Python script under the system interpreter, where Debian's readers live; empty
// and a warning when it fails.
QString python(const QStringList &arguments)
{
    // The script's output is taken as UTF-8; a failed run hands back an empty string, which
    // callers cannot tell from a script that printed nothing.
    const PythonRun::Result run = PythonRun::run(arguments);
    return run.ok ? QString::fromUtf8(run.out) : QString();
}

// The rows of a table file as python3-dbfread reads them, "name|number" each; the code page must
// be the one Velkaro gives new tables.
QStringList tableRows(const QString &path)
{
    // The script prints one JSON array. json.dumps escapes characters outside ASCII by default, so
    // umlauts arrive whatever encoding Python picks for its output, and a bar or line break in a
    // field cannot split the list. A failed assertion on the code page ends the script with an
    // error and so yields no rows.
    const QString out = python({"-c",
                                "import dbfread, json, sys\n"
                                "t = dbfread.DBF(sys.argv[1], load=True)\n"
                                "assert t.encoding == 'cp850', t.encoding\n"
                                "print(json.dumps([r['NAME'] + '|' + r['TELEFON'] "
                                "for r in t.records]))",
                                path});
    // Empty output parses to a null document, whose array() is empty: a table that cannot be read
    // gives the same result as one with no records.
    QStringList rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(out.toUtf8()).array())
        rows.append(row.toString());
    return rows;
}

// An exported file as python3-vobject or Python's csv module reads it, one row a line.
QStringList exportedRows(const QString &format, const QString &path)
{
    // Empty parts are skipped so that the newline after the last row does not count as a further
    // row. As in tableRows(), a reader that fails leaves an empty list.
    return python({QStringLiteral(CONTACTS_SCRIPT_DIR "/read_export.py"), format, path})
        .split(u'\n', Qt::SkipEmptyParts);
}

// What the table fixture holds before an import adds to it.
const QStringList kFixtureRows{QStringLiteral("Müller|0301234"), QStringLiteral("Schmidt|089 55")};

} // namespace

// The real program's importieren and exportieren on real tables in a temporary folder, each
// table read back by python3-dbfread and each export by an independent reader.
class TestContacts : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls the private slots by name: init() and cleanup() surround each data row, and a
    // slot ending in _data fills the rows for the slot it is named after. Renaming one of a pair
    // without the other would leave the test without its data.
    void init();
    void cleanup();
    void imports_data();
    void imports();
    void dryRunStoresNothing_data();
    void dryRunStoresNothing();
    void secondImportAddsNothing();
    void failedImportLeavesNoTable_data();
    void failedImportLeavesNoTable();
    void importsWhatPeopleExport_data();
    void importsWhatPeopleExport();
    void hostileFilesEndShortly_data();
    void hostileFilesEndShortly();
    void dialsFromTheHomeCountryOfTheSettings_data();
    void dialsFromTheHomeCountryOfTheSettings();
    void exportReadsBackAndImportsAgain_data();
    void exportReadsBackAndImportsAgain();
    void configurationExportsWithDescriptions();
    void exportRefusals_data();
    void exportRefusals();
    void failedExportKeepsTheOldFile();
    void exportTargetsThatAreNoFile_data();
    void exportTargetsThatAreNoFile();
    void exportToADeviceInAThrowawayDev_data();
    void exportToADeviceInAThrowawayDev();
    void exportToStandardOutput();
    void exportThroughALinkReplacesItsTarget();
    void folderNameNotInUtf8();
    void folderLock_data();
    void folderLock();

private:
    // Appends the folder option itself, so callers leave it out. A test that needs another folder
    // or another copy of the program calls runProgram() directly.
    Run velkaro(const QStringList &arguments) const;
    // Valid only between init() and cleanup(); m_dir is null while a _data method runs, so those
    // must not call this or table().
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QString table() const { return path(QStringLiteral("namen.DBF")); }
    bool copyFixtureTable() const;

    // Holds the folder of the current data row; destroying the object deletes the folder with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// A fresh folder for each row means that no table, backup or export of an earlier row can
// influence the next.
void TestContacts::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Also runs after a failed check, so a test that returns early still has its folder removed here.
void TestContacts::cleanup()
{
    m_dir.reset();
}

// The program on the tables of the test's folder.
Run TestContacts::velkaro(const QStringList &arguments) const
{
    // The folder option goes last, after whatever options the test passes.
    return runProgram(QStringLiteral(VELKARO_PROGRAM),
                      arguments + QStringList{"--verzeichnis", m_dir->path()});
}

// Works on a copy, so that a run changes the table in the test's folder and not the fixture other
// tests start from.
bool TestContacts::copyFixtureTable() const
{
    return writeBytes(table(), readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF")));
}

// In these rows the numbers added and skipped sum up to the numbers read, for example 4 + 1 = 5 in
// the first and 10 + 2 = 12 in the last. The added list holds one entry for each stored number,
// not for each contact.
void TestContacts::imports_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("tableBefore");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("added");
    // "Maximiliane Größenwa" is 20 characters long and stops in the middle of a word: the expected
    // name is the cut one.
    QTest::newRow("German spreadsheet (\";\", Windows-1252), no table yet")
        << "spreadsheet_de.csv" << false
        << "Import aus \"spreadsheet_de.csv\": 4 Kontakte mit 5 Rufnummern gelesen, 4 werden "
           "hinzugefügt, 1 übersprungen."
        << QStringList{"Jürgen Müller Tel.|0301234567", "Jürgen Müller mobil|01717654321",
                       "Renée Weiß|04055512", "Maximiliane Größenwa|089123456"};
    // "Hans-Jörg Großkreutz" and "Jürgen Müller privat" have exactly 20 characters and are
    // expected whole, so this row covers the edge of the length limit.
    QTest::newRow("phone vCard 2.1, quoted-printable UTF-8, onto a table")
        << "phone_v21_qp_utf8.vcf" << true
        << "Import aus \"phone_v21_qp_utf8.vcf\": 3 Kontakte mit 4 Rufnummern gelesen, 4 werden "
           "hinzugefügt, 0 übersprungen."
        << QStringList{"Jürgen Müller mobil|01711234567", "Jürgen Müller privat|0301234567",
                       "Hans-Jörg Großkreutz|08947110", "Pforte|7"};
    QTest::newRow("mail program CSV (\",\", BOM, line breaks), onto a table")
        << "mail_export.csv" << true
        << "Import aus \"mail_export.csv\": 2 Kontakte mit 3 Rufnummern gelesen, 3 werden "
           "hinzugefügt, 0 übersprungen."
        << QStringList{"Anna Müller|0301234567", "Ødegård Søren privat|004533123456",
                       "Ødegård Søren mobil|004520123456"};
    // The expected names are those the table's code page can hold: "Lukasz" has a plain L, while
    // the ó in "Wójcik" stays. Foreign numbers are stored with 00 in front, and the contact with
    // four numbers becomes four rows told apart by a label.
    QTest::newRow("names the phone takes: comma, Polish, Greek, emoji, labels, extension")
        << "names.vcf" << false
        << "Import aus \"names.vcf\": 8 Kontakte mit 12 Rufnummern gelesen, 10 werden "
           "hinzugefügt, 2 übersprungen."
        << QStringList{"Müller Hans|0301234567",
                       "Lukasz Wójcik|0048601234567",
                       "Giorgos Papadopoulos|00306912345678",
                       "Oma Hilde|0341998877",
                       "Jörg Schröder mobil|01711234567",
                       "Jörg Schröder privat|0307654321",
                       "Jörg Schröder Büro|0897654321",
                       "Jörg Schröder Fax|0897654322",
                       "Zentrale Nord|089765432112",
                       "=SUMME(A1)|0301"};
}

// Checks one import from every side: exit code, summary, stored rows, backup and closing message.
void TestContacts::imports()
{
    QFETCH(QString, file);
    QFETCH(bool, tableBefore);
    QFETCH(QString, summary);
    QFETCH(QStringList, added);
    if (tableBefore)
        QVERIFY(copyFixtureTable());
    // Taken before the run because the import rewrites the table; it is compared with the backup
    // further down.
    const QByteArray before = readBytes(table());

    const Run run = velkaro({"importieren", contactFile(file)});
    QVERIFY2(run.code == 0, run.err.constData());
    // The newline ties down the whole first line, while lines about skipped numbers may follow it.
    QVERIFY2(run.out.startsWith(summary.toUtf8() + '\n'), run.out.constData());
    // The comparison covers order as well: old rows stay in front and new ones follow in the order
    // given in the data.
    QCOMPARE(tableRows(table()), (tableBefore ? kFixtureRows : QStringList{}) + added);

    // The table as it was is in the history, so the import can be undone; a table that did not
    // exist leaves nothing to keep.
    const QStringList copies = QDir(path("Sicherungen")).entryList(QDir::Files);
    // The count is the number of stored rows, so a contact with two numbers counts twice here.
    QString expected =
        QStringLiteral("%1 Namen importiert nach \"%2\"").arg(added.size()).arg(table());
    if (tableBefore) {
        QCOMPARE(copies.size(), 1);
        // The backup must equal the old table byte for byte, not just hold the same rows.
        QCOMPARE(readBytes(path("Sicherungen/" + copies.first())), before);
        // The name of the backup is not known beforehand, so it is read from the folder and then
        // expected in the message.
        expected += QStringLiteral("; die vorige Tabelle ist gesichert als \"%1\"")
                        .arg(path("Sicherungen/" + copies.first()));
    } else {
        QVERIFY(copies.isEmpty());
    }
    // An exact comparison of the whole stream, so an additional warning on a successful import
    // fails the test.
    QCOMPARE(QString::fromUtf8(run.err), expected + ".\n");
}

void TestContacts::dryRunStoresNothing_data()
{
    QTest::addColumn<bool>("tableBefore");
    QTest::newRow("onto a table") << true;
    QTest::newRow("no table yet") << false;
}

// Runs the same import twice, first as a dry run and then for real, on the same starting state. If
// the dry run changed anything, the second output or the row count would differ.
void TestContacts::dryRunStoresNothing()
{
    QFETCH(bool, tableBefore);
    if (tableBefore)
        QVERIFY(copyFixtureTable());
    const QByteArray before = readBytes(table());
    // The listing takes in folders as well as files, so a Sicherungen folder made too early would
    // show.
    const QStringList entries =
        QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const QString file = contactFile("book_v30_folded.vcf");
    const Run dry = velkaro({"importieren", file, "--probelauf"});
    QVERIFY2(dry.code == 0, dry.err.constData());
    QCOMPARE(dry.err, "Probelauf: es wurde nichts gespeichert.\n");
    // Byte for byte as it was, and nothing beside it: no table made, no copy, no scratch.
    QCOMPARE(QFileInfo::exists(table()), tableBefore);
    QCOMPARE(readBytes(table()), before);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), entries);

    // The summary of the dry run is the one the import then shows and keeps to.
    const Run real = velkaro({"importieren", file});
    QVERIFY2(real.code == 0, real.err.constData());
    // Compared as text and not as bytes so that a mismatch is printed with readable umlauts.
    QCOMPARE(QString::fromUtf8(dry.out), QString::fromUtf8(real.out));
    QVERIFY(dry.out.contains("4 werden hinzugefügt"));
    // Four rows are added in both cases: 2 + 4 = 6 onto the fixture table, 0 + 4 = 4 without one.
    QCOMPARE(tableRows(table()).size(), (tableBefore ? kFixtureRows.size() : 0) + 4);
}

// The first file goes in, then a second one, then the first again, so its entries have to be
// recognised in a table that has grown since.
void TestContacts::secondImportAddsNothing()
{
    const QString file = contactFile("spreadsheet_de.csv");
    QCOMPARE(velkaro({"importieren", file}).code, 0);
    QCOMPARE(velkaro({"importieren", contactFile("mail_export.csv")}).code, 0);
    const QByteArray before = readBytes(table());
    // The first import had no table to back up and the second had one, so this list holds one
    // name; a needless write by the third import would add another.
    const QStringList copies = QDir(path("Sicherungen")).entryList(QDir::Files);

    const Run run = velkaro({"importieren", file});
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY2(run.out.contains("0 werden hinzugefügt, 5 übersprungen"), run.out.constData());
    // Of the five skipped numbers four are the rows stored the first time; the fifth is the one
    // that the first import skipped already, for a reason of its own.
    QCOMPARE(run.out.count("steht schon in der Namensliste"), 4);
    QCOMPARE(run.err, "Nichts hinzuzufügen; die Namensliste bleibt, wie sie ist.\n");
    QCOMPARE(readBytes(table()), before);
    QCOMPARE(QDir(path("Sicherungen")).entryList(QDir::Files), copies);
}

// Code 1 goes with requests that cannot be met as worded, such as an unknown format; code 3 with a
// file that is missing or yields nothing to import. Messages ending in a newline fix the whole
// first line, the others only its beginning.
void TestContacts::failedImportLeavesNoTable_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    const QString csv = contactFile("spreadsheet_de.csv");
    QTest::newRow("extension that tells no format")
        << QStringList{"importieren", contactFile("../storage/namen.DBF")} << 1
        << QStringLiteral("velkaro: Das Format von \"%1\" ist unbekannt")
               .arg(contactFile("../storage/namen.DBF"));
    QTest::newRow("configuration") << QStringList{"importieren", csv, "konfig"} << 1
                                   << QStringLiteral("velkaro: Die Konfiguration kann nicht "
                                                     "importiert werden");
    // The same CSV imports well in other tests, so the refusal comes from the forced format alone:
    // --format outranks the extension.
    QTest::newRow("CSV read as vCard")
        << QStringList{"importieren", csv, "--format", "vcard"} << 3
        << QStringLiteral("velkaro: In \"%1\" steht keine Rufnummer im Format vCard; es wurde "
                          "nichts importiert.\n")
               .arg(csv);
    const QString noNumber = contactFile("no_number_column.csv");
    QTest::newRow("CSV whose header names no number column")
        << QStringList{"importieren", noNumber} << 3
        << QStringLiteral("velkaro: Die Datei \"%1\" lässt sich nicht importieren: ihre Kopfzeile "
                          "nennt keine Spalte mit Rufnummern (etwa \"Telefon\", \"Mobiltelefon\", "
                          "\"Mobile Phone\" oder \"Phone 1 - Value\"); es wurde nichts "
                          "importiert.\n")
               .arg(noNumber);
    // Another file that imports without the option, here forced to a format it does not have.
    const QString google = contactFile("google_contacts.csv");
    QTest::newRow("CSV read as a router phone book")
        << QStringList{"importieren", google, "--format", "fritzbox"} << 3
        << QStringLiteral("velkaro: In \"%1\" steht keine Rufnummer im Format FRITZ!Box-XML; es "
                          "wurde nichts importiert.\n")
               .arg(google);
    QTest::newRow("missing file")
        << QStringList{"importieren", "/nonexistent/adressen.vcf"} << 3
        << QStringLiteral("velkaro: Die Datei \"/nonexistent/adressen.vcf\" gibt es nicht");
}

// The folder starts out empty and must be empty afterwards, which rules out a table, a backup
// folder and a leftover scratch file together.
void TestContacts::failedImportLeavesNoTable()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, message);
    const Run run = velkaro(arguments);
    QCOMPARE(run.code, code);
    QVERIFY2(QString::fromUtf8(run.err).startsWith(message), run.err.constData());
    // No empty table that an upload would send to the phone, and no history.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
}

// Only numbers are listed, because the names may be cut or relabelled on the way. A number in the
// third column may be missing from the table, but then the output has to mention it.
void TestContacts::importsWhatPeopleExport_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("numbers");      // stored, whatever the names become
    QTest::addColumn<QStringList>("ofCommaNames"); // "Müller, Hans": kept, stored or reported
    QTest::newRow("Google, current layout")
        << "google_contacts.csv" << QStringList{"01711234567", "0301234567", "0307654321",
                                                "089555123",   "089555124",  "08001234567"}
        << QStringList{};
    QTest::newRow("Google, older layout")
        << "google_legacy.csv" << QStringList{"04055512", "04055513", "02219876543"}
        << QStringList{"01712345678", "0302345678"};
    QTest::newRow("Outlook.com") << "outlook_com.csv"
                                 << QStringList{"02114445556", "01601112223", "02114445557",
                                                "0305550101", "0401234560"}
                                 << QStringList{};
    QTest::newRow("German Outlook")
        << "outlook_de.csv"
        << QStringList{"0301234567", "01717654321", "08912346", "08912345", "0221334455"}
        << QStringList{};
    QTest::newRow("English Outlook")
        << "outlook_en.csv" << QStringList{"0309876543", "0033612345678", "040777888"}
        << QStringList{};
    QTest::newRow("Thunderbird") << "thunderbird.csv"
                                 << QStringList{"06912340", "01523456789", "0711223344"}
                                 << QStringList{"0301234567"};
    QTest::newRow("FRITZ!Box") << "fritzbox.xml" << QStringList{"0895551234", "11"}
                               << QStringList{"030123456", "01711234567", "03012345699"};
}

// Each program's export imported by the real program: every number arrives, the header row never
// becomes a row, and a name with a comma is not dropped unseen.
void TestContacts::importsWhatPeopleExport()
{
    QFETCH(QString, file);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, ofCommaNames);
    // No --format is given, so the program has to tell the layouts apart by the extension and the
    // content of the file.
    const Run run = velkaro({"importieren", contactFile(file)});
    QVERIFY2(run.code == 0, run.err.constData());
    // section() from field 1 returns everything after the first bar, which is the number; the name
    // in front is dropped.
    QStringList stored;
    for (const QString &row : tableRows(table()))
        stored.append(row.section(u'|', 1));
    // First direction: each expected number must be in the table. The message names the missing
    // one and lists what was stored.
    for (const QString &number : numbers)
        QVERIFY2(stored.contains(number), qPrintable(number + u' ' + stored.join(u',')));
    // Second direction: nothing else may be stored. A header taken for a contact would put a
    // column title such as "Telefon" here and fail.
    for (const QString &number : stored)
        QVERIFY2(numbers.contains(number) || ofCommaNames.contains(number), qPrintable(number));
    // A number of a contact with a comma in its name is either stored or reported with the number
    // itself in the output.
    for (const QString &number : ofCommaNames)
        QVERIFY2(stored.contains(number) || run.out.contains(number.toUtf8()), qPrintable(number));
}

// The first two files hold a good entry after the oversized one, so they also show that the
// program skips the bad entry and reads on.
void TestContacts::hostileFilesEndShortly_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("code");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("message"); // a line of the output; %1 the file

    // The loop appends 100,000 TEL lines to one card, far above the limit of 50 that the expected
    // message names. The short card "Danach" follows and is the only one to be stored.
    QByteArray card = "BEGIN:VCARD\r\nFN:Viele\r\n";
    for (int i = 0; i < 100000; ++i)
        card += "TEL:0171" + QByteArray::number(i) + "\r\n";
    card += "END:VCARD\r\nBEGIN:VCARD\r\nFN:Danach\r\nTEL:0301\r\nEND:VCARD\r\n";
    QTest::newRow("a card of 100,000 numbers")
        << "viele.vcf" << card << 0 << QStringList{"Danach|0301"}
        << "  Zeile 1: \"Viele\" hat 100000 Rufnummern, mehr als 50; der Kontakt wird "
           "übersprungen.";
    // 8 << 20 is 8,388,608 digits, yet the expected line quotes just the first 60 of them.
    QTest::newRow("a number of 8 MB")
        << "lang.csv"
        << "Name;Telefon\nLang;" + QByteArray(8 << 20, '5') + "\nKurz;0302\n"
        << 0 << QStringList{"Kurz|0302"}
        << "  Zeile 2: \"Lang\" " + QString(60, u'5') + ": Rufnummer hat mehr als 20 Ziffern";
    // 100,000 separators make 100,001 columns, of which only the first has a title. None is a
    // number column, so the import is refused as a whole with code 3.
    QTest::newRow("100,000 columns and none a number")
        << "breit.csv"
        << "Name" + QByteArray(100000, ';') + "\nAnna\n"
        << 3 << QStringList{}
        << "velkaro: Die Datei \"%1\" lässt sich nicht importieren: ihre Kopfzeile nennt keine "
           "Spalte mit "
           "Rufnummern (etwa \"Telefon\", \"Mobiltelefon\", \"Mobile Phone\" oder \"Phone 1 - "
           "Value\"); es wurde nichts importiert.";
}

// Time and memory are the benchmark's; here the outcome and that every line stays short.
void TestContacts::hostileFilesEndShortly()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, data);
    QFETCH(int, code);
    QFETCH(QStringList, rows);
    QFETCH(QString, message);
    QVERIFY(writeBytes(path(file), data));
    const Run run = velkaro({"importieren", path(file)});
    // Only one of the messages has the placeholder, and arg() prints a warning when it finds none
    // to replace.
    if (message.contains(QLatin1String("%1")))
        message = message.arg(path(file));
    QCOMPARE(run.code, code);
    // Both streams are joined because the expected line is on either one, depending on the row. It
    // has to match a complete line, not a part of one.
    const QStringList lines = QString::fromUtf8(run.out + run.err).split(u'\n');
    QVERIFY2(lines.contains(message), qPrintable(QString::fromUtf8(run.out + run.err)));
    // A line that repeated the input, such as the number of 8 MB, would break this limit; the
    // failure text is itself cut to 400 characters.
    for (const QString &line : lines)
        QVERIFY2(line.size() < 300, qPrintable(line.left(400)));
    // A refused import leaves no table to read, so rows are compared only after success.
    if (code == 0)
        QCOMPARE(tableRows(table()), rows);
}

// Both rows import the same number, +49 30 1234567. At home in Germany it loses +49 and gains a 0,
// giving 0301234567; from Austria it is a call abroad and becomes 0049301234567. An empty ini
// means that no settings file is written.
void TestContacts::dialsFromTheHomeCountryOfTheSettings_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("number");
    QTest::newRow("no settings file: Germany") << QByteArray() << "0301234567";
    QTest::newRow("Land=AT") << QByteArray("[Optionen]\r\ncom=2\r\nLand = AT\r\n")
                             << "0049301234567";
}

void TestContacts::dialsFromTheHomeCountryOfTheSettings()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, number);
    // The settings file lives beside the program: a link to the program in a folder of its own.
    QTemporaryDir programDir;
    // The command line's and the numbering plan's modules go with it, as an install puts them
    // beside the program.
    const QString built = QFileInfo(QStringLiteral(VELKARO_PROGRAM)).absolutePath();
    // The modules are looked for beside the program, so each of them has to be placed in the new
    // folder together with it.
    for (const QString &name : {QStringLiteral("velkaro"), QStringLiteral("velkaro-befehle.so"),
                                QStringLiteral("velkaro-rufnummern.so")}) {
        const QString from = built + u'/' + name;
        const QString to = programDir.filePath(name);
        // A hard link is the same file under a second name, so nothing can resolve it back to the
        // build folder as with a symbolic link. It works only within one file system; across two,
        // link() fails and the file is copied.
        if (::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
            QVERIFY(QFile::copy(from, to));
    }
    const QString program = programDir.filePath("velkaro");
    if (!ini.isEmpty())
        QVERIFY(writeBytes(programDir.filePath("Velkaro.INI"), ini));
    QVERIFY(writeBytes(path("berlin.csv"), "Name;Telefon\r\nAnna;+49 30 1234567\r\n"));

    // Calls runProgram() directly, because velkaro() would start the program in the build folder,
    // away from this settings file.
    const Run run =
        runProgram(program, {"importieren", path("berlin.csv"), "--verzeichnis", m_dir->path()});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(tableRows(table()), QStringList{"Anna|" + number});
}

// The reader column is the format name passed to the Python script. The options are used for the
// export and again for the import back, since .txt does not tell the format in either direction.
// The upper-case .CSV shows that the case of the extension does not matter.
void TestContacts::exportReadsBackAndImportsAgain_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("reader");
    QTest::newRow("vCard by extension") << "telefonbuch.vcf" << QStringList{} << "vcard";
    QTest::newRow("CSV by extension") << "telefonbuch.CSV" << QStringList{} << "csv";
    QTest::newRow("vCard by --format over .txt")
        << "telefonbuch.txt" << QStringList{"--format", "vcard"} << "vcard";
    QTest::newRow("FRITZ!Box by extension") << "router.xml" << QStringList{} << "fritzbox";
    QTest::newRow("FRITZ!Box by --format over .txt")
        << "router.txt" << QStringList{"--format", "fritzbox"} << "fritzbox";
}

// Goes the whole way round: import four files, export the table, check the export with an
// independent reader, and import it into a second folder.
void TestContacts::exportReadsBackAndImportsAgain()
{
    QFETCH(QString, file);
    QFETCH(QStringList, options);
    QFETCH(QString, reader);
    // Umlauts, a cut name, a transliterated character, labels, an internal number, a name a
    // spreadsheet would run as a formula.
    for (const char *fixture :
         {"spreadsheet_de.csv", "book_v30_folded.vcf", "phone_v21_qp_utf8.vcf", "names.vcf"})
        QCOMPARE(velkaro({"importieren", contactFile(fixture)}).code, 0);
    const QStringList rows = tableRows(table());
    // 4 + 4 + 4 + 10 rows, so no entry of one file is taken for a duplicate of another. A fixture
    // that changes its count needs this number and the message below changed as well.
    QCOMPARE(rows.size(), 22);
    // An export from last night is replaced.
    const QString target = path(file);
    QVERIFY(writeBytes(target, "alt\n"));

    const Run run = velkaro(QStringList{"exportieren", target} + options);
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("22 Namen aus \"%1\" exportiert nach \"%2\".\n").arg(table(), target));
    QVERIFY(run.out.isEmpty());
    QStringList read = exportedRows(reader, target);
    // The expectation starts from the stored rows and is then adapted to the format, or the rows
    // read are turned back into the table's notation.
    QStringList expected = rows;
    if (reader == QLatin1String("csv")) {
        // The header is removed from the list here, so that only data rows are left for the
        // comparison.
        QCOMPARE(read.takeFirst(), QStringLiteral("Name|Telefon"));
        // The reader fails on a cell a spreadsheet would run; the guarded one is text.
        expected.replaceInStrings(QStringLiteral("=SUMME"), QStringLiteral("'=SUMME"));
    } else {
        for (QString &row : read) {
            // Changes the rows in place: the number goes back to its dialled form and the kind is
            // dropped, which leaves "name|number" as tableRows() gives it.
            QStringList fields = row.split(u'|');
            QCOMPARE(fields.size(), 3); // name, number, its kind
            // For vCard, "+49301234567" loses three characters and gets a 0, giving "0301234567";
            // "+48601234567" loses the plus and gets 00, giving "0048601234567". An internal
            // number such as "7" has no plus and stays, as do the numbers of the other formats.
            QString &number = fields[1];
            // vCard numbers are international, from the home country Germany.
            if (reader == QLatin1String("vcard") && number.startsWith(QLatin1String("+49")))
                number = u'0' + number.mid(3);
            else if (reader == QLatin1String("vcard") && number.startsWith(u'+'))
                number = QStringLiteral("00") + number.mid(1);
            row = fields[0] + u'|' + fields[1];
        }
    }
    QCOMPARE(read, expected);

    // Read back into an empty folder, the export gives the same rows in the same order.
    QTemporaryDir other;
    // Uses runProgram() because velkaro() would add the first folder, where all the rows are
    // present already and would be skipped.
    const Run again =
        runProgram(QStringLiteral(VELKARO_PROGRAM),
                   QStringList{"importieren", target, "--verzeichnis", other.path()} + options);
    QVERIFY2(again.code == 0, again.err.constData());
    // Compared with the rows of the first table, so names, numbers and order all have to survive
    // the round trip.
    QCOMPARE(tableRows(other.filePath("namen.DBF")), rows);
}

// Downloads a small configuration first, because the fixtures used here hold no configuration
// table, then exports it and checks the added description column.
void TestContacts::configurationExportsWithDescriptions()
{
    // The configuration as a download from the simulated adapter stores it.
    QVERIFY(writeBytes(path("sim-konfig.txt"), "MSNNBA,4711\nSPRACH,0\nZIEL_1,0301234\n"));
    SimAdapter adapter;
    // The adapter works in the test's folder, where it finds the file written above and where the
    // program reaches it under the path COM2.
    QVERIFY(adapter.start(QStringLiteral(VELKARO_SIM), m_dir->path(), {"--pace", "0"}));
    const Run download =
        velkaro({"herunterladen", "konfig", "--geraet", path("COM2"), "--ruhe", "1"});
    // Stopped before the result is checked, since a failing check leaves the method at once.
    adapter.stop();
    QVERIFY2(download.code == 0, download.err.constData());

    // Without an extension: CSV is the configuration's only format.
    const Run run = velkaro({"exportieren", path("einstellungen"), "konfig"});
    QVERIFY2(run.code == 0, run.err.constData());
    // The keys and values are the three pairs written above; the descriptions are not in that
    // input and come from the program.
    QCOMPARE(exportedRows("csv", path("einstellungen")),
             QStringList({"Schlüssel|Wert|Beschreibung", "MSNNBA|4711|Rufnummer für MSN 1",
                          "SPRACH|0|Sprache 0=D,1=F,2=I,3=GB", "ZIEL_1|0301234|Zielwahltaste 1"}));
}

// In the messages %1 stands for the target's path and %2 for the folder, both unknown until the
// test runs.
void TestContacts::exportRefusals_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // The format is given explicitly, so the refusal cannot be put down to the extension .DBF; it
    // has to come from what the target is.
    QTest::newRow("over the name list itself")
        << "namen.DBF" << QStringList{"--format", "csv"} << 3
        << "\"%1\" ist eine Tabelle von Velkaro; es wurde nichts exportiert.";
    QTest::newRow("configuration that is not there")
        << "konfig.csv" << QStringList{"konfig"} << 3
        << "Die Tabelle \"%2/Konfig.DBF\" fehlt; es wurde nichts exportiert.";
    // The configuration table is missing here too, yet the expected answer is about the format and
    // has code 1: the format is checked before the table is looked for.
    QTest::newRow("configuration as vCard")
        << "konfig.vcf" << QStringList{"konfig"} << 1
        << "Die Konfiguration lässt sich nur als CSV exportieren (--format csv).";
}

void TestContacts::exportRefusals()
{
    QFETCH(QString, target);
    QFETCH(QStringList, options);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(copyFixtureTable());
    const QByteArray tableBefore = readBytes(table());
    // In the first row the target is the name list itself, which must not be overwritten with the
    // old-export text.
    if (target != QLatin1String("namen.DBF"))
        QVERIFY(writeBytes(path(target), "alt\n"));
    const QByteArray targetBefore = readBytes(path(target));

    const Run run = velkaro(QStringList{"exportieren", path(target)} + options);
    QCOMPARE(run.code, code);
    // replace() leaves a message alone when it lacks one of the placeholders, so one chain serves
    // all rows.
    message.replace(QStringLiteral("%1"), path(target))
        .replace(QStringLiteral("%2"), m_dir->path());
    QVERIFY2(QString::fromUtf8(run.err).startsWith("velkaro: " + message + '\n'),
             run.err.constData());
    // Neither the source nor an older export may change when the command is refused.
    QCOMPARE(readBytes(table()), tableBefore);
    QCOMPARE(readBytes(path(target)), targetBefore);
}

void TestContacts::failedExportKeepsTheOldFile()
{
    QVERIFY(copyFixtureTable());
    // The export gets a subfolder of its own, so only that one is made read-only and the folder
    // with the table stays as usable as ever.
    QVERIFY(QDir(m_dir->path()).mkdir("export"));
    const QString target = path("export/telefonbuch.csv");
    QVERIFY(writeBytes(target, "alt\n"));
    const QStringList arguments{"exportieren", target, "--verzeichnis", m_dir->path()};

    Run run;
    if (::geteuid() == 0) {
        // Root writes into any folder whatever its mode: a read-only mount of the folder, in a
        // mount namespace of the run's own, makes it read-only for root too.
        run = runProgram(QStringLiteral("unshare"),
                         QStringList{"-m", "sh", "-c",
                                     "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind "
                                     "\"$1\" \"$1\" && shift && exec \"$@\"",
                                     "sh", path("export"), QStringLiteral(VELKARO_PROGRAM)} +
                             arguments);
    } else {
        // Read and execute let the folder be listed and entered, but no entry can be created or
        // renamed in it. The mode of the old file itself is not changed, so the expected failure
        // also shows that the program does not fall back to writing into that file.
        QVERIFY(QFile::setPermissions(path("export"), QFile::ReadOwner | QFile::ExeOwner));
        run = runProgram(QStringLiteral(VELKARO_PROGRAM), arguments);
        // Restored before the checks, because a failing one returns at once and the file could
        // then not be deleted from the read-only folder at cleanup.
        QFile::setPermissions(path("export"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QCOMPARE(run.code, 3);
    QVERIFY2(run.err.startsWith("velkaro: Die Datei \"" + target.toUtf8() +
                                "\" kann nicht geschrieben werden"),
             run.err.constData());
    // One newline means one line of output: the reason is told once, without a second message
    // after it.
    QCOMPARE(run.err.count('\n'), 1);
    QCOMPARE(readBytes(target), QByteArray("alt\n"));
    // The listing shows that no half-written file was left beside the old one.
    QCOMPARE(QDir(path("export")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{"telefonbuch.csv"});
}

// A folder and a socket are refused, while a named pipe is a valid target that receives the data;
// its message goes to standard error like that of an ordinary export.
void TestContacts::exportTargetsThatAreNoFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("a folder") << "folder" << 3
                              << "velkaro: \"%1\" ist ein Ordner, keine Datei; es wurde nichts "
                                 "exportiert.\n";
    QTest::newRow("a socket") << "socket" << 3
                              << "velkaro: \"%1\" ist ein Socket, keine Datei; es wurde nichts "
                                 "exportiert.\n";
    QTest::newRow("a named pipe, written into") << "fifo" << 0
                                                << "2 Namen aus \"%2/namen.DBF\" exportiert "
                                                   "nach \"%1\".\n";
}

void TestContacts::exportTargetsThatAreNoFile()
{
    QFETCH(QString, kind);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(copyFixtureTable());
    const QString target = path("ziel.csv");
    // The helper process at the other end: it keeps the socket bound or reads the pipe, and is not
    // used for the folder.
    QProcess other;
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(m_dir->path()).mkdir("ziel.csv"));
    } else if (kind == QLatin1String("socket")) {
        // The script reports once the socket is bound and then blocks on its input, so the socket
        // stays open during the export.
        PythonRun::start(other, {"-c",
                                 "import socket, sys\n"
                                 "s = socket.socket(socket.AF_UNIX)\n"
                                 "s.bind(sys.argv[1])\n"
                                 "print('bound', flush=True)\n"
                                 "sys.stdin.readline()",
                                 target});
        // Waiting for that report makes sure that the socket exists in the file system before the
        // program looks at it.
        QVERIFY(other.waitForReadyRead(10000));
    } else {
        QCOMPARE(QProcess::execute("mkfifo", {target}), 0);
        // The reader has to be started before the export: opening a named pipe normally blocks
        // until the other end is opened too, so without cat the program could hang.
        other.start("cat", {target});
        QVERIFY(other.waitForStarted());
    }

    const Run run = velkaro({"exportieren", target});
    QCOMPARE(run.code, code);
    QCOMPARE(QString::fromUtf8(run.err), message.arg(target, m_dir->path()));
    // Whatever it was, it still is: never replaced by a file.
    const QFileInfo info(target);
    if (kind == QLatin1String("folder")) {
        QVERIFY(info.isDir());
        // An export placed inside the folder under some other name would be caught here.
        QVERIFY(QDir(target).isEmpty());
    } else if (kind == QLatin1String("socket")) {
        QVERIFY(!info.isFile() && info.exists());
        // The line lets the script's readline() return, so it ends by itself.
        other.write("\n");
        QVERIFY(other.waitForFinished(5000));
    } else {
        // cat ends when the writer closes the pipe, so its end shows that the program let go of
        // the target; only then is the output complete.
        QVERIFY(other.waitForFinished(5000));
        QVERIFY(!info.isFile() && info.exists());
        // The full bytes of a small CSV export: the UTF-8 byte order mark, a semicolon as
        // separator, and CR LF after each line, the last one included.
        QCOMPARE(other.readAllStandardOutput(),
                 QByteArray("\xEF\xBB\xBFName;Telefon\r\nMüller;0301234\r\nSchmidt;089 55\r\n"));
    }
}

void TestContacts::exportToADeviceInAThrowawayDev_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    // Writing to /dev/full fails with "no space left on device", which tests that error without
    // filling a disk.
    QTest::newRow("/dev/full: no space") << "full" << 3
                                         << "velkaro: Die Datei \"/dev/full\" kann nicht "
                                            "geschrieben werden: Auf dem Datenträger ist kein "
                                            "Platz mehr; es wurde nichts exportiert.\n";
    QTest::newRow("/dev/null") << "null" << 0
                               << "2 Namen aus \"%1/namen.DBF\" exportiert nach \"/dev/null\".\n";
}

void TestContacts::exportToADeviceInAThrowawayDev()
{
    QFETCH(QString, device);
    QFETCH(int, code);
    QFETCH(QString, message);
    QVERIFY(copyFixtureTable());
    // The machine's own devices stay untouched: a private mount namespace with a /dev of its own
    // that holds only the two devices made here. The device must still be one afterwards.
    const Run run = runProgram(
        QStringLiteral("unshare"),
        QStringList{"-m", "sh", "-c",
                    "mount -t tmpfs tmpfs /dev && mknod /dev/full c 1 7 && mknod /dev/null c 1 3 "
                    "&& device=$1 && shift && \"$@\"; code=$?; test -c \"$device\" || exit 99; "
                    "exit $code",
                    "sh", "/dev/" + device, QStringLiteral(VELKARO_PROGRAM), "exportieren",
                    "/dev/" + device, "--format", "csv", "--verzeichnis", m_dir->path()});
    QCOMPARE(run.code, code);
    QCOMPARE(QString::fromUtf8(run.err), message.arg(m_dir->path()));
}

// Exports the same table once to a file and once to standard output and expects identical bytes.
// The closing message has to go to standard error, or it would end up inside the exported data.
void TestContacts::exportToStandardOutput()
{
    QVERIFY(copyFixtureTable());
    const Run file = velkaro({"exportieren", path("telefonbuch.csv")});
    QCOMPARE(file.code, 0);
    // "-" has no extension to tell the format, so the option is needed here.
    const Run out = velkaro({"exportieren", "-", "--format", "csv"});
    QCOMPARE(out.code, 0);
    QCOMPARE(out.out, readBytes(path("telefonbuch.csv")));
    QCOMPARE(QString::fromUtf8(out.err),
             QStringLiteral("2 Namen aus \"%1/namen.DBF\" exportiert nach \"(Standardausgabe)\".\n")
                 .arg(m_dir->path()));
    QVERIFY(!QFileInfo::exists(path("-")));
}

void TestContacts::exportThroughALinkReplacesItsTarget()
{
    QVERIFY(copyFixtureTable());
    QVERIFY(QDir(m_dir->path()).mkdir("ablage"));
    QVERIFY(writeBytes(path("ablage/telefonbuch.csv"), "alt\n"));
    // A mode narrower than the usual default, so that the check below can tell whether the new
    // file took it over.
    QVERIFY(QFile::setPermissions(path("ablage/telefonbuch.csv"),
                                  QFile::ReadOwner | QFile::WriteOwner));
    // The link's text is relative and is resolved from the folder of the link, so it holds
    // whatever the working directory is.
    QCOMPARE(::symlink("ablage/telefonbuch.csv", QFile::encodeName(path("link.csv")).constData()),
             0);
    const Run run = velkaro({"exportieren", path("link.csv")});
    QVERIFY2(run.code == 0, run.err.constData());
    QVERIFY(QFileInfo(path("link.csv")).isSymLink());
    // Three lines: the header and the two rows of the fixture table.
    QCOMPARE(exportedRows("csv", path("ablage/telefonbuch.csv")).size(), 3);
    struct stat st
    {};
    QCOMPARE(::stat(QFile::encodeName(path("ablage/telefonbuch.csv")).constData(), &st), 0);
    // The mask removes the file type bits, leaving the permissions: the replaced file must still
    // be readable and writable by its owner alone.
    QCOMPARE(st.st_mode & 0777, 0600u);
    // Hidden entries are listed too, so a leftover scratch file whose name begins with a dot would
    // show.
    QCOMPARE(QDir(path("ablage")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"telefonbuch.csv"});
}

void TestContacts::folderNameNotInUtf8()
{
    // "Grüße" in Latin-1: bytes that no QString carries.
    const QString script = QStringLiteral(
        "import os, shutil, subprocess, sys, dbfread\n"
        "folder = os.fsencode(sys.argv[1]) + b'/Gr\\xfc\\xdfe'\n"
        "os.mkdir(folder)\n"
        "shutil.copy(sys.argv[2], folder + b'/namen.DBF')\n"
        "def run(*args):\n"
        "    r = subprocess.run([sys.argv[3], *args, '--verzeichnis', folder], "
        "capture_output=True)\n"
        "    sys.stderr.buffer.write(r.stderr)\n"
        "    return r.returncode\n"
        "codes = [run('importieren', sys.argv[4]), run('exportieren', sys.argv[1] + '/aus.csv'),\n"
        "         run('sicherungen')]\n"
        "rows = len(dbfread.DBF(os.fsdecode(folder + b'/namen.DBF'), load=True).records)\n"
        "print(codes, rows, sorted(os.fsdecode(n) for n in os.listdir(folder)))\n"
        "shutil.rmtree(folder)\n");
    QProcess run;
    // With -c the arguments start at sys.argv[1]: the temporary folder, the fixture table, the
    // program and the CSV to import, in this order. The script builds the folder's name as bytes
    // and passes it on as such, which QProcess with its QString arguments could not do.
    PythonRun::start(run,
                     {"-c", script, m_dir->path(), QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"),
                      QStringLiteral(VELKARO_PROGRAM), contactFile("spreadsheet_de.csv")});
    // One limit for the whole script, which runs the program three times.
    QVERIFY(run.waitForFinished(60000));
    const QByteArray err = run.readAllStandardError();
    QVERIFY2(run.exitCode() == 0, err.constData());
    // Three successful commands; 2 fixture rows plus 4 imported make 6; and the folder holds just
    // the table and the backups. The script deletes the folder itself after printing, while it
    // still has the name as bytes.
    QCOMPARE(run.readAllStandardOutput().trimmed(),
             QByteArray("[0, 0, 0] 6 ['Sicherungen', 'namen.DBF']"));
    // A header and six rows. The export lies outside the folder that the script removed, so it is
    // still there to be read.
    QCOMPARE(exportedRows("csv", path("aus.csv")).size(), 7);
    // Messages name the folder as it decodes, not by a descriptor path.
    QVERIFY2(!err.contains("/proc/self/fd/"), err.constData());
    // EF BF BD is the replacement character U+FFFD, here once for each of the two bytes that are
    // not UTF-8. The literal is split before the e because that letter would otherwise be read as
    // a further hex digit of \xBD.
    QVERIFY2(err.contains("Gr\xEF\xBF\xBD\xEF\xBF\xBD"
                          "e/namen.DBF"),
             err.constData());
}

// A shared holder blocks only the import that writes; the dry run, the export and the comparison
// get past it. An exclusive holder blocks the commands that merely read as well, and being blocked
// shows as code 2.
void TestContacts::folderLock_data()
{
    QTest::addColumn<QString>("holder");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    // A list window holds the folder shared while its table is open; another command holds it
    // exclusively.
    const QString csv = contactFile("spreadsheet_de.csv");
    QTest::newRow("import beside a window") << "LOCK_SH" << QStringList{"importieren", csv} << 2;
    QTest::newRow("dry run beside a window")
        << "LOCK_SH" << QStringList{"importieren", csv, "--probelauf"} << 0;
    // "EXPORT" is a placeholder: the folder does not exist while the rows are built, so
    // folderLock() puts in the real path.
    QTest::newRow("export beside a window")
        << "LOCK_SH" << QStringList{"exportieren", "EXPORT"} << 0;
    QTest::newRow("dry run beside another command")
        << "LOCK_EX" << QStringList{"importieren", csv, "--probelauf"} << 2;
    QTest::newRow("export beside another command")
        << "LOCK_EX" << QStringList{"exportieren", "EXPORT"} << 2;
    // A comparison only reads as well: past the lock it finds no configuration table (3).
    QTest::newRow("compare beside a window")
        << "LOCK_SH" << QStringList{"vergleichen", "konfig"} << 3;
    QTest::newRow("compare beside another command")
        << "LOCK_EX" << QStringList{"vergleichen", "konfig"} << 2;
}

void TestContacts::folderLock()
{
    QFETCH(QString, holder);
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QVERIFY(copyFixtureTable());
    const QByteArray before = readBytes(table());
    arguments.replaceInStrings(QStringLiteral("EXPORT"), path("telefonbuch.vcf"));

    QProcess lock;
    // The script locks the test's folder itself through a read-only descriptor, prints a word once
    // it has the lock, and holds it until a line arrives on its input.
    PythonRun::start(lock, {"-c",
                            "import fcntl, os, sys\n"
                            "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                            "fcntl.flock(fd, fcntl." +
                                holder +
                                ")\n"
                                "print('held', flush=True)\n"
                                "sys.stdin.readline()",
                            m_dir->path()});
    // Without this wait the program could start before the lock is taken and pass by chance.
    QVERIFY(lock.waitForReadyRead(5000));
    // The holder lets go only after this run has returned, so the program has to finish while the
    // folder is still locked.
    const Run run = velkaro(arguments + QStringList{"--nicht-warten"});
    lock.write("\n");
    QVERIFY(lock.waitForFinished(5000));

    QCOMPARE(run.code, code);
    // When blocked, the program must say so and do nothing else: no output and no export file.
    if (code == 2) {
        QCOMPARE(QString::fromUtf8(run.err),
                 QStringLiteral("velkaro: Die Tabellen in \"%1\" sind gerade in Benutzung (ein "
                                "anderes Velkaro oder ein offenes Fenster).\n")
                     .arg(m_dir->path()));
        QVERIFY(run.out.isEmpty());
        QVERIFY(!QFileInfo::exists(path("telefonbuch.vcf")));
    }
    // Holds for each row, the successful ones included, since none of them may write to the table
    // or make a backup.
    QCOMPARE(readBytes(table()), before);
    QVERIFY(!QFileInfo::exists(path("Sicherungen")));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestContacts)
#include "tst_contacts.moc"
