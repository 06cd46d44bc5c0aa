// Exports read back by independent readers (python3-vobject, Python's csv), and export then
// import giving the same rows in the same order.
#include "ContactsTestUtil.h"
#include "contacts/ContactExport.h"
#include "contacts/ContactImport.h"
#include "contacts/FritzBoxWriter.h"
#include "contacts/VCardReader.h"
#include "contacts/VCardWriter.h"

#include <QTemporaryDir>
#include <QTest>
#include <stdexcept>

// Each test writes into a temporary folder of its own. Most of them then have read_export.py print
// the file as lines with fields joined by "|", so a mistake shared by the program's writer and
// reader still shows up. The script's ok flag is checked before its output is compared.
class TestExport : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void folding_data();
    void folding();
    void fritzBoxText();
    void configToCsv();
    void unwritableTarget();
};

namespace {

// Names and numbers a name list holds: umlauts, the longest name, quotes and a backslash, every
// digit the mask lets through, the longest number, internal numbers, names a spreadsheet would
// run as formulas, labels of a contact's numbers.
const QStringList kRows = {
    QStringLiteral("Jürgen Müller|0301234567"),
    QStringLiteral("Äöüß ÄÖÜ éèê ñ å ø|01234567890123456789"),
    QStringLiteral("Anna Müller (mobil)|01709876543"),
    QStringLiteral("\"Zum Löwen\" Gaststät|0891111"),
    QStringLiteral("C:\\Pfad Anna|9876543210"),
    QStringLiteral("Pforte|7"),
    QStringLiteral("Frankreich|0033123456789"),
    QStringLiteral("Jürgen Müller|01711234567"),
    QStringLiteral("X|0"),
    QStringLiteral("=SUMME(A1)|0301"),
    QStringLiteral("+Notruf|110"),
    QStringLiteral("-x|0302"),
    QStringLiteral("@Heim|0303"),
    QStringLiteral("'=schon markiert|0304"),
    QStringLiteral("'s-Hertogenbosch|0305"),
    QStringLiteral("Jörg Schröder mobil|01711234567"),
    QStringLiteral("Jörg Schröder privat|0301234568"),
    QStringLiteral("Jörg Schröder Büro|0897654321"),
    QStringLiteral("Jörg Schröder Fax 2|0897654322"),
};

// What the independent readers see of kRows, in the order of kRows.
const QStringList kVCard = {
    QStringLiteral("Jürgen Müller|+49301234567|VOICE"),
    QStringLiteral("Äöüß ÄÖÜ éèê ñ å ø|01234567890123456789|VOICE"),
    QStringLiteral("Anna Müller (mobil)|+491709876543|CELL"),
    QStringLiteral("\"Zum Löwen\" Gaststät|+49891111|VOICE"),
    QStringLiteral("C:\\Pfad Anna|9876543210|VOICE"),
    QStringLiteral("Pforte|7|VOICE"),
    QStringLiteral("Frankreich|+33123456789|VOICE"),
    QStringLiteral("Jürgen Müller|+491711234567|VOICE"),
    QStringLiteral("X|0|VOICE"),
    QStringLiteral("=SUMME(A1)|0301|VOICE"),
    QStringLiteral("+Notruf|110|VOICE"),
    QStringLiteral("-x|0302|VOICE"),
    QStringLiteral("@Heim|0303|VOICE"),
    QStringLiteral("'=schon markiert|0304|VOICE"),
    QStringLiteral("'s-Hertogenbosch|0305|VOICE"),
    QStringLiteral("Jörg Schröder mobil|+491711234567|CELL"),
    QStringLiteral("Jörg Schröder privat|+49301234568|HOME"),
    QStringLiteral("Jörg Schröder Büro|+49897654321|WORK"),
    QStringLiteral("Jörg Schröder Fax 2|+49897654322|FAX"),
};

// The header counts as a row here, so this list is one longer than kRows. A name starting with =,
// +, - or @ gets an apostrophe in front, so that a spreadsheet takes it as text. "'=schon
// markiert" gets a second one, so that removing one on import restores it. "'s-Hertogenbosch"
// stays as it is, because no formula sign follows its apostrophe.
const QStringList kCsv = {
    QStringLiteral("Name|Telefon"),
    QStringLiteral("Jürgen Müller|0301234567"),
    QStringLiteral("Äöüß ÄÖÜ éèê ñ å ø|01234567890123456789"),
    QStringLiteral("Anna Müller (mobil)|01709876543"),
    QStringLiteral("\"Zum Löwen\" Gaststät|0891111"),
    QStringLiteral("C:\\Pfad Anna|9876543210"),
    QStringLiteral("Pforte|7"),
    QStringLiteral("Frankreich|0033123456789"),
    QStringLiteral("Jürgen Müller|01711234567"),
    QStringLiteral("X|0"),
    QStringLiteral("'=SUMME(A1)|0301"),
    QStringLiteral("'+Notruf|110"),
    QStringLiteral("'-x|0302"),
    QStringLiteral("'@Heim|0303"),
    QStringLiteral("''=schon markiert|0304"),
    QStringLiteral("'s-Hertogenbosch|0305"),
    QStringLiteral("Jörg Schröder mobil|01711234567"),
    QStringLiteral("Jörg Schröder privat|0301234568"),
    QStringLiteral("Jörg Schröder Büro|0897654321"),
    QStringLiteral("Jörg Schröder Fax 2|0897654322"),
};

// Numbers keep the digits as dialled, unlike in the vCard. The type comes from the label in the
// name, not from the number: "Jürgen Müller" with 01711234567 is home, "Jörg Schröder mobil" with
// the same number is mobile.
const QStringList kFritzBox = {
    QStringLiteral("Jürgen Müller|0301234567|home"),
    QStringLiteral("Äöüß ÄÖÜ éèê ñ å ø|01234567890123456789|home"),
    QStringLiteral("Anna Müller (mobil)|01709876543|mobile"),
    QStringLiteral("\"Zum Löwen\" Gaststät|0891111|home"),
    QStringLiteral("C:\\Pfad Anna|9876543210|home"),
    QStringLiteral("Pforte|7|home"),
    QStringLiteral("Frankreich|0033123456789|home"),
    QStringLiteral("Jürgen Müller|01711234567|home"),
    QStringLiteral("X|0|home"),
    QStringLiteral("=SUMME(A1)|0301|home"),
    QStringLiteral("+Notruf|110|home"),
    QStringLiteral("-x|0302|home"),
    QStringLiteral("@Heim|0303|home"),
    QStringLiteral("'=schon markiert|0304|home"),
    QStringLiteral("'s-Hertogenbosch|0305|home"),
    QStringLiteral("Jörg Schröder mobil|01711234567|mobile"),
    QStringLiteral("Jörg Schröder privat|0301234568|home"),
    QStringLiteral("Jörg Schröder Büro|0897654321|work"),
    QStringLiteral("Jörg Schröder Fax 2|0897654322|fax_work"),
};

// Splits at "|", so no name or number in a test list may contain that character. Rows are appended
// in list order, which the later comparisons rely on.
void fill(ListTable &table, const QStringList &rows)
{
    for (const QString &row : rows)
        table.appendValues(row.split(u'|'));
}

} // namespace

