/*
 * Runs DownloadSession against a TCommPortDriver whose device is a pseudo-terminal, so request and
 * reply pass through a real port. The session sends through a lambda on SendText and gets its
 * bytes from the port's ReceiveData signal. The tests open the port, connect that signal and
 * attach a spy to finished before start(), so that no byte and no signal is missed. They cover the
 * ways a session ends: the quiet time runs out, it is cancelled, its entry handler throws, or
 * start() fails because nothing could be sent.
 */
#include "link/ComDrv32.h"
#include "link/DownloadSession.h"
#include "tests/support/PtyPeer.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

using Kind = AdapterProtocol::Kind;
using Entries = QList<DownloadSession::Entry>;
// Lets Kind travel through the test table, where addColumn and QFETCH carry values by their meta
// type.
Q_DECLARE_METATYPE(AdapterProtocol::Kind)

namespace {

QString latin1(const QByteArray &text)
{
    return QString::fromLatin1(text);
}

} // namespace

// A download run to its end over a real pseudo-terminal: the test plays the adapter on the
// master side, with pauses between the blocks it sends.
class TestDownloadSession : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test takes a slot ending in _data as the table for the slot of the same name and runs
    // that slot once per row, so the two names must change together.
    void readsTheList_data();
    void readsTheList();
    void silenceEndsWithNothingReceived();
    void withoutQuietEndRunsUntilCancelled();
    void closedPortSendsNothing();
    void failedStoreEndsTheSession();
};

void TestDownloadSession::readsTheList_data()
{
    // QFETCH finds a column by the name given here and checks its type, so both must match the
    // variables in readsTheList().
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QList<QByteArray>>("blocks"); // sent one after another, 150 ms apart
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<Entries>("expected");

    QTest::newRow("names in one block")
        << Kind::NameList << QList<QByteArray>{"OK\r\nATNSAnna;01\r\nATNSBernd;02\r\nOK\r\n"}
        << QByteArray("AT\rATNG\r") << Entries{{"Anna", "01"}, {"Bernd", "02"}};
    // Pauses shorter than the quiet time do not end the list; a line split over them is one.
    QTest::newRow("names with pauses, a line split")
        << Kind::NameList << QList<QByteArray>{"ATNSAn", "na;01\r\nATNS", "Bernd;02\r\n"}
        << QByteArray("AT\rATNG\r") << Entries{{"Anna", "01"}, {"Bernd", "02"}};
    // The kind decides which lines become entries: ATNSAnna;01 arrives but is not a setting. The
    // two blanks after ZIEL_1; are the value and must not be trimmed away.
    QTest::newRow("settings, names ignored")
        << Kind::Configuration
        << QList<QByteArray>{"ATNSAnna;01\r\nATPSSPRACH;0\r\n", "ATPSZIEL_1;  \r\n"}
        << QByteArray("AT\rATPG\r") << Entries{{"SPRACH", "0"}, {"ZIEL_1", "  "}};
    // OK lines are no entries, yet their bytes count as received; this row ends with 8 bytes and
    // an empty list.
    QTest::newRow("only OK: an empty list")
        << Kind::NameList << QList<QByteArray>{"OK\r\n", "OK\r\n"} << QByteArray("AT\rATNG\r")
        << Entries{};
}

void TestDownloadSession::readsTheList()
{
    QFETCH(Kind, kind);
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(QByteArray, request);
    QFETCH(Entries, expected);

    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    // Declared before the session because the session's send lambda holds a reference to it, and
    // locals are destroyed in reverse order.
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    DownloadSession session(kind, latin1,
                            [&port](QByteArrayView line) { return port.SendText(line); });
    // Four times the 150 ms pause between blocks, so each block arrives well before the list is
    // taken as ended. Bringing the two closer makes the test depend on the machine's load.
    session.setQuietMs(600);
    connect(&port, &TCommPortDriver::ReceiveData, &session, &DownloadSession::receive);
    QSignalSpy finished(&session, &DownloadSession::finished);

    QVERIFY(session.start());
    QByteArray got;
    // The macro evaluates its expression again on every poll, so the += gathers a request that
    // arrives in pieces.
    QTRY_COMPARE(got += pty.readAll(), request);
    qint64 sent = 0;
    for (const QByteArray &block : blocks) {
        QVERIFY(pty.write(block));
        sent += block.size();
        QTest::qWait(150);
        // Also guards the wait below: QSignalSpy::wait only sees a signal emitted while it waits,
        // so finished must not have come yet.
        QVERIFY(session.isRunning());
    }
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(session.entries(), expected);
    // Counts raw bytes, OK lines and line ends included: the first row sends 4 + 13 + 14 + 4 = 35
    // bytes for two entries.
    QCOMPARE(session.receivedBytes(), sent);
    QVERIFY(session.error().isEmpty());
    // Bytes after the end belong to nobody.
    QVERIFY(pty.write("ATNSLate;9\r\n"));
    // Runs the event loop long enough for the late block to come through the port; without it the
    // comparison would pass before anything was delivered.
    QTest::qWait(200);
    QCOMPARE(session.entries(), expected);
}

