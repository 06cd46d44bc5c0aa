/*
 * Tests BackupHistory on a real table file in a temporary directory. init() puts a fresh copy of
 * the fixture namen.DBF there, and the tests overwrite it through writeTable() with the output of
 * variant(), so that save() meets new content. save() and restore() are then judged by what
 * entries() lists, oldest copy first, and by the bytes on disk. TestClock supplies the time that
 * goes into the copies' names, which makes names and order predictable. Tests with a damaged copy
 * or an unusable folder also check that the table stays as it was.
 */
#include "StorageTestUtil.h"

#include "storage/BackupHistory.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <stdexcept>

using namespace storagetest;

namespace {

// Keeps the order of entries(), so comparing the result with a list of names checks the sorting as
// well as the selection.
QStringList fileNames(const QList<BackupHistory::Entry> &entries)
{
    QStringList names;
    for (const BackupHistory::Entry &entry : entries)
        names << entry.fileName;
    return names;
}

// A history whose clock the test moves: a second later on every call unless held.
struct TestClock
{
    // The first reading; it names a copy namen-20261216-030000.DBF.
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(3, 0, 0));
    int step = 1;
    QDateTime operator()()
    {
        // Hands out the time before moving on, so after a save `now` is already one step past the
        // time of the copy. keepsTheNewest() takes that step off again.
        const QDateTime t = now;
        now = now.addSecs(step);
        return t;
    }
};

} // namespace

class TestBackupHistory : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls a slot of this name before every test function and, for a test with data,
    // before every row, so no test sees another's history.
    void init();
    void copyIsByteIdenticalAndNamedByTheTime();
    void missingTableLeavesNoHistory();
    void unchangedTableIsNotCopiedAgain();
    void copiesWithinOneSecondKeepEachOther();
    void keepsTheNewest_data();
    void keepsTheNewest();
    void otherFilesInTheFolderAreLeftAlone();
    void rowsAreCountedAsAnIndependentReaderCountsThem();
    void restorePutsTheCopyBackAndKeepsTheReplacedTable();
    void restoreOfTheOldestCopyKeepsIt();
    void restoreRefusesACopyThatIsNoTable();
    void damagedIsWhatRestoreRefuses_data();
    void damagedIsWhatRestoreRefuses();
    void failureToWriteTheCopyThrowsAndLeavesTheTable();

private:
    void writeTable(const QByteArray &bytes);
    QByteArray table() const { return readBytes(m_tablePath); }

    // Held by pointer so that init() can replace it; the previous directory is deleted with its
    // files when that happens.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_tablePath;
    QByteArray m_fixture;
};

void TestBackupHistory::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_tablePath = m_dir->filePath(QStringLiteral("namen.DBF"));
    m_fixture = readBytes(dataPath(QStringLiteral("namen.DBF")));
    // variant() writes at size - 2 and size - 3, positions an empty fixture does not have.
    QVERIFY(!m_fixture.isEmpty());
    writeTable(m_fixture);
}

void TestBackupHistory::writeTable(const QByteArray &bytes)
{
    // A failed QVERIFY leaves just this helper: the test is marked as failed, but the calling
    // function runs on.
    QVERIFY(writeBytes(m_tablePath, bytes));
}

// A table that differs from the fixture in one byte of its last record.
static QByteArray variant(const QByteArray &bytes, int n)
{
    QByteArray changed = bytes;
    // The two bytes before the final one spell n in base 26, the low digit last: n = 1 gives "AB",
    // n = 30 gives "BE". Values from 0 to 675 therefore give different tables of the same length,
    // and save() does not take one for an unchanged copy of another.
    changed[changed.size() - 2] = char('A' + n % 26);
    changed[changed.size() - 3] = char('A' + n / 26);
    return changed;
}