void TestExport::roundTrip_data()
{
    // Passed as an int and cast back in the test, so ContactFormat needs no metatype declaration.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("independent"); // what the independent reader sees
    QTest::newRow("vCard") << int(ContactFormat::VCard) << QStringLiteral("liste.vcf")
                           << QStringLiteral("vcard") << kVCard;
    QTest::newRow("CSV") << int(ContactFormat::Csv) << QStringLiteral("liste.csv")
                         << QStringLiteral("csv") << kCsv;
    QTest::newRow("FRITZ!Box") << int(ContactFormat::FritzBoxXml) << QStringLiteral("liste.xml")
                               << QStringLiteral("fritzbox") << kFritzBox;
}

void TestExport::roundTrip()
{
    QFETCH(int, format);
    QFETCH(QString, file);
    QFETCH(QString, reader);
    QFETCH(QStringList, independent);
    QTemporaryDir dir;
    // The second table has the same name as the first, so it needs a folder of its own to start
    // empty instead of opening the first one's file.
    QTemporaryDir dir2;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    fill(table, kRows);
    // Makes sure the table took the rows unaltered. Otherwise a name cut short by its field would
    // look like a fault of the export.
    QCOMPARE(contactstest::rowsOf(table), kRows);

    const QString path = dir.filePath(file);
    // The return value is the number of rows written, 19 here; the CSV header is not counted.
    QCOMPARE(ContactExport::exportNames(table, path, ContactFormat(format), QStringLiteral("DE")),
             int(kRows.size()));

    bool ok = false;
    const QString seen =
        contactstest::runPython(QStringLiteral("read_export.py"), {reader, path}, &ok);
    QVERIFY(ok);
    // SkipEmptyParts removes the empty piece after the last line break.
    QCOMPARE(seen.split(u'\n', Qt::SkipEmptyParts), independent);

    ListTable again(QStringLiteral("namen"));
    contactstest::openNamen(again, dir2.path());
    // Import works in two steps: planFile() reads the file against the target table, and apply()
    // then puts the plan into it.
    const ImportPlan plan =
        ContactImport::planFile(path, ContactFormat(format), again, QStringLiteral("DE"));
    // Nothing may be skipped, although kRows holds the name "Jürgen Müller" twice and the number
    // 01711234567 under two names. Neither counts as a duplicate on its own.
    QCOMPARE(plan.skippedCount(), 0);
    ContactImport::apply(plan, again);
    // Shows that each format's changes are undone on import: +49301234567 is 0301234567 again, and
    // the added apostrophes are gone, with the order kept.
    QCOMPARE(contactstest::rowsOf(again), kRows);
}

