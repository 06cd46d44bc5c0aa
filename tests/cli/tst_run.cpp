/*
 * Drives the velkaro program as a child process and judges it from outside: by its exit code, its
 * messages, the tables and history copies in a temporary folder, and the list the simulated
 * adapter has saved. In the usual path a test writes its starting files, startAdapter() brings up
 * the adapter at COM2 in that folder, onAdapter() adds port and folder to the arguments, and
 * velkaro() runs the program to its end. Tests that must kill, trace or answer the program start
 * it through QProcess or fork() instead, and some put a bare pseudo-terminal in the adapter's
 * place to see which bytes are sent. The folder and the adapter are shared through members that
 * init() and cleanup() renew, so no test sees another's files. The adapter's own list file is
 * written only while the adapter is stopped. The host needs strace, python3 with dbfread and, when
 * run as root, unshare.
 */
#include "tests/support/ProgramRun.h"
#include "tests/support/PtyPeer.h"
#include "tests/support/PythonRun.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Run = ProgramRun;
using simadapter::tableEntries;
using testfiles::readBytes;
using testfiles::writeBytes;

// The rows of a table file as python3-dbfread reads them, in the table's bytes: "name,number\n"
// each, as listText() writes them.
QByteArray dbfreadText(const QString &path)
{
    // Latin-1 maps each byte to one character and back, so the table's bytes come out unchanged
    // whatever code page they are in, and can be compared with those listText() writes.
    const PythonRun::Result run =
        PythonRun::code("import dbfread, sys\n"
                        "t = dbfread.DBF(sys.argv[1], encoding='latin-1', load=True)\n"
                        "sys.stdout.buffer.write(b''.join((r['NAME'] + ',' + r['TELEFON'] + "
                        "'\\n').encode('latin-1') for r in t.records))",
                        {path});
    // A failed script returns its error as the text, so the caller's QCOMPARE fails and shows the
    // reason instead of an empty list.
    if (!run.ok)
        return "dbfread failed: " + run.err;
    return run.out;
}

// Joins the entries in their order, duplicates included, so a comparison of two texts also covers
// order and repeats. Nothing is escaped: the name "Otto, Anna" with 0301234 becomes "Otto,
// Anna,0301234", and a reader of the text cannot tell which comma separates.
QByteArray listText(const Entries &entries)
{
    QByteArray text;
    for (const auto &[key, value] : entries)
        text += key + ',' + value + '\n';
    return text;
}

} // namespace

// The real program without windows against the simulated adapter on a real pseudo-terminal,
// with real tables in a temporary folder.
class TestRun : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() before and cleanup() after every test function, and again for each data
    // row. A slot ending in _data fills the rows of the function with the same name, so the two
    // must be renamed together.
    void init();
    void cleanup();
    void downloadsBothLists_data();
    void downloadsBothLists();
    void uploadsBothLists_data();
    void uploadsBothLists();
    void silentAdapterExitsFour();
    void downloadLeavesTheTableUnlessComplete_data();
    void downloadLeavesTheTableUnlessComplete();
    void downloadCountsRefusedLines();
    void interruptedDownloadLeavesNoStaleReply_data();
    void interruptedDownloadLeavesNoStaleReply();
    void killedWhileReplacingLeavesOldOrNew_data();
    void killedWhileReplacingLeavesOldOrNew();
    void missingPortExitsTwo();
    void heldPortExitsTwo_data();
    void heldPortExitsTwo();
    void readOnlyFolderExitsThree_data();
    void readOnlyFolderExitsThree();
    void uploadMarkOnDiskBeforeThePhoneChanges();
    void historyKeepsThirtyAndRestores();
    void listingMarksCopiesARestoreRefuses();
    void restoreWithKeepOneKeepsTheReplacedTable();
    void secondRunWaitsOrGivesUp();
    void progressOnATerminal_data();
    void progressOnATerminal();
    void restoreAndUploadBringTheOldListBack();
    void checkBeforeUpload_data();
    void checkBeforeUpload();
    void emptyTableIsNotUploadedUnasked_data();
    void emptyTableIsNotUploadedUnasked();
    void checkAsksOnATerminal_data();
    void checkAsksOnATerminal();

private:
    void startAdapter(const QStringList &extra = {});
    void stopAdapter();
    Entries adapterList(const QString &name);
    Run velkaro(const QStringList &arguments, int timeoutMs = 60000);
    QStringList onAdapter(const QStringList &arguments) const;
    QString path(const QString &name) const { return m_dir->filePath(name); }
    // The files in the folder other than the adapter's, with the history's copies.
    QStringList tableFiles() const;
    // Waits until the port has left exclusive mode: a pseudo-terminal keeps the mode that a
    // killed run set until the simulated adapter finds the run gone.
    bool portReleased();

    // Held by pointer so that init() can replace it for each test; destroying the QTemporaryDir
    // removes the folder with its contents.
    std::unique_ptr<QTemporaryDir> m_dir;
    // One object for the whole class, started and stopped as often as a test needs. It is not
    // restarted by itself after stopAdapter().
    SimAdapter m_adapter;
};

void TestRun::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// Runs after a failed check too, when the test function has returned early, so whatever must be
// undone belongs here and not at the end of a test. The adapter stops first because it works in
// the folder that is removed last.
void TestRun::cleanup()
{
    stopAdapter();
    // A test that made the folder read-only gives it back, so that it can be removed.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void TestRun::startAdapter(const QStringList &extra)
{
    QVERIFY(m_adapter.start(QStringLiteral(VELKARO_SIM), m_dir->path(), extra));
}

void TestRun::stopAdapter()
{
    m_adapter.stop();
}

// Takes the name of the adapter's file, such as sim-namen.txt, not the name of the list as the
// command line has it.
Entries TestRun::adapterList(const QString &name)
{
    return m_adapter.savedList(name);
}

// Appends the options, so the command stays the first argument. Only for commands that use the
// port: sicherungen and wiederherstellen are called with --verzeichnis alone.
QStringList TestRun::onAdapter(const QStringList &arguments) const
{
    return arguments + QStringList{"--geraet", path("COM2"), "--verzeichnis", m_dir->path()};
}

// Returns only once the run is over or the time is up, so tests that act on a program still
// running use a QProcess of their own.
Run TestRun::velkaro(const QStringList &arguments, int timeoutMs)
{
    return runProgram(QStringLiteral(VELKARO_PROGRAM), arguments, timeoutMs);
}

// The file names are spelled with their exact case, namen.DBF but Konfig.DBF, since the tests open
// them on a file system that tells the two apart.
void TestRun::downloadsBothLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("adapterFile");
    QTest::addColumn<QString>("summary");
    QTest::newRow("namen") << "namen"
                           << "namen.DBF"
                           << "sim-namen.txt"
                           << "30 Namen";
    QTest::newRow("konfig") << "konfig"
                            << "Konfig.DBF"
                            << "sim-konfig.txt"
                            << "36 Einträge";
}

