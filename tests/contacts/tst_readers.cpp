// Address books as real programs write them, read and fitted to an empty name list: the rows
// that would be stored, and what is left out.
#include "ContactsTestUtil.h"
#include "contacts/ContactImport.h"
#include "contacts/CsvReader.h"
#include "contacts/FritzBoxReader.h"
#include "contacts/VCardReader.h"

#include <QTemporaryDir>
#include <QTest>

// Feeds vCard, CSV and FRITZ!Box data through the readers and compares the outcome as lines of
// text, so that a failure shows the whole row. Two stages are checked: recordsOf prints what a
// reader found, with names and numbers as in the source, and plannedRows prints what the import
// plan makes of it for the "namen" table. Small inputs are written out in the _data slots, while
// larger ones come from fixture files. The last test uses oversized input and checks that limits
// are reported and that values are clipped in the output.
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
    void records_data();
    void records();
    void csvHeader_data();
    void csvHeader();
    void fritzBoxSyntax_data();
    void fritzBoxSyntax();
    void hostileFilesStayBounded_data();
    void hostileFilesStayBounded();
};

namespace {

// Keeps the order of the plan and gives skipped entries a row too, so a contact that vanished
// without a reason shows up as a missing row. A skipped entry is shown by its source name and not
// by the fitted one. Both texts go into one arg() call, which does not search the inserted name
// for further place markers.
QStringList plannedRows(const ImportPlan &plan)
{
    QStringList rows;
    for (const ImportPlan::Entry &e : plan.entries)
        rows.append(e.added() ? e.name + u'|' + e.number
                              : QStringLiteral("skip %1: %2").arg(e.source.name, e.skipReason));
    return rows;
}

// Every call opens a fresh table, so a duplicate can only come from the data itself. The directory
// is declared before the table and therefore destroyed after it, when the table no longer uses the
// files. "DE" is the region the numbers are read for.
ImportPlan planData(const QByteArray &data, ContactFormat format)
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    return ContactImport::plan(ContactImport::read(data, format), table, QStringLiteral("DE"));
}

// Gives the text's UTF-16 units as raw bytes in the byte order of the host, without a byte order
// mark; the caller puts FF FE in front, which fits a little-endian host. QByteArray copies the
// bytes, so the local string may go.
QByteArray utf16(const char16_t *text)
{
    const QString s = QString::fromUtf16(text);
    return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}

// The switch has no default, so a compiler can warn when a new kind is not handled. The return
// below it serves values outside the enumeration.
QString kindName(ContactRecord::Kind kind)
{
    switch (kind) {
    case ContactRecord::Kind::Unknown:
        return QStringLiteral("?");
    case ContactRecord::Kind::Mobile:
        return QStringLiteral("mobile");
    case ContactRecord::Kind::Home:
        return QStringLiteral("home");
    case ContactRecord::Kind::Work:
        return QStringLiteral("work");
    case ContactRecord::Kind::Fax:
        return QStringLiteral("fax");
    case ContactRecord::Kind::Other:
        return QStringLiteral("other");
    }
    return {};
}

// Each record as "line|name|company|kind|number".
QStringList recordsOf(const ContactReadResult &result)
{
    QStringList rows;
    // The line number needs its own arg() because the overload for several values takes only
    // strings. That overload fills its places in one pass, so a "%3" inside a name stays as it is.
    // A contact without a number ends in an empty field, as in "22|Ohne Nummer||?|".
    for (const ContactRecord &r : result.records)
        rows.append(QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(r.line)
                        .arg(r.name, r.company, kindName(r.kind), r.number));
    return rows;
}

} // namespace