void TestExport::folding_data()
{
    QTest::addColumn<QString>("name");
    // Names from the list never reach 75 octets; the writer folds longer text all the same, and
    // never inside a UTF-8 sequence.
    QTest::newRow("one-octet") << QString(80, u'a');
    // Characters of one width can happen to end exactly at the limit: after the 3 octets of "FN:",
    // 36 of these two-octet letters fill the line to 75 without a split. The mixed row below
    // avoids that: 3 and 71 make 74, so the first € would begin at octet 75 and has to move to the
    // next line whole.
    QTest::newRow("two-octet") << QString(60, u'Ä');
    QTest::newRow("three-octet") << QString(50, u'€');
    QTest::newRow("mixed, fold one octet after a sequence start")
        << (QString(71, u'a') + QStringLiteral("€€€€"));
}

void TestExport::folding()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    VCardWriter writer;
    // The writer is called directly, because a name this long would not fit the table's field.
    writer.addCard(name, QStringLiteral("0301"));
    const QString path = dir.filePath(QStringLiteral("lang.vcf"));
    QVERIFY(contactstest::writeBytes(path, writer.data()));
    // Splitting at the line feed leaves the carriage return on each line, which is the one octet
    // allowed beyond 75.
    for (const QByteArray &line : writer.data().split('\n')) {
        QVERIFY(line.size() <= 76); // 75 octets and the CR
        // A character torn apart by a fold decodes to a replacement character and so does not turn
        // back into the same bytes.
        QVERIFY2(QString::fromUtf8(line).toUtf8() == line, line.constData());
    }
    bool ok = false;
    const QString seen = contactstest::runPython(QStringLiteral("read_export.py"),
                                                 {QStringLiteral("vcard"), path}, &ok);
    QVERIFY(ok);
    // Without a home country given to the writer, 0301 is expected back as written. The
    // independent reader must also join the folds without adding or losing a character.
    QCOMPARE(seen.trimmed(), name + QStringLiteral("|0301|VOICE"));
    const ContactReadResult read = VCardReader::read(writer.data());
    QCOMPARE(read.records.size(), 1);
    // Our reader keeps at most the first 60 characters of a value, marked with an ellipsis.
    const QString back = read.records[0].name;
    if (back != name) {
        // chopped(1) removes the ellipsis; what is left must be the beginning of the original
        // name.
        QVERIFY2(back.endsWith(u'\u2026') && name.startsWith(back.chopped(1)), qPrintable(back));
        // A lower bound, so that a reader cutting far too early does not pass just because it
        // returns some beginning of the name.
        QVERIFY(back.size() > 40);
    }
}

