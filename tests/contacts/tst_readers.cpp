// Address books as real programs write them, read and fitted to an empty name list: the rows
// that would be stored, and what is left out.
#include "ContactsTestUtil.h"
#include "contacts/ContactImport.h"
#include "contacts/CsvReader.h"
#include "contacts/VCardReader.h"

#include <QTemporaryDir>
#include <QTest>

class TestReaders : public QObject
{
    Q_OBJECT
private slots:
    void fixtures_data();
    void fixtures();
    void vcardSyntax_data();
    void vcardSyntax();
    void csvSyntax_data();
    void csvSyntax();
};

namespace {

QStringList plannedRows(const ImportPlan &plan)
{
    QStringList rows;
    for (const ImportPlan::Entry &e : plan.entries)
        rows.append(e.added() ? e.name + u'|' + e.number
                              : QStringLiteral("skip %1: %2").arg(e.source.name, e.skipReason));
    return rows;
}

ImportPlan planData(const QByteArray &data, ContactFormat format)
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    return ContactImport::plan(ContactImport::read(data, format), table, QStringLiteral("DE"));
}

QByteArray utf16(const char16_t *text)
{
    const QString s = QString::fromUtf16(text);
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

} // namespace

void TestReaders::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("cut");     // source names that were cut
    QTest::addColumn<QString>("replaced");    // characters transliterated or left out
    QTest::addColumn<QStringList>("changed"); // source numbers that lost characters

    QTest::newRow("phone vCard 2.1, quoted-printable UTF-8")
        << QStringLiteral("phone_v21_qp_utf8.vcf")
        << QStringList{QStringLiteral("Jürgen Müller mobil|01711234567"),
                       QStringLiteral("Jürgen Müller privat|0301234567"),
                       QStringLiteral("Hans-Jörg Großkreutz|08947110"), QStringLiteral("Pforte|7")}
        << QStringList{QStringLiteral("Hans-Jörg Großkreutz-Schönberger Ärztehaus")} << QString()
        << QStringList{QStringLiteral("**7")};
    QTest::newRow("mail vCard 2.1, ISO-8859-1")
        << QStringLiteral("mail_v21_latin1.vcf")
        << QStringList{QStringLiteral("Björn Weiß|04055512345"),
                       QStringLiteral("Françoise Bäcker|0033123456789")}
        << QStringList{} << QString() << QStringList{};
    QTest::newRow("address book vCard 3.0, folded, several numbers")
        << QStringLiteral("book_v30_folded.vcf")
        << QStringList{QStringLiteral("Anna Müller mobil|01709876543"),
                       QStringLiteral("Anna Müller privat|0301234567"),
                       QStringLiteral("Anna Müller Büro|0307654321"),
                       QStringLiteral("Zoë Ångström-Lukasie|017612345678"),
                       QStringLiteral("skip Ohne Nummer: keine Rufnummer")}
        << QStringList{QStringLiteral("Zoë Ångström-Łukasiewicz")} << QStringLiteral("Ł")
        << QStringList{};
    QTest::newRow("vCard 4.0, tel: addresses")
        << QStringLiteral("v40.vcf")
        << QStringList{QStringLiteral("Émile Dupont mobil|0033612345678"),
                       QStringLiteral("Émile Dupont Büro|089123456722"),
                       QStringLiteral("Notruf|110")}
        << QStringList{} << QString() << QStringList{};
    QTest::newRow("German spreadsheet, semicolon, Windows-1252")
        << QStringLiteral("spreadsheet_de.csv")
        << QStringList{QStringLiteral("Jürgen Müller Tel.|0301234567"),
                       QStringLiteral("Jürgen Müller mobil|01717654321"),
                       QStringLiteral("Renée Weiß|04055512"),
                       QStringLiteral("Maximiliane Größenwa|089123456"),
                       QStringLiteral("skip Nummer Ohne: keine Rufnummer")}
        << QStringList{QStringLiteral("Maximiliane Größenwahn-Übermaß")} << QString()
        << QStringList{};
    QTest::newRow("mail program CSV, comma, UTF-8 with mark, line breaks")
        << QStringLiteral("mail_export.csv")
        << QStringList{QStringLiteral("Anna Müller|0301234567"),
                       QStringLiteral("Ødegård Søren privat|004533123456"),
                       QStringLiteral("Ødegård Søren mobil|004520123456")}
        << QStringList{QStringLiteral("Ødegård Søren \"Sonny\""),
                       QStringLiteral("Ødegård Søren \"Sonny\"")}
        << QString() << QStringList{};
}

void TestReaders::fixtures()
{
    QFETCH(QString, file);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, cut);
    QFETCH(QString, replaced);
    QFETCH(QStringList, changed);

    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    const QString path = contactstest::dataPath(file);
    const ImportPlan plan =
        ContactImport::planFile(path, *contactFormatForPath(path), table, QStringLiteral("DE"));
    QCOMPARE(plannedRows(plan), rows);
    QVERIFY2(plan.problems.isEmpty(), qPrintable(plan.problems.join(u'\n')));
    QStringList gotCut, gotChanged;
    QString gotReplaced;
    for (const ImportPlan::Entry &e : plan.entries) {
        if (e.nameCut)
            gotCut.append(e.source.name);
        if (e.numberChanged)
            gotChanged.append(e.source.number);
        gotReplaced += e.transliterated + e.dropped;
    }
    QCOMPARE(gotCut, cut);
    QCOMPARE(gotReplaced, replaced);
    QCOMPARE(gotChanged, changed);
}

