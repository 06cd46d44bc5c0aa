/*
 * Exercises the stored copy of the last exchanged list on real files, in a fresh temporary
 * directory for each test run. keep() stores a confirmed list, beginUpload() stores the list being
 * sent as unsure, and read() gives back whichever state holds, or nothing before the first
 * exchange. The remaining tests check the file from outside: the backup history must leave it
 * alone, and a Python DBF reader must understand it.
 */
#include "sync/SyncAncestor.h"

#include "storage/BackupHistory.h"
#include "tests/support/PythonRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using Row = SyncAncestor::Row;

class TestSyncAncestor : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void keptRowsReadBackAsTheyWere_data();
    void keptRowsReadBackAsTheyWere();
    void neverExchangedHasNoAncestor();
    void anUploadUnderWayIsUnsureUntilAnExchangeCompletes();
    void theHistoryNeitherListsNorPrunesIt();
    void anIndependentReaderReadsIt();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // A path only: init() creates no file there, so a test that needs a table on disk makes it
    // itself.
    QString m_tablePath;
};

void TestSyncAncestor::init()
{
    // Qt Test calls init() before every data row too. Replacing the pointer deletes the previous
    // directory with its contents, so no earlier Sicherungen folder can disturb the file listing
    // checked below.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_tablePath = m_dir->filePath(QStringLiteral("namen.DBF"));
}

void TestSyncAncestor::keptRowsReadBackAsTheyWere_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QList<Row>>("rows");

    const QList<Row> umlauts{{QStringLiteral("Jörg Schröder"), QStringLiteral("0301234567")},
                             {QStringLiteral("Straße ÄÖÜ"), QStringLiteral("089")}};
    // The same umlauts go through both code pages, because their bytes differ between cp850 and
    // cp1252 while the text read back must be equal.
    QTest::newRow("cp850") << 0x02 << umlauts;
    QTest::newRow("cp1252") << 0x03 << umlauts;
    // A kept empty list is still a state: read() must return a value with no rows, not the empty
    // optional of a table that was never exchanged.
    QTest::newRow("empty list") << 0x02 << QList<Row>();
    // Longer than a table field: the ancestor holds what the phone sent.
    QTest::newRow("longer than a table field")
        << 0x02
        << QList<Row>{{QStringLiteral("Ein Name von dreißig Zeichen!!"),
                       QStringLiteral("012345678901234567890123456789")}};
    // Leading and doubled blanks must survive the file. No row here ends in a blank, since DBF
    // pads text fields with them.
    QTest::newRow("blanks inside and before, empty number")
        << 0x02 << QList<Row>{{QStringLiteral(" Anna  Maria"), QString()}};
}

void TestSyncAncestor::keptRowsReadBackAsTheyWere()
{
    QFETCH(int, driver);
    QFETCH(QList<Row>, rows);
    const SyncAncestor ancestor(m_tablePath);
    // Two seconds of slack on either side let the stored time be coarser than the clock: kept at
    // 12:00:00.900 and read back as 12:00:00 still passes.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    ancestor.keep(rows, uint8_t(driver));
    QCOMPARE(ancestor.filePath(), m_dir->filePath(QStringLiteral("Sicherungen/namen-stand.DBF")));
    const std::optional<SyncAncestor::State> state = ancestor.read();
    QVERIFY(state);
    QCOMPARE(state->rows, rows);
    QVERIFY(!state->unsure);
    QVERIFY(state->taken >= before && state->taken <= QDateTime::currentDateTime().addSecs(2));
    // Nothing is left beside it half-written.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Sicherungen"))).entryList(QDir::Files),
             QStringList{QStringLiteral("namen-stand.DBF")});
}

void TestSyncAncestor::neverExchangedHasNoAncestor()
{
    // Asking for a state must not create the backup folder as a side effect.
    QVERIFY(!SyncAncestor(m_tablePath).read());
    QVERIFY(!QFileInfo::exists(m_dir->filePath(QStringLiteral("Sicherungen"))));
}

