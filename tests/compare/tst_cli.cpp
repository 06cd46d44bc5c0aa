/*
 * Runs the real program as a child process against a simulated adapter and checks its exit code,
 * standard output and standard error. The sample tables are downloaded once; each test row then
 * works in its own copy of them, so a fault or upload in one row cannot reach the next. A test
 * starts the adapter itself, with the faults it wants, and the adapter is stopped before its
 * directory is deleted. The expected rows are worked out from the table and the fault, then
 * compared with the report broken down into short strings.
 */
#include "cli/CommandLine.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/SimAdapter.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The two streams stay apart because the tests expect the report in out and the messages in err.
struct Run
{
    int code = -1;
    QString out;
    QString err;
};

using testfiles::readBytes;

// QFile::copy does not overwrite, so an existing target goes first; that there may be none is no
// failure. The copy takes over the permissions of its source, hence the explicit read and write
// for the owner.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to) && QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
}

using simadapter::tableEntries;

// The rows a report names, as "<group> <row>": "table 7", "differ 3"; rows only on the phone
// as "phone" and their text. A differing row's phone text is checked by the caller.
struct Parsed
{
    QString headline;
    QStringList rows;
    QList<QPair<QString, QString>> differing; // table name, phone name
};

// The last heading seen decides how a row line is read. A line in the table or differ group that
// does not fit its pattern is kept whole, so it fails the comparison with the expected rows
// instead of vanishing. "  Zeile 7: "Anna", "01"" under the table heading becomes "table 7".
Parsed parse(const QString &out)
{
    static const QRegularExpression tableRow(
        QStringLiteral("^  Zeile (\\d+): \"(.*)\", \"(.*)\"$"));
    // Capture 1 is the row number, 2 and 3 are the table's name and number, 4 and 5 the phone's.
    static const QRegularExpression differRow(
        QStringLiteral("^  Zeile (\\d+): \"(.*)\", \"(.*)\", im Telefon \"(.*)\", \"(.*)\"$"));
    Parsed parsed;
    QString group;
    const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines[i];
        if (i == 0) {
            parsed.headline = line;
        } else if (line.startsWith(QLatin1String("Nur im Telefon ("))) {
            group = QStringLiteral("phone");
        } else if (line.startsWith(QLatin1String("Nur in der Tabelle ("))) {
            group = QStringLiteral("table");
        } else if (line.startsWith(QLatin1String("Verschieden ("))) {
            group = QStringLiteral("differ");
        } else if (group == QLatin1String("differ")) {
            const QRegularExpressionMatch m = differRow.match(line);
            parsed.rows.append(m.hasMatch() ? QStringLiteral("differ ") + m.captured(1) : line);
            if (m.hasMatch()) {
                // The number stays; only the name may differ.
                parsed.differing.append({m.captured(2), m.captured(4)});
                // A changed number adds an entry that no expected list contains, so the test fails
                // even though the row itself was announced as differing.
                if (m.captured(3) != m.captured(5))
                    parsed.rows.append(QStringLiteral("number changed ") + m.captured(1));
            }
        } else if (group == QLatin1String("table")) {
            const QRegularExpressionMatch m = tableRow.match(line);
            parsed.rows.append(m.hasMatch() ? QStringLiteral("table ") + m.captured(1) : line);
        } else {
            // Phone rows have no number in the report, so only the indentation is removed. A line
            // that comes after the headline but before any heading lands here too.
            parsed.rows.append(QStringLiteral("phone ") + line.trimmed());
        }
    }
    return parsed;
}

} // namespace

// The real program without windows against the simulated adapter on a real pseudo-terminal,
// the adapter storing what it is sent with one fault or another: the read-back after an upload
// and the comparison both name exactly the rows the fault touched.
class TestCli : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void parses_data();
    void parses();
    void reportsExactlyTheRowsAFaultTouched_data();
    void reportsExactlyTheRowsAFaultTouched();
    void silentAdapterExitsFour_data();
    void silentAdapterExitsFour();
    void missingTableIsNotCompared();

