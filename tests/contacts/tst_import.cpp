// Import into a real name list table: duplicates against stored rows, the summary, and the
// append as one step.
#include "ContactsTestUtil.h"
#include "contacts/ContactImport.h"

#include <QHash>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>

// Follows an import through its stages: read() turns bytes into records, plan() fits them to a
// table and decides what is added or skipped, and apply() appends the added entries. The tests
// enter at different points, with records built by hand, with CSV or vCard bytes, or with a file
// on disk. They compare the plan's entries, its summary text, the table's rows and, for failures,
// the bytes of the table file. Each works on its own table in a temporary folder, so nothing
// carries over from one to the next.
class TestImport : public QObject
{
    Q_OBJECT
private slots:
    void fitting_data();
    void fitting();
    void duplicates_data();
    void duplicates();
    void summaryNamesEveryChange();
    void summaryCountsContacts_data();
    void summaryCountsContacts();
    void applyAppendsInOrder();
    void failedWriteStoresNone();
    void refusedRowStoresNone();
    void codePageOfTheTable();
    void missingFile();
};

namespace {

// The home country is fixed to Germany, so +49 30 1234567 is planned as 0301234567.
ImportPlan planCsv(const ListTable &table, const QByteArray &csv)
{
    return ContactImport::plan(ContactImport::read(csv, ContactFormat::Csv), table,
                               QStringLiteral("DE"));
}

} // namespace

namespace {

// "line|name|company|kind|label|number", kind "mobile", "home", "work", "fax" or empty.
ContactReadResult recordsOf(const QStringList &rows)
{
    ContactReadResult read;
    for (const QString &row : rows) {
        // Empty parts are kept, so "1|Anna||||0301" still gives six fields. A row needs all five
        // bars, or the indexing below runs past the end.
        const QStringList f = row.split(u'|');
        ContactRecord r;
        // The line is also what holds a contact together: records with the same line are numbers
        // of one contact, as the rows in fitting_data() show.
        r.line = f[0].toInt();
        r.name = f[1];
        r.company = f[2];
        static const QHash<QString, ContactRecord::Kind> kKinds = {
            {QString(), ContactRecord::Kind::Unknown},
            {QStringLiteral("mobile"), ContactRecord::Kind::Mobile},
            {QStringLiteral("home"), ContactRecord::Kind::Home},
            {QStringLiteral("work"), ContactRecord::Kind::Work},
            {QStringLiteral("fax"), ContactRecord::Kind::Fax}};
        // A word that is not in the table gives the default value of the enum and no error, so a
        // typing mistake in a test row goes unnoticed here.
        r.kind = kKinds.value(f[3]);
        r.label = f[4];
        r.number = f[5];
        read.records.append(r);
    }
    return read;
}

} // namespace