void TestSyncAncestor::anUploadUnderWayIsUnsureUntilAnExchangeCompletes()
{
    const SyncAncestor ancestor(m_dir->filePath(QStringLiteral("Konfig.DBF")));
    const QList<Row> old{{QStringLiteral("10"), QStringLiteral("1")}};
    const QList<Row> sent{{QStringLiteral("10"), QStringLiteral("2")},
                          {QStringLiteral("11"), QStringLiteral("3")}};
    ancestor.keep(old, 0x02);
    // The unsure list goes to a file of its own, and from here read() must prefer it to the older
    // confirmed rows.
    ancestor.beginUpload(sent, 0x02);
    QCOMPARE(ancestor.unsurePath(),
             m_dir->filePath(QStringLiteral("Sicherungen/Konfig-unbestaetigt.DBF")));
    std::optional<SyncAncestor::State> state = ancestor.read();
    QVERIFY(state && state->unsure);
    QCOMPARE(state->rows, sent);

    // Completing the exchange has two effects to check: the confirmed rows are replaced, 10:1
    // giving way to 10:2 and 11:3, and the unsure file is gone.
    ancestor.keep(sent, 0x02);
    state = ancestor.read();
    QVERIFY(state && !state->unsure);
    QCOMPARE(state->rows, sent);
    QVERIFY(!QFileInfo::exists(ancestor.unsurePath()));
}

void TestSyncAncestor::theHistoryNeitherListsNorPrunesIt()
{
    QFile table(m_tablePath);
    QVERIFY(table.open(QIODevice::WriteOnly));
    table.close();
    const SyncAncestor ancestor(m_tablePath);
    ancestor.keep({{QStringLiteral("Anna"), QStringLiteral("1")}}, 0x02);
    ancestor.beginUpload({{QStringLiteral("Anna"), QStringLiteral("2")}}, 0x02);
    BackupHistory history(m_tablePath);
    int second = 0;
    // Each call returns a time one second later, starting at 03:00:00, so the saves do not share a
    // time. The counter is captured by reference and must outlive the calls.
    history.setClock([&second] { return QDateTime(QDate(2026, 12, 17), QTime(3, 0, second++)); });
    // The table grows by one byte before each save, so no two saves see the same content. With a
    // limit of 1, three saves must leave one entry, while both ancestor files in the same folder
    // stay.
    for (int i = 0; i < 3; ++i) {
        QVERIFY(table.open(QIODevice::Append));
        table.write("x");
        table.close();
        history.save(1);
    }
    const QList<BackupHistory::Entry> entries = history.entries();
    QCOMPARE(entries.size(), 1);
    QVERIFY(entries[0].fileName.startsWith(QStringLiteral("namen-2026")));
    QVERIFY(QFileInfo::exists(ancestor.filePath()));
    QVERIFY(QFileInfo::exists(ancestor.unsurePath()));
    QCOMPARE(BackupHistory::tableNameOf(QStringLiteral("namen-stand.DBF")), QString());
}

void TestSyncAncestor::anIndependentReaderReadsIt()
{
    const SyncAncestor ancestor(m_tablePath);
    ancestor.keep({{QStringLiteral("Jörg"), QStringLiteral("0301")},
                   {QStringLiteral("Anna"), QStringLiteral("0302")}},
                  0x02);
    // The encoding is given explicitly and has to match the 0x02 passed to keep(). The script
    // prints rows in file order, so the comparison covers order, field names and the umlaut
    // together.
    const PythonRun::Result python =
        PythonRun::code(QStringLiteral("import dbfread, sys\n"
                                       "for r in dbfread.DBF(sys.argv[1], encoding='cp850'):\n"
                                       "    print(r['NAME'] + '|' + r['TELEFON'])"),
                        {ancestor.filePath()});
    QVERIFY(python.ok);
    QCOMPARE(QString::fromUtf8(python.out), QStringLiteral("Jörg|0301\nAnna|0302\n"));
}

QTEST_GUILESS_MAIN(TestSyncAncestor)
#include "tst_syncancestor.moc"