private:
    void startAdapter(const QString &dir, const QStringList &extra = {});
    void stopAdapter();
    Run velkaro(const QStringList &arguments);
    QStringList onAdapter(const QString &dir, const QStringList &arguments) const;

    QTemporaryDir m_sample; // the adapter's sample lists and the tables downloaded from them
    // Replaced by init for each test row; resetting the pointer deletes the directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    SimAdapter m_adapter;
};

void TestCli::startAdapter(const QString &dir, const QStringList &extra)
{
    QVERIFY(m_adapter.start(QStringLiteral(VELKARO_SIM), dir, QStringList{"--pace", "0"} + extra));
}

void TestCli::stopAdapter()
{
    m_adapter.stop();
}

// The device and the table directory both lie in the directory the adapter was started with. The 1
// after --ruhe returns as "1 s" in the message that silentAdapterExitsFour expects.
QStringList TestCli::onAdapter(const QString &dir, const QStringList &arguments) const
{
    return arguments + QStringList{"--geraet", dir + "/COM2", "--verzeichnis", dir, "--ruhe", "1"};
}

// Both streams are decoded as UTF-8, so that umlauts in them compare equal to the string literals
// of the tests.
Run TestCli::velkaro(const QStringList &arguments)
{
    const ProgramRun run = runProgram(QStringLiteral(VELKARO_PROGRAM), arguments);
    return {run.code, QString::fromUtf8(run.out), QString::fromUtf8(run.err)};
}

void TestCli::initTestCase()
{
    QVERIFY(m_sample.isValid());
    // Both tables as a plain download from a faultless adapter makes them; the adapter saves
    // its sample lists when it ends.
    startAdapter(m_sample.path());
    for (const char *list : {"namen", "konfig"}) {
        const Run run = velkaro(onAdapter(m_sample.path(), {"herunterladen", list}));
        QVERIFY2(run.code == 0, qPrintable(run.err));
    }
    stopAdapter();
    // These counts pin the sample that the other tests build on: the "30 Namen" in
    // silentAdapterExitsFour_data is this 30.
    QCOMPARE(tableEntries(m_sample.filePath("namen.DBF")).size(), 30);
    QCOMPARE(tableEntries(m_sample.filePath("Konfig.DBF")).size(), 36);
}

// Runs before each data row. Tables and adapter lists are copied together, so phone and table
// start from the same sample.
void TestCli::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    for (const char *file : {"namen.DBF", "Konfig.DBF", "sim-namen.txt", "sim-konfig.txt"})
        QVERIFY(copyFile(m_sample.filePath(file), m_dir->filePath(file)));
}

// Runs after a failed row as well, so the tests need not stop the adapter themselves. It has to
// end before the directory it works in is deleted.
void TestCli::cleanup()
{
    stopAdapter();
    m_dir.reset();
}

// Rows with an error carry 0 and false only to fill the columns; parses looks at command and check
// only when parsing succeeded.
void TestCli::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error"); // empty: parsed
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("check");
    using C = CommandLine::Command;
    QTest::newRow("compare names")
        << QStringList{"vergleichen", "namen"} << QString() << int(C::Compare) << false;
    QTest::newRow("upload checked")
        << QStringList{"hochladen", "--pruefen", "konfig"} << QString() << int(C::Upload) << true;
    QTest::newRow("compare without list")
        << QStringList{"vergleichen"}
        << QStringLiteral("\"vergleichen\" braucht genau eine Liste: namen oder konfig.") << 0
        << false;
    QTest::newRow("check on a download")
        << QStringList{"herunterladen", "namen", "--pruefen"}
        << QStringLiteral("Die Option --pruefen gilt nur für \"hochladen\".") << 0 << false;
    QTest::newRow("check on a comparison")
        << QStringList{"vergleichen", "namen", "--pruefen"}
        << QStringLiteral("Die Option --pruefen gilt nur für \"hochladen\".") << 0 << false;
    QTest::newRow("check with a value")
        << QStringList{"hochladen", "namen", "--pruefen=ja"}
        << QStringLiteral("Die Option --pruefen nimmt keinen Wert.") << 0 << false;
}

