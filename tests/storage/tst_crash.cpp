#include "StorageTestUtil.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

using namespace storagetest;

// A process appending rows is killed with SIGKILL at random moments; every row whose append had
// returned must be in the file, and the file must open.
class TestCrash : public QObject
{
    Q_OBJECT

private slots:
    void killedAppenderLosesNoReturnedRow();
};

void TestCrash::killedAppenderLosesNoReturnedRow()
{
    QTemporaryDir dir;
    QRandomGenerator random(20240611);
    int reported = -1;
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        child.start(QStringLiteral(STORAGE_APPEND_CHILD), {dir.path()});
        QVERIFY(child.waitForStarted());
        QVERIFY(child.waitForReadyRead(10000));
        QTest::qWait(int(random.bounded(5, 120)));
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            if (!line.isEmpty())
                reported = std::max(reported, line.toInt());
        }

        ListTable table(QStringLiteral("namen"));
        ListFields::setUpNamen(table);
        table.setDirectory(dir.path());
        table.openOrCreate();
        QVERIFY2(
            table.rowCount() > reported,
            qPrintable(QStringLiteral("%1 rows, %2 reported").arg(table.rowCount()).arg(reported)));
        // At most the row being written when the kill came may be stored beyond the report.
        for (int i = 0; i < table.rowCount(); ++i) {
            QCOMPARE(table.value(i, 0), QStringLiteral("N%1").arg(i));
            QCOMPARE(table.value(i, 1), QString::number(i));
        }
        reported = table.rowCount() - 1;
    }
    QVERIFY(reported > 12);

    bool ok = false;
    const QString out = runPython(QStringLiteral(R"(
import dbf, sys
t = dbf.Table(sys.argv[1])
t.open(dbf.READ_ONLY)
bad = [i for i, r in enumerate(t) if r[0].rstrip() != 'N%d' % i]
print(len(t), len(bad))
t.close()
)"),
                                  {dir.filePath("namen.DBF")}, &ok);
    QVERIFY(ok);
    QCOMPARE(out.trimmed(), QStringLiteral("%1 0").arg(reported + 1));
}

QTEST_GUILESS_MAIN(TestCrash)
#include "tst_crash.moc"
