#include "shell/SingleInstance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Two real program processes: the second start hands over to the first and ends silently.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStartHandsOver();

private:
    static QProcessEnvironment environment(const QString &home);
};

QProcessEnvironment TestSingleInstance::environment(const QString &home)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/runtime"));
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    return env;
}

void TestSingleInstance::secondStartHandsOver()
{
    // The key is per user: a Velkaro this user runs elsewhere (another session on the same
    // machine) would take the first start over. A bare connection asks it for nothing.
    QLocalSocket probe;
    probe.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    probe.connectToServer(SingleInstance::serverName());
    if (probe.waitForConnected(500))
        QSKIP("another Velkaro runs for this user");

    QTemporaryDir firstHome;
    QTemporaryDir secondHome;
    QVERIFY(QDir(firstHome.path()).mkdir(QStringLiteral("runtime")));
    QVERIFY(QFile::setPermissions(firstHome.filePath(QStringLiteral("runtime")),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));

    QProcess first;
    QProcessEnvironment firstEnv = environment(firstHome.path());
    // The guard's own log tells the test when the first instance listens and when it was asked.
    firstEnv.insert(QStringLiteral("QT_LOGGING_RULES"),
                    QStringLiteral("velkaro.instance.debug=true"));
    first.setProcessEnvironment(firstEnv);
    first.setWorkingDirectory(firstHome.path());
    first.start(QStringLiteral(VELKARO_PROGRAM), {});
    QVERIFY(first.waitForStarted());
    QByteArray firstLog;
    QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("listening as"),
                             10000);
    QVERIFY(!firstLog.contains("cannot listen"));

    QProcess second;
    second.setProcessEnvironment(environment(secondHome.path()));
    second.setWorkingDirectory(secondHome.path());
    QElapsedTimer clock;
    clock.start();
    second.start(QStringLiteral(VELKARO_PROGRAM), {});
    QVERIFY(second.waitForStarted());
    QVERIFY(second.waitForFinished(1000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());
    QCOMPARE(second.readAllStandardError(), QByteArray());
    // The second start touched no file: its home and working directory stay empty.
    QCOMPARE(
        QDir(secondHome.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList());

    QTRY_VERIFY_WITH_TIMEOUT((firstLog += first.readAllStandardError()).contains("brought forward"),
                             5000);
    QCOMPARE(first.state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(5000));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_SingleInstance.moc"
