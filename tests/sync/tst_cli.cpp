/*
 * Runs the built program against the simulated adapter and compares what both sides hold
 * afterwards. For each test, init() gives the adapter a fresh folder with five entries; most tests
 * then download that list, edit the phone and the table separately, and run "abgleichen". Results
 * are read back through phone() and table(), which do not use the program's code. Besides a plain
 * sync, the tests cover conflicts, a dry run, lists without a common past and runs ended by a
 * signal. Only parses() calls the command line's parser directly.
 */
#include "cli/CommandLine.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "sync/SyncAncestor.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>

namespace {

using simadapter::listEntries;
using simadapter::tableEntries;
using testfiles::readBytes;
using testfiles::writeBytes;

// Turns entries into "key,value" rows in sorted order, so that comparisons ignore the order in
// which a side stores them. A literal list compared with the result must be written in that order
// too.
QStringList sorted(const Entries &entries)
{
    QStringList rows;
    for (const auto &[key, value] : entries)
        rows.append(QString::fromLatin1(key + ',' + value));
    rows.sort();
    return rows;
}

// "key,value" lines as the adapter keeps its list, one entry a line.
QByteArray simList(const QStringList &rows)
{
    return rows.join(QLatin1Char('\n')).toLatin1() + '\n';
}

// The adapter's list at the start of each test and, after exchangeThenEdit() has downloaded it,
// the common state that both sides' edits are measured against.
const QStringList kStart{"Anna,1", "Bert,2", "Carl,3", "Dora,4", "Emil,5"};

} // namespace

// The real program against the simulated adapter: the adapter's list changes as at the keypad,
// the table as in the grid, and one sync brings both together.
class TestSyncCli : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void parses_data();
    void parses();
    void editsOnBothSidesSurviveOneSync();
    void conflictsAreSettledOnlyAsAsked_data();
    void conflictsAreSettledOnlyAsAsked();
    void dryRunChangesNothing();
    void neverExchangedTakesTheUnion();
    void killedSyncLosesNothing_data();
    void killedSyncLosesNothing();

private:
    // A download makes the table and the list of the exchange; then both sides are edited.
    void exchangeThenEdit(const QByteArray &phoneEdits, const QList<QStringList> &tableRows);
    void writeTable(const QList<QStringList> &rows);
    ProgramRun velkaro(const QStringList &arguments);
    QStringList onAdapter(const QStringList &arguments) const;
    QStringList phone();
    QStringList table() const { return sorted(tableEntries(path("namen.DBF"))); }
    QString path(const QString &name) const { return m_dir->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir and so destroyed before it: the adapter stops before its folder
    // disappears.
    SimAdapter m_adapter;
};

void TestSyncCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // The list must be in place before the adapter starts, as this file is handed to it as its
    // store of names.
    QVERIFY(writeBytes(path("sim-namen.txt"), simList(kStart)));
    // edits.txt does not exist yet; exchangeThenEdit() writes it later and signals the adapter to
    // apply it.
    QVERIFY(m_adapter.start(QStringLiteral(VELKARO_SIM), m_dir->path(),
                            {"--pace", "0", "--edits", path("edits.txt")}));
}

void TestSyncCli::cleanup()
{
    // Stopped first, while the folder that it works in still exists.
    m_adapter.stop();
    m_dir.reset();
}

QStringList TestSyncCli::onAdapter(const QStringList &arguments) const
{
    // Added to each real run, so that the program uses this test's line and folder rather than any
    // settings of the user.
    return arguments +
           QStringList{"--geraet", path("COM2"), "--verzeichnis", m_dir->path(), "--ruhe", "1"};
}

ProgramRun TestSyncCli::velkaro(const QStringList &arguments)
{
    return runProgram(QStringLiteral(VELKARO_PROGRAM), onAdapter(arguments));
}

QStringList TestSyncCli::phone()
{
    return sorted(m_adapter.savedList(QStringLiteral("sim-namen.txt")));
}

