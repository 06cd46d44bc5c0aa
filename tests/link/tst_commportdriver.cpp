/*
 * Runs the serial port driver against a pseudo-terminal: the driver opens the slave side as port 2
 * while the test reads and writes the other side as the adapter. Received bytes come out of the
 * driver through a signal fed by polling, so tests that expect them must run the event loop,
 * whereas sending works directly within the call. Where timing matters, the test replaces the
 * driver's clock, which makes the computed output queue exact. Locking is tested with a second
 * driver object and with a forked child process. The tests build their own terminal and driver, so
 * nothing carries over from one to the next.
 */
#include "link/ComDrv32.h"
#include "tests/support/PtyPeer.h"

#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>

class TestCommPortDriver : public QObject
{
    Q_OBJECT
private slots:
    void resolveDevice_data();
    void resolveDevice();
    void lineSettings();
    void bytesOutExactlyAsSent();
    void bytesInOneBlockPerPoll();
    void receiverIsNotReEntered();
    void drainModel_data();
    void drainModel();
    void sendWaitsForRoomAndGivesUpWithoutProgress();
    void closedPort();
    void failedOpen_data();
    void failedOpen();
    void otherSideClosesWhileSendWaits();
    void otherSideClosesWhileIdle();
    void closeDiscardsUnsentOutput();
    void heldPort_data();
    void heldPort();
    void exclusiveModeOnlyWhileOpen();
};

