/*
 * Feeds blocks of bytes to ReceiveStream and checks the two things it makes of them: protocol
 * entries handed to a handler, and a trace of lines kept in RxTrace. Both come from the same bytes
 * under different rules, for example for backspaces and over-long lines, so the tables state them
 * side by side. The helper feed() runs a list of blocks through a fresh stream and returns an
 * Outcome, which lets one input be compared across many ways of splitting it. Further tests cover
 * handlers that refuse, throw or run an event loop, and the start and end of a download. The last
 * ones hold RxTrace to its line and byte limits, one of them against a plain list.
 */
#include "link/ReceiveStream.h"

#include <QEventLoop>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <stdexcept>

namespace {

QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// A window's side of the stream: stores entries as "key|value", refuses keys holding ",".
struct Sink
{
    QStringList entries;
    // Each value the count handler was given, in order, so a number that is skipped or reported
    // twice is noticed.
    QList<qint32> counts;
    // Picks how a key with a comma is refused: false returns false from the handler, true throws
    // out of it.
    bool throwOnRefuse = false;

    // The handlers capture this, so the Sink must neither move nor go away while the stream can
    // still receive.
    void attach(ReceiveStream &stream)
    {
        stream.setEntryHandler([this](const QString &key, const QString &value) {
            if (key.contains(u',')) {
                if (throwOnRefuse)
                    throw std::runtime_error("Ungültiger Name");
                return false;
            }
            entries += key + u'|' + value;
            return true;
        });
        stream.setCountHandler([this](qint32 count) { counts += count; });
    }
};

// All that can be seen from outside after a run. The defaulted comparison takes in each member, so
// a field added here is at once part of the split tests too.
struct Outcome
{
    QStringList entries;
    qint32 entryCount = 0;
    QList<QByteArray> trace;
    // The protocol line still waiting for its CR; empty when the input ended with one.
    QByteArray rxLine;

    bool operator==(const Outcome &) const = default;
};

// Builds a new stream for each call, so no unfinished line leaks from one run into the next. With
// downloadActive false the download is never started, and the bytes only reach the trace.
Outcome feed(const QList<QByteArray> &blocks, bool downloadActive = true)
{
    ReceiveStream stream("ATNS", latin1);
    Sink sink;
    sink.attach(stream);
    if (downloadActive)
        stream.startDownload();
    for (const QByteArray &block : blocks)
        stream.receive(block);
    return {sink.entries, stream.entryCount(), stream.trace().lines(), stream.rxLine()};
}

QList<QByteArray> randomSplit(const QByteArray &input, QRandomGenerator &random)
{
    QList<QByteArray> blocks;
    qsizetype at = 0;
    while (at < input.size()) {
        // bounded(n) gives 0 to n - 1, so the size lies between 1 and the smaller of 64 and what
        // is left; with 10 bytes left it is 1 to 10. It is never 0, which is what makes the loop
        // end.
        const qsizetype size = 1 + random.bounded(int(std::min<qsizetype>(input.size() - at, 64)));
        blocks += input.mid(at, size);
        at += size;
    }
    return blocks;
}

} // namespace

class TestReceiveStream : public QObject
{
    Q_OBJECT
private slots:
    void assembly_data();
    void assembly();
    void sameResultForEverySplit();
    void refusedEntryDoesNotStopTheBlock_data();
    void refusedEntryDoesNotStopTheBlock();
    void blockDuringEntryHandlerWaitsItsTurn();
    void downloadStartDropsUnfinishedLine();
    void traceDropsOldestLines();
    void traceAgreesWithAPlainListAtItsBounds_data();
    void traceAgreesWithAPlainListAtItsBounds();
};

