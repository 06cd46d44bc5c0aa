/*
 * Checks that the index from shown rows to file records agrees with the deletion flags in a table
 * file. Each test writes a file from a string of flags, one character per record, and compares the
 * index's answers with counts or record numbers that follow from those flags. Rows count the
 * active records only and records count them all, both from 0. The index scans the file step by
 * step as it is asked, so the tests also watch how far a scan has gone. A change must be written
 * to the file before the index is told of it.
 */
#include "storage/DbfFile.h"
#include "storage/DeletedIndex.h"
#include "storage/ListFields.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <vector>

namespace {

const std::vector<DbfFile::FieldSpec> kFields = {{"Name", ListFields::kTextSize},
                                                 {"Telefon", ListFields::kTextSize}};

// A table file whose records carry the given deletion flags (' ' active, '*' deleted), open.
void makeTable(DbfFile &file, const QString &path, const QByteArray &flags)
{
    DbfFile::create(path, kFields, 0x02);
    file.open(path, kFields);
    // The blank fill also sets byte 0, the deletion flag, to active. The number goes in from byte
    // 1, where the first field starts, padded to exactly the 8 bytes it replaces so that the
    // record keeps its length.
    QByteArray record(file.recordLength(), ' ');
    for (qsizetype i = 0; i < flags.size(); ++i) {
        record.replace(1, 8, QByteArray::number(qlonglong(i)).leftJustified(8));
        file.appendRecord(record);
        if (flags[i] == DbfFile::kDeleted)
            file.setDeleted(uint32_t(i), true);
    }
}

// The predicate gets the record number, and true marks that record deleted.
QByteArray pattern(int records, const std::function<bool(int)> &deleted)
{
    QByteArray flags(records, DbfFile::kActive);
    for (int i = 0; i < records; ++i) {
        if (deleted(i))
            flags[i] = DbfFile::kDeleted;
    }
    return flags;
}

// The expected answer, worked out without the index: element r is the record of row r. For the
// flags "* ** *" this gives records 1 and 4.
std::vector<uint32_t> activeRecords(const QByteArray &flags)
{
    std::vector<uint32_t> records;
    for (qsizetype i = 0; i < flags.size(); ++i) {
        if (flags[i] == DbfFile::kActive)
            records.push_back(uint32_t(i));
    }
    return records;
}

// True for 31, 32, 63, 64 and so on up to 65536, the records on both sides of each power of two.
bool isBlockEdge(int i)
{
    // Scan blocks double from 32 records up to 16,384; these are the records around their edges.
    for (int edge = 32; edge <= 65536; edge *= 2) {
        if (i == edge - 1 || i == edge)
            return true;
    }
    // Adds the multiples of 16384 that are no power of two, such as 49151 and 49152, and record 0.
    return i % 16384 == 0 || i % 16384 == 16383;
}

} // namespace

class TestDeletedIndex : public QObject
{
    Q_OBJECT

private slots:
    void rowsAndRecords_data();
    void rowsAndRecords();
    void estimateFallsToTheCount_data();
    void estimateFallsToTheCount();
    void scanStopsAtTheRowsAskedFor();
    void changesAfterTheScan_data();
    void changesAfterTheScan();
};

void TestDeletedIndex::rowsAndRecords_data()
{
    QTest::addColumn<QByteArray>("flags");
    QTest::newRow("no records") << QByteArray();
    QTest::newRow("one active") << QByteArray(" ");
    QTest::newRow("one deleted") << QByteArray("*");
    QTest::newRow("all deleted") << QByteArray("*****");
    QTest::newRow("deleted first and last") << QByteArray("* ** *");
    QTest::newRow("every third deleted, past the first blocks")
        << pattern(200, [](int i) { return i % 3 == 1; });
    QTest::newRow("a run of deleted records over several blocks")
        << pattern(40000, [](int i) { return i >= 30 && i < 20000; });
    QTest::newRow("deleted at every block edge") << pattern(70000, isBlockEdge);
    QTest::newRow("active only at block edges")
        << pattern(70000, [](int i) { return !isBlockEdge(i); });
}

void TestDeletedIndex::rowsAndRecords()
{
    QFETCH(QByteArray, flags);
    QTemporaryDir dir;
    DbfFile file;
    makeTable(file, dir.filePath("namen.DBF"), flags);
    const std::vector<uint32_t> expected = activeRecords(flags);
    const int rows = int(expected.size());

    DeletedIndex index(file);
    // Before a scan the estimate is the number of all records, deleted ones included. Only a file
    // without records is complete from the start.
    QCOMPARE(index.estimatedRowCount(), flags.size());
    QCOMPARE(index.isComplete(), flags.isEmpty());
    QVERIFY(!index.hasRow(-1));
    // Rows asked for in order, as a view scrolling down asks for them.
    for (int row = 0; row < rows; ++row) {
        QVERIFY2(index.hasRow(row), qPrintable(QString::number(row)));
        QCOMPARE(index.recordOf(row), expected[size_t(row)]);
    }
    // A "no" for the row after the last is possible only when the rest of the file has been looked
    // at, so from here the estimate must be exact.
    QVERIFY(!index.hasRow(rows));
    QCOMPARE(index.rowCount(), rows);
    QCOMPARE(index.estimatedRowCount(), rows);
    QVERIFY(index.isComplete());

    // Asked for from the end after a fresh start, the records are the same.
    index.clear();
    // rowCount() finishes the scan, so the loop below may start with the last row without asking
    // hasRow() first.
    QCOMPARE(index.rowCount(), rows);
    for (int row = rows - 1; row >= 0; --row)
        QCOMPARE(index.recordOf(row), expected[size_t(row)]);
}