namespace {

// Another program holding the device: a child process that opens it and takes the flock, as a
// serial terminal program would, until release() or the end of the object.
class LockingProcess
{
public:
    // Returns after the child has reported its attempt, so isLocked() is final from then on. One
    // pipe carries the child's answer back, the other keeps the child alive until its write end is
    // closed.
    explicit LockingProcess(const QString &device)
    {
        // Encoded before the fork because it allocates memory, which the child must not do; the
        // child just uses the finished bytes.
        const QByteArray path = QFile::encodeName(device);
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only async-signal-safe calls in the child.
            ::close(ready[0]);
            ::close(release[1]);
            // O_NOCTTY keeps the terminal from becoming the child's controlling terminal, and
            // O_NONBLOCK keeps the open from waiting for a carrier.
            const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            // With LOCK_NB a lock that is already taken is reported as '0'; without it the child
            // would block and the parent would wait for its answer.
            const char ok = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1)
                ::_exit(1);
            char c;
            // Nothing is ever sent through this pipe: the read ends with 0 when the parent closes
            // its end, which works because the child has closed its own copy of the write end. A
            // signal merely restarts the wait.
            while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char ok = '0';
        // Waits for the child's byte. If the child dies before writing, the read sees the end of
        // the pipe, since the parent has closed its write end, and m_locked stays false.
        if (m_pid > 0 && ::read(ready[0], &ok, 1) == 1)
            m_locked = ok == '1';
        ::close(ready[0]);
    }
    ~LockingProcess() { release(); }
    bool isLocked() const { return m_locked; }
    // May be called repeatedly: both members are reset to -1, so the destructor does nothing more
    // after an explicit release.
    void release()
    {
        // The close must come before the wait, as it is what lets the child exit; the other way
        // round waitpid() would hang.
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        // Once the child has been reaped its descriptors are closed and the flock is gone, so the
        // caller can open the device straight away.
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

} // namespace

// In the files column a leading "->" asks for a dangling link instead of a file; in the expected
// column @ stands for the temporary directory, whose name is not known yet.
void TestCommPortDriver::resolveDevice_data()
{
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("expected");

    QTest::newRow("COM1 without file") << 1 << QStringList{} << "/dev/ttyS0";
    QTest::newRow("COM4 without file") << 4 << QStringList{} << "/dev/ttyS3";
    QTest::newRow("COM2 file present") << 2 << QStringList{"COM2"} << "@/COM2";
    QTest::newRow("other COM file only") << 3 << QStringList{"COM2"} << "/dev/ttyS2";
    // A check that follows links, as QFile::exists() does, would miss this one and fall back to
    // /dev/ttyS1.
    QTest::newRow("dangling link still names the device") << 2 << QStringList{"->COM2"} << "@/COM2";
    // The port number counts modulo 256 and the device number is one less: 257 becomes 1 and gives
    // ttyS0, 0 wraps round to ttyS255, -1 to ttyS254. The lowest int is a multiple of 256 and so
    // behaves like 0.
    QTest::newRow("257 wraps to COM1") << 257 << QStringList{} << "/dev/ttyS0";
    QTest::newRow("258 wraps to the COM2 file") << 258 << QStringList{"COM2"} << "@/COM2";
    QTest::newRow("0 wraps to the last") << 0 << QStringList{} << "/dev/ttyS255";
    QTest::newRow("negative") << -1 << QStringList{} << "/dev/ttyS254";
    QTest::newRow("lowest int") << std::numeric_limits<int>::min() << QStringList{}
                                << "/dev/ttyS255";
}

void TestCommPortDriver::resolveDevice()
{
    QFETCH(int, port);
    QFETCH(QStringList, files);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    for (const QString &file : files) {
        if (file.startsWith(u"->")) {
            QVERIFY(
                QFile::link(dir.filePath(QStringLiteral("missing")), dir.filePath(file.mid(2))));
        } else {
            // An empty ordinary file is enough, because resolving looks at the name and does not
            // need a terminal behind it.
            QFile f(dir.filePath(file));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    expected.replace(u'@', dir.path());
    QCOMPARE(TCommPortDriver::resolveDevice(port, dir.path()), expected);
}

void TestCommPortDriver::lineSettings()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    // Something waiting in the queue before the open is discarded by it.
    QVERIFY(pty.write("stale"));
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    QVERIFY(port.Connected());
    QCOMPARE(port.OutputRoom(), qint16(2048));

    termios tio{};
    // Terminal settings belong to the terminal and not to a descriptor, so the test's own slave
    // descriptor shows what the driver has set.
    QCOMPARE(::tcgetattr(pty.slaveFd(), &tio), 0);
    QCOMPARE(::cfgetospeed(&tio), speed_t(B2400));
    QCOMPARE(::cfgetispeed(&tio), speed_t(B2400));
    // Eight data bits, no parity and one stop bit, without hardware flow control. With the start
    // bit that makes 10 bits per byte, the basis of the numbers in drainModel_data().
    QCOMPARE(tio.c_cflag & CSIZE, tcflag_t(CS8));
    QCOMPARE(tio.c_cflag & (PARENB | CSTOPB | CRTSCTS), tcflag_t(0));
    QCOMPARE(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    // Each of these flags would change, drop or react to bytes: ICRNL turns a carriage return into
    // a line feed, ISTRIP clears the top bit, IXON swallows the XON and XOFF bytes.
    QCOMPARE(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | INPCK),
             tcflag_t(0));
    QCOMPARE(tio.c_oflag & OPOST, tcflag_t(0));
    // With ICANON on, input would be held back until a line feed, and ECHO would send the
    // adapter's replies back to it.
    QCOMPARE(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), tcflag_t(0));

    int lines = 0;
    // Pseudo-terminals commonly refuse this request, so the modem lines are checked just where the
    // terminal can report them.
    if (::ioctl(pty.slaveFd(), TIOCMGET, &lines) == 0) {
        QCOMPARE(lines & TIOCM_DTR, TIOCM_DTR);
        QCOMPARE(lines & TIOCM_RTS, TIOCM_RTS);
    }

    int waiting = -1;
    QCOMPARE(::ioctl(pty.slaveFd(), FIONREAD, &waiting), 0);
    QCOMPARE(waiting, 0);
}

void TestCommPortDriver::bytesOutExactlyAsSent()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    // The full byte range includes NUL, XON, XOFF, carriage return and line feed, the values a
    // terminal not in raw mode would alter.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QVERIFY(port.SendText("AT\r"));
    QVERIFY(port.SendText("ATNSOtto,0301234\r"));
    QVERIFY(port.SendText(all));
    QCOMPARE(pty.readAll(), "AT\rATNSOtto,0301234\r" + all);
}