void TestReaders::fixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("cut");     // source names that were cut
    QTest::addColumn<QString>("replaced");    // characters transliterated or left out
    QTest::addColumn<QStringList>("changed"); // source numbers that lost characters

    // Names are cut at 20 characters: "Hans-Jörg Großkreutz" is exactly that long. A contact with
    // several numbers gets a label on each, one with a single number gets none. "**7" loses its
    // stars and is therefore listed as changed.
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
    // The file holds "+49 170 9876543", which is stored as 01709876543 without counting as
    // changed: blanks and the country code are notation, not lost characters. The contact without
    // a number stays in the plan as a skipped entry, so it can be reported.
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
    // The source name has 21 characters. " privat" leaves 13 for it, which is exactly "Ødegård
    // Søren"; " mobil" leaves 14, and the blank at the end of the cut is removed. Both entries
    // were cut, so the source name is expected twice.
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
    // The format comes from the file name and the optional is dereferenced unchecked, so a new
    // fixture needs a name whose format contactFormatForPath recognizes.
    const ImportPlan plan =
        ContactImport::planFile(path, *contactFormatForPath(path), table, QStringLiteral("DE"));
    QCOMPARE(plannedRows(plan), rows);
    QVERIFY2(plan.problems.isEmpty(), qPrintable(plan.problems.join(u'\n')));
    QStringList gotCut, gotChanged;
    QString gotReplaced;
    // The three lists follow the order of the plan's entries. Characters are joined entry by entry
    // with the transliterated ones first, and nothing removes repeats between entries.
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

    // N holds the family name first, then given name, further names and title. Only the first two
    // are used, in spoken order, so "Maria" and "Dr." do not appear.
    QTest::newRow("N only, as Vorname Nachname")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nN:Schmidt;Eva;Maria;Dr.;\nTEL:0301\nEND:VCARD\n")
        << QStringList{QStringLiteral("Eva Schmidt|0301")} << 0;
    QTest::newRow("ORG when no name")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nORG:Stadtwerke;Störung\nTEL:0302\nEND:VCARD\n")
        << QStringList{QStringLiteral("Stadtwerke Störung|0302")} << 0;
    // Unfolding removes the line break and the one white-space character after it. The Tab is no
    // part of the value, hence "OttoNormal" without a blank.
    QTest::newRow("LF only, lower-case names, Tab fold")
        << QByteArray("begin:vcard\nversion:3.0\nfn:Otto\n\tNormal\ntel:0303\nend:vcard\n")
        << QStringList{QStringLiteral("OttoNormal|0303")} << 0;
    // The reader turns "\\," of the C++ literal, a backslash and a comma in the file, into a plain
    // comma. Fitting then replaces the comma with a blank and merges it with the one that follows.
    QTest::newRow("escaped comma becomes a blank")
        << QByteArray("BEGIN:VCARD\nVERSION:3.0\nFN:Schulz\\, Anna\nTEL:0304\nEND:VCARD\n")
        << QStringList{QStringLiteral("Schulz Anna|0304")} << 0;
    // The end of the data closes the open card; the one expected problem tells the user that the
    // file may be incomplete.
    QTest::newRow("missing END keeps the card and says so")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Letzte\nTEL:0305\n")
        << QStringList{QStringLiteral("Letzte|0305")} << 1;
    // The inner END must close only the inner card, and its FN and TEL must not reach the outer
    // one. A reader that ended the contact at the first END would pass this only by luck of the
    // order, so nesting has to be counted.
    QTest::newRow("nested agent card is not a contact of its own")
        << QByteArray("BEGIN:VCARD\nVERSION:2.1\nFN:Chefin\nTEL:0306\nAGENT:\nBEGIN:VCARD\n"
                      "FN:Sekretariat\nTEL:0307\nEND:VCARD\nEND:VCARD\n")
        << QStringList{QStringLiteral("Chefin|0306")} << 0;
    QTest::newRow("UTF-16 with byte order mark")
        << (QByteArray("\xFF\xFE") + utf16(u"BEGIN:VCARD\r\nFN:Jörg\r\nTEL:0308\r\nEND:VCARD\r\n"))
        << QStringList{QStringLiteral("Jörg|0308")} << 0;
    // A lone F6 byte followed by "r" is not valid UTF-8, so the text has to be read as
    // Windows-1252, where F6 is ö.
    QTest::newRow("Windows-1252 without a charset")
        << QByteArray("BEGIN:VCARD\r\nFN:J\xF6rg\r\nTEL:0309\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Jörg|0309")} << 0;
    // "=DF" stands for the single byte of ß, and "=" at the end of a line joins the next line
    // without a blank: "Straßen" and "bahn" become one word. Version 2.1 allows the encoding as a
    // bare parameter, without "ENCODING=".
    QTest::newRow("quoted-printable soft break in 2.1 with bare parameter")
        << QByteArray("BEGIN:VCARD\r\nVERSION:2.1\r\nFN;QUOTED-PRINTABLE:Stra=DFen=\r\nbahn\r\n"
                      "TEL:0310\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Straßenbahn|0310")} << 0;
    // The line that starts with a blank continues the photo. It must be taken as part of that
    // property, and the TEL after it must still be found.
    QTest::newRow("photo in base64 between the numbers")
        << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Foto\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/"
                      "4AAQ=\r\n AAAA==\r\nTEL:0311\r\nEND:VCARD\r\n")
        << QStringList{QStringLiteral("Foto|0311")} << 0;
    // The first of two equal entries is kept and the later one skipped with a reason. Both are new
    // to the table, so the plan has to compare entries with each other as well.
    QTest::newRow("same card twice")
        << QByteArray("BEGIN:VCARD\nFN:Zwei\nTEL:0312\nEND:VCARD\nBEGIN:VCARD\nFN:Zwei\n"
                      "TEL:0312\nEND:VCARD\n")
        << QStringList{QStringLiteral("Zwei|0312"),
                       QStringLiteral("skip Zwei: steht mehrmals in der Datei")}
        << 0;
    // This number has 21 digits, one more than allowed. Unlike a name it is not cut, since a
    // shortened number would be a different number.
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
    // Only the count of problems is compared, so their wording can change without touching these
    // rows.
    QCOMPARE(plan.problems.size(), problems);
}