// The quiet time counts from start(), not from the first byte, so an adapter that never answers
// still leads to finished.
void TestDownloadSession::silenceEndsWithNothingReceived()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    DownloadSession session(Kind::NameList, latin1,
                            [&port](QByteArrayView line) { return port.SendText(line); });
    session.setQuietMs(300);
    connect(&port, &TCommPortDriver::ReceiveData, &session, &DownloadSession::receive);
    QSignalSpy finished(&session, &DownloadSession::finished);
    QVERIFY(session.start());
    QVERIFY(finished.wait(5000));
    QCOMPARE(session.receivedBytes(), 0);
    QVERIFY(session.entries().isEmpty());
    QVERIFY(!session.isRunning());
}

void TestDownloadSession::withoutQuietEndRunsUntilCancelled()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    DownloadSession session(Kind::NameList, latin1,
                            [&port](QByteArrayView line) { return port.SendText(line); });
    session.setQuietMs(DownloadSession::kNoQuietEnd);
    QStringList stored;
    // With a handler set, each entry goes there as its line is completed and entries() stays
    // empty, as the last check shows.
    session.setEntryHandler([&stored](const QString &key, const QString &) {
        stored.append(key);
        return true;
    });
    connect(&port, &TCommPortDriver::ReceiveData, &session, &DownloadSession::receive);
    QSignalSpy finished(&session, &DownloadSession::finished);
    QVERIFY(session.start());
    QVERIFY(pty.write("ATNSAnna;01\r\n"));
    QTRY_COMPARE(stored, QStringList{"Anna"});
    // Silent far longer than any quiet time the tests use: still running, still storing.
    QTest::qWait(1000);
    QVERIFY(session.isRunning());
    QVERIFY(pty.write("ATNSBernd;02\r\n"));
    QTRY_COMPARE(stored, (QStringList{"Anna", "Bernd"}));
    // Cancelling stops the session without emitting finished, so whoever cancels must not wait for
    // that signal.
    session.cancel();
    QVERIFY(!session.isRunning());
    QCOMPARE(finished.size(), 0);
    QVERIFY(session.entries().isEmpty());
}

// The port was never opened, so the request cannot be sent: start() returns false, the session
// does not count as running, and no finished follows.
void TestDownloadSession::closedPortSendsNothing()
{
    TCommPortDriver port;
    DownloadSession session(Kind::NameList, latin1,
                            [&port](QByteArrayView line) { return port.SendText(line); });
    QSignalSpy finished(&session, &DownloadSession::finished);
    QVERIFY(!session.start());
    QVERIFY(!session.isRunning());
    // A signal emitted late, from a timer or a queued call, would only show up once the event loop
    // has run.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 0);
}

void TestDownloadSession::failedStoreEndsTheSession()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    TCommPortDriver port;
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));
    DownloadSession session(Kind::NameList, latin1,
                            [&port](QByteArrayView line) { return port.SendText(line); });
    // Longer than the 1000 ms allowed for finished below, so an end brought about by the quiet
    // time would fail the test.
    session.setQuietMs(2000);
    QStringList stored;
    session.setEntryHandler([&stored](const QString &key, const QString &) {
        // The first entry is stored and the second throws. The session catches the exception,
        // keeps its text for error() and ends, although both lines came in one write.
        if (stored.size() == 1)
            throw std::runtime_error("Die Platte ist voll.");
        stored.append(key);
        return true;
    });
    connect(&port, &TCommPortDriver::ReceiveData, &session, &DownloadSession::receive);
    QSignalSpy finished(&session, &DownloadSession::finished);
    QVERIFY(session.start());
    QVERIFY(pty.write("ATNSAnna;01\r\nATNSBernd;02\r\n"));
    // Ends at once, not after the quiet time.
    QVERIFY(finished.wait(1000));
    QCOMPARE(session.error(), QStringLiteral("Die Platte ist voll."));
    QCOMPARE(stored, QStringList{"Anna"});
}

// A QCoreApplication is enough: the tests need an event loop for timers and signals, but no
// window.
QTEST_GUILESS_MAIN(TestDownloadSession)
#include "tst_downloadsession.moc"