void TestImport::fitting_data()
{
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QStringList>("entries"); // "name|number|outcome" each
    // The comma becomes a space, and that makes the outcome "angepasst". A rewritten number alone
    // does not: the rows with +49 171 1234567 below stay "neu".
    QTest::newRow("comma name") << QStringList{"1|Müller, Hans||||+49 30 1234567"}
                                << QStringList{"Müller Hans|0301234567|angepasst"};
    QTest::newRow("company when no person's name")
        << QStringList{"1||Bäckerei Schmidt|||030 555"}
        << QStringList{"Bäckerei Schmidt|030555|angepasst"};
    // The company is a single space here, which counts as no company.
    QTest::newRow("neither name nor company")
        << QStringList{"1|| |||030 555"} << QStringList{"|030555|übersprungen: kein Name"};
    // The emoji has no replacement, so the name ends up empty. The number is still worked out and
    // shown in the skipped entry.
    QTest::newRow("nothing left of the name")
        << QStringList{"1|\U0001F382||||0301"}
        << QStringList{"|0301|übersprungen: kein darstellbares Zeichen im Namen"};
    // Letters are replaced one at a time where needed: "Ł" turns into "L", while the "ó" of the
    // same name stays.
    QTest::newRow("Polish, Greek")
        << QStringList{"1|Łukasz Wójcik||||0301", "2|Γιώργος Παπαδόπουλος||||0302"}
        << QStringList{"Lukasz Wójcik|0301|angepasst", "Giorgos Papadopoulos|0302|angepasst"};
    // Several storable numbers would give rows of the same name, so the kind is added as a word:
    // mobil, privat, Büro or Fax.
    QTest::newRow("several numbers get labels")
        << QStringList{"1|Jörg Schröder||mobile||+49 171 1234567",
                       "1|Jörg Schröder||home||030 1234567", "1|Jörg Schröder||work||089 7654321",
                       "1|Jörg Schröder||fax||089 7654322"}
        << QStringList{"Jörg Schröder mobil|01711234567|neu", "Jörg Schröder privat|0301234567|neu",
                       "Jörg Schröder Büro|0897654321|neu", "Jörg Schröder Fax|0897654322|neu"};
    // The label is kept whole and the name is cut to fit 20 characters: " mobil" takes 6 and
    // leaves 14 for "Maximiliane Mu", " privat" takes 7 and leaves 13 for "Maximiliane M".
    QTest::newRow("long name gives way to the label")
        << QStringList{"1|Maximiliane Mustermann||mobile||0171 1",
                       "1|Maximiliane Mustermann||home||030 2"}
        << QStringList{"Maximiliane Mu mobil|01711|gekürzt", "Maximiliane M privat|0302|gekürzt"};
    // Both spellings come to 01711234567. One number is left after that, so "Anna" gets no label.
    QTest::newRow("same number twice for one contact is stored once")
        << QStringList{"1|Anna||mobile||+49 171 1234567", "1|Anna||home||0171 1234567"}
        << QStringList{"Anna|01711234567|neu",
                       "Anna|01711234567|übersprungen: Rufnummer steht bei diesem Kontakt schon"};
    // The first of a kind keeps the plain label and counting starts at 2 with the second.
    QTest::newRow("same kind twice is counted")
        << QStringList{"1|Anna||mobile||0171 1", "1|Anna||mobile||0172 2"}
        << QStringList{"Anna mobil|01711|neu", "Anna mobil 2|01722|neu"};
    // "Pager" is taken over and "dienstlich" becomes "Büro". A missing label and "Ferienwohnung am
    // See" both end up as "Tel.", so they share one count and the second gets "Tel. 2".
    QTest::newRow("labels of the file")
        << QStringList{"1|Anna|||Pager|0171 1", "1|Anna|||dienstlich|030 2", "1|Anna||||030 3",
                       "1|Anna|||Ferienwohnung am See|030 4"}
        << QStringList{"Anna Pager|01711|neu", "Anna Büro|0302|neu", "Anna Tel.|0303|neu",
                       "Anna Tel. 2|0304|neu"};
    // Labels depend on how many numbers can be stored. One of two remains here, so the name stays
    // plain.
    QTest::newRow("a number that cannot be stored gets no label and takes none")
        << QStringList{"1|Anna||mobile||0171 1", "1|Anna||home||"}
        << QStringList{"Anna|01711|neu", "Anna||übersprungen: keine Rufnummer"};
    // The same two kinds under one line would be labelled "mobil" and "privat"; under two lines
    // each contact has a single number.
    QTest::newRow("one name on two lines is two contacts")
        << QStringList{"1|Anna||mobile||0171 1", "2|Anna||home||030 2"}
        << QStringList{"Anna|01711|neu", "Anna|0302|neu"};
    // The extension is appended to the number: 0897654321 and 12 give 089765432112.
    QTest::newRow("extension of a tel: address")
        << QStringList{"1|Zentrale||||tel:+49-89-7654321;ext=12"}
        << QStringList{"Zentrale|089765432112|neu"};
    // "Papadopoulos Giorgos" is 12 + 1 + 7 = 20 characters, so the cut falls exactly before the
    // third word. Both changes are named in the outcome.
    QTest::newRow("adjusted and cut")
        << QStringList{"1|Παπαδόπουλος Γιώργος Νίκος||||0301"}
        << QStringList{"Papadopoulos Giorgos|0301|angepasst, gekürzt"};
}

void TestImport::fitting()
{
    QFETCH(QStringList, records);
    QFETCH(QStringList, entries);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    const ImportPlan plan = ContactImport::plan(recordsOf(records), table, QStringLiteral("DE"));
    QStringList got;
    for (const ImportPlan::Entry &e : plan.entries) {
        got.append(e.name + u'|' + e.number + u'|' + e.outcomeText());
        // Holds for skipped entries too, not just for those that reach the table.
        QVERIFY(e.name.size() <= 20);
    }
    QCOMPARE(got, entries);
    // What the plan says it adds, the table takes as it stands: nothing refused, nothing "?".
    ContactImport::apply(plan, table);
    // Built from the plan itself, so skipped entries must be missing from the table and the added
    // ones must follow in the plan's order.
    QStringList stored;
    for (const ImportPlan::Entry &e : plan.entries) {
        if (e.added())
            stored.append(e.name + u'|' + e.number);
    }
    QCOMPARE(contactstest::rowsOf(table), stored);
}

