/*
 * Checks how name list and configuration entries get into a ListTable and how they leave it as
 * command lines. Entries go in through storeEntry or replaceEntries and are read back in row
 * order, or go out through recordLines. A refused key makes storeEntry throw, while replaceEntries
 * reports it to a callback and carries on with the next entry. Along the way the tests watch that
 * the key field's read-only flag is the same afterwards as before.
 */
#include "exchange/ExchangeTable.h"
#include "storage/Field.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"

#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using Kind = AdapterProtocol::Kind;
using Entry = DownloadSession::Entry;
// Lets the kind travel through Qt Test's typed data columns. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(AdapterProtocol::Kind)

namespace {

// A new table of the kind in its own folder, open, with the command line's fields.
struct OpenTable
{
    // Declared before the table and so destroyed after it: the folder is removed only once the
    // table is gone.
    QTemporaryDir dir;
    ListTable table;

    explicit OpenTable(Kind kind) : table(ExchangeTable::tableName(kind))
    {
        // Fields and folder are set before opening, because openOrCreate() takes no arguments and
        // has to find both in the table.
        ExchangeTable::setUpFields(table, kind);
        table.setDirectory(dir.path());
        table.openOrCreate();
    }
    bool keyReadOnly() { return table.findField(ListFields::kName)->readOnly; }
    // Reads by row number and leaves the table's cursor where it is. The order of the rows is
    // kept, so comparisons check it too.
    QList<Entry> entries() const
    {
        const int name = table.fieldIndex(ListFields::kName);
        const int telefon = table.fieldIndex(ListFields::kTelefon);
        QList<Entry> out;
        for (int row = 0; row < table.rowCount(); ++row)
            out.append({table.value(row, name), table.value(row, telefon)});
        return out;
    }
};

} // namespace

class TestExchangeTable : public QObject
{
    Q_OBJECT
private slots:
    void storeEntry_data();
    void storeEntry();
    void replaceEntries_data();
    void replaceEntries();
    void recordLines_data();
    void recordLines();
    void recordLinesOfClosedTable();
};

void TestExchangeTable::storeEntry_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");

    QTest::newRow("name list") << Kind::NameList << "Jörg"
                               << "0301234" << false;
    QTest::newRow("configuration, read-only key") << Kind::Configuration << "MSN1"
                                                  << "12345" << false;
    // The comma separates the two fields in a command line, as the lines in recordLines_data show,
    // and it is refused for both kinds.
    QTest::newRow("name list, comma refused") << Kind::NameList << "Müller, Hans"
                                              << "1" << true;
    QTest::newRow("configuration, comma refused") << Kind::Configuration << "MSN,1"
                                                  << "1" << true;
}

// The configuration's key is read-only for the grid but written by a download; whatever the
// outcome, each table's key field keeps the flag it had, so the name list's stays editable.
void TestExchangeTable::storeEntry()
{
    QFETCH(Kind, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(bool, refused);

    OpenTable t(kind);
    const bool readOnly = t.keyReadOnly();
    // Makes sure of the starting point: without one read-only and one editable key the later flag
    // check would prove little.
    QCOMPARE(readOnly, kind == Kind::Configuration);
    bool threw = false;
    try {
        ListFields::storeEntry(t.table, key, value);
    } catch (const std::exception &) {
        // The exception is only noted, so the checks below run after a refusal as well and cover
        // the flag on that path.
        threw = true;
    }
    QCOMPARE(threw, refused);
    QCOMPARE(t.keyReadOnly(), readOnly);
    // A refusal must leave no row behind, not even a half-filled one.
    const QList<Entry> stored = refused ? QList<Entry>() : QList<Entry>{{key, value}};
    QCOMPARE(t.entries(), stored);
}

void TestExchangeTable::replaceEntries_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<QList<Entry>>("stored");
    QTest::addColumn<QStringList>("refused");

    // The refused entry stands in the middle, so Carl's row shows that the loop goes on after it.
    QTest::newRow("name list, one refused")
        << Kind::NameList << QList<Entry>{{"Anna", "1"}, {"Ber;t", "2"}, {"Carl", "3"}}
        << QList<Entry>{{"Anna", "1"}, {"Carl", "3"}} << QStringList{"Ber;t"};
    QTest::newRow("configuration, one refused")
        << Kind::Configuration << QList<Entry>{{"A,B", "1"}, {"MSN2", "22"}}
        << QList<Entry>{{"MSN2", "22"}} << QStringList{"A,B"};
    QTest::newRow("empty") << Kind::Configuration << QList<Entry>{} << QList<Entry>{}
                           << QStringList{};
}

