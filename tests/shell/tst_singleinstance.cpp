/*
 * Starts the program as real processes and follows them through their standard error. start gives
 * each process a prepared environment, waitRunning collects its log until it has settled, and the
 * tests go on searching that same log for later events. secondStart varies display and runtime
 * folder between two starts. squatterIsIgnored lets a different user occupy the name or the folder
 * first and checks that no connection reaches that user.
 */
#include "tests/support/PythonRun.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// Real program processes: a second start hands over to the first and ends silently; the key is
// per user and display, and no other user can take it.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void secondStart_data();
    void secondStart();
    void squatterIsIgnored_data();
    void squatterIsIgnored();

private:
    struct Start
    {
        QString display;
        QString runtime; // empty: XDG_RUNTIME_DIR unset
        QString temp;
    };
    // Starts the program offscreen in an empty home and working directory of its own.
    std::unique_ptr<QProcess> start(const Start &how, const QString &home, bool log);
    // Waits until the first instance has said it listens or runs without the key.
    static bool waitRunning(QProcess &process, QByteArray &log);
};

std::unique_ptr<QProcess> TestSingleInstance::start(const Start &how, const QString &home, bool log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DISPLAY"), how.display);
    env.insert(QStringLiteral("TMPDIR"), how.temp);
    // An empty variable is not the same as a missing one, so the entry is taken out instead of
    // being set to an empty path.
    if (how.runtime.isEmpty())
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    else
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), how.runtime);
    // Inherited rules could put other categories on standard error, which secondStart requires to
    // be empty for a start that hands over.
    env.remove(QStringLiteral("QT_LOGGING_RULES"));
    // The guard's own log tells the test when an instance listens and when it was asked.
    if (log)
        env.insert(QStringLiteral("QT_LOGGING_RULES"),
                   QStringLiteral("velkaro.instance.debug=true"));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(env);
    process->setWorkingDirectory(home);
    process->start(QStringLiteral(VELKARO_PROGRAM), {});
    return process;
}

// Returns false when the process ends early or ten seconds pass; log then holds what it printed,
// for the failure message.
bool TestSingleInstance::waitRunning(QProcess &process, QByteArray &log)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
        process.waitForReadyRead(100);
        // Appending matters: a line may arrive in two reads, and the caller goes on with the same
        // text. Output is fetched before the state is looked at, so the last words of an ended
        // process are not lost.
        log += process.readAllStandardError();
        if (log.contains("listening as") || log.contains("running without the key"))
            return true;
        if (process.state() != QProcess::Running)
            return false;
    }
    return false;
}

void TestSingleInstance::secondStart_data()
{
    QTest::addColumn<QString>("firstDisplay");
    QTest::addColumn<QString>("secondDisplay");
    QTest::addColumn<bool>("withRuntimeFolder");
    QTest::addColumn<bool>("handsOver");

    QTest::newRow("same display") << ":7"
                                  << ":7" << true << true;
    // A screen number or the host "unix" still names the same local server, so :7.0 and unix:7
    // must meet the instance on :7, while :8 must not.
    QTest::newRow("same display, screen named") << ":7"
                                                << ":7.0" << true << true;
    QTest::newRow("same display, local host named") << ":7"
                                                    << "unix:7" << true << true;
    QTest::newRow("another display") << ":7"
                                     << ":8" << true << false;
    QTest::newRow("no runtime folder") << ":7"
                                       << ":7" << false << true;
}