// Compares the table with the list the adapter itself saved, not with a fixture, so names, numbers
// and order all have to survive the transfer. Pace 0 keeps the adapter from slowing the reply
// down, and --ruhe 1 shortens the silence the program waits for.
void TestRun::downloadsBothLists()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, adapterFile);
    QFETCH(QString, summary);
    startAdapter({"--pace", "0"});
    const Run run = velkaro(
        onAdapter({"herunterladen", list, "--ruhe", "1", "--protokoll", path("protokoll.txt")}));
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(tableEntries(path(table)), adapterList(adapterFile));
    // Nothing on standard output; on standard error only the summary, its stream not being a
    // terminal.
    QVERIFY(run.out.isEmpty());
    // The count and noun from the data row must stand at the very start and be followed directly
    // by the verb, which rules out any warning printed before the summary.
    QVERIFY2(run.err.startsWith(summary.toUtf8() + " heruntergeladen nach"), run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    // A carriage return would come from the progress line, which is redrawn in place and belongs
    // on a terminal only; see progressOnATerminal().
    QVERIFY(!run.err.contains('\r'));
    // The trace holds every line the adapter sent, reply lines and its closing OK.
    const QByteArray trace = readBytes(path("protokoll.txt"));
    QVERIFY(trace.endsWith("OK\n"));
    // Name replies begin with ATNS, and adding the count of ATPS lets one check serve both data
    // rows. For the names that must come to 30, one traced line for each row of the table.
    QCOMPARE(trace.count("ATNS") + trace.count("ATPS"), tableEntries(path(table)).size());
}

void TestRun::uploadsBothLists_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("adapterFile");
    QTest::newRow("namen") << "namen"
                           << "namen.DBF"
                           << "sim-namen.txt";
    QTest::newRow("konfig") << "konfig"
                            << "Konfig.DBF"
                            << "sim-konfig.txt";
}

// Sends a table to an adapter that holds something else, then expects the adapter's list to equal
// the table. The table is made by a download, so the upload has to reproduce exactly what the
// adapter had at first.
void TestRun::uploadsBothLists()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, adapterFile);
    // The table comes from the adapter's sample; the adapter then holds another list.
    startAdapter({"--pace", "0"});
    QCOMPARE(velkaro(onAdapter({"herunterladen", list, "--ruhe", "1"})).code, 0);
    const Entries sample = tableEntries(path(table));
    // Guards the later comparison: an empty or nearly empty sample would make an upload of almost
    // nothing look right.
    QVERIFY(sample.size() > 20);
    // The adapter is stopped before its file is rewritten and started again afterwards, so that it
    // begins with the new list and does not go on with the one it had.
    stopAdapter();
    QVERIFY(writeBytes(path(adapterFile), "ANDERS,1\n"));
    startAdapter({"--pace", "0"});
    // Shows that the adapter really starts from the single entry ANDERS. Without this an upload
    // that sent nothing could pass, because the adapter would still hold the sample.
    QCOMPARE(adapterList(adapterFile).size(), 1);

    const Run run = velkaro(onAdapter({"hochladen", list}));
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(adapterList(adapterFile), sample);
    QVERIFY2(run.err.endsWith(" hochgeladen.\n"), run.err.constData());
    // A table the check finds nothing in uploads without a word about it.
    QCOMPARE(run.err.count('\n'), 1);
}

// The adapter is there but never answers, which has an exit code of its own, 4, apart from the 2
// of a port that cannot be used. The "1 s" in the message is the value given with --ruhe.
void TestRun::silentAdapterExitsFour()
{
    startAdapter({"--silent"});
    const Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QCOMPARE(run.code, 4);
    QCOMPARE(run.err, "velkaro: " + QDir::toNativeSeparators(path("COM2")).toUtf8() +
                          ": der Adapter hat nach der Anfrage 1 s lang nichts gesendet.\n");
}

// Lists the folder's own files first and the history's copies after them, each group sorted by
// name as QDir does by default; callers rely on that order when they index the result. Hidden
// files are included so that a temporary left behind shows up. Subfolders are not entered, and a
// missing Sicherungen folder simply adds nothing.
QStringList TestRun::tableFiles() const
{
    QStringList files;
    for (const QString &name : QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(QLatin1String("sim-")) && name != QLatin1String("COM2"))
            files << name;
    }
    for (const QString &name : QDir(path("Sicherungen")).entryList(QDir::Files | QDir::Hidden))
        files << "Sicherungen/" + name;
    return files;
}

// Polls for up to 3 s by opening the port itself. Call it after killing a run and before starting
// the next, which would otherwise find the port taken and exit with 2.
bool TestRun::portReleased()
{
    return QTest::qWaitFor(
        [this] {
            // O_NOCTTY keeps the port from becoming the test's controlling terminal, and
            // O_NONBLOCK keeps the open from waiting for a carrier.
            const int fd =
                ::open(QFile::encodeName(path("COM2")).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // While exclusive mode is on, an ordinary user's open fails, which counts as not yet
            // released. Root gets past that, hence the question to the terminal below.
            if (fd < 0)
                return false;
            // Starts as 1 so that a failing ioctl, which leaves the variable alone, is taken as
            // still held and the poll goes on.
            int exclusive = 1;
            ::ioctl(fd, TIOCGEXCL, &exclusive);
            ::close(fd);
            return exclusive == 0;
        },
        3000);
}

void TestRun::downloadLeavesTheTableUnlessComplete_data()
{
    QTest::addColumn<QStringList>("adapter");
    QTest::addColumn<QString>("fault"); // what happens 1 s into the download
    QTest::addColumn<int>("code");      // -1: ended by the signal
    QTest::addColumn<QByteArray>("message");
    QTest::newRow("adapter silent") << QStringList{"--silent"} << QString() << 4
                                    << QByteArray("der Adapter hat nach der Anfrage 1 s lang "
                                                  "nichts gesendet.\n");
    const QByteArray brokenOff = ": die Übertragung ist nach ";
    // Needs no fault from the test: the adapter hangs up by itself after 200 bytes, well before
    // thirty names are through.
    QTest::newRow("line hangs up after 200 bytes")
        << QStringList{"--pace", "960", "--hangup", "200"} << QString() << 2 << brokenOff;
    // At pace 240 the list takes about four seconds, so a fault 1 s into the download falls in the
    // middle of it. A much faster pace would let the run finish first.
    QTest::newRow("adapter gone mid-list")
        << QStringList{"--pace", "240"} << QStringLiteral("kill adapter") << 2 << brokenOff;
    QTest::newRow("run terminated mid-list")
        << QStringList{"--pace", "240"} << QStringLiteral("SIGTERM") << -1 << QByteArray();
    QTest::newRow("run killed mid-list")
        << QStringList{"--pace", "240"} << QStringLiteral("SIGKILL") << -1 << QByteArray();
}

// Starts with a table already in place and breaks the download in the way the row names. Whatever
// happens, that table must keep its bytes; only the exit code, the message and the number of
// history copies differ between the rows.
void TestRun::downloadLeavesTheTableUnlessComplete()
{
    QFETCH(QStringList, adapter);
    QFETCH(QString, fault);
    QFETCH(int, code);
    QFETCH(QByteArray, message);
    const QByteArray table = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QVERIFY(writeBytes(path("namen.DBF"), table));
    startAdapter(adapter);

    QProcess run;
    run.setProcessEnvironment(withoutDisplay());
    run.start(QStringLiteral(VELKARO_PROGRAM), onAdapter({"herunterladen", "namen", "--ruhe", "1",
                                                          "--protokoll", path("protokoll.txt")}));
    QVERIFY(run.waitForStarted());
    if (!fault.isEmpty()) {
        QTest::qWait(1000);
        // The fault must meet a run at work. One that had already ended would make the checks
        // below say nothing about an interrupted download.
        QCOMPARE(run.state(), QProcess::Running);
        if (fault == QLatin1String("kill adapter"))
            ::kill(pid_t(m_adapter.process()->processId()), SIGKILL);
        else
            ::kill(pid_t(run.processId()), fault == QLatin1String("SIGTERM") ? SIGTERM : SIGKILL);
    }
    QVERIFY(run.waitForFinished(30000));
    const QByteArray err = run.readAllStandardError();
    if (code < 0) {
        // Ended by the signal, or by a handler of it with 128 + its number: not as done.
        QVERIFY(run.exitStatus() == QProcess::CrashExit || run.exitCode() > 128);
    } else {
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), code);
        QVERIFY2(err.startsWith("velkaro: " + path("COM2").toUtf8()), err.constData());
        QVERIFY2(err.contains(message), err.constData());
        QCOMPARE(err.count('\n'), 1);
        // Only a transfer that broke off says that the table is unchanged; the message for a
        // silent adapter, exit code 4, ends without it.
        if (code == 2)
            QVERIFY2(err.endsWith("; die Tabelle \"" + path("namen.DBF").toUtf8() +
                                  "\" ist unverändert.\n"),
                     err.constData());
    }
    // The table exactly as before, no .BAK made, nothing half-written left beside it; the
    // history holds the one copy taken before the request, as before every download, unless
    // a signal the run could handle ended it: that takes its copy back.
    QCOMPARE(readBytes(path("namen.DBF")), table);
    const QStringList files = tableFiles();
    const bool copyTakenBack = fault == QLatin1String("SIGTERM");
    // Three files are namen.DBF, protokoll.txt and one copy in Sicherungen. After SIGTERM the
    // program has removed that copy again and two remain, while SIGKILL gives it no chance to, so
    // there the copy stays.
    QCOMPARE(files.size(), copyTakenBack ? 2 : 3);
    QCOMPARE(files.mid(0, 2), (QStringList{"namen.DBF", "protokoll.txt"}));
    if (!copyTakenBack)
        QVERIFY2(files[2].startsWith("Sicherungen/namen-"), qPrintable(files.join(' ')));
}