void TestImport::duplicates_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<QStringList>("skip");       // reasons, one per entry ("" when added)
    QTest::addColumn<QStringList>("sameNumber"); // sameNumberAs, one per entry

    // The table holds "Anna Müller|0301234567" and "Bert|22".
    QTest::newRow("name and number stored: skipped")
        << QByteArray("Anna Müller;+49 30 1234567\n")
        << QStringList{QStringLiteral("steht schon in der Namensliste")} << QStringList{QString()};
    // A shared number alone is no reason to skip. The entry is added and carries the name already
    // stored with it.
    QTest::newRow("same number, other name: added and reported")
        << QByteArray("Anna M.;030 1234567\n") << QStringList{QString()}
        << QStringList{QStringLiteral("Anna Müller")};
    QTest::newRow("same name, other number: added")
        << QByteArray("Anna Müller;0301234568\n") << QStringList{QString()}
        << QStringList{QString()};
    // "040 1" and "0401" are the same number once the space is gone. The skipped entry has its
    // reason and leaves sameNumberAs empty.
    QTest::newRow("twice in the file")
        << QByteArray("Carl;0401\nCarl;040 1\n")
        << QStringList{QString(), QStringLiteral("steht mehrmals in der Datei")}
        << QStringList{QString(), QString()};
    // Entries are also checked against earlier ones of the same file, so "Carla" points to "Carl"
    // although neither is in the table.
    QTest::newRow("same number twice in the file under two names")
        << QByteArray("Carl;0401\nCarla;0401\n") << QStringList{QString(), QString()}
        << QStringList{QString(), QStringLiteral("Carl")};
    QTest::newRow("internal number already stored")
        << QByteArray("Bert;22\n") << QStringList{QStringLiteral("steht schon in der Namensliste")}
        << QStringList{QString()};
}

void TestImport::duplicates()
{
    QFETCH(QByteArray, csv);
    QFETCH(QStringList, skip);
    QFETCH(QStringList, sameNumber);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Anna Müller"), QStringLiteral("0301234567")});
    table.appendValues({QStringLiteral("Bert"), QStringLiteral("22")});

    const ImportPlan plan = planCsv(table, csv);
    QStringList gotSkip, gotSame;
    for (const ImportPlan::Entry &e : plan.entries) {
        gotSkip.append(e.skipReason);
        gotSame.append(e.sameNumberAs);
    }
    // A null QString equals an empty one, so it does not matter which of the two the plan leaves
    // in an unused field.
    QCOMPARE(gotSkip, skip);
    QCOMPARE(gotSame, sameNumber);
}

void TestImport::summaryNamesEveryChange()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Anna"), QStringLiteral("0301")});
    // Each row stands for one case of the summary. Rows 4 and 7 are skipped, which leaves 6 of 8
    // as added; the empty number in row 7 still counts among the 8 numbers read.
    ImportPlan plan = planCsv(table, QByteArray("Maximiliane Mustermann-Lüdenscheid;0302\n"
                                                "Łukasz;0303\n"
                                                "Pforte;**7\n"
                                                "Anna;0301\n"
                                                "Bruno;0301\n"
                                                "\"Schulz, Anna\";0304\n"
                                                "Leer;\n"
                                                "Oma Hilde \xf0\x9f\x8e\x82;0305\n"));
    // A plan made from bytes knows no file name, so it has to be set before the summary is asked
    // for.
    plan.fileName = QStringLiteral("adressen.csv");
    const QString text = plan.summaryText();
    const QStringList expected = {
        QStringLiteral("Import aus \"adressen.csv\": 8 Kontakte mit 8 Rufnummern gelesen, 6 werden "
                       "hinzugefügt, 2 übersprungen."),
        QStringLiteral("Namen angepasst (3):"),
        QStringLiteral("  Zeile 2: \"Łukasz\" wird zu \"Lukasz\" (umschrieben: Ł)"),
        QStringLiteral("  Zeile 6: \"Schulz, Anna\" wird zu \"Schulz Anna\" (\",\" und \";\" durch "
                       "Leerzeichen ersetzt)"),
        QStringLiteral("  Zeile 8: \"Oma Hilde \U0001F382\" wird zu \"Oma Hilde\" (weggelassen: "
                       "\U0001F382)"),
        QStringLiteral("Namen auf 20 Zeichen gekürzt (1):"),
        QStringLiteral("  Zeile 1: \"Maximiliane Mustermann-Lüdenscheid\" wird zu \"Maximiliane "
                       "Musterma\""),
        QStringLiteral("Rufnummer angepasst (1):"),
        QStringLiteral("  Zeile 3: \"**7\" wird zu 7"),
        QStringLiteral("Rufnummer schon unter anderem Namen (1):"),
        QStringLiteral("  Zeile 5: \"Bruno\" 0301: gleiche Rufnummer wie \"Anna\""),
        QStringLiteral("Übersprungen (2):"),
        QStringLiteral("  Zeile 4: \"Anna\" 0301: steht schon in der Namensliste"),
        QStringLiteral("  Zeile 7: \"Leer\": keine Rufnummer"),
    };
    // The added line break makes sure that an expected line ends where it should. The order of the
    // lines is not checked, and a failure prints the whole summary.
    for (const QString &line : expected)
        QVERIFY2(text.contains(line + u'\n'), qPrintable(line + QStringLiteral("\n---\n") + text));
}