void TestSingleInstance::secondStart()
{
    QFETCH(QString, firstDisplay);
    QFETCH(QString, secondDisplay);
    QFETCH(bool, withRuntimeFolder);
    QFETCH(bool, handsOver);

    QTemporaryDir firstHome;
    QTemporaryDir secondHome;
    QTemporaryDir session;
    QTemporaryDir temp;
    const QString runtime = withRuntimeFolder ? session.path() : QString();
    // The XDG rules want a runtime folder that only its owner can access.
    QVERIFY(QFile::setPermissions(session.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                      QFileDevice::ExeOwner));

    auto first = start({firstDisplay, runtime, temp.path()}, firstHome.path(), true);
    QByteArray firstLog;
    QVERIFY2(waitRunning(*first, firstLog), firstLog.constData());
    // waitRunning is also content with an instance running without the key, but this test needs a
    // first one that listens.
    QVERIFY2(firstLog.contains("listening as"), firstLog.constData());

    // Runtime and temporary folder are shared with the first start, as in one session; only the
    // home is separate, so that its emptiness can be checked.
    auto second = start({secondDisplay, runtime, temp.path()}, secondHome.path(), true);
    QVERIFY(second->waitForStarted());
    if (handsOver) {
        QVERIFY(second->waitForFinished(5000));
        QCOMPARE(second->exitStatus(), QProcess::NormalExit);
        QCOMPARE(second->exitCode(), 0);
        QCOMPARE(second->readAllStandardOutput(), QByteArray());
        // Logging is switched on for this start too, so handing over must not write even a debug
        // line of that category.
        QCOMPARE(second->readAllStandardError(), QByteArray());
        // The second start touched no file: its home and working directory stay empty.
        QCOMPARE(QDir(secondHome.path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        // Each try appends what has newly arrived, so the words are found even when the first
        // instance logs them after the second has ended.
        QTRY_VERIFY_WITH_TIMEOUT(
            (firstLog += first->readAllStandardError()).contains("brought forward"), 5000);
    } else {
        QByteArray secondLog;
        QVERIFY2(waitRunning(*second, secondLog), secondLog.constData());
        QVERIFY2(secondLog.contains("listening as"), secondLog.constData());
        second->terminate();
        QVERIFY(second->waitForFinished(5000));
        // Looked at only after the second has listened and ended, when a wrongly sent request
        // would have had time to show up.
        QVERIFY(!(firstLog += first->readAllStandardError()).contains("brought forward"));
    }
    // Neither a request nor a neighbour on another display may end the first instance.
    QCOMPARE(first->state(), QProcess::Running);
    first->terminate();
    QVERIFY(first->waitForFinished(5000));
}

void TestSingleInstance::squatterIsIgnored_data()
{
    QTest::addColumn<QString>("place");

    // The name every start of this user used to look for, in the namespace anyone may bind.
    QTest::newRow("abstract name") << "abstract";
    // The folder a start without a runtime folder uses, made first by someone else, with a lock
    // held and a socket listening inside.
    QTest::newRow("temporary folder") << "folder";
}

void TestSingleInstance::squatterIsIgnored()
{
    QFETCH(QString, place);
    // Switching to another user with setpriv takes root. Past this point the effective user is 0,
    // so the folder is velkaro-0 and the abstract name ends in -0.
    if (::geteuid() != 0)
        QSKIP("needs root to run the other user's listener");

    QTemporaryDir home;
    QTemporaryDir temp;
    // A temporary directory like /tmp, where every user may make a folder.
    QVERIFY(::chmod(QFile::encodeName(temp.path()).constData(), 01777) == 0);

    const QString uid = QString::number(::geteuid());
    const QString folder = temp.path() + QStringLiteral("/velkaro-") + uid;
    const QString target = place == QLatin1String("abstract")
                               ? QStringLiteral("Zidaz 30 Oruderiduz-") + uid
                               : folder + QStringLiteral("/Zidaz 30 Oruderiduz-:7");
    // Folder, lock and socket are open to all users, so missing permissions cannot be what keeps
    // the program away. "ready" is printed only once the socket listens, and each accepted
    // connection adds a line. Python buffers output to a pipe, hence the flush.
    const QString script = QStringLiteral(R"(
import fcntl, os, socket, sys
place, target = sys.argv[1], sys.argv[2]
server = socket.socket(socket.AF_UNIX)
if place == "abstract":
    server.bind("\0" + target)
else:
    folder = os.path.dirname(target)
    os.mkdir(folder)
    os.chmod(folder, 0o777)
    lock = open(target + ".lock", "w")
    os.chmod(target + ".lock", 0o666)
    fcntl.flock(lock, fcntl.LOCK_EX)
    server.bind(target)
    os.chmod(target, 0o777)
server.listen(8)
print("ready", flush=True)
while True:
    server.accept()
    print("connected", flush=True)
)");
    QProcess squatter;
    // 65534 is an unprivileged id, and clearing the groups leaves the listener none of root's.
    squatter.start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                    QStringLiteral("--clear-groups"), PythonRun::interpreter(),
                    QStringLiteral("-c"), script, place, target});
    QByteArray heard;
    QTRY_VERIFY_WITH_TIMEOUT((heard += squatter.readAllStandardOutput()).contains("ready\n"),
                             10000);

    // The folder row leaves the runtime folder unset to lead the program to the occupied one; the
    // abstract row gives it a place of its own.
    const QString runtime = place == QLatin1String("abstract") ? home.path() : QString();
    if (!runtime.isEmpty())
        QVERIFY(QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                   QFileDevice::ExeOwner));
    auto program = start({QStringLiteral(":7"), runtime, temp.path()}, home.path(), true);
    QByteArray log;
    // Both outcomes waitRunning accepts are fine here: listening, or running without the key.
    QVERIFY2(waitRunning(*program, log), log.constData());
    QCOMPARE(program->state(), QProcess::Running);
    program->terminate();
    QVERIFY(program->waitForFinished(5000));

    // The other user's listener heard nothing from this user.
    squatter.waitForReadyRead(200);
    heard += squatter.readAllStandardOutput();
    // The script accepts in an endless loop, so it has to be killed.
    squatter.kill();
    squatter.waitForFinished(5000);
    // A single connection would have added "connected", so the whole text is compared instead of
    // being searched for "ready".
    QCOMPARE(heard, QByteArray("ready\n"));
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