void TestRun::downloadCountsRefusedLines()
{
    // Every tenth reply line holds a NUL after "ATNSNa": the text ends there, without separator.
    startAdapter({"--pace", "0", "--nul", "6", "--fault-every", "10"});
    const Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QVERIFY2(run.code == 0, run.err.constData());
    Entries expected = adapterList("sim-namen.txt");
    // The row numbers below hold only for a list of exactly thirty names.
    QCOMPARE(expected.size(), 30);
    for (const int row : {29, 19, 9})
        expected.removeAt(row);
    QCOMPARE(tableEntries(path("namen.DBF")), expected);
    QVERIFY2(run.err.startsWith("27 Namen heruntergeladen nach \"" + path("namen.DBF").toUtf8() +
                                "\"; 3 Zeilen des Adapters wurden abgewiesen."),
             run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
}

void TestRun::interruptedDownloadLeavesNoStaleReply_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGKILL") << int(SIGKILL);
    QTest::newRow("SIGINT") << int(SIGINT);
}

// A run that is cut off leaves the adapter still sending. The next run must not take the rest of
// that reply for its own, so its table has to match the adapter's list exactly, with no entry
// doubled, missing or cut in half.
void TestRun::interruptedDownloadLeavesNoStaleReply()
{
    QFETCH(int, signal);
    // At 2400 baud the thirty names take about four seconds.
    startAdapter();
    QProcess first;
    first.setProcessEnvironment(withoutDisplay());
    first.start(QStringLiteral(VELKARO_PROGRAM), onAdapter({"herunterladen", "namen"}));
    QVERIFY(first.waitForStarted());
    // 800 ms is long enough for the request to go out and short enough that most of the
    // four-second reply is still to come.
    QTest::qWait(800);
    ::kill(pid_t(first.processId()), signal);
    QVERIFY(first.waitForFinished(10000));
    // There was no table before, so a partial reply must not have created one.
    QVERIFY(!QFileInfo::exists(path("namen.DBF")));
    QVERIFY(portReleased());

    // Started while the adapter still sends the rest of the first reply.
    const Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(tableEntries(path("namen.DBF")), adapterList("sim-namen.txt"));
    QVERIFY2(run.err.startsWith("30 Namen heruntergeladen"), run.err.constData());
}

void TestRun::killedWhileReplacingLeavesOldOrNew_data()
{
    // The system call at which strace kills the run, and which use of it, counted from 1. The
    // numbers follow the order of the program's file operations, so a change in how it saves its
    // files can shift them.
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("outcome"); // "old" or "new": the table the kill leaves
    // Before the request the run writes its copy into the history (a file without a name,
    // synced and linked in). After the reply it links the old table to a temporary name and
    // renames that to namen.BAK, then syncs the new table, links it to a temporary name and
    // renames it over namen.DBF.
    QTest::newRow("fdatasync 1: the history's copy") << "fdatasync" << 1 << "old";
    QTest::newRow("linkat 1: the history's copy") << "linkat" << 1 << "old";
    QTest::newRow("link 1: namen.BAK") << "link" << 1 << "old";
    QTest::newRow("rename 1: namen.BAK") << "rename" << 1 << "old";
    QTest::newRow("fdatasync 2: the new table") << "fdatasync" << 2 << "old";
    QTest::newRow("linkat 3: the new table's temporary name") << "linkat" << 3 << "old";
    // The signal arrives as the call is entered, so the second rename has not yet put the new
    // table in place and the old one is expected.
    QTest::newRow("rename 2: the new table over namen.DBF") << "rename" << 2 << "old";
    // The number of closes before that point depends on the libraries and the system, so it cannot
    // stand here as a constant; -1 tells the test to count them in a trial run.
    QTest::newRow("close after the rename") << "close" << -1 << "new";
}