void TestExport::fritzBoxText()
{
    // Markup characters, a control character XML cannot carry even escaped, a row without a
    // number: the file stays well-formed and says what the row says.
    FritzBoxWriter writer;
    writer.addContact(QStringLiteral("A & B <C> \"D\""), QStringLiteral("0301"));
    // The control character is expected back as a blank, so the two parts of the name stay apart.
    // The kind Fax appears in the file as fax_work; without a kind, as in the contact above, it is
    // home.
    writer.addContact(QStringLiteral("Klingel\x01Tür"), QStringLiteral("0302"),
                      ContactRecord::Kind::Fax);
    // The contact is kept although it has no number, and the script then reports neither number
    // nor type: "Leer||".
    writer.addContact(QStringLiteral("Leer"), QString());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("router.xml"));
    QVERIFY(contactstest::writeBytes(path, writer.data()));
    bool ok = false;
    const QString seen = contactstest::runPython(QStringLiteral("read_export.py"),
                                                 {QStringLiteral("fritzbox"), path}, &ok);
    QVERIFY(ok);
    QCOMPARE(seen.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("A & B <C> \"D\"|0301|home"),
                          QStringLiteral("Klingel Tür|0302|fax_work"), QStringLiteral("Leer||")}));
}

void TestExport::configToCsv()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("Konfig"));
    // The calculated field comes first, so the key is field 1 and the value field 2. Its label
    // "Funktion" must not appear in the file, whose columns have headings of their own.
    Field &action = table.addField(Field(QStringLiteral("Aktion"), 30, Field::Kind::Calculated));
    action.displayLabel = QStringLiteral("Funktion");
    Field &key = table.addField(Field(QStringLiteral("Name"), 20));
    key.onValidate = NameRule::validate;
    table.addField(Field(QStringLiteral("Telefon"), 20));
    table.setDirectory(dir.path());
    table.openOrCreate();
    // The empty first value fills the place of the calculated field.
    table.appendValues({QString(), QStringLiteral("MSNNBA"), QStringLiteral("301234567")});
    // A semicolon and quotation marks inside a value must come back as part of one field, so the
    // export has to quote them.
    table.appendValues({QString(), QStringLiteral("KLINGEL"), QStringLiteral("Ton; \"laut\"")});
    table.appendValues({QString(), QStringLiteral("UNBEKANNT"), QString()});

    const QString path = dir.filePath(QStringLiteral("konfig.csv"));
    // Supplies the third column from the key alone. A key without a description gives an empty
    // text, and its row is exported all the same.
    const auto describe = [](const QString &k) {
        return k == QLatin1String("MSNNBA")    ? QStringLiteral("Rufnummer für MSN 1")
               : k == QLatin1String("KLINGEL") ? QStringLiteral("Klingelton")
                                               : QString();
    };
    // Counts the three entries; the independent reader sees four lines because of the header.
    QCOMPARE(ContactExport::exportConfig(table, path, describe), 3);
    bool ok = false;
    const QString seen = contactstest::runPython(QStringLiteral("read_export.py"),
                                                 {QStringLiteral("csv"), path}, &ok);
    QVERIFY(ok);
    QCOMPARE(seen.split(u'\n', Qt::SkipEmptyParts),
             (QStringList{QStringLiteral("Schlüssel|Wert|Beschreibung"),
                          QStringLiteral("MSNNBA|301234567|Rufnummer für MSN 1"),
                          QStringLiteral("KLINGEL|Ton; \"laut\"|Klingelton"),
                          QStringLiteral("UNBEKANNT||")}));
}

void TestExport::unwritableTarget()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    fill(table, {QStringLiteral("Anna|01")});
    // A folder that is a file: refused even for root.
    const QString file = dir.filePath(QStringLiteral("datei"));
    // The path used below treats this file as a folder, which the system refuses whatever the
    // user's rights are.
    QVERIFY(contactstest::writeBytes(file, "alt\r\n"));
    try {
        ContactExport::exportNames(table, file + QStringLiteral("/liste.csv"), ContactFormat::Csv);
        // QFAIL returns from the function and does not throw, so it cannot end up in the handler
        // below.
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        // The message is decoded as UTF-8, and only its fixed part is compared, so the rest of the
        // wording may change.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("kann nicht geschrieben")),
                 e.what());
    }
    // The failed export must leave the file in its way untouched, byte for byte.
    QCOMPARE(contactstest::readBytes(file), QByteArray("alt\r\n"));
}

QTEST_GUILESS_MAIN(TestExport)
#include "tst_export.moc"