void TestReaders::csvSyntax_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("rows");

    // With no titles the first line is already a contact. Column one is the name, column two the
    // number, and "egal" in the third is ignored.
    QTest::newRow("no header: first two columns")
        << QByteArray("Anna;0301\nBert;0302;egal\n")
        << QStringList{QStringLiteral("Anna|0301"), QStringLiteral("Bert|0302")};
    QTest::newRow("Tab delimiter with header in another order")
        << QByteArray("Rufnummer\tName\n0303\tCarla\n")
        << QStringList{QStringLiteral("Carla|0303")};
    QTest::newRow("comma delimiter, header Nummer")
        << QByteArray("Nummer,Name\n0304,Dora\n") << QStringList{QStringLiteral("Dora|0304")};
    // The name is put together as given name and family name whatever the order of the columns.
    // The blank in "0170 1" is removed only in the plan, not by the reader.
    QTest::newRow("Vorname and Nachname")
        << QByteArray("Nachname;Vorname;Mobil\nEmil;Erwin;0170 1\n")
        << QStringList{QStringLiteral("Erwin Emil|01701")};
    // A pair of quotes inside a quoted field stands for one quote, and the outer quotes are not
    // part of the value.
    QTest::newRow("quoted delimiter and doubled quotes")
        << QByteArray("\"Fritz \"\"F\"\" Frei\";\"0305\"\n")
        << QStringList{QStringLiteral("Fritz \"F\" Frei|0305")};
    // Inside quotes CR LF belongs to the field and does not end the row. It ends up as a single
    // blank in the name.
    QTest::newRow("line break inside a quoted name becomes a blank")
        << QByteArray("\"Gerda\r\nGans\";0306\r\n")
        << QStringList{QStringLiteral("Gerda Gans|0306")};
    // Empty lines and a line of blanks give no entry at all, not even a skipped one, and the end
    // of the data ends the last row.
    QTest::newRow("blank lines and no final line break")
        << QByteArray("\n\nHans;0307\n\n  \nIda;0308")
        << QStringList{QStringLiteral("Hans|0307"), QStringLiteral("Ida|0308")};
    QTest::newRow("old Mac line ends")
        << QByteArray("Jana;0309\rKai;0310\r")
        << QStringList{QStringLiteral("Jana|0309"), QStringLiteral("Kai|0310")};
    // The quote before "Max" runs to the end of the data, so everything after it is one field and
    // the row has no second column. The entry is skipped under that long name, which still shows
    // the user both lost contacts. Its semicolons remain because the source name is not fitted.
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