void TestSyncCli::writeTable(const QList<QStringList> &rows)
{
    // The grid's way to store rows: through the field rules, the table replaced in one step.
    ListTable table(ListFields::kNamenTable);
    ListFields::setUpNamen(table);
    table.setDirectory(m_dir->path());
    table.openOrCreate();
    // Replaces the whole table: a row left out of the list is a deletion, and a changed row is
    // simply given with its new content.
    table.replaceRows(rows);
    table.close();
}

// Sets up a state with edits on both sides. phoneEdits has one edit a line: "~Bert,22" changes a
// number, "-Dora" deletes and "+Fritz,6" adds. tableRows is the complete new table, not a list of
// changes.
void TestSyncCli::exchangeThenEdit(const QByteArray &phoneEdits,
                                   const QList<QStringList> &tableRows)
{
    const ProgramRun download = velkaro({"herunterladen", "namen"});
    QVERIFY2(download.code == 0, download.err.constData());
    // The download must have left the kept list. Without it, the sync would treat the two sides as
    // never exchanged.
    QVERIFY(QFileInfo::exists(path("Sicherungen/Abgleich/namen-stand.DBF")));
    // Written before the signal, because the adapter reads its edits when SIGUSR2 arrives.
    QVERIFY(writeBytes(path("edits.txt"), phoneEdits));
    ::kill(pid_t(m_adapter.process()->processId()), SIGUSR2);
    // The adapter answers with a line once it has dealt with the edits. Waiting for it keeps the
    // following sync from meeting the old list.
    QVERIFY(QTest::qWaitFor([this] { return m_adapter.process()->canReadLine(); }, 5000));
    // A count of 0 would mean that no edit took hold, and the test would then compare unchanged
    // lists.
    QVERIFY(!m_adapter.process()->readLine().startsWith("bearbeitet 0"));
    writeTable(tableRows);
}

void TestSyncCli::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Compared only when parsing succeeds, so the 0 in the rows with an error has no meaning.
    QTest::addColumn<int>("policy");
    using P = CommandLine::ConflictPolicy;
    QTest::newRow("no policy") << QStringList{"abgleichen", "namen"} << QString() << int(P::None);
    QTest::newRow("phone") << QStringList{"abgleichen", "konfig", "--bei-konflikt", "telefon"}
                           << QString() << int(P::Phone);
    // Covers the spelling with "=" and a further option behind it; the test itself looks only at
    // the policy.
    QTest::newRow("table, dry run")
        << QStringList{"abgleichen", "namen", "--bei-konflikt=tabelle", "--probelauf"} << QString()
        << int(P::Table);
    QTest::newRow("ask") << QStringList{"abgleichen", "namen", "--bei-konflikt", "fragen"}
                         << QString() << int(P::Ask);
    QTest::newRow("unknown policy")
        << QStringList{"abgleichen", "namen", "--bei-konflikt", "beide"}
        << QStringLiteral(
               "Ungültiger Wert für --bei-konflikt: \"beide\" (erlaubt: telefon, tabelle, fragen).")
        << 0;
    QTest::newRow("policy on an upload")
        << QStringList{"hochladen", "namen", "--bei-konflikt", "telefon"}
        << QStringLiteral("Die Option --bei-konflikt gilt nur für \"abgleichen\".") << 0;
    QTest::newRow("no list") << QStringList{"abgleichen"}
                             << QStringLiteral(
                                    "\"abgleichen\" braucht genau eine Liste: namen oder konfig.")
                             << 0;
}

void TestSyncCli::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, policy);
    QString got;
    const std::optional<CommandLine> parsed = CommandLine::parse(arguments, &got);
    // Must stay empty when parsing succeeds, since those rows expect an empty error.
    QCOMPARE(got, error);
    QCOMPARE(bool(parsed), error.isEmpty());
    if (parsed) {
        QCOMPARE(int(parsed->command), int(CommandLine::Command::Sync));
        QCOMPARE(int(parsed->conflictPolicy), policy);
    }
}

