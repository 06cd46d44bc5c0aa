/*
 * Checks which locks on a table folder can be held side by side and when a lock becomes free
 * again. The tests use several TableFolderLock objects on one temporary folder, and a Python
 * script as the holder in another process. A refused lock is expected as Busy, while a folder that
 * cannot be locked at all gives Failed with a German text.
 */
#include "storage/TableFolderLock.h"
#include "tests/support/PythonRun.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using Mode = TableFolderLock::Mode;
using Result = TableFolderLock::Result;

// The lock is taken for real: flock on the folder, within one process and across two.
class TestTableFolderLock : public QObject
{
    Q_OBJECT

private slots:
    void secondLock_data();
    void secondLock();
    void releasedLockCanBeTakenAgain();
    void lockHeldByAnotherProcess();
    void missingFolderFails();
};

void TestTableFolderLock::secondLock_data()
{
    QTest::addColumn<Mode>("first");
    QTest::addColumn<Mode>("second");
    QTest::addColumn<Result>("expected");
    // Two shared locks are the one pairing that succeeds; an exclusive lock on either side makes
    // the second attempt Busy.
    QTest::newRow("two windows share") << Mode::Shared << Mode::Shared << Result::Locked;
    QTest::newRow("command line while a window shows")
        << Mode::Shared << Mode::Exclusive << Result::Busy;
    QTest::newRow("window while a command line runs")
        << Mode::Exclusive << Mode::Shared << Result::Busy;
    QTest::newRow("two command lines") << Mode::Exclusive << Mode::Exclusive << Result::Busy;
}

void TestTableFolderLock::secondLock()
{
    QFETCH(Mode, first);
    QFETCH(Mode, second);
    QFETCH(Result, expected);
    QTemporaryDir dir;
    TableFolderLock a(dir.path());
    // flock() belongs to an open file description, not to the process, so two objects in one
    // process can block each other.
    TableFolderLock b(dir.path());
    QCOMPARE(a.lock(first, false), Result::Locked);
    QCOMPARE(b.lock(second, false), expected);
    // A refused attempt must not leave the object believing that it holds the lock.
    QCOMPARE(b.isLocked(), expected == Result::Locked);
}

void TestTableFolderLock::releasedLockCanBeTakenAgain()
{
    QTemporaryDir dir;
    TableFolderLock a(dir.path());
    TableFolderLock b(dir.path());
    QCOMPARE(a.lock(Mode::Exclusive, false), Result::Locked);
    a.unlock();
    QCOMPARE(b.lock(Mode::Exclusive, false), Result::Locked);
    {
        // Never unlocked by hand: the last check of this test succeeds only if the destructor at
        // the end of this block gives the lock back.
        TableFolderLock scoped(dir.path());
        b.unlock();
        QCOMPARE(scoped.lock(Mode::Exclusive, false), Result::Locked);
    }
    QCOMPARE(a.lock(Mode::Exclusive, false), Result::Locked);
}

void TestTableFolderLock::lockHeldByAnotherProcess()
{
    QTemporaryDir dir;
    QProcess holder;
    // Another process holds the folder's lock until it is killed.
    PythonRun::start(holder, {QStringLiteral("-c"),
                              QStringLiteral("import fcntl, os, sys, time\n"
                                             "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                                             "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                                             "print('held', flush=True)\n"
                                             "time.sleep(30)"),
                              dir.path()});
    // The script prints after flock() has returned, so its output proves that the lock is held.
    // Without this wait the test could take the lock first.
    QVERIFY(holder.waitForReadyRead(5000));
    TableFolderLock lock(dir.path());
    QCOMPARE(lock.lock(Mode::Shared, false), Result::Busy);
    holder.kill();
    // The kernel drops the lock when the holder's descriptor closes, so its end is awaited before
    // the next attempt.
    holder.waitForFinished();
    QCOMPARE(lock.lock(Mode::Exclusive, true), Result::Locked);
}

void TestTableFolderLock::missingFolderFails()
{
    QTemporaryDir dir;
    TableFolderLock lock(dir.filePath(QStringLiteral("fehlt")));
    QCOMPARE(lock.lock(Mode::Exclusive, false), Result::Failed);
    QCOMPARE(lock.failureText(), QStringLiteral("Die Datei oder das Verzeichnis fehlt"));
}

QTEST_GUILESS_MAIN(TestTableFolderLock)
#include "tst_tablefolderlock.moc"
