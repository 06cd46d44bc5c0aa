/*
 * Checks how UploadPacer feeds an upload into the port's output queue without overfilling it, and
 * how it shows the queue draining. The pacer reads the free room and sends through a Port, and
 * sets gauge, cursor and timer through a Display; both are sets of callbacks, so most tests
 * replace them with ScriptedPort and RecordedDisplay. An upload sends its opening lines, waits for
 * room before each record, then sets the gauge's minimum and starts the timer. From then on tick()
 * reads the room and ends the display once the queue is empty. The last test runs the same path
 * over a real port on a pseudo-terminal with a timer of its own.
 */
#include "link/ComDrv32.h"
#include "link/UploadPacer.h"
#include "tests/support/PtyPeer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

using Kind = AdapterProtocol::Kind;
using Rows = QList<QPair<QString, QString>>;
Q_DECLARE_METATYPE(AdapterProtocol::Kind)

namespace {

// The output queue as a script of readings: where the real queue cannot be made to read a
// chosen number at a chosen moment. Every reading and every send goes to one log.
struct ScriptedPort
{
    // Must hold at least one reading. The last one is repeated when the script runs out, so a
    // single value stands for a room that never changes.
    QList<qint16> rooms;
    // Goes on counting past the end of rooms, so it tells how many readings were really asked for.
    qsizetype next = 0;
    QStringList log;

    // The callbacks capture this: the script must outlive the pacer, and readings added to rooms
    // later are still seen.
    UploadPacer::Port port()
    {
        return {[this] {
                    const qint16 room = rooms.at(std::min(next, rooms.size() - 1));
                    ++next;
                    // The room is logged unsigned, as the pacer is to take it: -1 appears as
                    // 65535.
                    log += QStringLiteral("room %1").arg(quint16(room));
                    return room;
                },
                [this](QByteArrayView text) {
                    log += QStringLiteral("send ") + QString::fromLatin1(text.toByteArray());
                    return true;
                }};
    }
};

UploadPacer::NextRow rowsOf(const Rows &rows)
{
    // Works on its own copy of the rows and remembers its place, so it can be run through once. At
    // the end it returns false and leaves key and value as they were.
    return [rows, at = qsizetype(0)](QString &key, QString &value) mutable {
        if (at >= rows.size())
            return false;
        key = rows.at(at).first;
        value = rows.at(at).second;
        ++at;
        return true;
    };
}

QByteArray unconverted(const QString &text, qsizetype limit)
{
    // Latin-1 uses one byte per character, so a limit in characters is also the limit in bytes.
    return text.left(limit).toLatin1();
}

// What a window would show, as the pacer last set it; the cursor changes are kept in order.
struct RecordedDisplay
{
    // -1 means never set; the callbacks pass a quint16, which cannot be mistaken for it.
    int minValue = -1;
    int value = -1;
    bool gaugeVisible = false;
    // Begins with an entry so that cursorState() has something to return before the pacer has set
    // a cursor.
    QStringList cursor{"default"};
    bool timerActive = false;
    QTimer *timer = nullptr; // a real progress timer to drive, where the test has one

    UploadPacer::Display display()
    {
        // The callbacks are matched by position, and the first two have the same type: minimum
        // first, then value. Swapping them would still compile.
        return {[this](quint16 room) { minValue = room; }, [this](quint16 room) { value = room; },
                [this](bool visible) { gaugeVisible = visible; },
                [this](bool busy) { cursor += busy ? "hourglass" : "default"; },
                [this](bool active) {
                    timerActive = active;
                    // QTimer::start on a running timer begins its interval anew, so a repeated
                    // request to be active leaves a running timer alone.
                    if (timer && !active)
                        timer->stop();
                    else if (timer && !timer->isActive())
                        timer->start();
                }};
    }
    QString cursorState() const { return cursor.last(); }
};

} // namespace