void TestReceiveStream::assembly_data()
{
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<bool>("downloadActive");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<qint32>("entryCount");
    QTest::addColumn<QList<QByteArray>>("trace");
    QTest::addColumn<QByteArray>("rxLine");

    using Blocks = QList<QByteArray>;
    // A CR closes the line and opens an empty one, so a trace whose input ends in CR has "" as its
    // last line.
    QTest::newRow("line split over two blocks")
        << Blocks{"ATNSOt", "to;0301234\r"} << true << QStringList{"Otto|0301234"} << 1
        << Blocks{"ATNSOtto;0301234", ""} << QByteArray();
    QTest::newRow("CR LF") << Blocks{"ATNSA;1\r\nATNSB;2\r\n"} << true << QStringList{"A|1", "B|2"}
                           << 2 << Blocks{"ATNSA;1", "ATNSB;2", ""} << QByteArray();
    // Only the CR ends a line and LF is dropped, so both orders of the pair give the same lines.
    QTest::newRow("LF CR") << Blocks{"ATNSA;1\n\rATNSB;2\n\r"} << true << QStringList{"A|1", "B|2"}
                           << 2 << Blocks{"ATNSA;1", "ATNSB;2", ""} << QByteArray();
    // Without a CR the two replies run together: the key is A, and everything after the first
    // semicolon, 1ATNSB;2, is its value.
    QTest::newRow("lone LF ends nothing")
        << Blocks{"ATNSA;1\nATNSB;2\r"} << true << QStringList{"A|1ATNSB;2"} << 1
        << Blocks{"ATNSA;1ATNSB;2", ""} << QByteArray();
    // Each CR closes an empty line and the current line stays open, hence three lines from two
    // CRs.
    QTest::newRow("two CRs") << Blocks{"\r\r"} << true << QStringList{} << 0 << Blocks{"", "", ""}
                             << QByteArray();
    // The trace acts like a screen and removes the x, while the protocol line keeps the x and the
    // backspace as received, so the key is not what the trace shows.
    QTest::newRow("backspace: trace drops, line keeps")
        << Blocks{"ATNSOx\bto;1\r"} << true << QStringList{"Ox\bto|1"} << 1
        << Blocks{"ATNSOto;1", ""} << QByteArray();
    QTest::newRow("backspace on empty trace line")
        << Blocks{"\bA"} << true << QStringList{} << 0 << Blocks{"A"} << QByteArray("\bA");
    // The backspaces come in a later block than the letters, so the trace must be able to shorten
    // a line it has already shown.
    QTest::newRow("backspace empties a carried line")
        << Blocks{"AB", "\b\b"} << true << QStringList{} << 0 << Blocks{""} << QByteArray("AB\b\b");
    QTest::newRow("OK then CR") << Blocks{"OK\r"} << true << QStringList{} << 0 << Blocks{"OK", ""}
                                << QByteArray();
    QTest::newRow("OK, then AB") << Blocks{"OK\r", "AB"} << true << QStringList{} << 0
                                 << Blocks{"OK", "AB"} << QByteArray("AB");
    QTest::newRow("OK, AB, CR") << Blocks{"OK\r", "AB", "\r"} << true << QStringList{} << 0
                                << Blocks{"OK", "AB", ""} << QByteArray();
    QTest::newRow("block ends inside a line") << Blocks{"ATNSOt"} << true << QStringList{} << 0
                                              << Blocks{"ATNSOt"} << QByteArray("ATNSOt");
    QTest::newRow("no download: trace only") << Blocks{"ATNSA;1\r"} << false << QStringList{} << 0
                                             << Blocks{"ATNSA;1", ""} << QByteArray();
    // The count follows the prefix alone, while an entry also needs a semicolon: two lines
    // counted, none handed over.
    QTest::newRow("counted without entry") << Blocks{"ATNS\rATNSOtto\r"} << true << QStringList{}
                                           << 2 << Blocks{"ATNS", "ATNSOtto", ""} << QByteArray();
    // The prefix is matched with its case, and ATPS lines do not belong to a stream set up for
    // ATNS.
    QTest::newRow("ignored lines") << Blocks{"OK\ratnsA;1\rATPSA;1\r"} << true << QStringList{} << 0
                                   << Blocks{"OK", "atnsA;1", "ATPSA;1", ""} << QByteArray();
    // The lengths 10 and 9 are given because a QByteArray made from a plain literal would stop at
    // the NUL. The trace keeps all 9 bytes of the line, but the entry's value ends before the NUL
    // and is just 1.
    QTest::newRow("NUL passes to trace and line")
        << Blocks{QByteArray("ATNSA;1\0x\r", 10)} << true << QStringList{"A|1"} << 1
        << Blocks{QByteArray("ATNSA;1\0x", 9), ""} << QByteArray();
    // The trace breaks a run at 1024 bytes: 1024 + 1024 + 452 = 2500. The protocol line stops
    // growing at 100 bytes and drops the rest.
    QTest::newRow("long run without CR: line kept to 100 bytes, trace wraps")
        << Blocks{QByteArray(2500, 'x')} << true << QStringList{} << 0
        << Blocks{QByteArray(1024, 'x'), QByteArray(1024, 'x'), QByteArray(452, 'x')}
        << QByteArray(100, 'x');
    // "ATNSOtto;" takes 9 of the 100 bytes kept, which leaves 91 digits of the 300. The following
    // reply must start on a clean line.
    QTest::newRow("over-long reply parsed from its first 100 bytes")
        << Blocks{"ATNSOtto;" + QByteArray(300, '1') + "\rATNSB;2\r"} << true
        << QStringList{"Otto|" + QString(91, u'1'), "B|2"} << 2
        << Blocks{"ATNSOtto;" + QByteArray(300, '1'), "ATNSB;2", ""} << QByteArray();
}