// Kills the program at one chosen system call while it replaces the table, then reads the result
// with two independent readers. After that a normal run must succeed in the same folder, whatever
// the killed one left there.
void TestRun::killedWhileReplacingLeavesOldOrNew()
{
    QFETCH(QString, call);
    QFETCH(int, when);
    QFETCH(QString, outcome);
    const QByteArray table = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QVERIFY(writeBytes(path("namen.DBF"), table));
    startAdapter({"--pace", "0"});
    if (when < 0) {
        // Counted from the end: the first close after the rename that brings the new table.
        QProcess probe;
        // A complete run of the same command, with its rename and close calls written to
        // calls.txt. It has to match the later run in its arguments, or the number found here
        // would point to a different close.
        probe.start(QStringLiteral("strace"),
                    QStringList{"-f", "-qq", "-e", "trace=rename,close", "-o", path("calls.txt"),
                                QStringLiteral(VELKARO_PROGRAM)} +
                        onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitCode(), 0);
        const QList<QByteArray> calls = readBytes(path("calls.txt")).split('\n');
        QFile::remove(path("calls.txt"));
        int closes = 0;
        bool renamed = false;
        // Counts each close up to and including the first one after the rename. With the calls
        // close, close, rename to namen.DBF, close, the count is 3 when the loop stops, so the run
        // is killed at its third close.
        for (const QByteArray &line : calls) {
            if (line.contains("close("))
                ++closes;
            // The quote and bracket after the name match it only as the target of the rename; the
            // rename that makes namen.BAK does not set the flag.
            if (line.contains("rename(") && line.contains("namen.DBF\")"))
                renamed = true;
            else if (renamed && line.contains("close(")) {
                when = closes;
                break;
            }
        }
        // Stays -1 if the trace shows no close after the rename; then there is no place to kill at
        // and the test fails here.
        QVERIFY(when > 0);
        // The trial run replaced the table, made a .BAK and added to the history. All three are
        // put back, so that the run to be killed starts from the same state and makes the same
        // calls in the same order.
        QVERIFY(writeBytes(path("namen.DBF"), table));
        QFile::remove(path("namen.BAK"));
        QVERIFY(QDir(path("Sicherungen")).removeRecursively());
    }

    QProcess run;
    // For the row "rename 2" the option reads inject=rename:signal=KILL:when=2. strace's own
    // output goes to /dev/null, so only the program's messages reach standard error.
    run.start(QStringLiteral("strace"),
              QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                          QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(when),
                          QStringLiteral(VELKARO_PROGRAM)} +
                  onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QVERIFY(run.waitForFinished(60000));
    // strace ends the way its program ended. An exit code of 0 means the chosen call was never
    // reached, so a row whose number no longer fits fails here instead of passing as an untouched
    // table.
    QVERIFY2(run.exitStatus() == QProcess::CrashExit || run.exitCode() != 0,
             "the run was not killed");

    // Either reader sees all of the old table or all of the new one, never a part.
    const QByteArray expected =
        outcome == QLatin1String("old")
            ? listText(simadapter::tableEntries(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF")))
            : listText(adapterList("sim-namen.txt"));
    // The same file is read by the test's own reader and by dbfread, so a header that does not fit
    // the rows cannot pass unseen because one reader is lenient.
    QCOMPARE(listText(tableEntries(path("namen.DBF"))), expected);
    QCOMPARE(dbfreadText(path("namen.DBF")), expected);
    if (outcome == QLatin1String("old"))
        QCOMPARE(readBytes(path("namen.DBF")), table);

    // The next run is not hindered by what the killed one left, and completes.
    QVERIFY(portReleased());
    const Run next = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QVERIFY2(next.code == 0, next.err.constData());
    // The completed run replaces whichever table the kill left, so both outcomes end with the
    // adapter's list.
    QCOMPARE(listText(tableEntries(path("namen.DBF"))), listText(adapterList("sim-namen.txt")));
}

// No adapter is started, so nothing exists at COM2. The run has to fail on the port before it
// touches the folder, or a wrong port name would leave an empty history behind.
void TestRun::missingPortExitsTwo()
{
    const Run run = velkaro(onAdapter({"herunterladen", "namen"}));
    QCOMPARE(run.code, 2);
    QCOMPARE(QString::fromUtf8(run.err),
             QStringLiteral("velkaro: %1 kann nicht geöffnet werden: Die Datei oder das "
                            "Verzeichnis fehlt.\n")
                 .arg(path("COM2")));
    // Nothing was touched: no table, no history.
    QVERIFY(!QFileInfo::exists(path("namen.DBF")));
    QVERIFY(!QFileInfo::exists(path("Sicherungen")));
}

void TestRun::heldPortExitsTwo_data()
{
    QTest::addColumn<QString>("how");
    // flock() is advisory: it leaves the port open to others, and the program notices it only by
    // asking for the lock. TIOCEXCL makes the kernel itself refuse further opens by ordinary
    // users. Both must lead to the same message.
    QTest::newRow("flock") << "fcntl.flock(fd, fcntl.LOCK_EX)";
    QTest::newRow("TIOCEXCL") << "fcntl.ioctl(fd, termios.TIOCEXCL)";
}

void TestRun::heldPortExitsTwo()
{
    QFETCH(QString, how);
    startAdapter({"--pace", "0"});
    // Another program holds the port the way serial terminal programs do.
    QProcess holder;
    PythonRun::start(holder, {"-c",
                              "import fcntl, os, sys, termios, time\n"
                              "fd = os.open(sys.argv[1], os.O_RDWR | os.O_NOCTTY)\n" +
                                  how +
                                  "\n"
                                  "print('held', flush=True)\n"
                                  "time.sleep(60)",
                              path("COM2")});
    // The script prints "held" once it has the port. Starting the program before that line could
    // let it reach the port first.
    QVERIFY(holder.waitForReadyRead(5000));
    const Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    // Ended before the checks, since a failing one returns at once and would skip this. The script
    // would otherwise sleep for up to 60 s with the port in its hands.
    holder.kill();
    holder.waitForFinished();
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.startsWith("velkaro: " + path("COM2").toUtf8() + " ist belegt"),
             run.err.constData());
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY(!QFileInfo::exists(path("namen.DBF")));
}

void TestRun::readOnlyFolderExitsThree_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("download") << QStringList{"herunterladen", "namen", "--ruhe", "1"};
    QTest::newRow("upload") << QStringList{"hochladen", "namen"};
}

// Both commands first copy the table into the history. If that copy cannot be written, the run
// must stop before the first byte goes out, because neither a download nor an upload may go on
// without its copy.
void TestRun::readOnlyFolderExitsThree()
{
    QFETCH(QStringList, arguments);
    // A port that is only a pseudo-terminal pair of the test's own: whatever the program sends
    // arrives on its master side.
    const auto port = PtyPeer::unlinked(PtyPeer::Mode::AsOpened);
    QVERIFY(port->isOpen());
    const QByteArray table = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QVERIFY(writeBytes(path("namen.DBF"), table));

    const QStringList args =
        arguments + QStringList{"--geraet", port->slavePath(), "--verzeichnis", m_dir->path()};
    Run run;
    // File modes do not bind root, so there the folder is mounted read-only, visible only to this
    // run. In the shell line $1 is the folder; after the shift, "$@" is the program with its
    // arguments, and exec makes the program's exit code that of the whole command.
    if (::geteuid() == 0) {
        // Root writes into any folder whatever its mode: a read-only mount of the folder, in a
        // mount namespace of the run's own, makes it read-only for root too.
        QProcess program;
        program.setProcessEnvironment(withoutDisplay());
        program.start(QStringLiteral("unshare"),
                      QStringList{"-m", "sh", "-c",
                                  "mount --bind \"$1\" \"$1\" && mount -o remount,ro,bind \"$1\" "
                                  "\"$1\" && shift && exec \"$@\"",
                                  "sh", m_dir->path(), QStringLiteral(VELKARO_PROGRAM)} +
                          args);
        QVERIFY(program.waitForFinished(30000));
        run.code = program.exitCode();
        run.err = program.readAllStandardError();
    } else {
        // Read and enter, but no writing. cleanup() gives the right back, as the folder could not
        // be emptied otherwise.
        QVERIFY(QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner));
        run = velkaro(args);
    }
    QCOMPARE(run.code, 3);
    QCOMPARE(run.err.count('\n'), 1);
    QVERIFY2(run.err.contains(QDir::toNativeSeparators(path("Sicherungen")).toUtf8()),
             run.err.constData());
    QVERIFY2(run.err.endsWith("; es wurde nichts gesendet.\n"), run.err.constData());
    char buffer[256];
    // -1 means there was no byte to fetch. A positive count would show that the program had sent
    // something before it noticed the folder.
    QCOMPARE(::read(port->masterFd(), buffer, sizeof buffer), ssize_t(-1));
    QCOMPARE(readBytes(path("namen.DBF")), table);
}

