/*
 * Runs UploadCheck::check() on name list and configuration rows and compares the German finding
 * texts word for word and in order. The rows arrive in two ways: as a list handed over beside a
 * table that is set up but not opened, or out of a DBF file the table has opened from a temporary
 * copy. The findings then go to summary() with the number of rows checked, and it makes one
 * heading line of them.
 */
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "uploadcheck/UploadCheck.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Kind = AdapterProtocol::Kind;
using Rows = QList<QStringList>; // key, value and, where given, the row's name

namespace {

// Gives the table the fields of its kind, and for the configuration also a callback that works out
// a row's description. It has to run before openOrCreate() and before check().
void setUp(ListTable &table, Kind kind)
{
    if (kind == Kind::NameList) {
        ListFields::setUpNamen(table);
        return;
    }
    // A stand-in for the setting catalogue: one key with a description, the others as themselves.
    ListFields::setUpKonfig(table, [](ListTable::CalcRow &row) {
        // One key with a name of its own is enough to tell the two ways of naming a row apart: in
        // Konfig.DBF the repeated MSNNBA is reported as "Rufnummer für MSN 1", while VOLUMA, which
        // maps to itself, appears as the bare key.
        ListFields::describeKey(row, [](const QString &key) {
            return key == QLatin1String("MSNNBA") ? QStringLiteral("Rufnummer für MSN 1") : key;
        });
    });
}

// Keeps the order and one entry per finding, so the comparison also catches one too many or in the
// wrong place.
QStringList texts(const QList<UploadCheck::Finding> &findings)
{
    QStringList result;
    for (const UploadCheck::Finding &f : findings)
        result << f.text;
    return result;
}

} // namespace

// What the phone will not take, or will take differently: each kind of finding on rows of its
// own, then the same on tables another program wrote.
class TestUploadCheck : public QObject
{
    Q_OBJECT

private slots:
    void findings_data();
    void findings();
    void tablesMadeByAnotherProgram_data();
    void tablesMadeByAnotherProgram();
    void summaryCountsRowsNotFindings_data();
    void summaryCountsRowsNotFindings();
};