void TestCommPortDriver::bytesInOneBlockPerPoll()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    QSignalSpy spy(&port, &TCommPortDriver::ReceiveData);

    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all += char(b);
    QVERIFY(pty.write(all));
    // QTRY_COMPARE runs the event loop while it waits, which the driver needs in order to poll.
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toByteArray(), all);

    // More than a poll's share arrives as 2048 bytes, then the rest.
    QByteArray big;
    // The repeating alphabet makes a lost or swapped stretch visible, which a single repeated
    // letter would not.
    for (int i = 0; i < 3000; ++i)
        big += char('a' + i % 26);
    QVERIFY(pty.write(big));
    // One signal from before plus two new ones: 3000 bytes arrive as 2048 and 952.
    QTRY_COMPARE(spy.size(), 3);
    QCOMPARE(spy.at(1).at(0).toByteArray(), big.left(2048));
    QCOMPARE(spy.at(2).at(0).toByteArray(), big.mid(2048));

    port.ClosePort();
    QVERIFY(pty.write("late"));
    // Keeps the event loop running, so a poll that had survived the close would get its chance to
    // deliver "late".
    QTest::qWait(150);
    QCOMPARE(spy.size(), 3);
}

void TestCommPortDriver::receiverIsNotReEntered()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    int depth = 0;
    int maxDepth = 0;
    QByteArray received;
    connect(&port, &TCommPortDriver::ReceiveData, this, [&](const QByteArray &block) {
        // Depth goes up on entry and down on exit; a nested delivery would push the maximum to 2.
        maxDepth = std::max(maxDepth, ++depth);
        received += block;
        if (block == "first") {
            // A message box from inside the handler: bytes arrive during its event loop.
            QVERIFY(pty.write("second"));
            QEventLoop loop;
            // Leaves the nested loop running for 300 ms, time enough for "second" to arrive while
            // the first call is still active.
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        }
        --depth;
    });
    QVERIFY(pty.write("first"));
    // Nothing is lost by holding back: the second block is delivered after the handler has
    // returned.
    QTRY_COMPARE(received, QByteArray("firstsecond"));
    QCOMPARE(maxDepth, 1);
}

// At 2400 bits per second and 10 bits per byte the line takes 240 bytes a second, or 0.24 per
// millisecond, and just whole bytes count as sent. After 4 ms that is 0.96, so none; after 5 ms it
// is 1.2, so one.
void TestCommPortDriver::drainModel_data()
{
    QTest::addColumn<int>("written");
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<int>("room");

    QTest::newRow("nothing written") << 0 << qint64(0) << 2048;
    QTest::newRow("17 bytes, at once") << 17 << qint64(0) << 2031;
    QTest::newRow("240 bytes, half a second") << 240 << qint64(500) << 1928;
    QTest::newRow("240 bytes, a second") << 240 << qint64(1000) << 2048;
    QTest::newRow("a byte drains in about 4 ms") << 1 << qint64(4) << 2047;
    QTest::newRow("a byte after 5 ms") << 1 << qint64(5) << 2048;
    QTest::newRow("full queue, at once") << 2048 << qint64(0) << 0;
    // 8533 ms make 2047.92 bytes, which leaves one still queued; a millisecond later the figure is
    // 2048.16 and the queue is empty.
    QTest::newRow("full queue, 8533 ms") << 2048 << qint64(8533) << 2047;
    QTest::newRow("full queue, 8534 ms") << 2048 << qint64(8534) << 2048;
    QTest::newRow("full queue, long after") << 2048 << qint64(60000) << 2048;
}

void TestCommPortDriver::drainModel()
{
    QFETCH(int, written);
    QFETCH(qint64, elapsedMs);
    QFETCH(int, room);

    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    qint64 clock = 1000;
    TCommPortDriver port;
    // The clock stands still except for the step below, so the elapsed time is exactly the row's
    // figure however slow the machine is.
    port.setClock([&] { return clock; });
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    QVERIFY(port.SendText(QByteArray(written, 'x')));
    clock += elapsedMs;
    QCOMPARE(int(port.OutputRoom()), room);
    // The room is calculated, not measured: the bytes have already reached the other side while
    // the model still counts some as queued.
    QCOMPARE(pty.readAll().size(), written);
}