void TestReceiveStream::assembly()
{
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(bool, downloadActive);
    QFETCH(QStringList, entries);
    QFETCH(qint32, entryCount);
    QFETCH(QList<QByteArray>, trace);
    QFETCH(QByteArray, rxLine);

    const Outcome outcome = feed(blocks, downloadActive);
    QCOMPARE(outcome.entries, entries);
    QCOMPARE(outcome.entryCount, entryCount);
    QCOMPARE(outcome.trace, trace);
    QCOMPARE(outcome.rxLine, rxLine);
}

void TestReceiveStream::sameResultForEverySplit()
{
    // Puts everything that can straddle a block border into one input: line ends in both orders,
    // backspaces at the start of a line, a NUL, runs past 1024 bytes, refused keys and an
    // unfinished last line.
    const QByteArray input = QByteArray("OK\r\nATNSOtto;0301234\r\nATNSAn\bna,B;1\n\r\r") +
                             QByteArray("ATNSNul\0;2\r", 11) + "AB\b\b\bATNS" +
                             QByteArray(1030, 'z') + "\b\r" + "ATNSOtto,Anna;9\rATNSB;2\rATNS\r" +
                             QByteArray(1100, 'y') + "\r\b\bATNSEnde;3";
    const Outcome whole = feed({input});
    QCOMPARE(whole.entries, (QStringList{"Otto|0301234", "B|2"}));
    // Otto and B are stored. ATNSNul, whose text ends at the NUL before its semicolon, and the
    // bare ATNS are counted without an entry. The two keys with a comma are refused and not
    // counted.
    QCOMPARE(whole.entryCount, 4);

    // Runs from 1 to size - 1, so both halves hold at least one byte and each border inside the
    // input is tried once.
    for (qsizetype at = 1; at < input.size(); ++at) {
        const Outcome split = feed({input.left(at), input.mid(at)});
        if (!(split == whole))
            QFAIL(qPrintable(QStringLiteral("differs when split at %1").arg(at)));
    }
    // The fixed seed makes the round named in a failure come out the same on the next run.
    QRandomGenerator random(20240611);
    for (int round = 0; round < 300; ++round) {
        const Outcome split = feed(randomSplit(input, random));
        if (!(split == whole))
            QFAIL(qPrintable(QStringLiteral("differs in random split %1").arg(round)));
    }
    // One byte per block, the finest split: each line has to be carried over from call to call.
    QList<QByteArray> bytes;
    for (const char c : input)
        bytes += QByteArray(1, c);
    QVERIFY(feed(bytes) == whole);
}

void TestReceiveStream::refusedEntryDoesNotStopTheBlock_data()
{
    QTest::addColumn<bool>("throwOnRefuse");
    QTest::newRow("handler returns false") << false;
    QTest::newRow("handler throws") << true;
}

// A refusal costs only its own entry. Even when the handler throws, the stream first works through
// the rest of the block and only then lets the exception out of receive(), so B is stored and the
// trace is complete in both rows.
void TestReceiveStream::refusedEntryDoesNotStopTheBlock()
{
    QFETCH(bool, throwOnRefuse);
    ReceiveStream stream("ATNS", latin1);
    Sink sink;
    sink.throwOnRefuse = throwOnRefuse;
    sink.attach(stream);
    stream.startDownload();

    const QByteArray block = "ATNSA;1\rATNSOtto,Anna;0301234\rATNSB;2\rATNSpart";
    // Needed because a stream that swallowed the exception would otherwise pass the row that
    // throws.
    bool thrown = false;
    try {
        stream.receive(block);
    } catch (const std::runtime_error &error) {
        thrown = true;
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Ungültiger Name"));
    }
    QCOMPARE(thrown, throwOnRefuse);
    QCOMPARE(sink.entries, (QStringList{"A|1", "B|2"}));
    QCOMPARE(stream.entryCount(), 2);
    // The refused entry gets no number: B is 2, not 3.
    QCOMPARE(sink.counts, (QList<qint32>{1, 2}));
    QCOMPARE(stream.trace().lines(),
             (QList<QByteArray>{"ATNSA;1", "ATNSOtto,Anna;0301234", "ATNSB;2", "ATNSpart"}));
    QCOMPARE(stream.rxLine(), QByteArray("ATNSpart"));

    // The unfinished line outlives the exception: ATNSpart and 2;3 join to the key part2.
    stream.receive("2;3\r");
    QCOMPARE(sink.entries.last(), QStringLiteral("part2|3"));
}

