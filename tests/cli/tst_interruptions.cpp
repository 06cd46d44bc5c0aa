#include "tests/support/ProgramRun.h"
#include "tests/support/PythonRun.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

using Run = ProgramRun;
using testfiles::readBytes;
using testfiles::writeBytes;

const QString kContacts = QStringLiteral(CONTACTS_DATA_DIR "/phone_v21_qp_utf8.vcf");

// Output of a script under the system interpreter, where Debian's dBase readers live.
QString python(const QStringList &arguments, bool *ok = nullptr)
{
    const PythonRun::Result run = PythonRun::run(arguments);
    if (ok)
        *ok = run.ok;
    return QString::fromUtf8(run.out).trimmed();
}

// The rows of a table as python3-dbf and python3-dbfread read it, "dbf-rows dbfread-rows".
QString rowsByBothReaders(const QString &path)
{
    return python({"-c",
                   "import dbf, dbfread, sys\n"
                   "t = dbf.Table(sys.argv[1])\n"
                   "t.open(dbf.READ_ONLY)\n"
                   "a = len([r for r in t if not dbf.is_deleted(r)])\n"
                   "t.close()\n"
                   "b = len(dbfread.DBF(sys.argv[1], load=True).records)\n"
                   "print(a, b)",
                   path});
}

// Files a run leaves that are not tables, copies or the test's own: temporaries of any kind.
QStringList leftovers(const QString &dir)
{
    static const QRegularExpression own(
        QStringLiteral("^(namen\\.DBF|namen\\.BAK|Konfig\\.DBF|Sicherungen|COM2|sim-.*|ziel\\.csv|"
                       "kontakte\\.vcf)$"));
    static const QRegularExpression copy(
        QStringLiteral("^(namen|Konfig)-\\d{8}-\\d{6}(-\\d+)?\\.DBF$"));
    QStringList found;
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                         QDir::NoDotAndDotDot | QDir::System)) {
        if (!own.match(info.fileName()).hasMatch())
            found << info.fileName();
    }
    for (const QString &name :
         QDir(dir + "/Sicherungen")
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (!copy.match(name).hasMatch())
            found << "Sicherungen/" + name;
    }
    return found;
}

QStringList history(const QString &dir)
{
    return QDir(dir + "/Sicherungen").entryList(QDir::Files, QDir::Name);
}

} // namespace

// Commands cut short: by a signal they handle, and by SIGKILL at a chosen system call. Either the
// command completes, or the tables, the backups and the export are as they were, and the exit
// code says which.
class TestInterruptions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void signalEndsTheCommand_data();
    void signalEndsTheCommand();
    void killLeavesOldOrNew_data();
    void killLeavesOldOrNew();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QStringList onAdapter(const QStringList &arguments) const;
    bool holdFolder(QProcess &holder) const;
    bool folderIsFree() const;
    void prepareTables();

    std::unique_ptr<QTemporaryDir> m_dir;
    SimAdapter m_adapter;
};

void TestInterruptions::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestInterruptions::cleanup()
{
    m_adapter.stop();
    m_dir.reset();
}

// The commands that talk to the adapter get its port; the others refuse the option.
QStringList TestInterruptions::onAdapter(const QStringList &arguments) const
{
    static const QStringList talking{"herunterladen", "hochladen", "vergleichen"};
    if (!talking.contains(arguments.value(0)))
        return arguments;
    return arguments + QStringList{"--geraet", path("COM2")};
}

// Another run, played by a script, holds the folder of tables until its input ends.
bool TestInterruptions::holdFolder(QProcess &holder) const
{
    PythonRun::start(holder, {"-c",
                              "import fcntl, os, sys\n"
                              "fd = os.open(sys.argv[1], os.O_RDONLY)\n"
                              "fcntl.flock(fd, fcntl.LOCK_EX)\n"
                              "print('held', flush=True)\n"
                              "sys.stdin.readline()",
                              m_dir->path()});
    return holder.waitForReadyRead(10000) && holder.readAll().startsWith("held");
}

bool TestInterruptions::folderIsFree() const
{
    bool ok = false;
    python({"-c",
            "import fcntl, os, sys\n"
            "fcntl.flock(os.open(sys.argv[1], os.O_RDONLY), fcntl.LOCK_EX | fcntl.LOCK_NB)",
            m_dir->path()},
           &ok);
    return ok;
}

