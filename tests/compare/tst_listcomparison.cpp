/*
 * Checks how rows of a table are paired with rows of the phone, how a table row looks once the
 * phone has stored it, and how the result is worded. Lists are written as "key|value" strings,
 * which small helpers turn into rows and back, so each data row shows input and outcome side by
 * side. Pairing goes in steps: equal rows first, then the same key, then, for names only, the same
 * value. The code page test alone goes through a real table, made in a temporary directory.
 */
#include "compare/ComparisonReport.h"
#include "compare/ListComparison.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QTemporaryDir>
#include <QTest>

using Kind = AdapterProtocol::Kind;
using Row = ListComparison::Row;
// Lets a test data column hold the kind. The macro has to stand at global scope, before the first
// use of the type in a column.
Q_DECLARE_METATYPE(AdapterProtocol::Kind)

namespace {

// "Anna|01" is the row with key Anna and value 01.
QList<Row> rows(const QStringList &texts)
{
    // Only the first bar splits: "a|b|c" gives key a and value b|c. Blanks are kept, which the
    // padding rows need, and "Anna|" or "|01" gives a row with one empty field.
    QList<Row> out;
    for (const QString &text : texts)
        out.append({text.section(QLatin1Char('|'), 0, 0), text.section(QLatin1Char('|'), 1)});
    return out;
}

// The reverse of rows for a single row, blanks included.
QString text(const Row &row)
{
    return row.key + QLatin1Char('|') + row.value;
}

// The three groups in one list: "phone Anna|01", "table 2 Anna|01", "differ 2 Anna|01 Anna|02",
// table rows counted from 1 as the grid shows them.
QStringList groups(const ListComparison::Result &result)
{
    // The order is fixed as phone, table, differ, and the expected lists must follow it whatever
    // the order of the input.
    QStringList out;
    for (const Row &row : result.onlyPhone)
        out.append(QStringLiteral("phone ") + text(row));
    // The result counts rows from 0, so row 1 is written as "table 2".
    for (const ListComparison::TableRow &row : result.onlyTable)
        out.append(QStringLiteral("table %1 %2").arg(row.row + 1).arg(text(row.entry)));
    for (const ListComparison::Pair &pair : result.differing)
        out.append(QStringLiteral("differ %1 %2 %3")
                       .arg(pair.row + 1)
                       .arg(text(pair.table), text(pair.phone)));
    return out;
}

} // namespace

class TestListComparison : public QObject
{
    Q_OBJECT

private slots:
    void pairsAndGroups_data();
    void pairsAndGroups();
    void tableRowsAsThePhoneStoresThem_data();
    void tableRowsAsThePhoneStoresThem();
    void reportText_data();
    void reportText();
};