void TestReceiveStream::blockDuringEntryHandlerWaitsItsTurn()
{
    ReceiveStream stream("ATNS", latin1);
    QStringList order;
    int depth = 0;
    int maxDepth = 0;
    // depth is 1 while a single handler call runs. If the inner receive() handled its block on the
    // spot, depth would reach 2 and C would come before B.
    stream.setEntryHandler([&](const QString &key, const QString &) {
        maxDepth = std::max(maxDepth, ++depth);
        order += key;
        if (key == u"A") {
            // A message box's event loop, during which another block is delivered.
            QEventLoop loop;
            // The inner receive() has to return without waiting for its block to be handled, since
            // quit() comes after it and the outer handler cannot return until the loop ends.
            QTimer::singleShot(0, &loop, [&] {
                stream.receive("ATNSC;3\r");
                loop.quit();
            });
            loop.exec();
        }
        --depth;
        return true;
    });
    stream.startDownload();
    stream.receive("ATNSA;1\rATNSB;2\r");
    QCOMPARE(maxDepth, 1);
    QCOMPARE(order, (QStringList{"A", "B", "C"}));
    QCOMPARE(stream.entryCount(), 3);
    QCOMPARE(stream.trace().lines(), (QList<QByteArray>{"ATNSA;1", "ATNSB;2", "ATNSC;3", ""}));
}

void TestReceiveStream::downloadStartDropsUnfinishedLine()
{
    ReceiveStream stream("ATNS", latin1);
    Sink sink;
    sink.attach(stream);
    // No download is active yet, so the finished line only reaches the trace, and ATNSX is left
    // over as an unfinished line.
    stream.receive("ATNSOld;1\rATNSX");
    QCOMPARE(stream.entryCount(), 0);
    // Were ATNSX kept, the next block would complete ATNSXATNSNew;2 and store the key XATNSNew.
    stream.startDownload();
    stream.receive("ATNSNew;2\r");
    QCOMPARE(sink.entries, QStringList{"New|2"});
    // The trace keeps what it showed; only the protocol line was dropped.
    QCOMPARE(stream.trace().lines(), (QList<QByteArray>{"ATNSOld;1", "ATNSXATNSNew;2", ""}));

    // Ends the parsing but leaves the count of the finished download at 1.
    stream.setDownloadActive(false);
    stream.receive("ATNSLate;3\r");
    QCOMPARE(stream.entryCount(), 1);
}

void TestReceiveStream::traceDropsOldestLines()
{
    ReceiveStream stream("ATNS", latin1);
    RxTrace &trace = stream.trace();
    QSignalSpy dropped(&trace, &RxTrace::linesDropped);

    // There are kMaxLines + 11 CRs, which with the open line make kMaxLines + 12 lines, so 12 have
    // to go, "first" among them.
    stream.receive("first\r" + QByteArray(RxTrace::kMaxLines + 10, '\r'));
    QCOMPARE(trace.lineCount(), RxTrace::kMaxLines);
    qsizetype droppedTotal = 0;
    // The drops may be reported in one signal or in many; only their sum is fixed.
    for (const auto &args : dropped)
        droppedTotal += args.at(0).value<qsizetype>();
    QCOMPARE(droppedTotal, 12);
    QVERIFY(trace.line(0).isEmpty());

    QByteArray line(1000, 'x');
    line += '\r';
    QByteArray many;
    // 18 * 1024 lines of 1000 bytes make 18,432,000 bytes. This must stay above kMaxBytes, or the
    // lower bound checked below cannot hold.
    for (int i = 0; i < 18 * 1024; ++i)
        many += line;
    stream.receive(many);
    QVERIFY(trace.byteCount() <= RxTrace::kMaxBytes);
    // Only as many old lines go as needed. Each holds at most 1000 bytes, so the total ends less
    // than 1024 below the limit.
    QVERIFY(trace.byteCount() > RxTrace::kMaxBytes - 1024);
    QCOMPARE(trace.lastLine(), QByteArray());
    QCOMPARE(trace.line(trace.lineCount() - 2), QByteArray(1000, 'x'));
}

