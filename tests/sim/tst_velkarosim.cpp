/*
 * Runs the simulator as a separate process in a temporary folder and talks to it over the terminal
 * device its COM2 link points to, comparing replies byte for byte. Peer holds both the process and
 * the open port; a test calls start, waitReady and openPort in that order, then exchanges lines,
 * and may end with stop to see what was saved. The rows supply options, requests and expected
 * bytes. Lists live in names.txt and config.txt as key,value lines, while the same records travel
 * down the line as ATNS or ATPS with a semicolon.
 */
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

const QString kProgram = QStringLiteral(VELKARO_SIM_PROGRAM);
// The fixture folder, holding namen.txt and config.txt.
const QString kData = QStringLiteral(VELKARO_SIM_DATA);

// The setting keys the adapter's sample holds, in the order the PC's catalogue lists them.
const QList<QByteArray> kSettingKeys = {
    "MSNNBA", "MSNNBB", "MSNNBC", "MSNNBD", "MSNNBE", "MSNTXA", "MSNTXB", "MSNTXC", "MSNTXD",
    "MSNTXE", "MELODA", "MELODB", "MELODC", "MELODD", "MELODE", "VOLUMA", "VOLUMB", "VOLUMC",
    "VOLUMD", "VOLUME", "SPRACH", "AMT_NB", "PARKID", "UNITSW", "ZIEL_1", "ZIEL_2", "ZIEL_3",
    "ZIEL_4", "ZIEL_5", "ZIEL_6", "ZIEL_7", "ZIEL_8", "ZIEL_9", "ZIEL10", "ZIEL11", "ZIEL12"};

// The bytes of one successful read, with the milliseconds since readTimed began. One reply may be
// spread over several of these, so callers join them before comparing.
struct Arrival
{
    qint64 ms = 0;
    QByteArray bytes;
};

// A running simulator and the PC's end of its line, opened through the COMn link as the
// program opens its port.
class Peer
{
public:
    explicit Peer(const QString &dir) : dir_(dir) {}
    ~Peer()
    {
        // Runs also when a check fails halfway through a test, so no simulator is left behind. The
        // tests declare their QTemporaryDir before the Peer; it is therefore destroyed after it,
        // and the folder goes only when the process has ended.
        closePort();
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    bool waitExit()
    {
        // waitForFinished returns false for a process that has already ended, so the state is
        // asked first.
        return process_.state() == QProcess::NotRunning || process_.waitForFinished(5000);
    }

    // The number matches the --port 2 that start passes; change both together.
    QString linkPath() const { return dir_ + QStringLiteral("/COM2"); }
    QProcess &process() { return process_; }

    void start(const QStringList &args)
    {
        process_.start(kProgram, QStringList{"--dir", dir_, "--port", "2"} + args);
    }

    // The slave path of the next "ready" line; empty when none came.
    QString waitReady(int timeoutMs = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            // Buffered lines are used up before the state is checked, so a "ready" printed just
            // before an exit still counts. Lines up to and including "ready" are consumed: a
            // second call finds the next one, and later output stays for the caller.
            if (process_.canReadLine()) {
                const QByteArray line = process_.readLine().trimmed();
                if (line.startsWith("ready "))
                    return QString::fromLocal8Bit(line.mid(6));
                // Another whole line may be buffered already, and waiting for new data would then
                // only lose time.
                continue;
            }
            // A simulator that refuses to start is noticed here at once instead of after the full
            // timeout.
            if (process_.state() == QProcess::NotRunning)
                return {};
            process_.waitForReadyRead(100);
        }
        return {};
    }

