/*
 * Checks that a text view driven by a TraceMirror shows the same lines as the RxTrace it follows.
 * Data goes in through a ReceiveStream or straight into a trace, and the view's text is then
 * compared with one built afresh from the trace's lines. The cases cover blocks cut at awkward
 * places, a view that is hidden for a while, and a trace that keeps losing its oldest lines.
 */
#include "controls/TraceMirror.h"
#include "link/ReceiveStream.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTest>
#include <QWidget>

namespace {

// Uses the trace alone and nothing the mirror remembers, so a change the mirror missed shows up as
// a difference.
QString shownText(const RxTrace &trace)
{
    QStringList lines;
    for (const QByteArray &line : trace.lines())
        lines += TraceMirror::displayText(line);
    return lines.join(u'\n');
}

} // namespace

class TestTraceMirror : public QObject
{
    Q_OBJECT
private slots:
    void viewFollowsTrace();
    void hiddenViewHoldsNoText();
    void viewFollowsTraceAtItsBounds();
    void displayText();
};

void TestTraceMirror::viewFollowsTrace()
{
    ReceiveStream stream("ATNS", [](const QByteArray &b) { return QString::fromLatin1(b); });
    // Received before the mirror exists, so the first comparison shows that follow() also brings
    // over older text.
    stream.receive("early\r");

    QPlainTextEdit memo;
    memo.show();
    TraceMirror mirror(&memo);
    mirror.follow(&stream.trace());
    QCOMPARE(memo.toPlainText(), QStringLiteral("early\n"));

    // "AT" and "NSA;1" join across two blocks, and the backspace lets 2 replace 1, giving ATNSA;2.
    // Later four backspaces meet a line of three bytes.
    const QList<QByteArray> blocks{"OK\r\nAT",  "NSA;1\b2\r",          QByteArray("x\0y", 3),
                                   "\b\b\b\bz", QByteArray(1500, 'q'), "\r\r"};
    for (const QByteArray &block : blocks) {
        stream.receive(block);
        QCOMPARE(memo.toPlainText(), shownText(stream.trace()));
    }
    QCOMPARE(memo.document()->blockCount(), stream.trace().lineCount());
    QVERIFY(memo.toPlainText().contains(QStringLiteral("ATNSA;2")));
}

void TestTraceMirror::hiddenViewHoldsNoText()
{
    // A window holding the view, shown and hidden as a whole or the view alone.
    QWidget window;
    auto *memo = new QPlainTextEdit(&window);
    memo->hide();
    window.show();
    ReceiveStream stream("ATNS", [](const QByteArray &b) { return QString::fromLatin1(b); });
    TraceMirror mirror(memo);
    mirror.follow(&stream.trace());
    stream.receive("ATNSA;1\rOK\rpart");
    QCOMPARE(memo->toPlainText(), QString());

    memo->show();
    QCOMPARE(memo->toPlainText(), shownText(stream.trace()));
    stream.receive("ial\r");
    QCOMPARE(memo->toPlainText(), QStringLiteral("ATNSA;1\nOK\npartial\n"));

    window.hide();
    // An empty QTextDocument still counts its closing paragraph separator, so one character means
    // no text.
    QCOMPARE(memo->document()->characterCount(), 1);
    stream.receive("while the window is closed\r");
    window.show();
    QCOMPARE(memo->toPlainText(), shownText(stream.trace()));

    memo->hide();
    QCOMPARE(memo->document()->characterCount(), 1);
    stream.receive("late");
    memo->show();
    QCOMPARE(memo->toPlainText(), shownText(stream.trace()));
    QVERIFY(memo->toPlainText().endsWith(QStringLiteral("late")));
}

void TestTraceMirror::viewFollowsTraceAtItsBounds()
{
    // Small limits, so that lines are dropped from the front all the time.
    RxTrace trace(RxTrace::Limits{20, 600});
    QPlainTextEdit memo;
    memo.show();
    TraceMirror mirror(&memo);
    mirror.follow(&trace);
    // The fixed seed makes a failing run repeatable.
    QRandomGenerator random(12345);
    for (int step = 0; step < 400; ++step) {
        // The length runs from 0 to 119, so empty lines occur too, and neighbouring steps use
        // different letters.
        const QByteArray line(random.bounded(120), char('a' + step % 26));
        if (random.bounded(3) == 0)
            trace.setLastLine(line);
        else
            trace.appendLine(line);
        if (step == 200)
            memo.hide();
        if (step == 260)
            memo.show();
        // Between steps 200 and 260 the view is hidden and holds no text, so there is nothing to
        // compare until it is shown again.
        if (step % 10 == 0 && memo.isVisible()) {
            QCOMPARE(memo.document()->blockCount(), trace.lineCount());
            QCOMPARE(memo.toPlainText(), shownText(trace));
        }
    }
    QCOMPARE(memo.toPlainText(), shownText(trace));
}

void TestTraceMirror::displayText()
{
    // The length is given because the text contains a zero byte. Control bytes become their
    // visible Unicode pictures, and 0xE4 is read as Latin-1.
    QCOMPARE(TraceMirror::displayText(QByteArray("a\0\x1b\x7f\xe4", 5)),
             QStringLiteral("a\u2400\u241b\u2421ä"));
}

QTEST_MAIN(TestTraceMirror)
#include "tst_tracemirror.moc"