void TestExchangeTable::replaceEntries()
{
    QFETCH(Kind, kind);
    QFETCH(QList<Entry>, entries);
    QFETCH(QList<Entry>, stored);
    QFETCH(QStringList, refused);

    OpenTable t(kind);
    // This row is in none of the expected lists, so it has to be gone afterwards, even when the
    // new list is empty.
    ListFields::storeEntry(t.table, QStringLiteral("Alt"), QStringLiteral("9"));
    const bool readOnly = t.keyReadOnly();
    QStringList refusedKeys;
    ExchangeTable::replaceEntries(t.table, entries,
                                  [&](const Entry &entry, const QString &message) {
                                      // A failing QVERIFY leaves only this lambda. The key is then
                                      // not noted, and the comparison below fails too.
                                      QVERIFY(!message.isEmpty());
                                      refusedKeys << entry.key;
                                  });
    QCOMPARE(refusedKeys, refused);
    QCOMPARE(t.entries(), stored);
    QCOMPARE(t.keyReadOnly(), readOnly);
}

void TestExchangeTable::recordLines_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<Entry>>("rows");
    QTest::addColumn<QList<QByteArray>>("lines");

    // The table records cp850: the converted field goes out in it, the other as Windows-1252.
    QTest::newRow("name list converts the name")
        << Kind::NameList << QList<Entry>{{"Jörg", "0301"}, {"Ute", "089"}}
        << QList<QByteArray>{"ATNSJ\x94rg,0301\r", "ATNSUte,089\r"};
    // Both fields hold the same text, so the bytes tell them apart: ö is 0xF6 in Windows-1252 and
    // 0x94 in cp850.
    QTest::newRow("configuration converts the value")
        << Kind::Configuration << QList<Entry>{{"Bö", "Bö"}}
        << QList<QByteArray>{"ATPSB\xf6,B\x94\r"};
    QTest::newRow("empty table") << Kind::NameList << QList<Entry>{} << QList<QByteArray>{};
}

void TestExchangeTable::recordLines()
{
    QFETCH(Kind, kind);
    QFETCH(QList<Entry>, rows);
    QFETCH(QList<QByteArray>, lines);

    OpenTable t(kind);
    for (const Entry &row : rows)
        ListFields::storeEntry(t.table, row.key, row.value);
    // recordLines() moves the table's own cursor, which the storing above may have left on a later
    // row.
    t.table.first();
    QCOMPARE(ExchangeTable::recordLines(kind, t.table), lines);
    // Walked as the grid's cursor walks: it stays past the last row.
    QVERIFY(t.table.eof());
    // Two rows leave the cursor on row 1, and an empty table leaves it at -1.
    QCOMPARE(t.table.currentRow(), int(rows.size()) - 1);
}

void TestExchangeTable::recordLinesOfClosedTable()
{
    OpenTable t(Kind::NameList);
    ListFields::storeEntry(t.table, QStringLiteral("Anna"), QStringLiteral("1"));
    t.table.close();
    // A closed table gives an empty list and no exception, although a row was stored in it before.
    QVERIFY(ExchangeTable::recordLines(Kind::NameList, t.table).isEmpty());
}

QTEST_GUILESS_MAIN(TestExchangeTable)
#include "tst_exchangetable.moc"