    bool openPort()
    {
        closePort();
        // O_NOCTTY keeps the line from becoming the controlling terminal of the test, and
        // O_NONBLOCK makes an empty read return EAGAIN instead of hanging.
        fd_ = ::open(QFile::encodeName(linkPath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0)
            return false;
        termios tio{};
        tcgetattr(fd_, &tio);
        // Raw mode switches off echo, line editing and the translation of CR and LF. Without it
        // the terminal would send replies back to the simulator as input and alter the line ends
        // the tests compare.
        cfmakeraw(&tio);
        tcsetattr(fd_, TCSANOW, &tio);
        // Drops bytes still queued from before, so a reopened port starts with an empty line.
        tcflush(fd_, TCIOFLUSH);
        return true;
    }

    void closePort()
    {
        if (fd_ >= 0)
            ::close(fd_);
        // The reset makes a second call harmless; openPort and the destructor both rely on that.
        fd_ = -1;
    }

    bool send(const QByteArray &bytes)
    {
        // A partial write counts as a failure and is not continued. Without an open port write
        // fails and the result is false.
        return ::write(fd_, bytes.constData(), bytes.size()) == bytes.size();
    }

    // Everything that arrives until the line stays quiet for quietMs (or maxMs have passed or
    // the adapter hangs up). The first byte may take longer on a busy machine.
    QList<Arrival> readTimed(int quietMs, int maxMs, bool *hungUp = nullptr)
    {
        QList<Arrival> arrivals;
        QElapsedTimer timer;
        timer.start();
        // Sets the first deadline to at least two seconds: with quietMs 300 it starts at 1700,
        // which gives 2000. Once a byte arrives at 120 ms the deadline becomes 420. With quietMs
        // 3000 it starts at 0 and the first deadline is 3000.
        qint64 last = std::max(0, 2000 - quietMs);
        for (;;) {
            const qint64 now = timer.elapsed();
            const qint64 wait = std::min(last + quietMs, qint64(maxMs)) - now;
            if (wait <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the remaining time is
            // worked out afresh and ends the loop when used up.
            if (poll(&p, 1, int(wait)) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n > 0) {
                // The time is taken after the read, so it tells when this process got the bytes,
                // which can be later than when they were sent.
                last = timer.elapsed();
                arrivals.append({last, QByteArray(buffer, int(n))});
            } else if (n < 0 && errno == EAGAIN) {
                continue;
            } else {
                // End of file or an error such as EIO means the other end is gone. The flag is
                // only ever set to true, so the caller has to start it at false.
                if (hungUp)
                    *hungUp = true;
                break;
            }
        }
        return arrivals;
    }

    // Joins the arrivals and drops their times. A silence longer than quietMs ends the reply, so a
    // test with longer pauses must pass a larger value or use readTimed.
    QByteArray read(int quietMs = 300, int maxMs = 10000)
    {
        QByteArray all;
        for (const Arrival &a : readTimed(quietMs, maxMs))
            all += a.bytes;
        return all;
    }

    // A request without an answer takes the full two seconds of the first deadline and returns an
    // empty array. A failed send is not reported separately and looks the same.
    QByteArray exchange(const QByteArray &request)
    {
        send(request);
        return read();
    }

    // Sends the signal and returns the exit code; -1 unless the program ended by itself.
    int stop(int signal = SIGTERM)
    {
        ::kill(pid_t(process_.processId()), signal);
        // A timeout gives -1 as well; the process then still runs and is left to the destructor.
        if (!process_.waitForFinished(10000) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        return process_.exitCode();
    }

private:
    QString dir_;
    QProcess process_;
    int fd_ = -1;
};

// Splits at LF and takes one CR off each part, so "OK\r\nOK\r\n" gives two times "OK". The empty
// part after the last LF is dropped, while an unfinished last line is kept. Empty input gives an
// empty list.
QList<QByteArray> lines(const QByteArray &bytes)
{
    QList<QByteArray> result = bytes.split('\n');
    for (QByteArray &l : result)
        if (l.endsWith('\r'))
            l.chop(1);
    if (!result.isEmpty() && result.last().isEmpty())
        result.removeLast();
    return result;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file apart from an empty one: the rows that empty a list expect
    // the file to exist with no content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The two-entry phone book of the fixture, copied so the adapter may save over it.
QString copyNames(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("namen.txt"));
    QFile::copy(kData + QStringLiteral("/namen.txt"), path);
    // QFile::copy takes over the permissions of the source, which may be read-only.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Appends digits counting from 0 until the length is reached; longer text is returned unchanged.
// The 16 characters of ATNSOtto;0301234 padded to 20 become ATNSOtto;03012340123. This mirrors
// what the long rows of replies expect from the simulator.
QByteArray padded(QByteArray text, int length)
{
    for (int i = 0; text.size() < length; ++i)
        text += char('0' + i % 10);
    return text;
}

} // namespace

class TestVelkaroSim : public QObject
{
    Q_OBJECT

private slots:
    void downloadSample_data();
    void downloadSample();
    void uploadThenDownload_data();
    void uploadThenDownload();
    void storingFaults_data();
    void storingFaults();
    void replies_data();
    void replies();
    void garbageLines();
    void splitPause();
    void hangUp();
    void pace_data();
    void pace();
    void cleanExit_data();
    void cleanExit();
    void staleLinkReplaced();
    void foreignPathKept_data();
    void foreignPathKept();
    void badNamesFile();
    void keypadEdits_data();
    void keypadEdits();
    void helpNamesEveryOption();
};

void TestVelkaroSim::downloadSample_data()
{
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("file");
    QTest::newRow("names") << QByteArray("ATNG\r") << QByteArray("ATNS") << 30
                           << QString("names.txt");
    QTest::newRow("settings") << QByteArray("ATPG\r") << QByteArray("ATPS") << 36
                              << QString("config.txt");
}

void TestVelkaroSim::downloadSample()
{
    QFETCH(QByteArray, command);
    QFETCH(QByteArray, prefix);
    QFETCH(int, count);
    QFETCH(QString, file);

    QTemporaryDir dir;
    Peer peer(dir.path());
    // Neither file exists yet, so the simulator has to offer its built-in sample and create the
    // files when it stops.
    peer.start({"--pace", "0", "--names", dir.filePath("names.txt"), "--config",
                dir.filePath("config.txt")});
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    QCOMPARE(peer.exchange("AT\r"), QByteArray("OK\r\n"));

    const QByteArray reply = peer.exchange(command);
    QVERIFY(reply.endsWith("\r\nOK\r\n"));
    QList<QByteArray> records = lines(reply);
    // The closing OK is not a record and would spoil the count.
    records.removeLast();
    QCOMPARE(records.size(), count);
    QByteArray saved;
    for (int i = 0; i < records.size(); ++i) {
        const QByteArray &r = records[i];
        QVERIFY2(r.startsWith(prefix), r.constData());
        const int sep = r.indexOf(';');
        // The prefix takes four characters, so a separator at 4 would mean an empty key. For
        // ATNSAnna M\x81ller;0301234567 it stands at 15, giving the 11 characters from 4 on as key
        // and the rest from 16 on as value.
        QVERIFY2(sep > 4, r.constData());
        const QByteArray key = r.mid(4, sep - 4);
        const QByteArray value = r.mid(sep + 1);
        // What the PC's 20-character fields and its name rule accept.
        QVERIFY(key.size() <= 20 && value.size() <= 20);
        QVERIFY(!key.contains(',') && !value.contains(';'));
        // Settings are checked for key and order, and their values may be empty. Names must have a
        // number that is not zero.
        if (prefix == "ATPS")
            QCOMPARE(key, kSettingKeys[i]);
        else
            QVERIFY2(!value.isEmpty() && value.toULongLong() > 0, r.constData());
        // Rebuilds the expected file from the reply, with the comma the files use in place of the
        // semicolon.
        saved += key + ',' + value + '\n';
    }
    if (prefix == "ATNS") {
        // The bytes CP850 uses for ü, ä, ö, Ä, Ö, Ü and ß; each must occur in the sample, so the
        // PC's conversion is exercised for all of them.
        for (const char cp850 : {'\x81', '\x84', '\x94', '\x8E', '\x99', '\x9A', '\xE1'})
            QVERIFY2(reply.contains(cp850), QByteArray(1, cp850).toHex().constData());
        QVERIFY(records.contains(QByteArray("ATNSAnna M\x81ller;0301234567")));
    }
    // Stopping comes before the comparison because the file is written on exit.
    QCOMPARE(peer.stop(), 0);
    QCOMPARE(fileBytes(dir.filePath(file)), saved);
}

void TestVelkaroSim::uploadThenDownload_data()
{
    QTest::addColumn<QByteArray>("upload");
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("fileContent");

    // Only the first comma of an upload separates: the last entry has the value "1,2;3", which
    // comes back whole after the semicolon. An entry with empty name and empty number is kept as
    // well.
    QTest::newRow("names") << QByteArray("AT\rATNC\rATNSJ\x94rg Gro\xe1,0301234\rATNS,\r"
                                         "ATNS\x8e"
                                         "rzte,1,2;3\r")
                           << QByteArray("ATNG\r")
                           << QByteArray("ATNSJ\x94rg Gro\xe1;0301234\r\nATNS;\r\n"
                                         "ATNS\x8e"
                                         "rzte;1,2;3\r\nOK\r\n")
                           << QString("names.txt")
                           << QByteArray("J\x94rg Gro\xe1,0301234\n,\n\x8erzte,1,2;3\n");
    // ATNC clears the list, and no ATNS follows to fill it.
    QTest::newRow("names emptied") << QByteArray("AT\rATNC\r") << QByteArray("ATNG\r")
                                   << QByteArray("OK\r\n") << QString("names.txt") << QByteArray();
    // The three uploaded lines replace the whole sample, and the repeated MSNTXA stays twice, in
    // upload order. The literals are broken after \xe1 because the following e is a hex digit and
    // would be read as part of the escape.
    QTest::newRow("settings replaced")
        << QByteArray("AT\rATPSMSNTXA,B\x81ro\rATPSZIEL10,\rATPSMSNTXA,Stra\xe1"
                      "e\rATR\r")
        << QByteArray("ATPG\r")
        << QByteArray("ATPSMSNTXA;B\x81ro\r\nATPSZIEL10;\r\nATPSMSNTXA;Stra\xe1"
                      "e\r\nOK\r\n")
        << QString("config.txt")
        << QByteArray("MSNTXA,B\x81ro\nZIEL10,\nMSNTXA,Stra\xe1"
                      "e\n");
    // ATR without any ATPS before it leaves an empty settings list.
    QTest::newRow("settings emptied")
        << QByteArray("AT\rATR\r") << QByteArray("ATPG\r") << QByteArray("OK\r\n")
        << QString("config.txt") << QByteArray();
}

void TestVelkaroSim::uploadThenDownload()
{
    QFETCH(QByteArray, upload);
    QFETCH(QByteArray, download);
    QFETCH(QByteArray, expected);
    QFETCH(QString, file);
    QFETCH(QByteArray, fileContent);

    QTemporaryDir dir;
    const QStringList args{"--pace",   "0",
                           "--names",  dir.filePath("names.txt"),
                           "--config", dir.filePath("config.txt")};
    Peer peer(dir.path());
    peer.start(args);
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    QVERIFY(peer.send(upload));
    // Also drains the answers, which must be gone before the download is compared byte for byte.
    QVERIFY(!lines(peer.read()).contains("ERROR"));

    // The program closes and reopens its port each time a window is shown.
    peer.closePort();
    QVERIFY(peer.openPort());
    QCOMPARE(peer.exchange(download), expected);

    ::kill(pid_t(peer.process().processId()), SIGUSR1);
    // SIGUSR1 makes the simulator save while it goes on running. The signal is handled at some
    // later moment, so the file is read again until it matches.
    QTRY_COMPARE(fileBytes(dir.filePath(file)), fileContent);
    // The first simulator must be gone before the next one starts, since both use the same folder,
    // link and files.
    QCOMPARE(peer.stop(), 0);

    // A new process with the same files must return the same listing, so the saved form loses
    // nothing.
    Peer again(dir.path());
    again.start(args);
    QVERIFY(!again.waitReady().isEmpty());
    QVERIFY(again.openPort());
    QCOMPARE(again.exchange(download), expected);
}

void TestVelkaroSim::storingFaults_data()
{
    QTest::addColumn<QStringList>("faults");
    QTest::addColumn<QByteArray>("upload");
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray names("AT\rATNC\rATNSAnna,01\rATNSBernd Bauer,02\rATNSCarla,03\r"
                           "ATNSDora Diehl,04\rATNSEmil,05\r");
    // Every upload counts from its own start: the second ATNC starts again at one.
    QTest::newRow("names, every second dropped")
        << QStringList{"--drop-every", "2"} << names + "ATNC\rATNSFritz,06\rATNSGabi,07\r"
        << QByteArray("ATNG\r") << QByteArray("ATNSFritz;06\r\nOK\r\n");
    // Counting from one, the third name, Carla, is missing.
    QTest::newRow("names, every third dropped")
        << QStringList{"--drop-every", "3"} << names << QByteArray("ATNG\r")
        << QByteArray("ATNSAnna;01\r\nATNSBernd Bauer;02\r\nATNSDora Diehl;04\r\n"
                      "ATNSEmil;05\r\nOK\r\n");
    // The cut counts characters and does not trim: "Bernd Bauer" becomes "Bernd", and "Dora Diehl"
    // becomes "Dora " with its blank.
    QTest::newRow("names cut at 5")
        << QStringList{"--name-length", "5"} << names << QByteArray("ATNG\r")
        << QByteArray("ATNSAnna;01\r\nATNSBernd;02\r\nATNSCarla;03\r\nATNSDora ;04\r\n"
                      "ATNSEmil;05\r\nOK\r\n");
    // Blanks are added on the right, so "01" comes back as "01" and two blanks.
    QTest::newRow("values padded to 4")
        << QStringList{"--pad-values", "4"} << names << QByteArray("ATNG\r")
        << QByteArray("ATNSAnna;01  \r\nATNSBernd Bauer;02  \r\nATNSCarla;03  \r\n"
                      "ATNSDora Diehl;04  \r\nATNSEmil;05  \r\nOK\r\n");
    const QByteArray settings("AT\rATPSSPRACH,0\rATPSMSNTXA,Buero\rATPSZIEL_1,0301\rATR\r");
    // Settings are counted in the same way: of three, the second, MSNTXA, is lost.
    QTest::newRow("settings, every second dropped")
        << QStringList{"--drop-every", "2"} << settings << QByteArray("ATPG\r")
        << QByteArray("ATPSSPRACH;0\r\nATPSZIEL_1;0301\r\nOK\r\n");
    // Only names are cut: setting keys stay whole.
    QTest::newRow("settings, keys not cut")
        << QStringList{"--name-length", "3"} << settings << QByteArray("ATPG\r")
        << QByteArray("ATPSSPRACH;0\r\nATPSMSNTXA;Buero\r\nATPSZIEL_1;0301\r\nOK\r\n");
    QTest::newRow("settings padded to 6")
        << QStringList{"--pad-values", "6"} << settings << QByteArray("ATPG\r")
        << QByteArray("ATPSSPRACH;0     \r\nATPSMSNTXA;Buero \r\nATPSZIEL_1;0301  \r\n"
                      "OK\r\n");
}

void TestVelkaroSim::storingFaults()
{
    QFETCH(QStringList, faults);
    QFETCH(QByteArray, upload);
    QFETCH(QByteArray, download);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    Peer peer(dir.path());
    peer.start(QStringList{"--pace", "0", "--names", dir.filePath("names.txt"), "--config",
                           dir.filePath("config.txt")} +
               faults);
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    // The adapter takes every line as if it had stored it.
    const QList<QByteArray> answers = lines(peer.exchange(upload));
    // One OK is expected for each CR sent, dropped entries included. The five names with AT and
    // ATNC before them make seven.
    QCOMPARE(answers, QList<QByteArray>(upload.count('\r'), "OK"));
    QCOMPARE(peer.exchange(download), expected);
}

void TestVelkaroSim::replies_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("expected");

    const QByteArray otto = "ATNSOtto;0301234";
    const QByteArray joerg = "ATNSJ\x94rg;089";
    QTest::newRow("plain") << QStringList() << QByteArray("ATNG\r")
                           << otto + "\r\n" + joerg + "\r\nOK\r\n";
    // The line feed inside "a\nT" vanishes and leaves "aT", which is taken as AT; only CR ends a
    // command.
    QTest::newRow("line feeds ignored, case ignored")
        << QStringList() << QByteArray("\na\nT\r\nAtNg\r\n")
        << "OK\r\n" + otto + "\r\n" + joerg + "\r\nOK\r\n";
    // Six lines get four answers, three ERROR and the OK of the final AT, so some lines must pass
    // without a reply.
    QTest::newRow("unknown, foreign and empty lines")
        << QStringList() << QByteArray("ATXY\rATNG1\rHallo\r\rATNSOtto\rAT\r")
        << QByteArray("ERROR\r\nERROR\r\nERROR\r\nOK\r\n");
    // Quiet holds back the OK but not the records.
    QTest::newRow("quiet") << QStringList{"--quiet"} << QByteArray("AT\rATNG\r")
                           << otto + "\r\n" + joerg + "\r\n";
    QTest::newRow("echo") << QStringList{"--echo"} << QByteArray("AT\r")
                          << QByteArray("AT\rOK\r\n");
    // Echo follows the state at the time a line arrives: ATE1 is not echoed itself, while ATE0
    // still is.
    QTest::newRow("echo switched") << QStringList() << QByteArray("ATE1\rAT\rATE0\rAT\r")
                                   << QByteArray("OK\r\nAT\rOK\r\nATE0\rOK\r\nOK\r\n");
    // Silent wins over echo, so not a single byte comes back.
    QTest::newRow("silent") << QStringList{"--silent", "--echo"} << QByteArray("AT\rATNG\r")
                            << QByteArray();
    QTest::newRow("eol lfcr") << QStringList{"--eol", "lfcr"} << QByteArray("ATNG\r")
                              << otto + "\n\r" + joerg + "\n\rOK\n\r";
    QTest::newRow("eol cr") << QStringList{"--eol", "cr"} << QByteArray("ATNG\r")
                            << otto + "\r" + joerg + "\rOK\r";
    QTest::newRow("eol lf") << QStringList{"--eol", "lf"} << QByteArray("ATNG\r")
                            << otto + "\n" + joerg + "\nOK\n";
    // Half of each record stays, 8 of 16 and 6 of 12 characters, and its line end is lost too, so
    // the pieces run together. The final OK is left whole.
    QTest::newRow("cut every line")
        << QStringList{"--cut"} << QByteArray("ATNG\r") << QByteArray("ATNSOttoATNSJ\x94OK\r\n");
    // Only the second record is hit; the first keeps its text and line end.
    QTest::newRow("cut every second line") << QStringList{"--cut", "--fault-every", "2"}
                                           << QByteArray("ATNG\r") << otto + "\r\nATNSJ\x94OK\r\n";
    QTest::newRow("long") << QStringList{"--long", "150"} << QByteArray("ATNG\r")
                          << padded(otto, 150) + "\r\n" + padded(joerg, 150) + "\r\nOK\r\n";
    // The length is given because a QByteArray made from a plain literal would end at the first
    // NUL. 19 bytes for the first record, 15 for the second and 4 for OK make 38.
    QTest::newRow("nul") << QStringList{"--nul", "6"} << QByteArray("ATNG\r")
                         << QByteArray("ATNSOt\0to;0301234\r\nATNSJ\x94\0rg;089\r\nOK\r\n", 38);
    // A position beyond the record puts the NUL at its end, before the line end.
    QTest::newRow("nul past the end")
        << QStringList{"--nul", "99", "--fault-every", "2"} << QByteArray("ATNG\r")
        << otto + "\r\n" + joerg + QByteArray(1, '\0') + "\r\nOK\r\n";
    // The backspace is inserted after the fifth character and nothing is deleted; acting on it is
    // left to the receiver.
    QTest::newRow("backspace") << QStringList{"--backspace", "5"} << QByteArray("ATNG\r")
                               << QByteArray("ATNSO\btto;0301234\r\nATNSJ\b\x94rg;089\r\nOK\r\n");
    QTest::newRow("split keeps the bytes")
        << QStringList{"--split", "7", "--split-pause", "20"} << QByteArray("ATNG\r")
        << otto + "\r\n" + joerg + "\r\nOK\r\n";
    // Ten of the 20 padded characters remain of each record, and the NUL after the fourth brings
    // each piece to 11 bytes. The line end option shows only after OK, because the cut removes it
    // elsewhere.
    QTest::newRow("faults combined")
        << QStringList{"--long", "20", "--nul", "4", "--cut", "--eol", "lfcr"}
        << QByteArray("ATNG\r")
        << QByteArray("ATNS\0Otto;0", 11) + QByteArray("ATNS\0J\x94rg;0", 11) + "OK\n\r";
    QTest::newRow("settings listing faulted too")
        << QStringList{"--config", kData + "/config.txt", "--eol", "lf", "--cut"}
        << QByteArray("ATPG\r") << QByteArray("ATPSMEOK\n");
}

void TestVelkaroSim::replies()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, expected);