// These rows stop before the plan: names keep their commas and full length, and numbers keep
// blanks, brackets and plus signs. No list table is involved.
void TestReaders::records_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("records");

    // Each number gives a record of its own, and the records of one contact share a line. The jump
    // from 2 to 4 shows that the line is no running count of contacts. A company without a person
    // serves as the name too and remains in the company field.
    QTest::newRow("Google, current layout: labels, \" ::: \", company, no number")
        << QStringLiteral("google_contacts.csv")
        << QStringList{QStringLiteral("2|Jürgen Karl Müller||mobile|+49 171 1234567"),
                       QStringLiteral("2|Jürgen Karl Müller||home|+49 30 1234567"),
                       QStringLiteral("2|Jürgen Karl Müller||home|+49 30 7654321"),
                       QStringLiteral("4|Anna Schulz||work|089 555 123"),
                       QStringLiteral("4|Anna Schulz||fax|089 555 124"),
                       QStringLiteral("5|Stadtwerke Musterstadt|Stadtwerke Musterstadt|other|0800 "
                                      "1234567"),
                       QStringLiteral("6|Ohne Nummer||?|")};
    // The comma of the display name survives the reader. It becomes a blank only when
    // PhoneName::fit makes the list name.
    QTest::newRow("Google, older layout: display name with a comma")
        << QStringLiteral("google_legacy.csv")
        << QStringList{QStringLiteral("2|Müller, Hans||mobile|0171 2345678"),
                       QStringLiteral("2|Müller, Hans||home|030 2345678"),
                       QStringLiteral("3|Renée Weiß||work|+49 40 555 12"),
                       QStringLiteral("3|Renée Weiß||work|+49 40 555 13"),
                       QStringLiteral("4|Bäckerei Kühn|Bäckerei Kühn|other|0221 9876543")};
    QTest::newRow("Outlook.com") << QStringLiteral("outlook_com.csv")
                                 << QStringList{QStringLiteral("2|Jörg Schröder||work|+49 211 "
                                                               "4445556"),
                                                QStringLiteral("2|Jörg Schröder||mobile|+49 160 "
                                                               "1112223"),
                                                QStringLiteral("2|Jörg Schröder||fax|+49 211 "
                                                               "4445557"),
                                                QStringLiteral("3|Ines Ibsen||home|(030) 555 0101"),
                                                QStringLiteral("4|Hausverwaltung Nord "
                                                               "GmbH|Hausverwaltung Nord "
                                                               "GmbH|work|040 123 456 0")};
    QTest::newRow("German Outlook, Windows-1252, company alone")
        << QStringLiteral("outlook_de.csv")
        << QStringList{QStringLiteral("2|Jürgen Müller||home|030/1234567"),
                       QStringLiteral("2|Jürgen Müller||mobile|0171 7654321"),
                       QStringLiteral("3|Grete Maria Groß||fax|+49 (89) 123-46"),
                       QStringLiteral("3|Grete Maria Groß||work|+49 (89) 123-45"),
                       QStringLiteral("4|Elektro Weiß & Söhne|Elektro Weiß & Söhne|work|0221 33 "
                                      "44 55")};
    QTest::newRow("English Outlook, Windows-1252")
        << QStringLiteral("outlook_en.csv")
        << QStringList{QStringLiteral("2|Zoë Dupré||home|+49 30 9876543"),
                       QStringLiteral("2|Zoë Dupré||mobile|+33 6 12 34 56 78"),
                       QStringLiteral("3|Bob Brown||other|0049 40 777888")};
    QTest::newRow("Thunderbird: display name first, pager left out")
        << QStringLiteral("thunderbird.csv")
        << QStringList{QStringLiteral("2|Karl Kühn||work|069 1234-0"),
                       QStringLiteral("2|Karl Kühn||mobile|0152 3456789"),
                       QStringLiteral("3|Müller, Jürgen||home|030 1234567"),
                       QStringLiteral("4|Praxis Dr. Ärztlich|Praxis Dr. Ärztlich|work|0711 22 33 "
                                      "44")};
    // Here the practice stands in the name alone with the company empty, unlike in the CSV rows.
    // The internal number "**11" is passed on with its stars; dropping them is left to the plan.
    QTest::newRow("FRITZ!Box phone book")
        << QStringLiteral("fritzbox.xml")
        << QStringList{QStringLiteral("4|Müller, Hans||home|030123456"),
                       QStringLiteral("4|Müller, Hans||mobile|+491711234567"),
                       QStringLiteral("4|Müller, Hans||fax|03012345699"),
                       QStringLiteral("22|Praxis Dr. Weiß & Partner||work|089 555 12 34"),
                       QStringLiteral("37|Haustür||other|**11")};
    // This is the file of the "folded" row in fixtures_data, seen one step earlier: "+49 170
    // 9876543" is not yet 01709876543, and the long name is uncut. The single number also has its
    // kind, although the plan adds no label for it. The comma in the company is part of one ORG
    // component, while the next component follows after a blank.
    QTest::newRow("vCard: ORG as company, types as kinds")
        << QStringLiteral("book_v30_folded.vcf")
        << QStringList{QStringLiteral("1|Anna Müller|Meier, Schulze & Co. Einkauf|mobile|+49 170 "
                                      "9876543"),
                       QStringLiteral("1|Anna Müller|Meier, Schulze & Co. Einkauf|home|+49 30 "
                                      "1234567"),
                       QStringLiteral("1|Anna Müller|Meier, Schulze & Co. Einkauf|work|+49 30 "
                                      "7654321"),
                       QStringLiteral("14|Zoë Ångström-Łukasiewicz||mobile|017612345678"),
                       QStringLiteral("22|Ohne Nummer||?|")};
}