void TestImport::summaryCountsContacts_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("vcard");
    QTest::addColumn<QString>("headline");
    // One card with two numbers, so the counts of contacts and numbers differ.
    const QByteArray anna = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Anna\r\nTEL;TYPE=HOME:0301\r\n"
                            "TEL;TYPE=CELL:01701\r\nEND:VCARD\r\n";
    const QByteArray bruno = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Bruno\r\nTEL:0302\r\nEND:VCARD\r\n";
    QTest::newRow("one contact, one number")
        << "a.vcf" << bruno
        << "Import aus \"a.vcf\": 1 Kontakt mit 1 Rufnummer gelesen, 1 werden hinzugefügt, 0 "
           "übersprungen.";
    QTest::newRow("a contact with two numbers counts once")
        << "a.vcf" << anna + bruno
        << "Import aus \"a.vcf\": 2 Kontakte mit 3 Rufnummern gelesen, 3 werden hinzugefügt, 0 "
           "übersprungen.";
    // Both cards count as read, although the second repeats name and number and is skipped: 2
    // read, 1 added, 1 skipped.
    QTest::newRow("two cards of one name are two contacts")
        << "a.vcf" << bruno + bruno
        << "Import aus \"a.vcf\": 2 Kontakte mit 2 Rufnummern gelesen, 1 werden hinzugefügt, 1 "
           "übersprungen.";
    // With chained arg() calls, a "%2" that came in with the file name would be filled by the next
    // value.
    QTest::newRow("a file name with a placeholder stays as it is")
        << "%2 und %7.vcf" << bruno
        << "Import aus \"%2 und %7.vcf\": 1 Kontakt mit 1 Rufnummer gelesen, 1 werden "
           "hinzugefügt, 0 übersprungen.";
}

void TestImport::summaryCountsContacts()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, vcard);
    QFETCH(QString, headline);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    ImportPlan plan = ContactImport::plan(ContactImport::read(vcard, ContactFormat::VCard), table,
                                          QStringLiteral("DE"));
    plan.fileName = fileName;
    // Takes the first line of the summary, the rest depends on the entries.
    QCOMPARE(plan.summaryText().section(u'\n', 0, 0), headline);
}

void TestImport::applyAppendsInOrder()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    // A row that is already there shows that the import goes behind it and does not replace it.
    table.appendValues({QStringLiteral("Alt"), QStringLiteral("01")});
    const ImportPlan plan =
        ContactImport::planFile(contactstest::dataPath(QStringLiteral("book_v30_folded.vcf")),
                                ContactFormat::VCard, table, QStringLiteral("DE"));
    ContactImport::apply(plan, table);
    const QStringList expected = {QStringLiteral("Alt|01"),
                                  QStringLiteral("Anna Müller mobil|01709876543"),
                                  QStringLiteral("Anna Müller privat|0301234567"),
                                  QStringLiteral("Anna Müller Büro|0307654321"),
                                  QStringLiteral("Zoë Ångström-Lukasie|017612345678")};
    QCOMPARE(contactstest::rowsOf(table), expected);
    // Rows count from 0, so 4 is the last of the five: the import leaves the table on the last row
    // it added.
    QCOMPARE(table.currentRow(), 4);
    // What another program reads back from the file, not only what the table remembers.
    table.close();
    // The second comparison reads the rows from the reopened table, so they must have reached the
    // file.
    table.openOrCreate();
    QCOMPARE(contactstest::rowsOf(table), expected);
}