    QTemporaryDir dir;
    Peer peer(dir.path());
    // The row's options follow the common ones. The phone book is a fresh copy with Otto and
    // J\x94rg, which is what the expected replies are built from.
    peer.start(QStringList{"--pace", "0", "--names", copyNames(dir)} + args);
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    QVERIFY(peer.send(request));
    QCOMPARE(peer.read(), expected);
}

void TestVelkaroSim::garbageLines()
{
    QTemporaryDir dir;
    Peer peer(dir.path());
    peer.start({"--pace", "0", "--names", copyNames(dir), "--garbage", "12", "--seed", "7"});
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    // Split here by hand and not with lines, because the CR before each LF is part of what is
    // checked.
    const QList<QByteArray> reply = peer.exchange("ATNG\r").split('\n');
    // Junk, record, junk, record, OK, and the empty rest after the last line feed.
    QCOMPARE(reply.size(), 6);
    QCOMPARE(reply[1], QByteArray("ATNSOtto;0301234\r"));
    QCOMPARE(reply[3], QByteArray("ATNSJ\x94rg;089\r"));
    QCOMPARE(reply[4], QByteArray("OK\r"));
    for (const int i : {0, 2}) {
        // Twelve junk characters and the CR. The junk must hold neither CR nor LF, or it would
        // count as more than one line.
        QCOMPARE(reply[i].size(), 13);
        QVERIFY(reply[i].endsWith('\r'));
        QVERIFY(!reply[i].chopped(1).contains('\r'));
    }
    QVERIFY(reply[0] != reply[2]);
}