class TestUploadPacer : public QObject
{
    Q_OBJECT
private slots:
    void upload_data();
    void upload();
    void ticks_data();
    void ticks();
    void stackedUploadsEndWithDefaultCursor();
    void queueWatched_data();
    void queueWatched();
    void realPortDrains();
};

void TestUploadPacer::upload_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QList<qint16>>("rooms");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("gaugeMin");

    // The opening lines go out without a look at the room. The last reading, taken after the last
    // line, becomes the gauge's minimum.
    QTest::newRow("names fit the queue")
        << Kind::NameList << Rows{{"Otto", "0301234"}} << QList<qint16>{2048, 2031}
        << QStringList{"send AT\r", "send ATNC\r", "room 2048", "send ATNSOtto,0301234\r",
                       "room 2031"}
        << 2031;
    // Readings 10, 20 and 43 hold the first record back and 44 lets it go, so exactly 44 is
    // enough. 100 passes the second at once, and 1900 is the gauge's minimum.
    QTest::newRow("names wait for 44 bytes before each record line")
        << Kind::NameList << Rows{{"A", "1"}, {"B", "2"}}
        << QList<qint16>{10, 20, 43, 44, 100, 1900}
        << QStringList{"send AT\r", "send ATNC\r",    "room 10",  "room 20",        "room 43",
                       "room 44",   "send ATNSA,1\r", "room 100", "send ATNSB,2\r", "room 1900"}
        << 1900;
    QTest::newRow("empty name list")
        << Kind::NameList << Rows{} << QList<qint16>{2044}
        << QStringList{"send AT\r", "send ATNC\r", "room 2044"} << 2044;
    // ATR follows the record with no reading in between; 2000 is read only afterwards, for the
    // gauge.
    QTest::newRow("configuration, closing line unpaced")
        << Kind::Configuration << Rows{{"K", "V"}} << QList<qint16>{0, 50, 2000}
        << QStringList{"send AT\r",      "room 0",     "room 50",
                       "send ATPSK,V\r", "send ATR\r", "room 2000"}
        << 2000;
    QTest::newRow("empty configuration")
        << Kind::Configuration << Rows{} << QList<qint16>{2040}
        << QStringList{"send AT\r", "send ATR\r", "room 2040"} << 2040;
    // As a signed number -1 is below 44 and the upload would wait for ever; read as 65535 it
    // passes.
    QTest::newRow("closed port reads 65535 and passes")
        << Kind::NameList << Rows{{"A", "1"}} << QList<qint16>{-1}
        << QStringList{"send AT\r", "send ATNC\r", "room 65535", "send ATNSA,1\r", "room 65535"}
        << 65535;
}

void TestUploadPacer::upload()
{
    QFETCH(Kind, kind);
    QFETCH(Rows, rows);
    QFETCH(QList<qint16>, rooms);
    QFETCH(QStringList, log);
    QFETCH(int, gaugeMin);

    RecordedDisplay shown;
    ScriptedPort script;
    script.rooms = rooms;
    UploadPacer pacer(script.port(), shown.display());
    QCOMPARE(UploadPacer::kQueueSize, 2048);
    QCOMPARE(UploadPacer::kTickIntervalMs, 100);

    pacer.upload(kind, rowsOf(rows), unconverted);
    QCOMPARE(script.log, log);
    QCOMPARE(shown.minValue, gaugeMin);
    // The upload sets only the minimum; the value stays untouched until the first tick.
    QCOMPARE(shown.value, -1);
    QVERIFY(shown.timerActive);
    QVERIFY2(!shown.gaugeVisible, "the first tick shows the gauge, not the upload");
    QCOMPARE(shown.cursor, (QStringList{"default", "hourglass"}));
}