void TestBackupHistory::copyIsByteIdenticalAndNamedByTheTime()
{
    BackupHistory history(m_tablePath);
    TestClock clock;
    // std::ref makes the history call this very object, so its readings move `now` here and the
    // test can read the clock afterwards.
    history.setClock(std::ref(clock));
    const QString copy = history.save(BackupHistory::kDefaultKeep);
    QCOMPARE(copy, m_dir->filePath(QStringLiteral("Sicherungen/namen-20261216-030000.DBF")));
    QCOMPARE(readBytes(copy), m_fixture);
    QCOMPARE(table(), m_fixture);
    // No temporary file is left beside the copy.
    QCOMPARE(QDir(history.folder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("namen-20261216-030000.DBF")});
}

void TestBackupHistory::missingTableLeavesNoHistory()
{
    QVERIFY(QFile::remove(m_tablePath));
    BackupHistory history(m_tablePath);
    // With no table to copy, save() reports an empty path instead of throwing, and it must not
    // create the folder on the way.
    QCOMPARE(history.save(BackupHistory::kDefaultKeep), QString());
    QVERIFY(!QFileInfo::exists(history.folder()));
}

void TestBackupHistory::unchangedTableIsNotCopiedAgain()
{
    BackupHistory history(m_tablePath);
    TestClock clock;
    history.setClock(std::ref(clock));
    const QString first = history.save(BackupHistory::kDefaultKeep);
    // Nothing is written for equal content; the path returned is that of the copy already there.
    QCOMPARE(history.save(BackupHistory::kDefaultKeep), first);
    QCOMPARE(history.entries().size(), 1);
    // Changed, then changed back: the newest copy differs, so it is taken again.
    writeTable(variant(m_fixture, 1));
    history.save(BackupHistory::kDefaultKeep);
    writeTable(m_fixture);
    history.save(BackupHistory::kDefaultKeep);
    QCOMPARE(history.entries().size(), 3);
}

void TestBackupHistory::copiesWithinOneSecondKeepEachOther()
{
    BackupHistory history(m_tablePath);
    TestClock clock;
    // A held clock gives all three saves the same time, so the names need a counter to stay apart.
    clock.step = 0;
    history.setClock(std::ref(clock));
    for (int i = 0; i < 3; ++i) {
        writeTable(variant(m_fixture, i));
        history.save(BackupHistory::kDefaultKeep);
    }
    // Sorting by plain file name would not give this order: '-' comes before '.', which would put
    // "-2.DBF" ahead of the first copy.
    QCOMPARE(fileNames(history.entries()),
             (QStringList{"namen-20261216-030000.DBF", "namen-20261216-030000-2.DBF",
                          "namen-20261216-030000-3.DBF"}));
    QCOMPARE(readBytes(history.entries().last().filePath), variant(m_fixture, 2));
}

void TestBackupHistory::keepsTheNewest_data()
{
    QTest::addColumn<int>("keep");
    QTest::addColumn<int>("saves");
    QTest::newRow("default 30, the 31st drops the oldest") << 30 << 31;
    QTest::newRow("30 of 30 all stay") << 30 << 30;
    QTest::newRow("keep 1") << 1 << 3;
    QTest::newRow("keep 5 after 12") << 5 << 12;
}

void TestBackupHistory::keepsTheNewest()
{
    QFETCH(int, keep);
    QFETCH(int, saves);
    BackupHistory history(m_tablePath);
    TestClock clock;
    // An hour apart, so that the order of names crosses a day.
    clock.now = QDateTime(QDate(2026, 12, 31), QTime(12, 0, 0));
    // The thirteenth save falls on midnight, so the rows with 30 and 31 saves run on into 1
    // January 2027, where the month and day in the name drop from 1231 to 0101.
    clock.step = 3600;
    history.setClock(std::ref(clock));
    QList<QByteArray> saved;
    for (int i = 0; i < saves; ++i) {
        saved << variant(m_fixture, i);
        writeTable(saved.last());
        history.save(keep);
    }
    const QList<BackupHistory::Entry> entries = history.entries();
    QCOMPARE(entries.size(), qMin(keep, saves));
    // The survivors must be the last ones saved, in the order of saving. With keep 5 after 12
    // saves, entries 0 to 4 are compared with saves 7 to 11.
    for (qsizetype i = 0; i < entries.size(); ++i)
        QCOMPARE(readBytes(entries[i].filePath), saved[saves - entries.size() + i]);
    QCOMPARE(entries.last().taken, clock.now.addSecs(-3600));
}