void TestReaders::vcardSyntax_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("problems");

    QTest::newRow("N only, as Vorname Nachname")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Schmidt;Eva;Maria;Dr.;\nTEL:0301\nEND:VCARD\n")
        << QStringList{QStringLiteral("Eva Schmidt|0301")} << 0;
    QTest::newRow("ORG when no name")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nORG:Stadtwerke;Störung\nTEL:0302\nEND:VCARD\n")
        << QStringList{QStringLiteral("Stadtwerke Störung|0302")} << 0;
    QTest::newRow("LF only, lower-case names, Tab fold")
        << QByteArray("begin:vcard\nversion:3.0\nfn:Otto\n\tNormal\ntel:0303\nend:vcard\n")
        << QStringList{QStringLiteral("OttoNormal|0303")} << 0;
    QTest::newRow("escaped comma becomes a blank")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Schulz\\, Anna\nTEL:0304\nEND:VCARD\n")
        << QStringList{QStringLiteral("Schulz Anna|0304")} << 0;
    QTest::newRow("missing END keeps the card and says so")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Letzte\nTEL:0305\n")
        << QStringList{QStringLiteral("Letzte|0305")} << 1;
    QTest::newRow("nested agent card is not a contact of its own")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Chefin\nTEL:0306\nAGENT:\nBEGIN:VCARD\n"
                      "FN:Sekretariat\nTEL:0307\nEND:VCARD\nEND:VCARD\n")
        << QStringList{QStringLiteral("Chefin|0306")} << 0;
    QTest::newRow("UTF-16 with byte order mark")
        << (QByteArray("\xFF\xFE") + utf16(u"BEGIN:VCARD\r\nFN:Jörg\r\nTEL:0308\r\nEND:VCARD\r\n"))
        << QStringList{QStringLiteral("Jörg|0308")} << 0;
    QTest::newRow("Windows-1252 without a charset")
        << QByteArray("BEGIN:VCARD\r\nFN:J\xF6rg\r\nTEL:0309\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Jörg|0309")} << 0;
    QTest::newRow("quoted-printable soft break in 2.1 with bare parameter")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;QUOTED-PRINTABLE:Stra=DFen=\r\nbahn\r\n"
                      "TEL:0310\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Straßenbahn|0310")} << 0;
    QTest::newRow("photo in base64 between the numbers")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Foto\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/"
                      "4AAQ=\r\n AAAA==\r\nTEL:0311\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Foto|0311")} << 0;
    QTest::newRow("same card twice")
        << QByteArray("BEGIN:VCARD\nFN:Zwei\nTEL:0312\nEND:VCARD\nBEGIN:VCARD\nFN:Zwei\n"
                      "TEL:0312\nEND:VCARD\n")
        << QStringList{QStringLiteral("Zwei|0312"),
                       QStringLiteral("skip Zwei: steht mehrmals in der Datei")}
        << 0;
    QTest::newRow("number longer than the field")
        << QByteArray("BEGIN:VCARD\nFN:Lang\nTEL:012345678901234567890\nEND:VCARD\n")
        << QStringList{QStringLiteral("skip Lang: Rufnummer hat mehr als 20 Ziffern")} << 0;
    QTest::newRow("text outside cards is ignored")
        << QByteArray("Hallo\nFN:Draussen\nTEL:1\n") << QStringList{} << 0;
}

void TestReaders::vcardSyntax()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, rows);
    QFETCH(int, problems);
    const ImportPlan plan = planData(data, ContactFormat::VCard);
    QCOMPARE(plannedRows(plan), rows);
    QCOMPARE(plan.problems.size(), problems);
}

void TestReaders::csvSyntax_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");

    QTest::newRow("no header: first two columns")
        << QByteArray("Anna;0301\nBert;0302;egal\n")
        << QStringList{QStringLiteral("Anna|0301"), QStringLiteral("Bert|0302")};
    QTest::newRow("Tab delimiter with header in another order")
        << QByteArray("Rufnummer\tName\n0303\tCarla\n")
        << QStringList{QStringLiteral("Carla|0303")};
    QTest::newRow("comma delimiter, header Nummer")
        << QByteArray("Nummer,Name\n0304,Dora\n") << QStringList{QStringLiteral("Dora|0304")};
    QTest::newRow("Vorname and Nachname")
        << QByteArray("Nachname;Vorname;Mobil\nEmil;Erwin;0170 1\n")
        << QStringList{QStringLiteral("Erwin Emil|01701")};
    QTest::newRow("quoted delimiter and doubled quotes")
        << QByteArray("\"Fritz \"\"F\"\" Frei\";\"0305\"\n")
        << QStringList{QStringLiteral("Fritz \"F\" Frei|0305")};
    QTest::newRow("line break inside a quoted name becomes a blank")
        << QByteArray("\"Gerda\r\nGans\";0306\r\n")
        << QStringList{QStringLiteral("Gerda Gans|0306")};
    QTest::newRow("blank lines and no final line break")
        << QByteArray("\n\nHans;0307\n\n  \nIda;0308")
        << QStringList{QStringLiteral("Hans|0307"), QStringLiteral("Ida|0308")};
    QTest::newRow("old Mac line ends")
        << QByteArray("Jana;0309\rKai;0310\r")
        << QStringList{QStringLiteral("Jana|0309"), QStringLiteral("Kai|0310")};
    QTest::newRow("unclosed quote swallows the rest, nothing lost silently")
        << QByteArray("Lea;0311\n\"Max;0312\nNina;0313\n")
        << QStringList{QStringLiteral("Lea|0311"),
                       QStringLiteral("skip Max;0312 Nina;0313: keine Rufnummer")};
}

void TestReaders::csvSyntax()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, rows);
    QCOMPARE(plannedRows(planData(data, ContactFormat::Csv)), rows);
}

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