// Each row gives both lists, the groups expected from them and the number of equal pairs, which
// the groups do not show.
void TestListComparison::pairsAndGroups_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("phone");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("equal");

    const Kind names = Kind::NameList;
    const Kind settings = Kind::Configuration;
    QTest::newRow("same rows in another order")
        << names << QStringList{"Anna|01", "Bernd|02", "Carla|03"}
        << QStringList{"Carla|03", "Anna|01", "Bernd|02"} << QStringList{} << 3;
    QTest::newRow("trailing blanks on either side do not count")
        << names << QStringList{"Anna |01", "Bernd|02"} << QStringList{"Anna|01   ", "Bernd  |02 "}
        << QStringList{} << 2;
    // The rows pair by their number 01, and the names then differ. Of the two blanks before the
    // second Anna one separates the texts and the other belongs to the phone's name.
    QTest::newRow("a leading blank counts")
        << names << QStringList{"Anna|01"} << QStringList{" Anna|01"}
        << QStringList{"differ 1 Anna|01  Anna|01"} << 0;
    QTest::newRow("rows lost by the phone are only in the table")
        << names << QStringList{"Anna|01", "Bernd|02", "Carla|03", "Dora|04"}
        << QStringList{"Anna|01", "Carla|03"} << QStringList{"table 2 Bernd|02", "table 4 Dora|04"}
        << 2;
    // Neither an equal row nor the same name is left for Bernd Bauer, so the number 02 decides.
    QTest::newRow("a cut name pairs by its number")
        << names << QStringList{"Anna|01", "Bernd Bauer|02"} << QStringList{"Anna|01", "Bernd|02"}
        << QStringList{"differ 2 Bernd Bauer|02 Bernd|02"} << 1;
    QTest::newRow("a changed number pairs by its name")
        << names << QStringList{"Anna|01"} << QStringList{"Anna|0301"}
        << QStringList{"differ 1 Anna|01 Anna|0301"} << 0;
    // Pairing by name first would make both rows differ.
    QTest::newRow("equal rows pair before rows of the same name")
        << names << QStringList{"Anna|01", "Anna|02"} << QStringList{"Anna|02", "Anna|01"}
        << QStringList{} << 2;
    // Anna|01 could take Bernd|01 by number or Anna|02 by name. The name wins although Bernd|01
    // comes first on the phone, and Bernd|01 is left over.
    QTest::newRow("the same name pairs before the same number")
        << names << QStringList{"Anna|01"} << QStringList{"Bernd|01", "Anna|02"}
        << QStringList{"phone Bernd|01", "differ 1 Anna|01 Anna|02"} << 0;
    // Both table rows match Anna|09 by name. Row 1 takes it, and a phone row is used once only, so
    // row 2 finds nothing.
    QTest::newRow("in table order: the first row takes the first match")
        << names << QStringList{"Anna|01", "Anna|02"} << QStringList{"Anna|09"}
        << QStringList{"table 2 Anna|02", "differ 1 Anna|01 Anna|09"} << 0;
    // "Anna|" and "Bernd|" share an empty number, "|01" and "|02" an empty name. If empty counted
    // as a match, these unrelated rows would pair as differing.
    QTest::newRow("empty fields pair nothing")
        << names << QStringList{"Anna|", "|01"} << QStringList{"Bernd|", "|02"}
        << QStringList{"phone Bernd|", "phone |02", "table 1 Anna|", "table 2 |01"} << 0;
    // Duplicates are counted, not merged: the single phone row confirms the first of them only.
    QTest::newRow("a row twice in the table, once on the phone")
        << names << QStringList{"Anna|01", "Anna|01"} << QStringList{"Anna|01"}
        << QStringList{"table 2 Anna|01"} << 1;
    QTest::newRow("rows only on the phone, in its order")
        << names << QStringList{"Anna|01"} << QStringList{"Xaver|09", "Anna|01", "Bernd|02"}
        << QStringList{"phone Xaver|09", "phone Bernd|02"} << 1;
    QTest::newRow("empty table, empty phone")
        << names << QStringList{} << QStringList{} << QStringList{} << 0;
    // VOLUMA|2 and MELODA|2 share the value 2 and stay apart. In a name list the same two rows
    // would pair by it.
    QTest::newRow("settings pair by key, never by value")
        << settings << QStringList{"SPRACH|0", "VOLUMA|2"} << QStringList{"MELODA|2", "SPRACH|1"}
        << QStringList{"phone MELODA|2", "table 2 VOLUMA|2", "differ 1 SPRACH|0 SPRACH|1"} << 0;
    QTest::newRow("settings padded by the phone")
        << settings << QStringList{"SPRACH|0", "MSNTXA|Büro"}
        << QStringList{"SPRACH|0     ", "MSNTXA|Büro       "} << QStringList{} << 2;
}

void TestListComparison::pairsAndGroups()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, table);
    QFETCH(QStringList, phone);
    QFETCH(QStringList, expected);
    QFETCH(int, equal);

    const ListComparison::Result result = ListComparison::compare(kind, rows(table), rows(phone));
    QCOMPARE(groups(result), expected);
    QCOMPARE(result.equal, equal);
    QCOMPARE(result.tableRows, table.size());
    QCOMPARE(result.phoneRows, phone.size());
    // An empty list of groups and same() must mean the same thing, also for two empty lists.
    QCOMPARE(result.same(), expected.isEmpty());
    // Every row of either side is counted exactly once.
    QCOMPARE(result.equal + result.onlyTable.size() + result.differing.size(), table.size());
    // For the rows lost by the phone this gives 2 + 2 + 0 = 4 table rows and 2 + 0 + 0 = 2 phone
    // rows.
    QCOMPARE(result.equal + result.onlyPhone.size() + result.differing.size(), phone.size());
}

void TestListComparison::tableRowsAsThePhoneStoresThem_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");

    // The table's code page is cp850: the euro sign is not in it and goes out as "?", the
    // umlauts come back as they went. The name list converts the name, the configuration the
    // value; the other field goes out as its own bytes and comes back through cp850.
    QTest::newRow("name with an umlaut")
        << Kind::NameList << QStringLiteral("Jürgen Groß") << QStringLiteral("0301")
        << QStringLiteral("Jürgen Groß|0301");
    QTest::newRow("name with a euro sign")
        << Kind::NameList << QStringLiteral("5€ Laden") << QStringLiteral("0301")
        << QStringLiteral("5? Laden|0301");
    QTest::newRow("setting value with a euro sign")
        << Kind::Configuration << QStringLiteral("MSNTXA") << QStringLiteral("Büro €")
        << QStringLiteral("MSNTXA|Büro ?");
    // The key goes out as Windows-1252: Ü is byte 0xDC, which cp850 reads as a block.
    QTest::newRow("setting key sent unconverted") << Kind::Configuration << QStringLiteral("Ü1")
                                                  << QStringLiteral("0") << QStringLiteral("▄1|0");
}