void TestUploadPacer::ticks_data()
{
    // Each tick reads the room three times: gauge value, whether the timer goes on, whether the
    // gauge shows. Readings, then per tick: value, timer, shown, cursor.
    QTest::addColumn<QList<qint16>>("rooms");
    QTest::addColumn<QStringList>("states");

    // A room of 2048, the whole queue, means nothing is left to send: timer off, gauge hidden,
    // cursor back to default.
    QTest::newRow("fills, then empty queue ends the display")
        << QList<qint16>{1200, 1200, 1200, 1800, 1800, 1800, 2048, 2048, 2048}
        << QStringList{"1200 on shown hourglass", "1800 on shown hourglass",
                       "2048 off hidden default"};
    QTest::newRow("empty on the first tick: never shown")
        << QList<qint16>{2048, 2048, 2048} << QStringList{"2048 off hidden default"};
    // The timer was judged at 1500 and stays on, while the third reading already finds the queue
    // empty and hides the gauge.
    QTest::newRow("queue empties between the readings")
        << QList<qint16>{1500, 1500, 2048} << QStringList{"1500 on hidden default"};
    // The reverse case: the second reading stops the timer, the third shows the gauge, and with
    // the timer off no further tick would come to hide it.
    QTest::newRow("timer stops, gauge still shown")
        << QList<qint16>{1900, 2048, 1950} << QStringList{"1900 off shown hourglass"};
    // 65535 differs from 2048, so a closed port never counts as drained and the timer is not
    // stopped.
    QTest::newRow("closed port keeps ticking unseen")
        << QList<qint16>{-1, -1, -1, -1, -1, -1}
        << QStringList{"65535 on shown hourglass", "65535 on shown hourglass"};
}

void TestUploadPacer::ticks()
{
    QFETCH(QList<qint16>, rooms);
    QFETCH(QStringList, states);

    RecordedDisplay shown;
    ScriptedPort script;
    // One reading for beginUpload() and startProgress() together. The row's readings are added
    // after it, so the first tick starts with the row's first value.
    script.rooms = {1000};
    UploadPacer pacer(script.port(), shown.display());
    pacer.beginUpload();
    pacer.startProgress();
    QCOMPARE(shown.minValue, 1000);

    script.rooms += rooms;
    QStringList seen;
    for (qsizetype i = 0; i < states.size(); ++i) {
        pacer.tick();
        seen += QStringLiteral("%1 %2 %3 %4")
                    .arg(shown.value)
                    .arg(shown.timerActive ? "on" : "off")
                    .arg(shown.gaugeVisible ? "shown" : "hidden")
                    .arg(shown.cursorState());
    }
    QCOMPARE(seen, states);
    // One reading for the start plus three per tick, 10 in the first row. The repeated last value
    // would otherwise hide a reading too many.
    QCOMPARE(script.next, rooms.size() + 1);
}

void TestUploadPacer::stackedUploadsEndWithDefaultCursor()
{
    // The second upload starts while the first drains: the hourglass is set twice, and one
    // request for the default cursor has to undo both (the window removes every override).
    RecordedDisplay shown;
    ScriptedPort script;
    // An empty list needs no room for records, so each upload reads just once, for its minimum:
    // 1000, then 900. The tick gets 2048 for all its readings.
    script.rooms = {1000, 900, 2048};
    UploadPacer pacer(script.port(), shown.display());
    pacer.upload(Kind::NameList, rowsOf({}), unconverted);
    pacer.upload(Kind::NameList, rowsOf({}), unconverted);
    QCOMPARE(shown.minValue, 900);
    QVERIFY(shown.timerActive);
    pacer.tick();
    QCOMPARE(shown.cursor, (QStringList{"default", "hourglass", "hourglass", "default"}));
    QVERIFY(!shown.timerActive);
}