void TestSyncCli::editsOnBothSidesSurviveOneSync()
{
    // Phone: Bert's number changed, Dora deleted, Fritz added. Table: Anna renamed, Emil
    // deleted, Gustav added.
    exchangeThenEdit("~Bert,22\n-Dora\n+Fritz,6\n",
                     {{"Anne", "1"}, {"Bert", "2"}, {"Carl", "3"}, {"Dora", "4"}, {"Gustav", "7"}});
    // From five entries, the phone's edits bring Bert,22 and Fritz,6 and remove Dora; the table's
    // bring Anne and Gustav,7 and remove Emil. Carl is untouched. No entry was edited on both
    // sides, hence no conflict.
    const QStringList expected{"Anne,1", "Bert,22", "Carl,3", "Fritz,6", "Gustav,7"};

    const ProgramRun sync = velkaro({"abgleichen", "namen"});
    QVERIFY2(sync.code == 0, sync.err.constData());
    const QString out = QString::fromUtf8(sync.out);
    QVERIFY2(out.contains(QStringLiteral("Im Telefon: 2 neu, 0 geändert, 1 gelöscht")) ||
                 out.contains(QStringLiteral("Im Telefon: 1 neu, 1 geändert, 1 gelöscht")),
             qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("In der Tabelle: 1 neu, 1 geändert, 1 gelöscht")),
             qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Konflikte: 0")));
    // The confirmation may appear on either output stream, so both are searched.
    QVERIFY2(QString::fromUtf8(sync.err).contains(QStringLiteral("5 von 5 Einträgen bestätigt")) ||
                 out.contains(QStringLiteral("5 von 5 Einträgen bestätigt")),
             sync.err.constData());
    QCOMPARE(table(), expected);
    QCOMPARE(phone(), expected);
    const std::optional<SyncAncestor::State> ancestor = SyncAncestor(path("namen.DBF")).read();
    // The kept list must have moved on to the merged state and count as certain. The second sync
    // below relies on it to find no differences.
    QVERIFY(ancestor && !ancestor->unsure);
    QCOMPARE(ancestor->rows.size(), 5);

    // A second sync finds nothing to do and sends nothing.
    const ProgramRun again = velkaro({"abgleichen", "namen"});
    QVERIFY2(again.code == 0, again.err.constData());
    QVERIFY(QString::fromUtf8(again.err).contains(QStringLiteral("ins Telefon wurde nichts "
                                                                 "gesendet")));
    QCOMPARE(table(), expected);
}

void TestSyncCli::conflictsAreSettledOnlyAsAsked_data()
{
    QTest::addColumn<QStringList>("policy");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("bert");
    // An empty bert stands for a run that must change nothing; such runs end with exit code 5.
    QTest::newRow("no policy, no terminal: nothing changes") << QStringList() << 5 << QString();
    // runProgram() connects the program to pipes, so there is no terminal on which it could ask.
    QTest::newRow("asked without a terminal: nothing changes")
        << QStringList{"--bei-konflikt", "fragen"} << 5 << QString();
    QTest::newRow("the phone wins") << QStringList{"--bei-konflikt", "telefon"} << 0 << "Bert,22";
    QTest::newRow("the table wins") << QStringList{"--bei-konflikt", "tabelle"} << 0 << "Bert,33";
}