void TestCommPortDriver::sendWaitsForRoomAndGivesUpWithoutProgress()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    // A clock that moves with every reading: time passes only while the driver looks at it.
    qint64 clock = 0;
    qint64 step = 1;
    TCommPortDriver port;
    port.setClock([&] { return clock += step; });
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    // More than the queue holds: the send waits until the line has taken the rest.
    QVERIFY(port.SendText(QByteArray(2100, 'a')));
    QCOMPARE(pty.readAll(), QByteArray(2100, 'a'));
    // The queue was refilled as it drained, so after the send it is still nearly full: fewer than
    // 148 bytes of room means that over 1900 count as unsent.
    QVERIFY(port.OutputRoom() < 2048 - 1900);

    // Nobody reads the other side: once its buffers are full the device takes nothing more, and
    // the send gives up after 500 ms without progress, the rest of the text lost.
    step = 100;
    QByteArray text;
    for (int i = 0; i < 1024 * 1024; ++i)
        text += char('a' + i % 26);
    QVERIFY(!port.SendText(text));
    // Giving up is not treated as a hang-up; the port stays open and the send further down must
    // succeed.
    QVERIFY(port.Connected());
    const QByteArray arrived = pty.readAll();
    // More than one queue load got through, so the driver went on sending until the device
    // refused. What arrived is an unbroken beginning of the text, without gaps or repeats.
    QVERIFY(arrived.size() > 2048);
    QVERIFY(arrived.size() < text.size());
    QVERIFY(text.startsWith(arrived));

    QVERIFY(port.SendText("AT\r"));
    // Reading has made room again. The lost rest of the long text must not turn up in front of the
    // new command.
    QCOMPARE(pty.readAll(), QByteArray("AT\r"));
}

void TestCommPortDriver::closedPort()
{
    TCommPortDriver port;
    // -1 marks a port that is closed or was never opened; a failed open reports 2048 instead, as
    // failedOpen() shows.
    QCOMPARE(port.OutputRoom(), qint16(-1));
    QVERIFY(!port.SendText("AT\r"));
    port.ClosePort();
    QCOMPARE(port.OutputRoom(), qint16(-1));
    // Read as an unsigned 16-bit number, the -1 becomes 65535, which a caller comparing unsigned
    // would take for plenty of room.
    QCOMPARE(quint16(port.OutputRoom()), quint16(65535));

    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    QVERIFY(port.SendText(QByteArray(100, 'x')));
    QCOMPARE(pty.readAll(), QByteArray(100, 'x'));
    port.ClosePort();
    QCOMPARE(port.OutputRoom(), qint16(-1));
    QVERIFY(!port.SendText("AT\r"));
    QCOMPARE(pty.readAll(), QByteArray());
}

// Three names that exist in the directory but lead to no terminal: a link to nothing, a file that
// can be opened but has no line settings, and a directory that cannot be opened for writing.
void TestCommPortDriver::failedOpen_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("dangling link") << "link";
    QTest::newRow("regular file") << "file";
    QTest::newRow("directory") << "dir";
}

void TestCommPortDriver::failedOpen()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    // Because COM3 exists here, the driver uses this entry and leaves the machine's own /dev/ttyS2
    // alone.
    const QString com = dir.filePath(QStringLiteral("COM3"));
    if (kind == u"link") {
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), com));
    } else if (kind == u"file") {
        QFile f(com);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("COM3")));
    }

    TCommPortDriver port;
    port.setDeviceDirectory(dir.path());
    QSignalSpy spy(&port, &TCommPortDriver::ReceiveData);
    QVERIFY(!port.OpenPort(3));
    QVERIFY(!port.Connected());
    // After a failed open the queue counts as empty, not as closed. The refused send below must
    // not use up room either.
    QCOMPARE(port.OutputRoom(), qint16(2048));
    QVERIFY(!port.SendText("AT\r"));
    QCOMPARE(port.OutputRoom(), qint16(2048));
    if (kind == u"file")
        QCOMPARE(QFileInfo(com).size(), 0);
    // Runs the event loop to show that a failed open leaves no poll behind that could signal data.
    QTest::qWait(120);
    QCOMPARE(spy.size(), 0);
    // Closing is needed even after a failed open to get back to the closed state with its -1.
    port.ClosePort();
    QCOMPARE(port.OutputRoom(), qint16(-1));
}