void TestVelkaroSim::splitPause()
{
    QTemporaryDir dir;
    Peer peer(dir.path());
    peer.start({"--pace", "0", "--names", copyNames(dir), "--split", "7", "--split-pause", "1000",
                "--fault-every", "2"});
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    QVERIFY(peer.send("ATNG\r"));
    // The quiet time has to be longer than the pause of 1000 ms, or reading would end in the
    // middle of the reply.
    const QList<Arrival> arrivals = peer.readTimed(2000, 10000);
    QVERIFY(!arrivals.isEmpty());

    // The reply falls in two parts around the longest silence; the silence is at least the pause
    // (minus generous room for a slow reader).
    qsizetype at = 0;
    qint64 gap = 0;
    for (qsizetype i = 1; i < arrivals.size(); ++i) {
        // Only a strictly longer gap moves the cut, so the first of several equal ones is kept. at
        // is the first arrival after the silence.
        if (arrivals[i].ms - arrivals[i - 1].ms > gap) {
            gap = arrivals[i].ms - arrivals[i - 1].ms;
            at = i;
        }
    }
    QByteArray before, after;
    for (qsizetype i = 0; i < arrivals.size(); ++i)
        (i < at ? before : after) += arrivals[i].bytes;
    // The first record passes whole because only every second one is hit. The second breaks after
    // seven bytes, ATNSJ\x94r.
    QCOMPARE(before, QByteArray("ATNSOtto;0301234\r\nATNSJ\x94r"));
    QCOMPARE(after, QByteArray("g;089\r\nOK\r\n"));
    QVERIFY2(gap >= 500, QByteArray::number(gap).constData());
}