// Thirty names from the adapter in namen.DBF, an older list in the history, and an address book
// beside them.
void TestInterruptions::prepareTables()
{
    QVERIFY(m_adapter.start(QStringLiteral(VELKARO_SIM), m_dir->path(), {"--pace", "0"}));
    const Run run = runProgram(
        QStringLiteral(VELKARO_PROGRAM),
        onAdapter({"herunterladen", "namen", "--ruhe", "1", "--verzeichnis", m_dir->path()}));
    QVERIFY2(run.code == 0, run.err.constData());
    m_adapter.stop();
    QVERIFY(QFile::copy(kContacts, path("kontakte.vcf")));
    // An older, shorter list in the history to restore.
    QVERIFY(QDir(m_dir->path()).mkpath("Sicherungen"));
    QVERIFY(writeBytes(path("Sicherungen/namen-20200101-120000.DBF"),
                       readBytes(QStringLiteral(STORAGE_DATA_DIR "/namen.DBF"))));
}

void TestInterruptions::signalEndsTheCommand_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("waitsForFolder"); // else cut in the middle of the transfer
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("line");

    const QString restored = QStringLiteral("namen-20200101-120000.DBF");
    QTest::newRow("download mid-transfer, SIGTERM")
        << QStringList{"herunterladen", "namen", "--ruhe", "2"} << false << int(SIGTERM)
        << "velkaro: durch SIGTERM abgebrochen; es wurde nichts heruntergeladen.";
    QTest::newRow("upload mid-transfer, SIGINT")
        << QStringList{"hochladen", "namen", "--trotzdem"} << false << int(SIGINT)
        << "velkaro: durch SIGINT abgebrochen; nach \\d+ von \\d+ Bytes; das Telefon hat die "
           "Liste möglicherweise nur zum Teil.";
    QTest::newRow("compare mid-transfer, SIGHUP")
        << QStringList{"vergleichen", "namen", "--ruhe", "2"} << false << int(SIGHUP)
        << "velkaro: durch SIGHUP abgebrochen; es wurde nichts verglichen.";
    QTest::newRow("upload waiting for the folder, SIGTERM")
        << QStringList{"hochladen", "namen", "--trotzdem"} << true << int(SIGTERM)
        << "velkaro: durch SIGTERM abgebrochen; es wurde nichts gesendet.";
    QTest::newRow("import waiting for the folder, SIGINT")
        << QStringList{"importieren", "kontakte.vcf"} << true << int(SIGINT)
        << "velkaro: durch SIGINT abgebrochen; es wurde nichts importiert.";
    QTest::newRow("restore waiting for the folder, SIGHUP")
        << QStringList{"wiederherstellen", restored} << true << int(SIGHUP)
        << "velkaro: durch SIGHUP abgebrochen; es wurde nichts wiederhergestellt.";
    QTest::newRow("export waiting for the folder, SIGTERM")
        << QStringList{"exportieren", "ziel.csv"} << true << int(SIGTERM)
        << "velkaro: durch SIGTERM abgebrochen; es wurde nichts exportiert.";
}

void TestInterruptions::signalEndsTheCommand()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, waitsForFolder);
    QFETCH(int, signal);
    QFETCH(QString, line);
    prepareTables();
    QVERIFY(writeBytes(path("ziel.csv"), "alt\n"));
    const QByteArray table = readBytes(path("namen.DBF"));
    const QStringList copies = history(m_dir->path());
    QVERIFY(m_adapter.start(QStringLiteral(VELKARO_SIM), m_dir->path(), {"--pace", "240"}));

    QProcess holder;
    if (waitsForFolder)
        QVERIFY(holdFolder(holder));
    QProcess run;
    run.setProcessEnvironment(withoutDisplay());
    run.setWorkingDirectory(m_dir->path());
    run.start(QStringLiteral(VELKARO_PROGRAM),
              onAdapter(arguments + QStringList{"--verzeichnis", m_dir->path()}));
    QVERIFY(run.waitForStarted());
    if (waitsForFolder) {
        QVERIFY(
            QTest::qWaitFor([&] { return run.readAllStandardError().contains("wartet"); }, 10000));
    } else {
        // Thirty entries take some four seconds on the line at 2400 baud.
        QTest::qWait(1500);
        QCOMPARE(run.state(), QProcess::Running);
    }
    ::kill(pid_t(run.processId()), signal);
    QVERIFY(run.waitForFinished(10000));
    QCOMPARE(run.exitStatus(), QProcess::NormalExit);
    QCOMPARE(run.exitCode(), 128 + signal);
    const QString err = QString::fromUtf8(run.readAllStandardError());
    QVERIFY2(QRegularExpression("^" + line + "\n$").match(err).hasMatch(), qPrintable(err));

    QCOMPARE(readBytes(path("namen.DBF")), table);
    QCOMPARE(history(m_dir->path()), copies);
    QCOMPARE(readBytes(path("ziel.csv")), QByteArray("alt\n"));
    if (waitsForFolder) {
        holder.write("\n");
        QVERIFY(holder.waitForFinished(5000));
    }
    QVERIFY(folderIsFree());
    QCOMPARE(leftovers(m_dir->path()), QStringList());
}