void TestSyncCli::conflictsAreSettledOnlyAsAsked()
{
    QFETCH(QStringList, policy);
    QFETCH(int, code);
    QFETCH(QString, bert);
    // Bert changed differently on both sides; Carl changed on the phone and deleted in the table.
    exchangeThenEdit("~Bert,22\n~Carl,30\n",
                     {{"Anna", "1"}, {"Bert", "33"}, {"Dora", "4"}, {"Emil", "5"}});
    // Taken after the edits and before the sync, so these are the states that an unsettled run
    // must leave alone.
    const QStringList tableBefore = table();
    const QStringList phoneBefore = phone();
    // Compared byte by byte: if the kept list moved on although the conflicts are open, a later
    // sync would no longer see the edits as edits.
    const QByteArray ancestorBefore = readBytes(path("Sicherungen/Abgleich/namen-stand.DBF"));

    const ProgramRun sync = velkaro(QStringList{"abgleichen", "namen"} + policy);
    QCOMPARE(sync.code, code);
    const QString out = QString::fromUtf8(sync.out);
    // Bert went from 2 to 22 on the phone and to 33 in the table; Carl became 30 on the phone and
    // is gone from the table. Anna, Dora and Emil are the same on both sides.
    QVERIFY2(out.contains(QStringLiteral("Konflikte: 2")), qPrintable(out));
    QVERIFY(out.contains(QStringLiteral("Telefon: \"Bert\", \"22\"")));
    QVERIFY(out.contains(QStringLiteral("Tabelle: \"Bert\", \"33\"")));
    QVERIFY(out.contains(QStringLiteral("im Telefon geändert, in der Tabelle gelöscht")));
    if (bert.isEmpty()) {
        QVERIFY(QString::fromUtf8(sync.err).contains(QStringLiteral("2 Konflikte sind offen")));
        QCOMPARE(table(), tableBefore);
        QCOMPARE(phone(), phoneBefore);
        // The kept list is checked too, since the next sync starts from it.
        QCOMPARE(readBytes(path("Sicherungen/Abgleich/namen-stand.DBF")), ancestorBefore);
        return;
    }
    QStringList expected{"Anna,1", bert, "Dora,4", "Emil,5"};
    // One policy settles both conflicts: with the phone, Carl,30 comes back into the table; with
    // the table, Carl disappears from the phone. policy cannot be empty here, as the rows without
    // one have returned above.
    if (policy.last() == QLatin1String("telefon"))
        expected.append(QStringLiteral("Carl,30"));
    // Carl,30 was added at the end but belongs after Bert in the order that sorted() gives.
    expected.sort();
    QCOMPARE(table(), expected);
    QCOMPARE(phone(), expected);
}

void TestSyncCli::dryRunChangesNothing()
{
    exchangeThenEdit("+Fritz,6\n",
                     {{"Anna", "1"}, {"Bert", "2"}, {"Carl", "3"}, {"Dora", "4"}, {"Emil", "55"}});
    // Raw bytes, so that even rewriting the table with the same rows would be noticed.
    const QByteArray tableBefore = readBytes(path("namen.DBF"));
    const QStringList phoneBefore = phone();
    // The names of the files directly in the backup folder: a dry run must not add a copy there.
    const QStringList historyBefore = QDir(path("Sicherungen")).entryList(QDir::Files);
    const ProgramRun run = velkaro({"abgleichen", "namen", "--probelauf"});
    QVERIFY2(run.code == 0, run.err.constData());
    const QString out = QString::fromUtf8(run.out);
    // Emil's new number comes from the table and Fritz from the phone, so the preview has to show
    // changes from both sides.
    QVERIFY(out.contains(QStringLiteral("geändert: \"Emil\", \"5\" wird \"Emil\", \"55\"")));
    QVERIFY(out.contains(QStringLiteral("neu: \"Fritz\", \"6\"")));
    QCOMPARE(readBytes(path("namen.DBF")), tableBefore);
    QCOMPARE(phone(), phoneBefore);
    QCOMPARE(QDir(path("Sicherungen")).entryList(QDir::Files), historyBefore);
}

void TestSyncCli::neverExchangedTakesTheUnion()
{
    // No download comes first, so there is no kept list to tell an edit from an old entry.
    writeTable({{"Anna", "1"}, {"Bert", "9"}, {"Zora", "8"}});
    const ProgramRun sync = velkaro({"abgleichen", "namen"});
    QVERIFY2(sync.code == 0, sync.err.constData());
    QVERIFY(QString::fromUtf8(sync.out).contains(QStringLiteral("noch nie ausgetauscht")));
    // Seven entries: the five at the start plus Bert,9 and Zora,8. Anna,1 is on both sides and
    // appears once. Bert stays twice, with 2 and with 9, because nothing shows which is newer.
    const QStringList expected =
        sorted(listEntries(simList(kStart + QStringList{"Bert,9", "Zora,8"})));
    QCOMPARE(table(), expected);
    QCOMPARE(phone(), expected);
}