// Makes the first fsync fail and looks at the line to see how far the upload came: "AT", which
// changes nothing in the phone, may have been sent, but nothing after it.
void TestRun::uploadMarkOnDiskBeforeThePhoneChanges()
{
    // The mark of an unconfirmed upload is synced while "AT" is on the line; a disk that fails
    // then ends the upload before the first line that changes the phone.
    const auto port = PtyPeer::unlinked(PtyPeer::Mode::AsOpened);
    QVERIFY(port->isOpen());
    const QByteArray table = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QVERIFY(writeBytes(path("namen.DBF"), table));
    QProcess program;
    program.setProcessEnvironment(withoutDisplay());
    // strace answers the first fsync with EIO in place of the kernel; later ones run as usual.
    // --trotzdem keeps the check of the table from stopping the run before it reaches the port.
    program.start(QStringLiteral("strace"),
                  QStringList{"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e",
                              "inject=fsync:error=EIO:when=1", QStringLiteral(VELKARO_PROGRAM),
                              "hochladen", "namen", "--trotzdem", "--geraet", port->slavePath(),
                              "--verzeichnis", m_dir->path()});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 3);
    const QByteArray err = program.readAllStandardError();
    QCOMPARE(err.count('\n'), 1);
    QVERIFY2(err.startsWith("velkaro: Die Datei \"" +
                            path("Sicherungen/Abgleich/namen-unbestaetigt.DBF").toUtf8()),
             err.constData());
    QVERIFY2(err.endsWith("; am Telefon wurde nichts geändert.\n"), err.constData());
    // The terminal hands written bytes to the master side a moment after the write, also after
    // the program ended: wait for "AT", and a while longer for any byte after it.
    QCOMPARE(port->waitFor(4, 500), QByteArray("AT\r"));
    QCOMPARE(readBytes(path("namen.DBF")), table);
    // The phone has not changed: no mark of an unconfirmed upload, and no half of one.
    QCOMPARE(QDir(path("Sicherungen/Abgleich")).entryList(QDir::Files | QDir::Hidden),
             QStringList());
}