void TestReaders::records()
{
    QFETCH(QString, file);
    QFETCH(QStringList, records);
    const QString path = contactstest::dataPath(file);
    const ContactReadResult result =
        ContactImport::read(contactstest::readBytes(path), *contactFormatForPath(path));
    // Refusal and problems are checked before the records, so a file that was not accepted fails
    // with its reason and not with a bare list difference.
    QVERIFY2(result.refusal.isEmpty(), qPrintable(result.refusal));
    QVERIFY2(result.problems.isEmpty(), qPrintable(result.problems.join(u'\n')));
    QCOMPARE(recordsOf(result), records);
}

void TestReaders::csvHeader_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("records");

    QTest::newRow("titles without a number column")
        << contactstest::readBytes(contactstest::dataPath(QStringLiteral("no_number_column.csv")))
        << true << QStringList{};
    // No title is known and no row has a number beside a name, so the file is refused. Reading it
    // as a list without titles would yield contacts nobody can call.
    QTest::newRow("unknown titles, nothing to dial")
        << QByteArray("Kunde;Kontakt\nAnna;Alt\n") << true << QStringList{};
    QTest::newRow("Google titles without the phone pairs")
        << QByteArray("Name,Given Name,E-mail 1 - Type,E-mail 1 - Value\nAnna,Anna,,a@b.de\n")
        << true << QStringList{};
    // Known titles with no rows below are a valid, empty address book. A refusal would tell the
    // user that the file is of the wrong kind.
    QTest::newRow("header only: nothing, and not refused")
        << QByteArray("Name;Telefon\r\n") << false << QStringList{};
    QTest::newRow("no header: a name beside a number")
        << QByteArray("Anna;0301\nBert;22\n") << false
        << QStringList{QStringLiteral("1|Anna||?|0301"), QStringLiteral("2|Bert||?|22")};
    // Titles match regardless of case, of blanks around them and of repeated blanks inside:
    // "MOBILE   PHONE" counts as "Mobile Phone".
    QTest::newRow("titles in other case and spacing")
        << QByteArray("  LAST name ;first NAME;MOBILE   PHONE;e-mail address\nAlt;Anna;0170 1;\n")
        << false << QStringList{QStringLiteral("2|Anna Alt||mobile|0170 1")};
    QTest::newRow("a second column of a kind")
        << QByteArray("Name;Telefon privat 2;Mobiltelefon 2\nAnna;0301;0171\n") << false
        << QStringList{QStringLiteral("2|Anna||home|0301"), QStringLiteral("2|Anna||mobile|0171")};
    // The label in the Typ column applies to every number in the Wert cell beside it. " ::: "
    // separates two numbers here, so one row gives two mobile records; the star before "Mobil" is
    // ignored.
    QTest::newRow("Google label and value pairs in German")
        << QByteArray("Vorname,Telefon 1 - Typ,Telefon 1 - Wert\nAnna,* Mobil,0171 ::: 0172\n")
        << false
        << QStringList{QStringLiteral("2|Anna||mobile|0171"),
                       QStringLiteral("2|Anna||mobile|0172")};
    // Titles must match as a whole. Matching only the start would take "12,50" for a second phone
    // number.
    QTest::newRow("a title that only starts like one is no column")
        << QByteArray("Name;Telefon;Telefonkosten\nAnna;0301;12,50\n") << false
        << QStringList{QStringLiteral("2|Anna||?|0301")};
}