void TestSyncCli::killedSyncLosesNothing_data()
{
    QTest::addColumn<QString>("call");
    // Which call of that kind brings the signal: with write and 3, two writes pass and the third
    // is hit.
    QTest::addColumn<int>("when");
    QTest::addColumn<QString>("signal"); // KILL, or one the command catches and reports
    // The renames of the backup, the table and the two lists kept for the sync, the removal of
    // the upload's mark, and writes to the line before, during and after the upload.
    for (const int when : {1, 2, 3, 4})
        QTest::addRow("rename #%d", when) << QStringLiteral("rename") << when << "KILL";
    QTest::newRow("unlink #1") << QStringLiteral("unlink") << 1 << "KILL";
    for (const int when : {3, 6, 9, 12})
        QTest::addRow("write #%d", when) << QStringLiteral("write") << when << "KILL";
    // A SIGTERM or SIGINT at the same writes: the command ends itself, says so, and the next
    // sync finds both sides as after a kill.
    for (const int when : {3, 9})
        QTest::addRow("write #%d, SIGTERM", when) << QStringLiteral("write") << when << "TERM";
    QTest::newRow("write #6, SIGINT") << QStringLiteral("write") << 6 << "INT";
}

void TestSyncCli::killedSyncLosesNothing()
{
    QFETCH(QString, call);
    QFETCH(int, when);
    QFETCH(QString, signal);
    exchangeThenEdit("~Bert,22\n-Dora\n+Fritz,6\n",
                     {{"Anne", "1"}, {"Bert", "2"}, {"Carl", "3"}, {"Dora", "4"}, {"Gustav", "7"}});
    // The same edits and the same result as in editsOnBothSidesSurviveOneSync(): an interrupted
    // run must not change the outcome.
    const QStringList expected{"Anne,1", "Bert,22", "Carl,3", "Fritz,6", "Gustav,7"};

    QProcess killed;
    killed.setProcessEnvironment(withoutDisplay());
    // strace runs the program and injects the signal at the chosen call, for example
    // inject=write:signal=KILL:when=3. Its own log goes to /dev/null, which leaves standard error
    // to the program's messages.
    killed.start(
        QStringLiteral(STRACE),
        QStringList{"-f", "-o", "/dev/null", "-e",
                    QStringLiteral("inject=%1:signal=%2:when=%3").arg(call, signal).arg(when),
                    QStringLiteral(VELKARO_PROGRAM)} +
            onAdapter({"abgleichen", "namen"}));
    QVERIFY(killed.waitForFinished(60000));
    // SIGKILL cannot be caught, so only the other signals leave an exit code and a message to
    // check: 128 + 15 = 143 for SIGTERM and 128 + 2 = 130 for SIGINT.
    if (signal != QLatin1String("KILL")) {
        // strace passes the program's exit code on.
        QCOMPARE(killed.exitCode(), 128 + (signal == QLatin1String("TERM") ? SIGTERM : SIGINT));
        const QByteArray err = killed.readAllStandardError();
        QVERIFY2(err.contains("velkaro: durch SIG" + signal.toLatin1() + " abgebrochen; "),
                 err.constData());
    }

    // Whatever the kill left, the next sync brings both sides together, losing no edit. The
    // adapter frees the line from the killed run's exclusive hold within a quarter second.
    ProgramRun next = velkaro({"abgleichen", "namen"});
    // Repeats only while the line is reported as busy, at most 20 times with 250 ms between, so
    // about five seconds of waiting. Any other failure goes straight to the check below.
    for (int i = 0; i < 20 && next.code == 2 && next.err.contains("belegt"); ++i) {
        QTest::qWait(250);
        next = velkaro({"abgleichen", "namen"});
    }
    QVERIFY2(next.code == 0, next.out + next.err);
    QCOMPARE(table(), expected);
    QCOMPARE(phone(), expected);
    const std::optional<SyncAncestor::State> ancestor = SyncAncestor(path("namen.DBF")).read();
    // An interrupted run may leave the exchange in doubt; after a complete sync that doubt must be
    // gone and all five merged rows kept.
    QVERIFY(ancestor && !ancestor->unsure);
    QCOMPARE(ancestor->rows.size(), 5);
    // Nothing half-written stays beside it.
    QCOMPARE(QDir(path("Sicherungen/Abgleich")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"namen-stand.DBF"});
}

QTEST_GUILESS_MAIN(TestSyncCli)
#include "tst_cli.moc"