void TestBackupHistory::otherFilesInTheFolderAreLeftAlone()
{
    BackupHistory history(m_tablePath);
    QVERIFY(QDir().mkdir(history.folder()));
    // Near misses of the name pattern: another table's name, dashes inside the date, a further
    // extension, and capitals. The dates lie before those of the saves, so a file wrongly counted
    // as a copy would be the first to be dropped.
    const QStringList foreign{"Konfig-20200101-000000.DBF", "namen-2020-01-01.DBF",
                              "namen-20200101-000000.DBF.txt", "NAMEN-20200101-000000.DBF",
                              "notizen.txt"};
    for (const QString &name : foreign)
        QVERIFY(writeBytes(history.folder() + '/' + name, "x"));
    TestClock clock;
    history.setClock(std::ref(clock));
    for (int i = 0; i < 3; ++i) {
        writeTable(variant(m_fixture, i));
        // Keeping one copy makes the second and third save delete something, which is when a
        // foreign file would be at risk.
        history.save(1);
    }
    QCOMPARE(fileNames(history.entries()), QStringList{"namen-20261216-030002.DBF"});
    for (const QString &name : foreign)
        QVERIFY2(QFileInfo::exists(history.folder() + '/' + name), qPrintable(name));
    // The folder is shared by the tables beside it: the Konfig file belongs to that table's
    // history. It is listed by its name alone, though it holds just "x" and no Konfig.DBF exists.
    QCOMPARE(BackupHistory(m_dir->filePath("Konfig.DBF")).entries().size(), 1);
}

void TestBackupHistory::rowsAreCountedAsAnIndependentReaderCountsThem()
{
    bool ok = false;
    // dbfread keeps deleted rows out of `records`, so its count is comparable with countRows(),
    // which skips them too.
    const QString counted = runPython(QStringLiteral("import dbfread, sys\n"
                                                     "print(len(dbfread.DBF(sys.argv[1], "
                                                     "load=True).records))"),
                                      {m_tablePath}, &ok);
    QVERIFY(ok);
    QCOMPARE(BackupHistory::countRows(m_tablePath), counted.trimmed().toInt());
    QCOMPARE(BackupHistory::countRows(m_tablePath), 2); // one of the three is deleted

    // A count the file cannot hold, and no table at all, read as unknown.
    QByteArray cut = m_fixture;
    cut.chop(50);
    QVERIFY(writeBytes(m_dir->filePath("cut.DBF"), cut));
    QCOMPARE(BackupHistory::countRows(m_dir->filePath("cut.DBF")), -1);
    QVERIFY(writeBytes(m_dir->filePath("text.DBF"), "not a table"));
    QCOMPARE(BackupHistory::countRows(m_dir->filePath("text.DBF")), -1);
}

void TestBackupHistory::restorePutsTheCopyBackAndKeepsTheReplacedTable()
{
    BackupHistory history(m_tablePath);
    TestClock clock;
    history.setClock(std::ref(clock));
    const QString old = history.save(BackupHistory::kDefaultKeep);
    const QByteArray changed = variant(m_fixture, 7);
    writeTable(changed);

    // The keep count is passed here as well because restore() first adds the table it replaces to
    // the history, and that can push out an older copy.
    history.restore(old, BackupHistory::kDefaultKeep);
    QCOMPARE(table(), m_fixture);
    const QList<BackupHistory::Entry> entries = history.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(readBytes(entries.last().filePath), changed);
    QCOMPARE(readBytes(old), m_fixture);
}