void TestReaders::csvHeader()
{
    QFETCH(QByteArray, data);
    QFETCH(bool, refused);
    QFETCH(QStringList, records);
    // CsvReader is called directly, as no other format and no list table matter here. A refused
    // file is judged by its refusal alone, which is why the records are compared only for accepted
    // ones.
    const ContactReadResult result = CsvReader::readContacts(data);
    QCOMPARE(!result.refusal.isEmpty(), refused);
    if (!refused)
        QCOMPARE(recordsOf(result), records);
}

void TestReaders::fritzBoxSyntax_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<int>("problems");
    QTest::addColumn<bool>("refused");

    QTest::newRow("ISO-8859-1 as declared, several phone books, no type")
        << QByteArray("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<phonebooks>"
                      "<phonebook name=\"A\"><contact><person><realName>J\xF6rg</realName>"
                      "</person><telephony><number>0301</number></telephony></contact>"
                      "</phonebook>\n<phonebook name=\"B\"><contact><person><realName>Eva"
                      "</realName></person><telephony><number type=\"memo\">0302</number>"
                      "<number type=\"home\"/></telephony></contact></phonebook></phonebooks>")
        << QStringList{QStringLiteral("2|Jörg||?|0301"), QStringLiteral("3|Eva||other|0302")} << 0
        << false;
    QTest::newRow("contact without numbers is kept for the summary")
        << QByteArray("<phonebooks><phonebook><contact><person><realName>Leer</realName>"
                      "</person><telephony nid=\"0\"/></contact></phonebook></phonebooks>")
        << QStringList{QStringLiteral("1|Leer||?|")} << 0 << false;
    // A realName counts only inside person inside contact. The two others must neither start a
    // contact nor replace its name.
    QTest::newRow("names elsewhere are not contacts")
        << QByteArray("<phonebooks><phonebook><realName>Lose</realName><contact><realName>"
                      "Falsch</realName><person><realName>Richtig</realName></person><telephony>"
                      "<number type=\"work\">0303</number></telephony></contact></phonebook>"
                      "</phonebooks>")
        << QStringList{QStringLiteral("1|Richtig||work|0303")} << 0 << false;
    // "</persn>" does not match the open element, so the XML parser stops there. The contact being
    // read at that point is still returned with what it had, a name but no number, and the single
    // problem tells that the rest is missing.
    QTest::newRow("broken in the middle: what came before stays, and is reported")
        << QByteArray("<phonebooks><phonebook>\n<contact><person><realName>Erst</realName>"
                      "</person><telephony><number type=\"home\">0304</number></telephony>"
                      "</contact>\n<contact><person><realName>Kaputt</realName></persn>")
        << QStringList{QStringLiteral("2|Erst||home|0304"), QStringLiteral("3|Kaputt||?|")} << 1
        << false;
    // Well-formed XML with another root element is a refusal, not a problem: there is nothing in
    // it to keep.
    QTest::newRow("another XML file is refused")
        << QByteArray("<?xml version=\"1.0\"?><html><body>0301</body></html>") << QStringList{} << 0
        << true;
}