// Goes through the life of the history in one folder: a download that pushes out the oldest copy,
// the listing, a restore, and a smaller limit. Each step builds on the files of the one before, so
// their order matters.
void TestRun::historyKeepsThirtyAndRestores()
{
    // Thirty older copies, each a day apart, and a table that differs from all of them.
    const QByteArray fixture = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QVERIFY(QDir(m_dir->path()).mkdir("Sicherungen"));
    QStringList older;
    // Gives namen-20201101-120000.DBF to namen-20201130-120000.DBF. The changed byte keeps the
    // size and the header as they are; its letter runs from B for day 1 and repeats after 26 days,
    // so day 27 has the content of day 1 and only the names tell those copies apart.
    for (int day = 1; day <= 30; ++day) {
        QByteArray copy = fixture;
        copy[copy.size() - 2] = char('A' + day % 26);
        older << QStringLiteral("namen-202011%1-120000.DBF").arg(day, 2, 10, QLatin1Char('0'));
        QVERIFY(writeBytes(path("Sicherungen/" + older.last()), copy));
    }
    QVERIFY(writeBytes(path("namen.DBF"), fixture));

    startAdapter({"--pace", "0"});
    Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    QVERIFY2(run.code == 0, run.err.constData());
    // The time stamp in the names makes sorting by name the same as sorting by age, with the
    // newest copy last. The checks below depend on it.
    QStringList now = QDir(path("Sicherungen")).entryList(QDir::Files, QDir::Name);
    QCOMPARE(now.size(), 30);
    // Thirty copies and the new one make 31, one over the limit. Day 1 goes, days 2 to 30 stay in
    // places 0 to 28, and the copy of the table just replaced takes place 29.
    QCOMPARE(now.mid(0, 29), older.mid(1));
    QCOMPARE(readBytes(path("Sicherungen/" + now.last())), fixture);
    // The one generation of the download stays as it was.
    QCOMPARE(readBytes(path("namen.BAK")), fixture);

    run = velkaro({"sicherungen", "namen", "--verzeichnis", m_dir->path()});
    QCOMPARE(run.code, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    // The title and thirty copies.
    QCOMPARE(lines.size(), 31);
    QVERIFY(lines.first().startsWith("Datum"));
    // The groups are the rows, the bytes and the file name. The time is matched but not captured,
    // as the test cannot know the second in which the copy was made.
    static const QRegularExpression row(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d +(\\d+) +(\\d+)  (\\S+)$"));
    const QRegularExpressionMatch last = row.match(lines.last());
    QVERIFY2(last.hasMatch(), qPrintable(lines.last()));
    QCOMPARE(last.captured(1), QStringLiteral("2"));
    QCOMPARE(last.captured(2).toLongLong(), fixture.size());
    QCOMPARE(last.captured(3), now.last());

    // The downloaded table is replaced by the copy and goes into the history itself.
    const QByteArray downloaded = readBytes(path("namen.DBF"));
    run = velkaro({"wiederherstellen", now.last(), "--verzeichnis", m_dir->path()});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(readBytes(path("namen.DBF")), fixture);
    const QStringList after = QDir(path("Sicherungen")).entryList(QDir::Files, QDir::Name);
    // Still thirty: the replaced table came in and the oldest copy went out. The copy that was
    // restored stays in the history as well.
    QCOMPARE(after.size(), 30);
    QCOMPARE(readBytes(path("Sicherungen/" + after.last())), downloaded);
    QVERIFY(after.contains(now.last()));

    // --behalten prunes at once.
    run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1", "--behalten", "3"}));
    QVERIFY2(run.code == 0, run.err.constData());
    // The limit applies to the whole history and not just to the newest surplus copy, so one run
    // brings it from thirty down to three.
    QCOMPARE(QDir(path("Sicherungen")).entryList(QDir::Files).size(), 3);
}

// The date column comes from the file name, not from the file's own time: 20261216-030000 is shown
// as 2026-12-16 03:00:00. That is what lets the test compare the whole output with fixed text.
void TestRun::listingMarksCopiesARestoreRefuses()
{
    const QByteArray fixture = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QByteArray cut = fixture;
    // Fifty bytes off the end leave the header as it was, so it promises more than the file still
    // holds.
    cut.chop(50);
    QVERIFY(QDir(m_dir->path()).mkdir("Sicherungen"));
    QVERIFY(writeBytes(path("Sicherungen/namen-20261216-030000.DBF"), fixture));
    QVERIFY(writeBytes(path("Sicherungen/namen-20261216-030001.DBF"), cut));
    const Run run = velkaro({"sicherungen", "namen", "--verzeichnis", m_dir->path()});
    QCOMPARE(run.code, 0);
    // The sizes are padded to nine columns, the width of the Bytes column, so the alignment is
    // checked along with the values.
    QCOMPARE(QString::fromUtf8(run.out),
             QStringLiteral("Datum                    Zeilen      Bytes  Datei\n"
                            "2026-12-16 03:00:00           2  %1  namen-20261216-030000.DBF\n"
                            "2026-12-16 03:00:01  beschädigt  %2  namen-20261216-030001.DBF\n")
                 .arg(fixture.size(), 9)
                 .arg(cut.size(), 9));
    // What the listing calls damaged, a restore refuses.
    const Run restore =
        velkaro({"wiederherstellen", "namen-20261216-030001.DBF", "--verzeichnis", m_dir->path()});
    QCOMPARE(restore.code, 3);
}

// The tightest case of pruning: with a limit of 1 there is room only for the table being replaced,
// so the very copy that is restored from has to go. Its content must already be in namen.DBF by
// then.
void TestRun::restoreWithKeepOneKeepsTheReplacedTable()
{
    const QByteArray fixture = readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"));
    QByteArray current = fixture;
    // One changed byte is enough to tell the current table from the copy, both here and in the
    // history afterwards.
    current[current.size() - 2] = 'Z';
    QVERIFY(writeBytes(path("namen.DBF"), current));
    QVERIFY(QDir(m_dir->path()).mkdir("Sicherungen"));
    QVERIFY(writeBytes(path("Sicherungen/namen-20200101-000000.DBF"), fixture));
    const Run run = velkaro({"wiederherstellen", path("Sicherungen/namen-20200101-000000.DBF"),
                             "--behalten", "1", "--verzeichnis", m_dir->path()});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(readBytes(path("namen.DBF")), fixture);
    // The only copy left is the one of the table just replaced.
    const QStringList copies = QDir(path("Sicherungen")).entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(readBytes(path("Sicherungen/" + copies.first())), current);
}

// The folder itself is the lock, taken with flock(). A run that finds it held either gives up at
// once with --nicht-warten or says that it waits and goes on when the folder is free.
void TestRun::secondRunWaitsOrGivesUp()
{
    startAdapter({"--pace", "0"});
    // Another run (played by a script) holds the folder.
    QProcess holder;
    PythonRun::start(holder, {"-c",
                              "import fcntl, os, sys\n"
                              "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                              "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                              "print('held', flush=True)\n"
                              "sys.stdin.readline()",
                              m_dir->path()});
    QVERIFY(holder.waitForReadyRead(5000));

    Run run = velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1", "--nicht-warten"}));
    QCOMPARE(run.code, 2);
    QVERIFY2(run.err.contains("in Benutzung"), run.err.constData());
    QVERIFY(!QFileInfo::exists(path("namen.DBF")));

    QProcess waiting;
    waiting.setProcessEnvironment(withoutDisplay());
    waiting.start(QStringLiteral(VELKARO_PROGRAM),
                  onAdapter({"herunterladen", "namen", "--ruhe", "1"}));
    // waitForReadyRead() watches only the current read channel, which is standard output unless
    // changed; the waiting message comes on standard error.
    waiting.setReadChannel(QProcess::StandardError);
    QVERIFY(waiting.waitForReadyRead(10000));
    QVERIFY(waiting.readAllStandardError().contains("velkaro wartet"));
    // Still running half a second after the message, and without a table: it waits, and has not
    // merely announced it.
    QVERIFY(!waiting.waitForFinished(500));
    QVERIFY(!QFileInfo::exists(path("namen.DBF")));
    // The newline ends the script's readline(). The script exits, its descriptor is closed and the
    // lock goes with it, so the waiting run can carry on.
    holder.write("\n");
    QVERIFY(holder.waitForFinished(5000));
    QVERIFY(waiting.waitForFinished(30000));
    QCOMPARE(waiting.exitCode(), 0);
    QCOMPARE(tableEntries(path("namen.DBF")).size(), 30);
}

void TestRun::progressOnATerminal_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("shape");
    // An upload knows its total and shows a bar with the time left. A download cannot know how
    // many names will come, so its pattern has plain counts and, near the end, the silence it is
    // waiting out.
    QTest::newRow("upload") << "hochladen"
                            << "\\[#*\\.*\\] \\d+/30 Namen  \\d+/\\d+ Bytes  noch \\d+:\\d\\d";
    QTest::newRow("download") << "herunterladen"
                              << "\\d+ Namen  \\d+ Bytes(  still seit \\d s von 1 s)?";
}

// Progress appears only when standard error is a terminal, so the program is started by fork()
// with a pseudo-terminal there and everything it draws is collected. The quick first download
// provides the table for the upload; the slower second adapter leaves time for several updates.
void TestRun::progressOnATerminal()
{
    QFETCH(QString, command);
    QFETCH(QString, shape);
    startAdapter({"--pace", "0"});
    QCOMPARE(velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"})).code, 0);
    stopAdapter();
    startAdapter({"--pace", "960"});

    // Standard error on a pseudo-terminal of its own, raw so that every byte shows as written.
    const auto terminal = PtyPeer::unlinked(PtyPeer::Mode::Raw);
    QVERIFY(terminal->isOpen());
    const int master = terminal->masterFd();
    const int slave = terminal->slaveFd();
    QList<QByteArray> argv{VELKARO_PROGRAM};
    for (const QString &a : onAdapter({command, "namen", "--ruhe", "1"}))
        argv << a.toLocal8Bit();
    // The pointers lead into the byte arrays of argv, which must therefore neither change nor go
    // away before execv(). All of this is built before fork(), so the child only has to set up its
    // descriptors and start the program.
    std::vector<char *> pointers;
    for (QByteArray &a : argv)
        pointers.push_back(a.data());
    // execv() finds the end of the arguments by this null pointer.
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(slave, 2);
        ::close(master);
        ::close(slave);
        ::unsetenv("DISPLAY");
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    // As long as the parent kept its own slave side open, the master would not report the end when
    // the child closes the terminal.
    terminal->closeSlave();
    QByteArray shown;
    int status = 0;
    for (;;) {
        pollfd pfd{master, POLLIN, 0};
        // The limit of 100 ms lets the loop look for the child's end even while nothing is being
        // drawn.
        if (::poll(&pfd, 1, 100) > 0) {
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, n);
            else
                break; // the child closed the terminal: it has ended
        }
        if (::waitpid(child, &status, WNOHANG) == child) {
            // What is still in the terminal is read above on the next turn.
            pfd = {master, POLLIN, 0};
            while (::poll(&pfd, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                shown.append(buffer, n);
            }
            break;
        }
    }
    terminal->closeMaster();
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // Several updates of one line, each from its start and clearing its rest; then a newline
    // and the summary as the only other line.
    const QList<QByteArray> lines = shown.split('\n');
    // The progress line, the summary and the empty piece after the last newline.
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[2].isEmpty());
    QVERIFY2(lines[1].startsWith("30 Namen "), lines[1].constData());
    const QList<QByteArray> updates = lines[0].split('\r');
    // Empty because the first update starts with a carriage return too; text in front of it would
    // not have been written at the start of the line.
    QVERIFY(updates.first().isEmpty());
    // Four pieces or more, that is at least three updates after the empty one. A single drawing at
    // the end would not be progress.
    QVERIFY2(updates.size() > 3, lines[0].constData());
    const QRegularExpression update(QStringLiteral("^%1\\x1b\\[K$").arg(shape));
    for (qsizetype i = 1; i < updates.size(); ++i) {
        QVERIFY2(update.match(QString::fromUtf8(updates[i])).hasMatch(), updates[i].constData());
        // At most 79 characters of text, so that the line does not wrap on a terminal 80 columns
        // wide, where a carriage return would go back only to the start of the last part. The 3
        // are the bytes of the sequence that clears the rest.
        QVERIFY(updates[i].size() <= 79 + 3);
    }
    if (command == QLatin1String("hochladen"))
        QVERIFY2(updates.last().startsWith("[####################] 30/30 Namen"),
                 updates.last().constData());
}

// Plays the case the history exists for: the phone loses its list, the nightly download then
// replaces the good table with the bad list, and a restore followed by an upload brings the first
// list back to the phone.
void TestRun::restoreAndUploadBringTheOldListBack()
{
    // Night one: the phone's list is downloaded; night two: again, the first kept as a copy.
    startAdapter({"--pace", "0"});
    // There is no table yet, so this download makes no copy. The second one finds this table and
    // keeps it, which is why the listing further down shows a single copy.
    QCOMPARE(velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"})).code, 0);
    const Entries original = adapterList("sim-namen.txt");
    QCOMPARE(tableEntries(path("namen.DBF")), original);

    // The phone is reset and someone types a new, short list into it.
    stopAdapter();
    QVERIFY(writeBytes(path("sim-namen.txt"), "Neu,0301\nAuch neu,0302\n"));
    startAdapter({"--pace", "0"});
    QCOMPARE(velkaro(onAdapter({"herunterladen", "namen", "--ruhe", "1"})).code, 0);
    QCOMPARE(tableEntries(path("namen.DBF")).size(), 2);

    Run run = velkaro({"sicherungen", "namen", "--verzeichnis", m_dir->path()});
    QCOMPARE(run.code, 0);
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2); // the title and the copy of night one
    // The file name is the last column and has no spaces, so the text after the last space is all
    // of it.
    const QString copy = lines.last().section(' ', -1);

    run = velkaro({"wiederherstellen", copy, "--verzeichnis", m_dir->path()});
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(tableEntries(path("namen.DBF")), original);
    run = velkaro(onAdapter({"hochladen", "namen"}));
    QVERIFY2(run.code == 0, run.err.constData());
    QCOMPARE(adapterList("sim-namen.txt"), original);
    QCOMPARE(listText(adapterList("sim-namen.txt")), listText(original));
}

void TestRun::checkBeforeUpload_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table"); // a fixture another program wrote
    QTest::addColumn<QString>("adapterFile");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("findings"); // the lines about the table
    QTest::addColumn<QByteArray>("stored");   // the adapter's list afterwards

    // One finding for each kind of fault in the name list, in the order of the rows. Row 5 is
    // missing because the first of two equal rows is not at fault; the finding stands at row 6 and
    // points back to it.
    const QByteArray names = "  Zeile 1 (Otto, Anna): Name enthält \",\", das Trennzeichen der "
                             "Adapterzeilen\n"
                             "  Zeile 2: Name ist leer\n"
                             "  Zeile 3 (Schulz): Telefon enthält \"-\"; erlaubt sind nur Ziffern "
                             "und Leerzeichen\n"
                             "  Zeile 4 (Zeile\xe2\x90\x8dzwei): Name enthält das Steuerzeichen "
                             "0x0D\n"
                             "  Zeile 6 (M\xc3\xbcller): steht genauso schon in Zeile 5\n"
                             "  Zeile 7 (Keller): Telefon enthält \"+\"; erlaubt sind nur Ziffern "
                             "und Leerzeichen\n";
    const QByteArray config = "  Zeile 2 (MSNTX\xe2\x94\x80): Schlüssel: Windows-1252 kennt "
                              "\"\xe2\x94\x80\" nicht; gesendet wird dafür \"?\"\n"
                              "  Zeile 3: Schlüssel ist leer\n"
                              "  Zeile 4 (ZIEL;1): Schlüssel enthält \";\", das Trennzeichen der "
                              "Adapterzeilen\n"
                              "  Zeile 5 (MSNNBA): Schlüssel steht schon in Zeile 1; das Telefon "
                              "behält nur einen Wert\n"
                              "  Zeile 6 (VOLUMA): Wert enthält das Steuerzeichen 0x09\n";
    const QByteArray untouched = "ANDERS,1\n";
    // As the adapter splits what it is sent: the line the carriage return in row 4 breaks is
    // refused, and the rest after it is no command.
    const QByteArray namesStored = "Otto, Anna,0301234\n,0891234\nSchulz,030-1234\n"
                                   "M\x81ller,0301234\nM\x81ller,0301234\nKeller,+49 30 1234\n";
    // The simulated adapter keeps both MSNNBA lines, 4711 and 4712, although the finding says that
    // the phone keeps only one. The character Windows-1252 lacks arrives as the question mark the
    // finding announced.
    const QByteArray configStored =
        "MSNNBA,4711\nMSNTX?,1\n,5\nZIEL;1,0301\nMSNNBA,4712\nVOLUMA,a\tb\n";
    QTest::newRow("namen, not asked: stops") << "namen"
                                             << "namen.DBF"
                                             << "sim-namen.txt" << false << names << untouched;
    QTest::newRow("namen, --trotzdem") << "namen"
                                       << "namen.DBF"
                                       << "sim-namen.txt" << true << names << namesStored;
    QTest::newRow("konfig, not asked: stops") << "konfig"
                                              << "Konfig.DBF"
                                              << "sim-konfig.txt" << false << config << untouched;
    QTest::newRow("konfig, --trotzdem") << "konfig"
                                        << "Konfig.DBF"
                                        << "sim-konfig.txt" << true << config << configStored;
}