void TestImport::failedWriteStoresNone()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Alt"), QStringLiteral("01")});
    const QByteArray before = contactstest::readBytes(table.filePath());

    // Names and numbers all differ, from "Name 0" with 030000 to "Name 199" with 030199, so no row
    // is skipped as a duplicate.
    QByteArray csv;
    for (int i = 0; i < 200; ++i)
        csv += "Name " + QByteArray::number(i) + ";0" + QByteArray::number(30000 + i) + '\n';
    const ImportPlan plan = planCsv(table, csv);
    // Makes sure that all rows go into the write, or the limit below might never be reached.
    QCOMPARE(plan.addedCount(), 200);

    // The file may grow by a few records only: the write of the whole block fails part-way.
    struct sigaction ignore = {};
    // Writing past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write reports an error instead.
    ignore.sa_handler = SIG_IGN;
    struct sigaction old = {};
    sigaction(SIGXFSZ, &ignore, &old);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Kept for the way back. Just the soft limit is lowered below, and a process may raise that
    // again up to the hard limit without special rights.
    const rlimit saved = limit;
    // Leaves room for 410 more bytes, while the 200 names alone need 1490, so the write starts and
    // cannot finish.
    limit.rlim_cur = rlim_t(before.size() + 41 * 10);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    bool thrown = false;
    try {
        ContactImport::apply(plan, table);
    } catch (const std::runtime_error &e) {
        thrown = true;
        QVERIFY2(QString::fromUtf8(e.what()).startsWith(QStringLiteral("Das Anfügen")), e.what());
    }
    // Limit and signal handling apply to the whole process, so both go back before the table is
    // written again and before other tests run.
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);
    // Checked after the restoring, because a failing QVERIFY leaves the function at once.
    QVERIFY(thrown);

    // The part that was written has to be gone again: the file must match byte for byte, not just
    // in its rows.
    QCOMPARE(contactstest::readBytes(table.filePath()), before);
    QCOMPARE(contactstest::rowsOf(table), QStringList{QStringLiteral("Alt|01")});
    // The table must stay usable after the failure, with the next row directly behind the old one.
    table.appendValues({QStringLiteral("Neu"), QStringLiteral("02")});
    QCOMPARE(contactstest::rowsOf(table),
             (QStringList{QStringLiteral("Alt|01"), QStringLiteral("Neu|02")}));
}

void TestImport::refusedRowStoresNone()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    const QByteArray before = contactstest::readBytes(table.filePath());
    // Calls the table directly, since a plan would have turned the ";" into a space. The good row
    // comes first, so appending row by row would leave it behind.
    QVERIFY_THROWS_EXCEPTION(
        std::runtime_error,
        table.appendRows({{QStringLiteral("Gut"), QStringLiteral("01")},
                          {QStringLiteral("Schlecht;"), QStringLiteral("02")}}));
    QCOMPARE(contactstest::readBytes(table.filePath()), before);
    QCOMPARE(table.rowCount(), 0);
}

void TestImport::codePageOfTheTable()
{
    // A table recorded in Windows-1252 holds "Œ" that cp850 lacks, but not "Ł".
    QTemporaryDir dir;
    QVERIFY(QFile::copy(QStringLiteral(CONTACTS_DATA_DIR "/../storage/ldid57.DBF"),
                        dir.filePath(QStringLiteral("namen.DBF"))));
    // QFile::copy() takes over the permissions of the source. If that is read-only, the copy could
    // not be opened for writing.
    QFile::setPermissions(dir.filePath(QStringLiteral("namen.DBF")),
                          QFile::ReadOwner | QFile::WriteOwner);
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    // Makes sure that the copied table was opened and not a new one created, or the checks below
    // would run against another code page.
    QCOMPARE(table.languageDriver(), 0x57);
    const ImportPlan plan = planCsv(table, QByteArray("Œdipe Ł;0301\n"));
    QCOMPARE(plan.entries.size(), 1);
    // "Œ" stays because this table can hold it, "Ł" becomes "L". The set of usable characters thus
    // comes from the table and is not fixed.
    QCOMPARE(plan.entries[0].name, QStringLiteral("Œdipe L"));
    // Lists the replaced characters, so "Œ" must not appear here.
    QCOMPARE(plan.entries[0].transliterated, QStringLiteral("Ł"));
}

void TestImport::missingFile()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    try {
        // The file is never created, and the failure has to arrive as an exception, not as an
        // empty plan.
        ContactImport::planFile(dir.filePath(QStringLiteral("fehlt.vcf")), ContactFormat::VCard,
                                table, QStringLiteral("DE"));
        // Reached when nothing was thrown. QFAIL returns from the function without an exception,
        // so the handler below does not see it.
        QFAIL("no error");
    } catch (const std::runtime_error &e) {
        // The message is decoded as UTF-8, like the one in failedWriteStoresNone(), whose text has
        // an umlaut.
        QVERIFY2(QString::fromUtf8(e.what()).contains(QStringLiteral("gibt es nicht")), e.what());
    }
}

// No widgets are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestImport)
#include "tst_import.moc"