void TestReaders::fritzBoxSyntax()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, records);
    QFETCH(int, problems);
    QFETCH(bool, refused);
    const ContactReadResult result = FritzBoxReader::read(data);
    QCOMPARE(recordsOf(result), records);
    QCOMPARE(result.problems.size(), problems);
    QCOMPARE(!result.refusal.isEmpty(), refused);
}

void TestReaders::hostileFilesStayBounded_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("records"); // first records, "line|name|company|kind|number"
    QTest::addColumn<QString>("message");     // in the problems or the refusal

    const QByteArray digits(4 * 1024 * 1024, '7');
    const QByteArray letters(4 * 1024 * 1024, 'x');
    // A long value comes back as its first 60 characters and an ellipsis, 61 in all, however long
    // the source was.
    const QString clippedDigits = QString(60, u'7') + QChar(0x2026);
    const QString clippedLetters = QString(60, u'x') + QChar(0x2026);
    const auto card = [](int tels) {
        QByteArray out = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Viele\r\n";
        for (int i = 0; i < tels; ++i)
            out += "TEL;TYPE=CELL:0171" + QByteArray::number(i) + "\r\n";
        return out + "END:VCARD\r\n";
    };
    const QByteArray next = "BEGIN:VCARD\r\nFN:Danach\r\nTEL:0301\r\nEND:VCARD\r\n";
    const auto vcard = int(ContactFormat::VCard);
    const auto csv = int(ContactFormat::Csv);
    const auto fritz = int(ContactFormat::FritzBoxXml);

    QTest::newRow("vCard: a card of 100,000 numbers is skipped, the next read")
        << vcard << card(100000) + next << QStringList{QStringLiteral("100005|Danach||?|0301")}
        << QStringLiteral("Zeile 1: \"Viele\" hat 100000 Rufnummern, mehr als 50; der Kontakt "
                          "wird übersprungen.");
    // The limit is "more than 50", so 50 is the largest count still accepted. The first number is
    // 0171 followed by the index 0, giving 01710.
    QTest::newRow("vCard: 50 numbers are still one contact")
        << vcard << card(50) << QStringList{QStringLiteral("1|Viele||mobile|01710")} << QString();
    QTest::newRow("vCard: a number of 4 MB on one line")
        << vcard << "BEGIN:VCARD\r\nFN:Lang\r\nTEL:" + digits + "\r\nEND:VCARD\r\n"
        << QStringList{QStringLiteral("1|Lang||?|") + clippedDigits} << QString();
    // A fold goes in after every 8000 letters, 524 in all, so no single line is long and the size
    // shows only once the lines are joined. The replacement works on a copy because the FRITZ!Box
    // row below needs the plain letters.
    QTest::newRow("vCard: a name of 4 MB folded over many lines")
        << vcard
        << "BEGIN:VCARD\r\nFN:" +
               QByteArray(letters).replace(QByteArray(8000, 'x'), QByteArray(8000, 'x') + "\r\n ") +
               "\r\nTEL:0301\r\nEND:VCARD\r\n"
        << QStringList{QStringLiteral("1|") + clippedLetters + QStringLiteral("||?|0301")}
        << QString();
    QTest::newRow("CSV: a number of 4 MB in one line")
        << csv << "Name;Telefon\nAnna;" + digits + "\nBert;0302\n"
        << QStringList{QStringLiteral("2|Anna||?|") + clippedDigits,
                       QStringLiteral("3|Bert||?|0302")}
        << QString();
    // The titles hold one semicolon and 99,998 more follow, which makes 100,000 columns. Name and
    // number lie within the first 1024, so the contact is still read and the limit is only
    // reported.
    QTest::newRow("CSV: 100,000 columns, the number among the first")
        << csv << "Name;Telefon" + QByteArray(100000 - 2, ';') + "\nAnna;0301\n"
        << QStringList{QStringLiteral("2|Anna||?|0301")}
        << QStringLiteral("Zeile 1 hat 100000 Spalten; gelesen werden nur die ersten 1024.");
    // The cell ends with a separator, and the empty piece after it is not counted: the message
    // says 51. The next row is still read.
    QTest::newRow("CSV: 51 numbers in one cell")
        << csv
        << "Name,Phone 1 - Value\nViele," + QByteArray("0171 ::: ").repeated(51) + "\nEva,0301\n"
        << QStringList{QStringLiteral("3|Eva||?|0301")}
        << QStringLiteral("Zeile 2: \"Viele\" hat 51 Rufnummern, mehr als 50; der Kontakt wird "
                          "übersprungen.");
    // Here the limit refuses the whole file, unlike a long vCard or CSV value, which is merely
    // clipped.
    QTest::newRow("FRITZ!Box: a text of 4 MB is refused")
        << fritz
        << "<phonebooks><phonebook><contact><person><realName>" + letters +
               "</realName></person></contact></phonebook></phonebooks>"
        << QStringList{}
        << QStringLiteral("sie ist kein Telefonbuch einer FRITZ!Box, denn ein Text oder Element "
                          "darin ist länger als 64 KB");
    QTest::newRow("FRITZ!Box: a contact of 1,000 numbers is skipped")
        << fritz
        << "<phonebooks><phonebook><contact><person><realName>Viele</realName></person>"
           "<telephony>" +
               QByteArray("<number>0171</number>").repeated(1000) +
               "</telephony></contact></phonebook></phonebooks>"
        << QStringList{}
        << QStringLiteral("Zeile 1: \"Viele\" hat 1000 Rufnummern, mehr als 50; der Kontakt "
                          "wird übersprungen.");
    QTest::newRow("FRITZ!Box: nesting without end")
        << fritz << "<phonebooks>" + QByteArray("<a>").repeated(100000) << QStringList{}
        << QStringLiteral("Zeile 1: Die Elemente sind tiefer als 32 Ebenen verschachtelt; der "
                          "Rest wird nicht gelesen.");
}