void TestCommPortDriver::otherSideClosesWhileSendWaits()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    pty.closeSlave();
    // Time stands still: the send can only end by noticing the hang-up.
    TCommPortDriver port;
    port.setClock([] { return qint64(0); });
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    // SendText() blocks this thread, so the master has to be closed from another one.
    std::thread adapter([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pty.closeMaster();
    });
    // 3000 bytes exceed the 2048 of the queue, and with the clock at rest no room comes free, so
    // the send is surely waiting when the hang-up comes.
    const bool sent = port.SendText(QByteArray(3000, 'x'));
    // Joined before the checks: a failing QVERIFY returns at once, and destroying a thread that is
    // still joinable ends the program.
    adapter.join();
    QVERIFY(!sent);
    QVERIFY(!port.Connected());
    QCOMPARE(port.OutputRoom(), qint16(2048));
    QVERIFY(!port.SendText("AT\r"));
}

void TestCommPortDriver::otherSideClosesWhileIdle()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    pty.closeSlave();
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    QSignalSpy spy(&port, &TCommPortDriver::ReceiveData);
    pty.closeMaster();
    // No send is involved here; the driver finds the hang-up by polling, which needs the event
    // loop that this macro runs.
    QTRY_VERIFY(!port.Connected());
    QCOMPARE(port.OutputRoom(), qint16(2048));
    QVERIFY(!port.SendText("AT\r"));
    // The hang-up itself is not passed on as received data, not even as an empty block.
    QCOMPARE(spy.size(), 0);
}