// Runs the same faulty table with and without --trotzdem. The findings must be the same both
// times; only the last line, the exit code, the adapter's list and the history tell whether
// anything was sent.
void TestRun::checkBeforeUpload()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, adapterFile);
    QFETCH(bool, force);
    QFETCH(QByteArray, findings);
    QFETCH(QByteArray, stored);
    QVERIFY(writeBytes(path(table), readBytes(QStringLiteral(UPLOADCHECK_DATA_DIR "/") + table)));
    QVERIFY(writeBytes(path(adapterFile), "ANDERS,1\n"));
    startAdapter({"--pace", "0"});

    QStringList arguments{"hochladen", list};
    if (force)
        arguments << "--trotzdem";
    const Run run = velkaro(onAdapter(arguments));
    // 6 stands for an upload stopped by the check. A forced upload counts as a success in spite of
    // its findings.
    QCOMPARE(run.code, force ? 0 : 6);
    const QByteArray summary = "velkaro: \"" + path(table).toUtf8() +
                               "\": Das Telefon wird nicht alles so übernehmen, wie es in der "
                               "Tabelle steht (";
    QVERIFY2(run.err.startsWith(summary), run.err.constData());
    // The first line ends with a bracket, a colon and a newline; 3 steps over them to the first
    // finding. The findings are then compared by their length, and what follows them is the
    // closing line.
    const qsizetype listed = run.err.indexOf("):\n") + 3;
    QCOMPARE(run.err.mid(listed, findings.size()), findings);
    const QByteArray rest = run.err.mid(listed + findings.size());
    if (force)
        QVERIFY2(rest.endsWith(" hochgeladen.\n") && rest.count('\n') == 1, rest.constData());
    else
        QCOMPARE(rest, QByteArray("velkaro: Es wurde nichts gesendet; mit --trotzdem wird die "
                                  "Tabelle dennoch hochgeladen.\n"));
    QVERIFY(run.out.isEmpty());
    QCOMPARE(listText(adapterList(adapterFile)), stored);
    // Only an upload that happens keeps the table in the history.
    QCOMPARE(QDir(path("Sicherungen")).entryList(QDir::Files).size(), force ? 1 : 0);
}