void TestUploadPacer::queueWatched_data()
{
    // A run without a gauge: readings of the room, which sends the port refuses (counted from 1),
    // after how many stop checks a stop is asked for (0: never), whether a refusal ends it.
    QTest::addColumn<QList<qint16>>("rooms");
    QTest::addColumn<int>("refuseSend");
    QTest::addColumn<int>("stopAfterChecks");
    QTest::addColumn<bool>("endOnRefusal");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("queued");
    QTest::addColumn<QList<qint64>>("progress");

    // The lines have 3, 8, 8 and 4 bytes: progress comes after each record with 3 + 8 = 11 and 19,
    // and the closing line appears only in the total of 23.
    QTest::newRow("all queued, progress after each record")
        << QList<qint16>{2048} << 0 << 0 << true
        << QStringList{"send AT\r", "send ATPSA,1\r", "send ATPSB,2\r", "send ATR\r"}
        << int(UploadPacer::Queued::All) << qint64(23) << QList<qint64>{11, 19};
    // A room of 10 never reaches 44, so only the stop can end the wait. Progress is reported while
    // waiting too, with the 3 bytes of AT unchanged.
    QTest::newRow("stop while waiting for room")
        << QList<qint16>{10} << 0 << 4 << true << QStringList{"send AT\r"}
        << int(UploadPacer::Queued::Stopped) << qint64(3) << QList<qint64>{3, 3};
    // The stop is asked about before anything is sent, so the port stays untouched and 0 bytes are
    // queued.
    QTest::newRow("stop before the first line")
        << QList<qint16>{2048} << 0 << 1 << true << QStringList{}
        << int(UploadPacer::Queued::Stopped) << qint64(0) << QList<qint64>{};
    // Refused bytes are not counted, and after the refusal neither the second record nor the
    // closing ATR goes out.
    QTest::newRow("a refused record ends the command line's upload")
        << QList<qint16>{2048} << 2 << 0 << true << QStringList{"send AT\r", "refused ATPSA,1\r"}
        << int(UploadPacer::Queued::Refused) << qint64(3) << QList<qint64>{};
    // The lost record adds nothing, but progress still follows it: 3, then 3 + 8 = 11, and 15 with
    // the closing line. The result is All even so, so it does not tell that a record was lost.
    QTest::newRow("a refused record is lost in the window's upload")
        << QList<qint16>{2048} << 2 << 0 << false
        << QStringList{"send AT\r", "refused ATPSA,1\r", "send ATPSB,2\r", "send ATR\r"}
        << int(UploadPacer::Queued::All) << qint64(15) << QList<qint64>{3, 11};
}

void TestUploadPacer::queueWatched()
{
    QFETCH(QList<qint16>, rooms);
    QFETCH(int, refuseSend);
    QFETCH(int, stopAfterChecks);
    QFETCH(bool, endOnRefusal);
    QFETCH(QStringList, log);
    QFETCH(int, result);
    QFETCH(qint64, queued);
    QFETCH(QList<qint64>, progress);

    QStringList sent;
    int sends = 0;
    UploadPacer::Port port{[&] { return rooms.first(); },
                           [&](QByteArrayView text) {
                               // sends is raised before it is compared and so starts at 1; a
                               // refuseSend of 0 never matches.
                               const bool taken = ++sends != refuseSend;
                               sent +=
                                   (taken ? QStringLiteral("send ") : QStringLiteral("refused ")) +
                                   QString::fromLatin1(text.toByteArray());
                               return taken;
                           }};
    RecordedDisplay shown;
    UploadPacer pacer(port, shown.display());
    int checks = 0;
    QList<qint64> reported;
    UploadPacer::Watch watch;
    watch.stop = [&] {
        // With stopAfterChecks at 0 the first test fails and the watch never asks for a stop.
        return stopAfterChecks > 0 && ++checks >= stopAfterChecks;
    };
    watch.progress = [&](qint64 bytes) {
        reported += bytes;
    };
    watch.endOnRefusal = endOnRefusal;
    // Not a possible result, so a run that returns without setting the count is noticed, even
    // where 0 is expected.
    qint64 taken = -1;
    const QList<QByteArray> records{"ATPSA,1\r", "ATPSB,2\r"};
    QCOMPARE(int(pacer.queue(Kind::Configuration, records, watch, &taken)), result);
    QCOMPARE(sent, log);
    QCOMPARE(taken, queued);
    QCOMPARE(reported, progress);
    // Queueing alone leaves cursor, gauge and timer to the caller.
    QCOMPARE(shown.cursor, QStringList{"default"});
    QVERIFY(!shown.timerActive);
}