void TestBackupHistory::restoreOfTheOldestCopyKeepsIt()
{
    BackupHistory history(m_tablePath);
    TestClock clock;
    history.setClock(std::ref(clock));
    for (int i = 0; i < 3; ++i) {
        writeTable(variant(m_fixture, i));
        history.save(3);
    }
    const QString oldest = history.entries().first().filePath;
    writeTable(variant(m_fixture, 9));
    // The history is full, and the table being replaced becomes a fourth copy. By age the copy
    // being restored would have to go; it is spared, and one of the two between gives way, leaving
    // variant 0 first and variant 9 last.
    history.restore(oldest, 3);
    QCOMPARE(table(), variant(m_fixture, 0));
    const QList<BackupHistory::Entry> entries = history.entries();
    QCOMPARE(entries.size(), 3);
    QCOMPARE(entries.first().filePath, oldest);
    QCOMPARE(readBytes(entries.last().filePath), variant(m_fixture, 9));
}

void TestBackupHistory::restoreRefusesACopyThatIsNoTable()
{
    BackupHistory history(m_tablePath);
    QVERIFY(QDir().mkdir(history.folder()));
    const QString bad = history.folder() + QStringLiteral("/namen-20261216-030000.DBF");
    QByteArray cut = m_fixture;
    cut.chop(50);
    QVERIFY(writeBytes(bad, cut));
    const QString message = messageOf([&] { history.restore(bad, 30); });
    // Just the opening is compared, as the reason follows the colon.
    QVERIFY2(message.startsWith(QStringLiteral("Die Sicherung taugt nicht als Tabelle: ")),
             qPrintable(message));
    QCOMPARE(table(), m_fixture);
    // The one entry is the bad copy itself.
    QCOMPARE(history.entries().size(), 1); // nothing saved for a restore that did not happen
}

void TestBackupHistory::damagedIsWhatRestoreRefuses_data()
{
    QTest::addColumn<QByteArray>("copy");
    QTest::addColumn<bool>("damaged");
    const QByteArray table = readBytes(dataPath(QStringLiteral("namen.DBF")));
    QTest::newRow("a list table") << table << false;
    QTest::newRow("cut in its last record") << table.left(table.size() - 10) << true;
    // A DBF header starts with 32 bytes, followed by 32 for each field, so 40 bytes end inside the
    // first field's description.
    QTest::newRow("cut in its header") << table.left(40) << true;
    QTest::newRow("empty file") << QByteArray() << true;
    QTest::newRow("a third field")
        << readBytes(dataPath(QStringLiteral("third_field.DBF"))) << true;
    QTest::newRow("a numeric field")
        << readBytes(dataPath(QStringLiteral("numeric_field.DBF"))) << true;
    QTest::newRow("fields in the other order")
        << readBytes(dataPath(QStringLiteral("reversed.DBF"))) << false;
}

// What the history marks damaged and what restore() refuses are the same copies.
void TestBackupHistory::damagedIsWhatRestoreRefuses()
{
    QFETCH(QByteArray, copy);
    QFETCH(bool, damaged);
    BackupHistory history(m_tablePath);
    QVERIFY(QDir().mkdir(history.folder()));
    const QString path = history.folder() + QStringLiteral("/namen-20261216-030000.DBF");
    QVERIFY(writeBytes(path, copy));
    QCOMPARE(BackupHistory::isDamaged(path), damaged);
    const QString message = messageOf([&] { history.restore(path, 30); });
    QCOMPARE(!message.isEmpty(), damaged);
    // An accepted copy replaces the table byte for byte, even with its fields in the other order.
    // That row is the telling one, since the first row's copy equals the table already.
    QCOMPARE(table(), damaged ? m_fixture : copy);
}

void TestBackupHistory::failureToWriteTheCopyThrowsAndLeavesTheTable()
{
    BackupHistory history(m_tablePath);
    // A file where the folder should be: the history cannot be made.
    QVERIFY(writeBytes(history.folder(), "x"));
    // A plain file in the way stops the folder from being created even for a privileged user, whom
    // missing write permission would not stop.
    const QString message = messageOf([&] { history.save(30); });
    QVERIFY2(message.contains(QDir::toNativeSeparators(history.folder())), qPrintable(message));
    QVERIFY2(message.startsWith(QStringLiteral("Der Ordner ")), qPrintable(message));
    QCOMPARE(table(), m_fixture);
}

QTEST_GUILESS_MAIN(TestBackupHistory)
#include "tst_backuphistory.moc"