void TestCommPortDriver::closeDiscardsUnsentOutput()
{
    // A pseudo-terminal sends at once, so it cannot show close() waiting for a slow line. But
    // once the adapter's side stops reading, what is written stays queued in the terminal; the
    // filler below fills the adapter side's read buffer, so the driver's lines stay in the queue
    // behind it, where a close that discards them must leave nothing of them to read.
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    const QByteArray filler(8192, 'f');
    const auto fillAndClose = [&](TCommPortDriver &port, bool destroy) {
        // Raw mode lets the filler through unprocessed. It is set again on each call and before
        // the driver opens the port.
        termios raw{};
        ::tcgetattr(pty.slaveFd(), &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(pty.slaveFd(), TCSANOW, &raw);
        qsizetype done = 0;
        // A write may take part of the filler, so the loop continues from where the last one
        // stopped.
        while (done < filler.size()) {
            const ssize_t n = ::write(pty.slaveFd(), filler.constData() + done,
                                      std::size_t(filler.size() - done));
            QVERIFY(n > 0);
            done += n;
        }
        port.setDeviceDirectory(pty.path());
        QVERIFY(port.OpenPort(2));
        QVERIFY(port.SendText("ATNSOtto,0301234\r"));
        if (destroy)
            delete &port;
        else
            port.ClosePort();
        const QByteArray arrived = pty.readAll();
        // Something of the filler must be missing, which proves that the queue was discarded, and
        // what did arrive must be nothing but f, so no part of the driver's line got out.
        QVERIFY2(arrived.size() < filler.size() && arrived.count('f') == arrived.size(),
                 arrived.right(40).constData());
    };

    TCommPortDriver port;
    fillAndClose(port, false);
    // The same when the object goes away with the port open.
    fillAndClose(*new TCommPortDriver, true);
}

void TestCommPortDriver::heldPort_data()
{
    QTest::addColumn<QString>("holder");
    // A flock belongs to the opened file and not to the process, so two objects within one program
    // can exclude each other too.
    QTest::newRow("second driver object") << "driver";
    QTest::newRow("other process with flock") << "process";
}

void TestCommPortDriver::heldPort()
{
    QFETCH(QString, holder);
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    std::unique_ptr<TCommPortDriver> first;
    std::unique_ptr<LockingProcess> other;
    if (holder == u"driver") {
        first = std::make_unique<TCommPortDriver>();
        first->setDeviceDirectory(pty.path());
        QVERIFY(first->OpenPort(2));
        QCOMPARE(first->openResult(), TCommPortDriver::OpenResult::Opened);
    } else {
        other = std::make_unique<LockingProcess>(pty.slavePath());
        QVERIFY(other->isLocked());
    }
    // The holder's settings must survive the attempt: a second opener must not touch the line.
    termios before{};
    QCOMPARE(::tcgetattr(pty.slaveFd(), &before), 0);
    // 15 bytes with the line feed. In line mode FIONREAD counts finished lines only, so without
    // the line feed the wait below could see 0.
    QVERIFY(pty.write("for the holder\n"));
    // The line discipline takes the bytes over from the master side a moment later; no event is
    // handled meanwhile, so a holding driver does not read them.
    const auto waiting = [&] {
        // A failing request gives -1, which matches no expected count.
        int bytes = -1;
        return ::ioctl(pty.slaveFd(), FIONREAD, &bytes) == 0 ? bytes : -1;
    };
    // Waits at most 400 times 5 ms, two seconds, and goes on as soon as the bytes are there.
    for (int i = 0; i < 400 && waiting() != 15; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QCOMPARE(waiting(), 15);

    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QSignalSpy spy(&port, &TCommPortDriver::ReceiveData);
    QVERIFY(!port.OpenPort(2));
    QCOMPARE(port.openResult(), TCommPortDriver::OpenResult::Held);
    // A successful open discards waiting input, as lineSettings() shows; a refused one must leave
    // the holder's bytes where they are.
    QCOMPARE(waiting(), 15);
    QVERIFY(!port.Connected());
    QCOMPARE(port.OutputRoom(), qint16(2048));
    QVERIFY(!port.SendText("AT\r"));
    // Three poll intervals with the event loop running. A holding driver may read its bytes now,
    // but the spy listens to the refused port alone.
    QTest::qWait(3 * TCommPortDriver::kPollIntervalMs);
    QCOMPARE(spy.size(), 0);
    termios after{};
    QCOMPARE(::tcgetattr(pty.slaveFd(), &after), 0);
    QCOMPARE(::cfgetospeed(&after), ::cfgetospeed(&before));
    QCOMPARE(after.c_lflag, before.c_lflag);
    if (first) {
        // The holder's connection must still work after the attempt, not just keep its settings.
        QVERIFY(first->SendText("ATNG\r"));
        QCOMPARE(pty.readAll(), QByteArray("ATNG\r"));
        first->ClosePort();
    } else {
        other->release();
    }

    // Once the holder has let go, the port opens as usual.
    QVERIFY(port.OpenPort(2));
    QCOMPARE(port.openResult(), TCommPortDriver::OpenResult::Opened);
    port.ClosePort();
    QCOMPARE(port.openResult(), TCommPortDriver::OpenResult::NotTried);
}

void TestCommPortDriver::exclusiveModeOnlyWhileOpen()
{
    // Exclusive mode keeps out other programs that do not take the flock (root excepted); it
    // belongs to the terminal, so it must be lifted again when the port is closed.
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    // The test's descriptor was opened before exclusive mode was set and stays usable. A failing
    // request yields -1 and so fails both comparisons.
    const auto exclusive = [&] {
        int on = -1;
        return ::ioctl(pty.slaveFd(), TIOCGEXCL, &on) == 0 ? on : -1;
    };
    QCOMPARE(exclusive(), 0);
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    QCOMPARE(exclusive(), 1);
    port.ClosePort();
    QCOMPARE(exclusive(), 0);

    TCommPortDriver missing;
    missing.setDeviceDirectory(pty.path());
    QVERIFY(!missing.OpenPort(5));
    // An open that fails for another reason is told apart from Held, so a caller can distinguish
    // an unusable port from one in use.
    QCOMPARE(missing.openResult(), TCommPortDriver::OpenResult::Failed);
}

QTEST_GUILESS_MAIN(TestCommPortDriver)
#include "tst_commportdriver.moc"