void TestRun::emptyTableIsNotUploadedUnasked_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("adapterFile");
    QTest::addColumn<bool>("force");
    QTest::addColumn<QByteArray>("stored"); // the adapter's list afterwards

    // The name list's upload starts a new list: sent empty, it leaves the phone's list empty.
    QTest::newRow("namen, not asked: stops")
        << "namen"
        << "namen.DBF"
        << "sim-namen.txt" << false << QByteArray("ANDERS,1\n");
    QTest::newRow("namen, --trotzdem") << "namen"
                                       << "namen.DBF"
                                       << "sim-namen.txt" << true << QByteArray();
    QTest::newRow("konfig, not asked: stops")
        << "konfig"
        << "Konfig.DBF"
        << "sim-konfig.txt" << false << QByteArray("ANDERS,1\n");
}

// A table without rows has no single row to complain about, but uploading it can wipe the phone's
// list, so it needs --trotzdem like a faulty one. The same leer.DBF serves under both table names.
void TestRun::emptyTableIsNotUploadedUnasked()
{
    QFETCH(QString, list);
    QFETCH(QString, table);
    QFETCH(QString, adapterFile);
    QFETCH(bool, force);
    QFETCH(QByteArray, stored);
    // Its only record is marked deleted: a table of no rows, though not of no records.
    QVERIFY(writeBytes(path(table), readBytes(QStringLiteral(UPLOADCHECK_DATA_DIR "/leer.DBF"))));
    QVERIFY(writeBytes(path(adapterFile), "ANDERS,1\n"));
    startAdapter({"--pace", "0"});

    QStringList arguments{"hochladen", list};
    if (force)
        arguments << "--trotzdem";
    const Run run = velkaro(onAdapter(arguments));
    QCOMPARE(run.code, force ? 0 : 6);
    const QByteArray finding = "velkaro: \"" + path(table).toUtf8() +
                               "\": Es gibt keine Zeile zum Hochladen:\n"
                               "  Die Tabelle ist leer: danach stehen im Telefon keine Einträge "
                               "mehr\n";
    QVERIFY2(run.err.startsWith(finding), run.err.constData());
    const QByteArray rest = run.err.mid(finding.size());
    if (force)
        QVERIFY2(rest.endsWith(" hochgeladen.\n") && rest.count('\n') == 1, rest.constData());
    else
        QCOMPARE(rest, QByteArray("velkaro: Es wurde nichts gesendet; mit --trotzdem wird die "
                                  "Tabelle dennoch hochgeladen.\n"));
    // For the forced name list the expected text is empty: ANDERS is gone and nothing has taken
    // its place.
    QCOMPARE(listText(adapterList(adapterFile)), stored);
    QCOMPARE(QDir(path("Sicherungen")).entryList(QDir::Files).size(), force ? 1 : 0);
}

void TestRun::checkAsksOnATerminal_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("code");
    QTest::newRow("j") << QByteArray("j\n") << 0;
    QTest::newRow("Ja") << QByteArray("Ja\n") << 0;
    // Enter alone counts as no, as the capital N in the question promises.
    QTest::newRow("Enter alone") << QByteArray("\n") << 6;
    QTest::newRow("n") << QByteArray("n\n") << 6;
    // 0x04 is what Ctrl-D sends. The terminal turns it into an end of input only in its normal
    // line mode, so this row would not work on a raw one.
    QTest::newRow("end of input") << QByteArray("\x04") << 6;
}

// On a terminal the program asks instead of stopping. The test reads up to the question, makes
// sure that nothing has been sent, types the answer and follows the run to its end.
void TestRun::checkAsksOnATerminal()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, code);
    const QByteArray table = readBytes(QStringLiteral(UPLOADCHECK_DATA_DIR "/namen.DBF"));
    QVERIFY(writeBytes(path("namen.DBF"), table));
    QVERIFY(writeBytes(path("sim-namen.txt"), "ANDERS,1\n"));
    startAdapter({"--pace", "0"});

    // Standard input and error on a terminal of their own, as a user at a shell has them.
    const auto terminal = PtyPeer::unlinked(PtyPeer::Mode::AsOpened);
    QVERIFY(terminal->isOpen());
    const int master = terminal->masterFd();
    const int slave = terminal->slaveFd();
    QList<QByteArray> argv{VELKARO_PROGRAM};
    for (const QString &a : onAdapter({"hochladen", "namen"}))
        argv << a.toLocal8Bit();
    std::vector<char *> pointers;
    for (QByteArray &a : argv)
        pointers.push_back(a.data());
    pointers.push_back(nullptr);
    // The child gets a session of its own and the terminal as input and error output, while
    // standard output stays the test's. If execv() fails, 127 is returned, which no data row
    // expects.
    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        ::dup2(slave, 0);
        ::dup2(slave, 2);
        ::close(master);
        ::close(slave);
        ::unsetenv("DISPLAY");
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    terminal->closeSlave();
    // Collects output until the text appears, the time is up or the terminal ends, and returns
    // what it has in any case; the caller's check then shows it. It may return more than was asked
    // for, since one read can bring text beyond the match.
    auto readUntil = [&](const QByteArray &text, int timeoutMs) {
        QByteArray shown;
        QElapsedTimer clock;
        clock.start();
        while (!shown.contains(text) && clock.elapsed() < timeoutMs) {
            pollfd pfd{master, POLLIN, 0};
            // Nothing came within 100 ms, or poll() was interrupted: back to the loop's condition,
            // which also checks the clock.
            if (::poll(&pfd, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0)
                break;
            shown.append(buffer, n);
        }
        return shown;
    };
    const QByteArray question = readUntil("Trotzdem hochladen? [j/N] ", 10000);
    // The question must be the last thing shown, so that the cursor waits right behind it and no
    // other output follows before the answer.
    QVERIFY2(question.endsWith("Trotzdem hochladen? [j/N] "), question.constData());
    QVERIFY(question.contains("Zeile 1 (Otto, Anna)"));
    // Nothing has been sent while the question waits.
    QCOMPARE(adapterList("sim-namen.txt"), (Entries{{"ANDERS", "1"}}));
    // Bytes written to the master side reach the program as if typed at the keyboard.
    QCOMPARE(::write(master, answer.constData(), size_t(answer.size())), ssize_t(answer.size()));
    const QByteArray after = readUntil(code == 0 ? "hochgeladen." : "nichts gesendet.", 20000);
    int status = 0;
    // The child is waited for before the adapter's list is read again, so the list is compared
    // only when the program can send nothing more.
    QCOMPARE(::waitpid(child, &status, 0), child);
    terminal->closeMaster();
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), code);
    if (code == 0) {
        QVERIFY2(after.contains(" hochgeladen."), after.constData());
        // The table has seven rows, and the adapter refuses the one broken by a carriage return,
        // as in checkBeforeUpload().
        QCOMPARE(adapterList("sim-namen.txt").size(), 6);
    } else {
        // The full stop right after "gesendet" matters: someone who has just said no is not told
        // about --trotzdem, unlike in a run that could not ask.
        QVERIFY2(after.contains("velkaro: Es wurde nichts gesendet."), after.constData());
        QCOMPARE(adapterList("sim-namen.txt"), (Entries{{"ANDERS", "1"}}));
    }
}

// Builds main() around a QCoreApplication, so the tests themselves need no display, in keeping
// with the program runs, from which it is taken away.
QTEST_GUILESS_MAIN(TestRun)
#include "tst_run.moc"