void TestReaders::hostileFilesStayBounded()
{
    QFETCH(int, format);
    QFETCH(QByteArray, data);
    QFETCH(QStringList, records);
    QFETCH(QString, message);
    const ContactReadResult result = ContactImport::read(data, ContactFormat(format));
    // Only as many records as the row lists are compared. The card with 50 numbers gives more than
    // the one shown, and listing them all would add nothing.
    QCOMPARE(recordsOf(result).mid(0, records.size()), records);
    // Problems and refusal are put together, so a row need not say which of the two carries its
    // message. A row without a message expects both to be empty.
    QStringList messages = result.problems;
    if (!result.refusal.isEmpty())
        messages.append(result.refusal);
    if (message.isEmpty())
        QCOMPARE(messages, QStringList{});
    else
        QVERIFY2(messages.contains(message), qPrintable(messages.join(u'\n')));
    // The summary quotes values, never more than a line's worth of any of them.
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    ImportPlan plan = ContactImport::plan(result, table, QStringLiteral("DE"));
    const QStringList lines = plan.summaryText().split(u'\n');
    // Values clipped to 61 characters leave room for the text around them within 200. The failure
    // message is itself cut to 300 characters, so that a line of megabytes would not flood the
    // test log.
    for (const QString &line : lines)
        QVERIFY2(line.size() < 200, qPrintable(line.left(300)));
}

// This defines main(), so the file is built as a test program of its own. The moc file is included
// below because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