void TestVelkaroSim::hangUp()
{
    QTemporaryDir dir;
    Peer peer(dir.path());
    peer.start({"--pace", "0", "--names", copyNames(dir), "--hangup", "10"});
    const QString first = peer.waitReady();
    QVERIFY(!first.isEmpty());
    QVERIFY(peer.openPort());
    QVERIFY(peer.send("ATNG\r"));
    bool hungUp = false;
    QByteArray received;
    // The ten bytes before the hang-up must still arrive; readTimed collects them first and then
    // notices the end of the line.
    for (const Arrival &a : peer.readTimed(3000, 5000, &hungUp))
        received += a.bytes;
    QVERIFY(hungUp);
    QCOMPARE(received, QByteArray("ATNSOtto;0"));

    // Plugged in again: a new line under the same name, working as before.
    const QString second = peer.waitReady();
    QVERIFY(!second.isEmpty());
    QVERIFY(second != first);
    QCOMPARE(QFile::symLinkTarget(peer.linkPath()), second);
    // Closes the dead descriptor before opening the link, which by now leads to the new device.
    QVERIFY(peer.openPort());
    QCOMPARE(peer.exchange("AT\r"), QByteArray("OK\r\n"));
}

void TestVelkaroSim::pace_data()
{
    QTest::addColumn<int>("bytesPerSecond");
    QTest::newRow("2400 baud default") << 0;
    QTest::newRow("600 bytes a second") << 600;
}