void TestUploadCheck::findings_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QStringList>("expected");

    const Kind names = Kind::NameList;
    const Kind config = Kind::Configuration;
    // Values at the edge of the rules that must stay without a finding: a name and a number of
    // exactly twenty characters, a blank inside a number, one name with two different numbers, and
    // a real question mark, which is not a replaced character.
    QTest::newRow("clean name list") << names
                                     << Rows{{QStringLiteral("Müller Straße"), "0301234"},
                                             {"Abcdefghijklmnopqrst", "01234567890123456789"},
                                             {"Otto", "030 1234"},
                                             {"Otto", "0301235"},
                                             {"Frage?", "1"}}
                                     << QStringList{};
    // Comma and semicolon are separators in a key but allowed in a value, and a value may be empty
    // where a key may not.
    QTest::newRow("clean configuration")
        << config
        << Rows{{"MSNNBA", "4711"}, {"MSNTXA", QStringLiteral("Büro 2, Fax; neu")}, {"MSNNBD", ""}}
        << QStringList{};
    QTest::newRow("name over twenty characters")
        << names << Rows{{"Abcdefghijklmnopqrstu", "1"}}
        << QStringList{"Zeile 1 (Abcdefghijklmnopqrstu): Name länger als 20 Zeichen (21)"};
    QTest::newRow("number over twenty characters")
        << names << Rows{{"Otto", "012345678901234567890"}}
        << QStringList{"Zeile 1 (Otto): Telefon länger als 20 Zeichen (21)"};
    QTest::newRow("configuration value over twenty characters")
        << config << Rows{{"MSNTXB", "Abcdefghijklmnopqrstuv"}}
        << QStringList{"Zeile 1 (MSNTXB): Wert länger als 20 Zeichen (22)"};
    QTest::newRow("comma in a name")
        << names << Rows{{"Otto, Anna", "0301234"}}
        << QStringList{"Zeile 1 (Otto, Anna): Name enthält \",\", das Trennzeichen der "
                       "Adapterzeilen"};
    QTest::newRow("both separators in a name")
        << names << Rows{{"A;B,C", "1"}}
        << QStringList{"Zeile 1 (A;B,C): Name enthält \",\" und \";\", die Trennzeichen der "
                       "Adapterzeilen"};
    QTest::newRow("semicolon in a configuration key")
        << config << Rows{{"ZIEL;1", "0301"}}
        << QStringList{"Zeile 1 (ZIEL;1): Schlüssel enthält \";\", das Trennzeichen der "
                       "Adapterzeilen"};
    QTest::newRow("empty name") << names << Rows{{"", "0891234"}}
                                << QStringList{"Zeile 1: Name ist leer"};
    QTest::newRow("name of blanks only")
        << names << Rows{{"   ", "0891234"}} << QStringList{"Zeile 1: Name ist leer"};
    QTest::newRow("empty configuration key")
        << config << Rows{{"", "5"}} << QStringList{"Zeile 1: Schlüssel ist leer"};
    // Each refused character is listed once, in the order it first appears: the number holds two
    // hyphens after the plus, and the finding names "-" a single time.
    QTest::newRow("number the mask refuses")
        << names << Rows{{"Keller", "+49 30-12-34"}}
        << QStringList{"Zeile 1 (Keller): Telefon enthält \"+\" und \"-\"; erlaubt sind nur "
                       "Ziffern und Leerzeichen"};
    QTest::newRow("control character in a number, shown by its code")
        << names << Rows{{"Keller", "030\t1"}}
        << QStringList{"Zeile 1 (Keller): Telefon enthält 0x09; erlaubt sind nur Ziffern und "
                       "Leerzeichen"};
    // The row's label shows the carriage return as the visible symbol U+240D, while the message
    // gives its code.
    QTest::newRow("carriage return in a name")
        << names << Rows{{"Zeile\rzwei", "0401"}}
        << QStringList{QStringLiteral("Zeile 1 (Zeile\u240Dzwei): Name enthält das Steuerzeichen "
                                      "0x0D")};
    QTest::newRow("control characters in a value")
        << config << Rows{{"VOLUMA", "a\tb\x7f"}}
        << QStringList{"Zeile 1 (VOLUMA): Wert enthält die Steuerzeichen 0x09 und 0x7F"};
    QTest::newRow("name character the table's code page lacks")
        << names << Rows{{QStringLiteral("Łukasz Nowak"), "1"}}
        << QStringList{QStringLiteral("Zeile 1 (Łukasz Nowak): Name: der Zeichensatz der Tabelle "
                                      "(CP850) kennt \"Ł\" nicht; gesendet wird dafür \"?\"")};
    QTest::newRow("value characters the table's code page lacks")
        << config << Rows{{"MSNTXA", QStringLiteral("Łódź")}}
        << QStringList{QStringLiteral("Zeile 1 (MSNTXA): Wert: der Zeichensatz der Tabelle (CP850) "
                                      "kennt \"Ł\" und \"ź\" nicht; gesendet wird dafür \"?\"")};
    // Keys are measured against Windows-1252 and not against the table's code page: CP850 does
    // have "─", so a check with the wrong set would find nothing here.
    QTest::newRow("key character Windows-1252 lacks")
        << config << Rows{{QStringLiteral("MSNTX─"), "1"}}
        << QStringList{QStringLiteral("Zeile 1 (MSNTX─): Schlüssel: Windows-1252 kennt \"─\" "
                                      "nicht; gesendet wird dafür \"?\"")};
    // The finding goes to the later row and points back at the first. Both name and number have to
    // match, unlike the two Ottos of the clean list.
    QTest::newRow("identical rows")
        << names
        << Rows{{QStringLiteral("Müller"), "1"}, {"Otto", "2"}, {QStringLiteral("Müller"), "1"}}
        << QStringList{QStringLiteral("Zeile 3 (Müller): steht genauso schon in Zeile 1")};
    // For a key the value makes no difference: 4711 and 4712 still clash. The label comes from the
    // third entry of the row, not from the key.
    QTest::newRow("a key twice, named by its description")
        << config
        << Rows{{"MSNNBA", "4711", QStringLiteral("Rufnummer für MSN 1")},
                {"MSNNBA", "4712", QStringLiteral("Rufnummer für MSN 1")}}
        << QStringList{QStringLiteral("Zeile 2 (Rufnummer für MSN 1): Schlüssel steht schon in "
                                      "Zeile 1; das Telefon behält nur einen Wert")};
    const QString empty =
        QStringLiteral("Die Tabelle ist leer: danach stehen im Telefon keine Einträge mehr");
    QTest::newRow("empty name list") << names << Rows{} << QStringList{empty};
    QTest::newRow("empty configuration") << config << Rows{} << QStringList{empty};
    // Both columns of a row are checked even when the first has already failed, the name before
    // the number. The digit in "x1" passes, so x alone is named.
    QTest::newRow("two findings in one row, in the row's order")
        << names << Rows{{"", "x1"}}
        << QStringList{"Zeile 1: Name ist leer",
                       "Zeile 1: Telefon enthält \"x\"; erlaubt sind nur Ziffern und Leerzeichen"};
}

void TestUploadCheck::findings()
{
    QFETCH(Kind, kind);
    QFETCH(Rows, rows);
    QFETCH(QStringList, expected);
    ListTable table(kind == Kind::NameList ? ListFields::kNamenTable : ListFields::kKonfigTable);
    setUp(table, kind);
    QList<UploadCheck::Row> checked;
    // The table stays closed here: it brings its setup, and the rows come from the list. value()
    // gives an empty string past the end, so rows without a third entry are labelled by their key.
    for (const QStringList &row : rows)
        checked.append({row.value(0), row.value(1), row.value(2)});
    QCOMPARE(texts(UploadCheck::check(kind, table, checked)), expected);
}

