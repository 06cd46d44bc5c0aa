/*
 * Feeds bytes to a ReceiveStream in awkward pieces and checks after each piece that the text view
 * filled by a TraceMirror still equals the stream's trace, line for line.
 */
#include "controls/TraceMirror.h"
#include "link/ReceiveStream.h"

#include <QPlainTextEdit>
#include <QTest>

class TestTraceMirror : public QObject
{
    Q_OBJECT
private slots:
    void viewFollowsTrace();
};

void TestTraceMirror::viewFollowsTrace()
{
    ReceiveStream stream("ATNS", [](const QByteArray &b) { return QString::fromLatin1(b); });
    // Received before follow(), so the mirror has to take over lines that are already there.
    stream.receive("early\r");

    QPlainTextEdit memo;
    TraceMirror mirror(&memo);
    mirror.follow(&stream.trace());
    QCOMPARE(memo.toPlainText(), QStringLiteral("early\n"));

    const auto expected = [&] {
        QStringList lines;
        for (const QByteArray &line : stream.trace().lines())
            lines += TraceMirror::displayText(line);
        return lines.join(u'\n');
    };
    // Lines may be split between blocks: AT and NSA;1 join up across two calls, then the backspace
    // removes the 1, giving ATNSA;2.
    const QList<QByteArray> blocks{"OK\r\nAT",  "NSA;1\b2\r",          QByteArray("x\0y", 3),
                                   "\b\b\b\bz", QByteArray(1500, 'q'), "\r\r"};
    for (const QByteArray &block : blocks) {
        stream.receive(block);
        QCOMPARE(memo.toPlainText(), expected());
    }
    QCOMPARE(memo.document()->blockCount(), stream.trace().lineCount());
    QVERIFY(memo.toPlainText().contains(QStringLiteral("ATNSA;2")));

    // The trace drops its oldest lines past its bounds; the view drops as many from its front.
    mirror.dropFrontLines(2);
    QVERIFY(memo.toPlainText().startsWith(QStringLiteral("ATNSA;2")));
    QCOMPARE(TraceMirror::displayText(QByteArray("a\0\x1b\x7f\xe4", 5)),
             QStringLiteral("a\u2400\u241b\u2421ä"));
}

QTEST_MAIN(TestTraceMirror)
#include "tst_tracemirror.moc"