void TestVelkaroSim::pace()
{
    QFETCH(int, bytesPerSecond);
    // 2400 baud carry 240 bytes a second, as each byte takes ten bits with its start and stop bit.
    const double expected = bytesPerSecond ? bytesPerSecond : 240;

    QTemporaryDir dir;
    Peer peer(dir.path());
    peer.start(bytesPerSecond ? QStringList{"--pace", QString::number(bytesPerSecond)}
                              : QStringList());
    QVERIFY(!peer.waitReady().isEmpty());
    QVERIFY(peer.openPort());
    // The faster row asks for the names twice, so that its transfer also lasts long enough to
    // measure.
    QVERIFY(peer.send(bytesPerSecond ? "ATNG\rATPG\rATNG\r" : "ATNG\rATPG\r"));
    const QList<Arrival> arrivals = peer.readTimed(1500, 30000);
    QVERIFY(arrivals.size() > 10);

    // Least-squares slope of bytes received over time: one late read by this process hardly
    // moves it, unlike a rate taken from the first and last byte alone.
    double n = 0, sumT = 0, sumB = 0, sumTT = 0, sumTB = 0, total = 0;
    for (const Arrival &a : arrivals) {
        // total is the running sum, so each arrival gives one point: bytes so far against seconds.
        total += a.bytes.size();
        const double t = a.ms / 1000.0;
        n += 1;
        sumT += t;
        sumB += total;
        sumTT += t * t;
        sumTB += t * total;
    }
    QVERIFY(total > 1000);
    // For 240 bytes after one second and 480 after two, the sums are n 2, sumT 3, sumB 720, sumTT
    // 5 and sumTB 1200, which gives (2400 - 2160) / (10 - 9) = 240.
    const double rate = (n * sumTB - sumT * sumB) / (n * sumTT - sumT * sumT);
    // Ten percent either way: the default may measure between 216 and 264.
    QVERIFY2(qAbs(rate - expected) <= expected * 0.10, QByteArray::number(rate).constData());
}