void TestUploadCheck::tablesMadeByAnotherProgram_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");

    // Rows without a fault leave gaps in the numbering: row 5 is the first Müller and gets no
    // finding, row 6 repeats it and does.
    QTest::newRow("name list")
        << Kind::NameList << "namen.DBF"
        << QStringList{
               "Zeile 1 (Otto, Anna): Name enthält \",\", das Trennzeichen der Adapterzeilen",
               "Zeile 2: Name ist leer",
               "Zeile 3 (Schulz): Telefon enthält \"-\"; erlaubt sind nur Ziffern und Leerzeichen",
               QStringLiteral("Zeile 4 (Zeile\u240Dzwei): Name enthält das Steuerzeichen 0x0D"),
               QStringLiteral("Zeile 6 (Müller): steht genauso schon in Zeile 5"),
               "Zeile 7 (Keller): Telefon enthält \"+\"; erlaubt sind nur Ziffern und "
               "Leerzeichen"};
    QTest::newRow("configuration")
        << Kind::Configuration << "Konfig.DBF"
        << QStringList{QStringLiteral("Zeile 2 (MSNTX─): Schlüssel: Windows-1252 kennt \"─\" "
                                      "nicht; gesendet wird dafür \"?\""),
                       "Zeile 3: Schlüssel ist leer",
                       "Zeile 4 (ZIEL;1): Schlüssel enthält \";\", das Trennzeichen der "
                       "Adapterzeilen",
                       QStringLiteral("Zeile 5 (Rufnummer für MSN 1): Schlüssel steht schon in "
                                      "Zeile 1; das Telefon behält nur einen Wert"),
                       "Zeile 6 (VOLUMA): Wert enthält das Steuerzeichen 0x09"};
}

void TestUploadCheck::tablesMadeByAnotherProgram()
{
    QFETCH(Kind, kind);
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QFile::copy(QStringLiteral(UPLOADCHECK_DATA_DIR "/") + file, dir.filePath(file)));
    // QFile::copy() takes over the permissions of the source, so a copy of a write-protected
    // fixture could not be opened for writing without this.
    QFile::setPermissions(dir.filePath(file), QFile::ReadOwner | QFile::WriteOwner);
    ListTable table(kind == Kind::NameList ? ListFields::kNamenTable : ListFields::kKonfigTable);
    setUp(table, kind);
    table.setDirectory(dir.path());
    table.openOrCreate();
    QCOMPARE(texts(UploadCheck::check(kind, table)), expected);
    // Checking reads only: the current row and the file stay as they were.
    QCOMPARE(table.currentRow(), 0);
    // Closing first lets any pending write reach the copy, so that the comparison of the bytes
    // would show it.
    table.close();
    QFile copy(dir.filePath(file));
    QFile original(QStringLiteral(UPLOADCHECK_DATA_DIR "/") + file);
    QVERIFY(copy.open(QIODevice::ReadOnly) && original.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), original.readAll());
}

void TestUploadCheck::summaryCountsRowsNotFindings_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<int>("findings");
    QTest::addColumn<QString>("expected");
    // Row 1 has two findings, the empty name and the x, and row 3 has one for the comma. That
    // makes three findings but two rows, and the heading counts the rows.
    QTest::newRow("three findings in two of three rows")
        << Rows{{"", "x"}, {"Otto", "1"}, {"A,B", "1"}} << 3
        << QStringLiteral("Das Telefon wird nicht alles so übernehmen, wie es in der Tabelle "
                          "steht (2 von 3 Zeilen):");
    // The empty table's finding stands for no row: the count would read "1 von 0".
    QTest::newRow("empty table") << Rows{} << 1
                                 << QStringLiteral("Es gibt keine Zeile zum Hochladen:");
}

void TestUploadCheck::summaryCountsRowsNotFindings()
{
    QFETCH(Rows, rows);
    QFETCH(int, findings);
    QFETCH(QString, expected);
    ListTable table(ListFields::kNamenTable);
    setUp(table, Kind::NameList);
    QList<UploadCheck::Row> checked;
    for (const QStringList &row : rows)
        checked.append({row.value(0), row.value(1), {}});
    const QList<UploadCheck::Finding> found = UploadCheck::check(Kind::NameList, table, checked);
    QCOMPARE(found.size(), findings);
    // The total is passed in because rows without a finding leave no trace in the list.
    QCOMPARE(UploadCheck::summary(found, int(checked.size())), expected);
}

QTEST_GUILESS_MAIN(TestUploadCheck)
#include "tst_uploadcheck.moc"