void TestInterruptions::killLeavesOldOrNew_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("call");
    QTest::addColumn<int>("when");
    // The calls that write, sync and rename, at each of their first few uses.
    const QList<QPair<QString, QList<int>>> calls{
        {"openat", {20, 40, 60}}, {"write", {1, 2, 3}}, {"pwrite64", {1, 2}},  {"fsync", {1, 2, 3}},
        {"fchmod", {1}},          {"rename", {1, 2}},   {"renameat2", {1, 2}}, {"linkat", {1, 2}},
        {"unlink", {1}},          {"mkdir", {1}},       {"rmdir", {1}}};
    const QStringList commands{"importieren", "importieren ohne Tabelle", "wiederherstellen",
                               "exportieren"};
    for (const QString &command : commands) {
        for (const auto &[call, whens] : calls) {
            for (const int when : whens)
                QTest::addRow("%s, %s #%d", qPrintable(command), qPrintable(call), when)
                    << command << call << when;
        }
    }
}

void TestInterruptions::killLeavesOldOrNew()
{
    QFETCH(QString, command);
    QFETCH(QString, call);
    QFETCH(int, when);
    prepareTables();
    const QString restored = QStringLiteral("namen-20200101-120000.DBF");
    if (command == QLatin1String("importieren ohne Tabelle"))
        QVERIFY(QFile::remove(path("namen.DBF")));
    QVERIFY(writeBytes(path("ziel.csv"), "alt\n"));
    QStringList arguments;
    QString target = path("namen.DBF");
    if (command.startsWith(QLatin1String("importieren"))) {
        arguments = {"importieren", path("kontakte.vcf")};
    } else if (command == QLatin1String("wiederherstellen")) {
        arguments = {"wiederherstellen", restored};
    } else {
        arguments = {"exportieren", path("ziel.csv")};
        target = path("ziel.csv");
    }
    arguments << "--verzeichnis" << m_dir->path();

    // What the target holds before, and after the same command run whole in a copy of the folder.
    const QByteArray before = readBytes(target);
    QTemporaryDir whole;
    QVERIFY(QProcess::execute("cp", {"-a", m_dir->path() + "/.", whole.path()}) == 0);
    QStringList wholeArguments = arguments;
    wholeArguments.replaceInStrings(m_dir->path(), whole.path());
    const Run clean = runProgram(QStringLiteral(VELKARO_PROGRAM), wholeArguments);
    QVERIFY2(clean.code == 0, clean.err.constData());
    const QByteArray after = readBytes(QString(target).replace(m_dir->path(), whole.path()));
    QVERIFY(after != before);

    // strace ends as its program ended: by the same signal, or normally when the call never came.
    QProcess killed;
    killed.setProcessEnvironment(withoutDisplay());
    killed.start(QStringLiteral(STRACE),
                 QStringList{"-f", "-o", "/dev/null", "-e",
                             QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(when),
                             QStringLiteral(VELKARO_PROGRAM)} +
                     arguments);
    QVERIFY(killed.waitForFinished(60000));
    QVERIFY2(killed.exitStatus() == QProcess::CrashExit || killed.exitCode() == 0,
             killed.readAllStandardError().constData());
    const QByteArray now = readBytes(target);
    QVERIFY2(now == before || now == after,
             qPrintable(QStringLiteral("%1 bytes; before %2, after %3")
                            .arg(now.size())
                            .arg(before.size())
                            .arg(after.size())));
    if (target.endsWith(QLatin1String(".DBF")) && !now.isEmpty()) {
        // Two readers that go by the header and by the file's size count the same rows.
        const QString rows = rowsByBothReaders(target);
        const QStringList counts = rows.split(' ');
        QVERIFY2(counts.size() == 2 && counts[0] == counts[1], qPrintable(rows));
    }

    // The next command on the folder clears what the killed one left half-written.
    const Run next = runProgram(QStringLiteral(VELKARO_PROGRAM), arguments);
    QVERIFY2(next.code == 0, next.err.constData());
    QCOMPARE(leftovers(m_dir->path()), QStringList());
}

QTEST_GUILESS_MAIN(TestInterruptions)
#include "tst_interruptions.moc"