void TestVelkaroSim::cleanExit_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestVelkaroSim::cleanExit()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    Peer peer(dir.path());
    const QString names = dir.filePath("names.txt");
    const QString config = dir.filePath("config.txt");
    peer.start({"--pace", "0", "--names", names, "--config", config});
    const QString slave = peer.waitReady();
    QVERIFY(!slave.isEmpty());
    QCOMPARE(QFile::symLinkTarget(peer.linkPath()), slave);
    QVERIFY(peer.openPort());
    QCOMPARE(peer.exchange("ATNC\rATNSOtto,0301234\r"), QByteArray("OK\r\nOK\r\n"));

    QCOMPARE(peer.stop(signal), 0);
    // exists follows a link and is false for a dangling one, so isSymLink has to be asked as well.
    QVERIFY(!QFileInfo::exists(peer.linkPath()) && !QFileInfo(peer.linkPath()).isSymLink());
    QCOMPARE(fileBytes(names), QByteArray("Otto,0301234\n"));
    // The settings were never uploaded, so the complete sample is saved.
    QCOMPARE(lines(fileBytes(config)).size(), 36);
    // Just the two lists may remain as visible files, with no leftover from saving.
    QVERIFY(QDir(dir.path()).entryList(QDir::Files).size() == 2);
}

void TestVelkaroSim::staleLinkReplaced()
{
    QTemporaryDir dir;
    Peer peer(dir.path());
    // Stands for the link of a simulator that did not get to clean up. It points below /dev/pts,
    // unlike the link in foreignPathKept, and may therefore be replaced.
    QVERIFY(QFile::link(QStringLiteral("/dev/pts/4242"), peer.linkPath()));
    peer.start({});
    const QString slave = peer.waitReady();
    QVERIFY(!slave.isEmpty());
    QCOMPARE(QFile::symLinkTarget(peer.linkPath()), slave);
    QVERIFY(peer.openPort());
    QCOMPARE(peer.exchange("AT\r"), QByteArray("OK\r\n"));
}

void TestVelkaroSim::foreignPathKept_data()
{
    QTest::addColumn<bool>("asLink");
    QTest::newRow("link to a real device") << true;
    QTest::newRow("plain file") << false;
}

void TestVelkaroSim::foreignPathKept()
{
    QFETCH(bool, asLink);
    QTemporaryDir dir;
    Peer peer(dir.path());
    if (asLink)
        QVERIFY(QFile::link(QStringLiteral("/dev/ttyUSB7"), peer.linkPath()));
    else
        QVERIFY(writeFile(peer.linkPath(), "mine"));
    peer.start({});
    // Returns as soon as the process has ended. waitExit then makes sure the exit code is there to
    // be read.
    QVERIFY(peer.waitReady().isEmpty());
    QVERIFY(peer.waitExit());
    QCOMPARE(peer.process().exitCode(), 1);
    QVERIFY(!peer.process().readAllStandardError().isEmpty());
    // The refusal must leave the path as it was: same link target, or same file content.
    if (asLink)
        QCOMPARE(QFile::symLinkTarget(peer.linkPath()), QStringLiteral("/dev/ttyUSB7"));
    else
        QCOMPARE(fileBytes(peer.linkPath()), QByteArray("mine"));
}