void TestDeletedIndex::estimateFallsToTheCount_data()
{
    rowsAndRecords_data();
}

// The estimate is an upper bound: it may fall from step to step but not rise, and it must not drop
// below the true count on the way.
void TestDeletedIndex::estimateFallsToTheCount()
{
    QFETCH(QByteArray, flags);
    QTemporaryDir dir;
    DbfFile file;
    makeTable(file, dir.filePath("namen.DBF"), flags);
    const int rows = int(activeRecords(flags).size());

    DeletedIndex index(file);
    int estimate = index.estimatedRowCount();
    int steps = 0;
    while (index.scanMore()) {
        QVERIFY(index.estimatedRowCount() <= estimate);
        QVERIFY(index.estimatedRowCount() >= rows);
        estimate = index.estimatedRowCount();
        // Bounds the loop in case a step makes no progress: with 5 records the sixth step still
        // passes and the seventh fails.
        QVERIFY2(++steps < flags.size() + 2, "the scan does not end");
    }
    QVERIFY(index.isComplete());
    QCOMPARE(index.estimatedRowCount(), rows);
    QCOMPARE(index.rowCount(), rows);
}

void TestDeletedIndex::scanStopsAtTheRowsAskedFor()
{
    QTemporaryDir dir;
    DbfFile file;
    // The last record is deleted: only a scan of the whole file can know.
    makeTable(file, dir.filePath("namen.DBF"), pattern(100000, [](int i) { return i == 99999; }));
    DeletedIndex index(file);
    // Nothing before record 20 is deleted, so row 20 is record 20, and a short scan from the start
    // is enough to know it.
    QVERIFY(index.hasRow(20));
    QCOMPARE(index.recordOf(20), 20u);
    QVERIFY(!index.isComplete());
    QCOMPARE(index.estimatedRowCount(), 100000);
    // Asking for the exact count forces the scan to the end, and the estimate drops from 100000 to
    // 99999 with it.
    QCOMPARE(index.rowCount(), 99999);
    QCOMPARE(index.estimatedRowCount(), 99999);
}

void TestDeletedIndex::changesAfterTheScan_data()
{
    QTest::addColumn<bool>("scanFirst");
    QTest::addColumn<QString>("change"); // "append" or "delete <record>"
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRecord");
    // 100 records, 10 and 90 deleted: 98 rows, the last in record 99.
    QTest::newRow("append after the whole scan") << true << "append" << 99 << 100;
    QTest::newRow("append before the scan") << false << "append" << 99 << 100;
    QTest::newRow("delete a scanned record") << true << "delete 50" << 97 << 99;
    QTest::newRow("delete a record not scanned yet") << false << "delete 95" << 97 << 99;
    // Record 98 becomes the last active one, so the last row moves back by one record.
    QTest::newRow("delete the last record") << true << "delete 99" << 97 << 98;
}

void TestDeletedIndex::changesAfterTheScan()
{
    QFETCH(bool, scanFirst);
    QFETCH(QString, change);
    QFETCH(int, rows);
    QFETCH(int, lastRecord);
    QTemporaryDir dir;
    DbfFile file;
    makeTable(file, dir.filePath("namen.DBF"),
              pattern(100, [](int i) { return i == 10 || i == 90; }));
    DeletedIndex index(file);
    // The other branch asks for row 0 only, which leaves the scan unfinished and the later records
    // unseen when the change comes.
    if (scanFirst)
        QCOMPARE(index.rowCount(), 98);
    else
        QVERIFY(index.hasRow(0));

    // The table writes the file first, then tells the index.
    if (change == QLatin1String("append")) {
        file.appendRecord(QByteArray(file.recordLength(), ' '));
        index.recordAppended();
    } else {
        // Takes the text after the first blank: "delete 95" gives record 95.
        const uint32_t record = change.section(u' ', 1).toUInt();
        file.setDeleted(record, true);
        index.recordDeleted(record);
    }
    // Must come before rowCount(), which completes the scan. A change may neither finish a partial
    // scan nor undo a finished one.
    QCOMPARE(index.isComplete(), scanFirst);
    QCOMPARE(index.rowCount(), rows);
    QCOMPARE(index.recordOf(rows - 1), uint32_t(lastRecord));
    // A second scan of the changed file agrees.
    index.clear();
    QCOMPARE(index.rowCount(), rows);
}

QTEST_GUILESS_MAIN(TestDeletedIndex)
#include "tst_deletedindex.moc"
