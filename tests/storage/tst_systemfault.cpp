/*
 * Checks the German texts that stand for errno values. One test sweeps a range of numbers and
 * rejects the system's own wording; the other compares chosen errors with the exact text expected
 * in causesUsersMeet_data().
 */
#include "storage/SystemFault.h"

#include <QTest>

#include <cerrno>
#include <cstring>

// The causes that end up inside German messages.
class TestSystemFault : public QObject
{
    Q_OBJECT

private slots:
    void noEnglishTextForAnyError();
    void causesUsersMeet_data();
    void causesUsersMeet();
};

void TestSystemFault::noEnglishTextForAnyError()
{
    // Whatever errno a call leaves, the system's English sentence never reaches a message.
    for (int error = 1; error < 134; ++error) {
        // Runs from 1 to 133, gaps in the numbering included, so a number without a symbol needs a
        // text too.
        const QString text = SystemFault::text(error);
        const QString english = QString::fromLocal8Bit(std::strerror(error));
        QVERIFY2(!text.isEmpty(), qPrintable(QString::number(error)));
        // Looks for the English sentence anywhere in the text, so a German sentence wrapped around
        // it fails as well.
        QVERIFY2(!text.contains(english, Qt::CaseInsensitive),
                 qPrintable(QStringLiteral("%1: %2").arg(error).arg(text)));
    }
}

void TestSystemFault::causesUsersMeet_data()
{
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("a file as the serial device")
        << int(ENOTTY) << "Es ist keine serielle Schnittstelle";
    QTest::newRow("unplugged USB adapter") << int(ENXIO) << "Das Gerät ist nicht vorhanden";
    QTest::newRow("full disk") << int(ENOSPC) << "Auf dem Datenträger ist kein Platz mehr";
    QTest::newRow("reader of a pipe gone")
        << int(EPIPE) << "Der Empfänger hat die Verbindung geschlossen";
    // The fallback carries number and symbol. 71 is the value of EPROTO in Linux's usual
    // numbering, so the expected text depends on the platform.
    QTest::newRow("an error without its own text") << int(EPROTO) << "Systemfehler 71 (EPROTO)";
}

void TestSystemFault::causesUsersMeet()
{
    QFETCH(int, error);
    QFETCH(QString, text);
    QCOMPARE(SystemFault::text(error), text);
}

QTEST_GUILESS_MAIN(TestSystemFault)
#include "tst_systemfault.moc"