void TestUploadPacer::realPortDrains()
{
    PtyPeer pty(PtyPeer::Mode::AsOpened);
    QVERIFY(pty.isOpen());
    // The line runs ten times faster than 2400 baud, so the test takes a second, not sixteen.
    QElapsedTimer elapsed;
    // Started before the port gets its clock, because elapsed() of a timer that was never started
    // is undefined.
    elapsed.start();
    TCommPortDriver port;
    port.setClock([&] { return elapsed.elapsed() * 10; });
    port.setDeviceDirectory(pty.path());
    QVERIFY(port.OpenPort(2));

    // The progress timer a window would own, ticking the pacer.
    QTimer progressTimer;
    // Only the interval is set here. The pacer starts and stops the timer through the display,
    // which is why shown.timer is set before the first upload.
    progressTimer.setInterval(UploadPacer::kTickIntervalMs);
    RecordedDisplay shown;
    shown.timer = &progressTimer;
    UploadPacer pacer(&port, shown.display());
    QObject::connect(&progressTimer, &QTimer::timeout, [&] { pacer.tick(); });

    Rows rows;
    QByteArray expected = "AT\rATNC\r";
    for (int i = 0; i < 300; ++i) {
        rows += {QStringLiteral("Name%1").arg(i, 3, 10, QChar(u'0')), QStringLiteral("0301234")};
        expected += "ATNSName" + QByteArray::number(i).rightJustified(3, '0') + ",0301234\r";
    }
    // Each record line has 20 bytes, so 300 of them and the opening lines make 6008, enough to
    // fill the queue more than once and force the pacer to wait.
    QVERIFY(expected.size() > 2 * 2048);
    pacer.upload(Kind::NameList, rowsOf(rows), unconverted);
    // Returns once the last line is queued: what is still to go fits into the queue.
    QVERIFY(shown.minValue < 2048);
    QCOMPARE(shown.cursorState(), QStringLiteral("hourglass"));
    // All bytes are already at the other end while the room still counts some as unsent: the queue
    // drains by the port's clock, not by what the pseudo-terminal has taken.
    QCOMPARE(pty.readAll(), expected);

    // Needs the event loop, which the macro runs: the gauge appears with the timer's first tick.
    QTRY_VERIFY(shown.gaugeVisible);
    QCOMPARE(shown.cursorState(), QStringLiteral("hourglass"));
    QTRY_VERIFY_WITH_TIMEOUT(!shown.gaugeVisible, 10000);
    QCOMPARE(shown.value, 2048);
    QVERIFY(!progressTimer.isActive());
    QCOMPARE(shown.cursorState(), QStringLiteral("default"));

    // The window closes while the queue drains: the closed port reads 65535 and the timer ticks
    // on unseen until the port is open again and a tick finds the queue empty.
    pacer.upload(Kind::NameList, rowsOf(rows.mid(0, 50)), unconverted);
    port.ClosePort();
    pacer.tick();
    pacer.tick();
    QVERIFY(progressTimer.isActive());
    QCOMPARE(shown.value, 65535);
    QVERIFY(port.OpenPort(2));
    // No tick is called by hand here: the timer that ran on through the closed port must find the
    // empty queue and stop itself.
    QTRY_VERIFY(!progressTimer.isActive());
    QVERIFY(!shown.gaugeVisible);
    QCOMPARE(shown.cursorState(), QStringLiteral("default"));
}

QTEST_GUILESS_MAIN(TestUploadPacer)
#include "tst_uploadpacer.moc"