void TestCli::parses()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    QFETCH(int, command);
    QFETCH(bool, check);
    QString got;
    const std::optional<CommandLine> parsed = CommandLine::parse(arguments, &got);
    // Compared on success too: the error text must then stay empty.
    QCOMPARE(got, error);
    QCOMPARE(bool(parsed), error.isEmpty());
    if (parsed) {
        QCOMPARE(int(parsed->command), command);
        QCOMPARE(parsed->check, check);
    }
}

void TestCli::reportsExactlyTheRowsAFaultTouched_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<int>("dropEvery");  // the rows expected only in the table
    QTest::addColumn<int>("nameLength"); // names longer than this differ; -1: none

    QTest::newRow("namen, no fault") << "namen" << QStringList{} << 0 << -1;
    QTest::newRow("namen, every 7th lost")
        << "namen" << QStringList{"--drop-every", "7"} << 7 << -1;
    QTest::newRow("namen, names cut at 10")
        << "namen" << QStringList{"--name-length", "10"} << 0 << 10;
    // No row is expected to differ, because trailing blanks do not count in the comparison.
    QTest::newRow("namen, values padded to 20")
        << "namen" << QStringList{"--pad-values", "20"} << 0 << -1;
    QTest::newRow("namen, every 4th lost, the rest cut at 12")
        << "namen" << QStringList{"--drop-every", "4", "--name-length", "12"} << 4 << 12;
    QTest::newRow("konfig, every 5th lost")
        << "konfig" << QStringList{"--drop-every", "5"} << 5 << -1;
    // Only names are cut: the setting keys arrive whole.
    QTest::newRow("konfig, names cut at 3")
        << "konfig" << QStringList{"--name-length", "3"} << 0 << -1;
    QTest::newRow("konfig, values padded to 20")
        << "konfig" << QStringList{"--pad-values", "20"} << 0 << -1;
}

// Predicts the report from the table alone, uploads with a read-back, then compares in a second
// run. Both runs have to name the same rows; only their headlines differ.
void TestCli::reportsExactlyTheRowsAFaultTouched()
{
    QFETCH(QString, list);
    QFETCH(QStringList, faults);
    QFETCH(int, dropEvery);
    QFETCH(int, nameLength);

    const QString dir = m_dir->path();
    const QString table = m_dir->filePath(list == "namen" ? "namen.DBF" : "Konfig.DBF");
    const Entries rows = tableEntries(table);
    QStringList expected;
    int confirmed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const int row = i + 1;
        // A lost row has no name left to compare, so the loss is checked before the length. With
        // every 7th of 30 rows lost, rows 7, 14, 21 and 28 are expected and 26 are confirmed. With
        // every 4th lost and a cut at 12, row 8 is "table 8" however long its name is.
        if (dropEvery > 0 && row % dropEvery == 0)
            expected.append(QStringLiteral("table %1").arg(row));
        else if (nameLength >= 0 && rows[i].first.size() > nameLength)
            expected.append(QStringLiteral("differ %1").arg(row));
        else
            ++confirmed;
    }
    std::sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) {
        // Groups in report order (table before differ), rows in table order.
        if (a.section(' ', 0, 0) != b.section(' ', 0, 0))
            return a.startsWith("table");
        // Compared as numbers, since as text "14" would come before "7".
        return a.section(' ', 1).toInt() < b.section(' ', 1).toInt();
    });

    startAdapter(dir, faults);
    Run run = velkaro(onAdapter(dir, {"hochladen", list, "--pruefen"}));
    // The program ends with 5 when at least one row is not confirmed, though the upload itself
    // went through.
    QCOMPARE(run.code, expected.isEmpty() ? 0 : 5);
    Parsed parsed = parse(run.out);
    QCOMPARE(parsed.headline,
             QStringLiteral("%1 von %2 Einträgen bestätigt").arg(confirmed).arg(rows.size()));
    QCOMPARE(parsed.rows, expected);
    // The phone's name is the table's, cut where the fault cuts it.
    for (const auto &[full, cut] : parsed.differing)
        QCOMPARE(cut, full.left(nameLength).trimmed());
    // Only the end is checked here; the read-back row of silentAdapterExitsFour holds the full
    // wording.
    QVERIFY2(run.err.endsWith(QStringLiteral(" hochgeladen.\n")), qPrintable(run.err));

    // Comparing afterwards finds the same rows and leaves every file as it was.
    const QByteArray tableBytes = readBytes(table);
    // Taken after the upload, so that what the upload wrote belongs to the starting state. The
    // listing does not descend into directories, which is why Sicherungen is listed on its own.
    const QStringList files = QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    const QStringList history = QDir(dir + "/Sicherungen").entryList(QDir::Files);
    // The adapter has been running since the upload and still holds the faulty list, so the
    // comparison must meet the same differences.
    run = velkaro(onAdapter(dir, {"vergleichen", list}));
    QCOMPARE(run.code, expected.isEmpty() ? 0 : 5);
    parsed = parse(run.out);
    QCOMPARE(parsed.rows, expected);
    if (expected.isEmpty())
        QCOMPARE(
            parsed.headline,
            QStringLiteral("Telefon und Tabelle stimmen überein: %1 Einträge").arg(rows.size()));
    QCOMPARE(run.err, QString());
    QCOMPARE(readBytes(table), tableBytes);
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), files);
    QCOMPARE(QDir(dir + "/Sicherungen").entryList(QDir::Files), history);
}