// Appends one entry to a new table and reads it back through tableRows, which has to return it as
// the phone would hold it, not as it was entered.
void TestListComparison::tableRowsAsThePhoneStoresThem()
{
    QFETCH(Kind, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, stored);

    QTemporaryDir dir;
    ListTable table(kind == Kind::NameList ? ListFields::kNamenTable : ListFields::kKonfigTable);
    if (kind == Kind::NameList)
        ListFields::setUpNamen(table, {});
    else
        ListFields::setUpKonfig(table, {}, {});
    // Set before opening, so that the table file is created in the temporary directory.
    table.setDirectory(dir.path());
    table.openOrCreate();
    if (kind == Kind::NameList) {
        table.appendValues({key, value});
    } else {
        // A configuration row takes three values, the first left empty here. The kName field is
        // made writable before the row is appended.
        table.findField(ListFields::kName)->readOnly = false;
        table.appendValues({QString(), key, value});
    }
    const QList<Row> read = ListComparison::tableRows(table, kind);
    // A mismatch ends the test here, so front() is not reached on an empty list.
    QCOMPARE(read.size(), 1);
    QCOMPARE(text(read.front()), stored);
}

void TestListComparison::reportText_data()
{
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("phone");
    QTest::addColumn<int>("purpose");
    QTest::addColumn<QString>("expected");

    // The purpose travels through its column as an int, and reportText casts it back.
    const int compare = int(ComparisonReport::Purpose::Compare);
    const int readBack = int(ComparisonReport::Purpose::ReadBack);
    QTest::newRow("read back, all there")
        << QStringList{"Anna|01", "Bernd|02"} << QStringList{"Anna|01", "Bernd|02"} << readBack
        << QStringLiteral("2 von 2 Einträgen bestätigt\n");
    // The noun follows the total, not the confirmed count: "1 von 1 Eintrag", but "1 von 3
    // Einträgen" further down.
    QTest::newRow("read back, one row")
        << QStringList{"Anna|01"} << QStringList{"Anna|01"} << readBack
        << QStringLiteral("1 von 1 Eintrag bestätigt\n");
    QTest::newRow("compare, equal")
        << QStringList{"Anna|01"} << QStringList{"Anna|01 "} << compare
        << QStringLiteral("Telefon und Tabelle stimmen überein: 1 Eintrag\n");
    // Anna is equal, Bernd Bauer pairs by 02, and Carla and Xaver are left over. Table rows are
    // named by their number from 1, while phone rows have none. The parse function in tst_cli.cpp
    // relies on these headings and line forms.
    QTest::newRow("read back, every group")
        << QStringList{"Anna|01", "Bernd Bauer|02", "Carla|03"}
        << QStringList{"Anna|01", "Bernd|02", "Xaver|09"} << readBack
        << QStringLiteral("1 von 3 Einträgen bestätigt\n"
                          "Nur im Telefon (1)\n"
                          "  \"Xaver\", \"09\"\n"
                          "Nur in der Tabelle (1)\n"
                          "  Zeile 3: \"Carla\", \"03\"\n"
                          "Verschieden (1)\n"
                          "  Zeile 2: \"Bernd Bauer\", \"02\", im Telefon \"Bernd\", \"02\"\n");
    // As soon as one row differs, all three headings appear, even those with a count of 0. When
    // all rows are equal, the headline stands alone.
    QTest::newRow("compare, one group empty")
        << QStringList{"Anna|01", "Bernd|02"} << QStringList{"Anna|01"} << compare
        << QStringLiteral("Telefon und Tabelle unterscheiden sich: 1 gleich, 0 nur im Telefon, 1 "
                          "nur in der Tabelle, 0 verschieden\n"
                          "Nur im Telefon (0)\n"
                          "Nur in der Tabelle (1)\n"
                          "  Zeile 2: \"Bernd\", \"02\"\n"
                          "Verschieden (0)\n");
}

// The whole text is compared, line breaks and indentation included, so a change in wording has to
// be made here as well.
void TestListComparison::reportText()
{
    QFETCH(QStringList, table);
    QFETCH(QStringList, phone);
    QFETCH(int, purpose);
    QFETCH(QString, expected);
    const ListComparison::Result result =
        ListComparison::compare(Kind::NameList, rows(table), rows(phone));
    QCOMPARE(ComparisonReport::plainText(result, ComparisonReport::Purpose(purpose)), expected);
}

QTEST_GUILESS_MAIN(TestListComparison)
#include "tst_listcomparison.moc"