void TestVelkaroSim::badNamesFile()
{
    QTemporaryDir dir;
    const QString names = dir.filePath("names.txt");
    // The second line has no comma, and the message must give its number.
    const QByteArray content = "Otto,0301234\nAnna 0301\n";
    QVERIFY(writeFile(names, content));
    Peer peer(dir.path());
    peer.start({"--names", names});
    QVERIFY(peer.waitReady().isEmpty());
    QVERIFY(peer.waitExit());
    QCOMPARE(peer.process().exitCode(), 1);
    QVERIFY(peer.process().readAllStandardError().contains("Zeile 2"));
    // The simulator must not save its own list over a file it could not read, and it must fail
    // before making the link.
    QCOMPARE(fileBytes(names), content);
    QVERIFY(!QFileInfo(peer.linkPath()).isSymLink());
}

void TestVelkaroSim::keypadEdits_data()
{
    QTest::addColumn<QByteArray>("edits");
    QTest::addColumn<QByteArray>("reported");
    QTest::addColumn<QByteArray>("names");
    QTest::addColumn<QByteArray>("settings");

    const QByteArray names("ATNSAnna;1\r\nATNSBert;2\r\nATNSAnna;3\r\nOK\r\n");
    const QByteArray settings("ATPSMSNTXA;B\x81ro\r\nATPSZIEL10;\r\nOK\r\n");
    // Edits apply in order and start in the names list. ~Anna,11 changes the first Anna and -Anna
    // then removes that same entry, so Anna with 3 remains. Additions go to the end, and the
    // section lines switch between the lists. Comment, blank and section lines are not counted,
    // which leaves seven edits.
    QTest::newRow("each kind of edit, the first entry of a key")
        << QByteArray("# am Tastenfeld\n+J\x94rg,0301\n~Anna,11\n>Bert,Berta\n-Anna\n\n"
                      "[konfig]\n~ZIEL10,089\n+VOLUMA,3\n[namen]\n+Carl,4\n")
        << QByteArray("bearbeitet 7")
        << QByteArray("ATNSBerta;2\r\nATNSAnna;3\r\nATNSJ\x94rg;0301\r\nATNSCarl;4\r\nOK\r\n")
        << QByteArray("ATPSMSNTXA;B\x81ro\r\nATPSZIEL10;089\r\nATPSVOLUMA;3\r\nOK\r\n");
    // The addition before the bad line is valid on its own and still must not show: the file is
    // applied as a whole or not at all.
    QTest::newRow("a key that is not there: nothing changed")
        << QByteArray("+Carl,4\n-Dora\n") << QByteArray("bearbeitet 0") << names << settings;
    QTest::newRow("a line without comma: nothing changed")
        << QByteArray("+Carl,4\n~Anna\n") << QByteArray("bearbeitet 0") << names << settings;
    QTest::newRow("an unknown edit: nothing changed")
        << QByteArray("*Anna,4\n") << QByteArray("bearbeitet 0") << names << settings;
}

void TestVelkaroSim::keypadEdits()
{
    QFETCH(QByteArray, edits);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("names.txt"), "Anna,1\nBert,2\nAnna,3\n"));
    QVERIFY(writeFile(dir.filePath("config.txt"), "MSNTXA,B\x81ro\nZIEL10,\n"));
    QVERIFY(writeFile(dir.filePath("edits.txt"), edits));
    Peer peer(dir.path());
    peer.start({"--pace", "0", "--names", dir.filePath("names.txt"), "--config",
                dir.filePath("config.txt"), "--edits", dir.filePath("edits.txt")});
    QVERIFY(!peer.waitReady().isEmpty());
    ::kill(pid_t(peer.process().processId()), SIGUSR2);
    // The answer may already be buffered, in which case no new data comes and waitForReadyRead
    // alone would fail.
    QVERIFY(peer.process().waitForReadyRead(5000) || peer.process().canReadLine());
    // The first data may be only part of the line, so this waits for its end.
    QTRY_VERIFY(peer.process().canReadLine());
    QTEST(peer.process().readLine().trimmed(), "reported");
    QVERIFY(peer.openPort());
    // Listing both lists over the line shows what the running simulator holds, independent of
    // saving.
    QTEST(peer.exchange("ATNG\r"), "names");
    QTEST(peer.exchange("ATPG\r"), "settings");
}

void TestVelkaroSim::helpNamesEveryOption()
{
    QProcess process;
    // Started without Peer and without --dir or --port: the help must work with no other option.
    process.start(kProgram, {"--help"});
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
    const QByteArray help = process.readAllStandardOutput();
    // Besides the options the help has to mention the AT commands and the signal that applies the
    // edits. A new option needs an entry here.
    for (const char *option :
         {"--dir",    "--port",       "--names",       "--config",     "--pace",  "--echo",
          "--quiet",  "--silent",     "--eol",         "--garbage",    "--seed",  "--fault-every",
          "--cut",    "--long",       "--nul",         "--backspace",  "--split", "--split-pause",
          "--hangup", "--drop-every", "--name-length", "--pad-values", "ATNG",    "ATPG",
          "ATNC",     "ATR",          "--edits",       "SIGUSR2"})
        QVERIFY2(help.contains(option), option);
}

QTEST_GUILESS_MAIN(TestVelkaroSim)
#include "tst_velkarosim.moc"