// The %1 in the read-back row is filled with the table's path in the test, as the directory is not
// known here.
void TestCli::silentAdapterExitsFour_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("before"); // what standard error says before the failure
    QTest::newRow("compare") << QStringList{"vergleichen", "namen"} << QString();
    QTest::newRow("read-back") << QStringList{"hochladen", "namen", "--pruefen"}
                               << QStringLiteral("30 Namen aus \"%1\" hochgeladen.\n");
}

// In the read-back case the upload is reported as done before the silence ends the run with 4, so
// standard error holds both messages in that order.
void TestCli::silentAdapterExitsFour()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, before);
    const QString dir = m_dir->path();
    startAdapter(dir, {"--silent"});
    const Run run = velkaro(onAdapter(dir, arguments));
    QCOMPARE(run.code, 4);
    // Nothing to compare with is not "only in the table".
    QCOMPARE(run.out, QString());
    QCOMPARE(run.err, before.arg(QDir::toNativeSeparators(m_dir->filePath("namen.DBF"))) +
                          QStringLiteral("velkaro: %1: der Adapter hat nach der Anfrage 1 s "
                                         "lang nichts gesendet.\n")
                              .arg(QDir::toNativeSeparators(dir + "/COM2")));
}

// The adapter runs without faults, so the missing table is the only reason to end with 3.
void TestCli::missingTableIsNotCompared()
{
    const QString dir = m_dir->path();
    QVERIFY(QFile::remove(m_dir->filePath("Konfig.DBF")));
    startAdapter(dir);
    const Run run = velkaro(onAdapter(dir, {"vergleichen", "konfig"}));
    QCOMPARE(run.code, 3);
    QCOMPARE(run.err, QStringLiteral("velkaro: Die Tabelle \"%1\" fehlt; es wurde nichts "
                                     "verglichen.\n")
                          .arg(QDir::toNativeSeparators(m_dir->filePath("Konfig.DBF"))));
    // The table must not be created as a side effect of looking for it.
    QVERIFY(!QFile::exists(m_dir->filePath("Konfig.DBF")));
}

QTEST_GUILESS_MAIN(TestCli)
#include "tst_cli.moc"