void TestReceiveStream::traceAgreesWithAPlainListAtItsBounds_data()
{
    // Limits, then the longest line the steps write (past kMaxLineLength it is cut).
    QTest::addColumn<qsizetype>("maxLines");
    QTest::addColumn<qsizetype>("maxBytes");
    QTest::addColumn<qsizetype>("longest");

    // Five lines of at most 8 bytes hold 40 bytes, so the byte limit never comes into play here.
    QTest::newRow("short lines reach the line limit")
        << qsizetype(5) << qsizetype(4096) << qsizetype(8);
    QTest::newRow("long lines reach the byte limit")
        << qsizetype(1000) << qsizetype(3000) << qsizetype(1024);
    QTest::newRow("lines longer than allowed are cut")
        << qsizetype(50) << qsizetype(5000) << qsizetype(3000);
    // The last line stays even when it alone exceeds the limit, so byteCount() may be above
    // maxBytes in this row.
    QTest::newRow("byte limit below one line")
        << qsizetype(1000) << qsizetype(10) << qsizetype(1024);
    QTest::newRow("one line only") << qsizetype(1) << qsizetype(100) << qsizetype(200);
    QTest::newRow("ring wraps inside lines") << qsizetype(64) << qsizetype(777) << qsizetype(300);
}

void TestReceiveStream::traceAgreesWithAPlainListAtItsBounds()
{
    QFETCH(qsizetype, maxLines);
    QFETCH(qsizetype, maxBytes);
    QFETCH(qsizetype, longest);

    RxTrace trace(RxTrace::Limits{maxLines, maxBytes});
    // The plain list the trace stands for, and a second one rebuilt from the signals alone, as
    // a view following the trace would.
    QList<QByteArray> model{QByteArray()};
    // Starts with one empty line because a new trace already has one; the first signal may replace
    // it.
    QList<QByteArray> followed{QByteArray()};
    QObject::connect(&trace, &RxTrace::lastLineReplaced,
                     [&](const QByteArray &line) { followed.last() = line; });
    QObject::connect(&trace, &RxTrace::lineAppended,
                     [&](const QByteArray &line) { followed.append(line); });
    QObject::connect(&trace, &RxTrace::linesDropped,
                     [&](qsizetype count) { followed.remove(0, count); });

    // The seed comes from the row's limits, 5 * 7919 + 4096 = 43691 for the first, so each row
    // repeats its own sequence on every run.
    QRandomGenerator random(quint32(maxLines * 7919 + maxBytes));
    qsizetype stored = 0;
    for (int step = 0; step < 3000; ++step) {
        // Length 0 to longest, both included. The letter changes with each step and the first byte
        // becomes a digit, so a line read from the wrong place shows up: step 27 writes 7bbb and
        // so on.
        QByteArray line(random.bounded(int(longest) + 1), char('a' + step % 26));
        if (!line.isEmpty())
            line[0] = char('0' + step % 10);
        const QByteArray kept = line.left(RxTrace::kMaxLineLength);
        if (random.bounded(3) == 0) {
            trace.setLastLine(line);
            // Has to come before the model's last line is overwritten, as it needs the old length.
            stored += kept.size() - model.last().size();
            model.last() = kept;
        } else {
            trace.appendLine(line);
            stored += kept.size();
            model.append(kept);
        }
        // The same rule the trace must follow: drop from the front while either limit is exceeded,
        // but keep the last line. It runs after replacements too, since a longer last line can
        // push older ones out.
        while (model.size() > 1 && (model.size() > maxLines || stored > maxBytes)) {
            stored -= model.takeFirst().size();
        }
        QCOMPARE(trace.lineCount(), model.size());
        QCOMPARE(trace.byteCount(), stored);
        QCOMPARE(trace.lastLine(), model.last());
        // Comparing whole lists is slow, so it is done every 97 steps and on the last nine; the
        // cheap checks above run on each step.
        if (step % 97 == 0 || step > 2990) {
            QCOMPARE(trace.lines(), model);
            QCOMPARE(followed, model);
        }
    }
}

QTEST_GUILESS_MAIN(TestReceiveStream)
#include "tst_receivestream.moc"
