#include "StorageTestUtil.h"
#include "storage/CodePage.h"

#include <QTest>

using namespace storagetest;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void everyByteMatchesSecondConverter_data();
    void everyByteMatchesSecondConverter();
    void screenToTable_data();
    void screenToTable();
    void nulEndsTableText();
    void tableTextKeepsItsLength();
};

void TestCodePage::everyByteMatchesSecondConverter_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("codec");
    QTest::newRow("0x01 cp437") << 0x01 << "cp437";
    QTest::newRow("0x02 cp850") << 0x02 << "cp850";
    QTest::newRow("0x64 cp852") << 0x64 << "cp852";
    QTest::newRow("0x57 cp1252") << 0x57 << "cp1252";
    QTest::newRow("0x03 cp1252") << 0x03 << "cp1252";
    QTest::newRow("0x00 unknown is cp850") << 0x00 << "cp850";
    QTest::newRow("0xEE unlisted is cp850") << 0xEE << "cp850";
}

// Python's codecs are the second converter; a byte they leave undefined must stand for the
// control character of its own number, so that it still survives a round trip.
void TestCodePage::everyByteMatchesSecondConverter()
{
    QFETCH(int, driver);
    QFETCH(QString, codec);
    bool ok = false;
    const QString out =
        runPython(QStringLiteral("import sys\n"
                                 "def cp(b):\n"
                                 "    try: return ord(bytes([b]).decode(sys.argv[1]))\n"
                                 "    except UnicodeDecodeError: return -1\n"
                                 "print(' '.join(str(cp(b)) for b in range(256)))\n"),
                  {codec}, &ok);
    QVERIFY(ok);
    const QStringList points = out.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QCOMPARE(points.size(), 256);

    const CodePage page = CodePage::forLanguageDriver(uint8_t(driver));
    QCOMPARE(page.languageDriver(), uint8_t(driver));
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const int expected = points[b].toInt();
        const char32_t got = page.character(uint8_t(b));
        if (expected < 0) {
            ++undefined;
            QCOMPARE(int(got), b);
        } else {
            QVERIFY2(int(got) == expected,
                     qPrintable(QStringLiteral("byte 0x%1: U+%2, expected U+%3")
                                    .arg(b, 2, 16, QLatin1Char('0'))
                                    .arg(int(got), 4, 16, QLatin1Char('0'))
                                    .arg(expected, 4, 16, QLatin1Char('0'))));
        }
        const QString screen = QString::fromUcs4(&got, 1);
        QCOMPARE(page.toTable(screen, 1), QByteArray(1, char(b)));
    }
    QVERIFY(undefined <= 5);
}

void TestCodePage::screenToTable_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QByteArray>("table");
    QTest::newRow("umlauts cp850") << 0x02 << "Müller Ä" << 20 << QByteArray("M\x81ller \x8e");
    QTest::newRow("umlauts cp437") << 0x01 << "Müller Ä" << 20 << QByteArray("M\x81ller \x8e");
    QTest::newRow("umlauts cp1252") << 0x57 << "Müller Ä" << 20 << QByteArray("M\xfcller \xc4");
    QTest::newRow("euro has no cp850 equivalent") << 0x02 << "5 €" << 20 << QByteArray("5 ?");
    QTest::newRow("euro in cp1252") << 0x57 << "5 €" << 20 << QByteArray("5 \x80");
    QTest::newRow("cp852 l with stroke") << 0x64 << "Łódź" << 20 << QByteArray("\x9d\xa2\x64\xab");
    QTest::newRow("cut to the limit") << 0x02 << "abcdef" << 4 << QByteArray("abcd");
    QTest::newRow("limit zero") << 0x02 << "abc" << 0 << QByteArray();
    QTest::newRow("a pair of surrogates is one character") << 0x02
                                                           << QString::fromUtf8("a\xF0\x9F\x98\x80"
                                                                                "b")
                                                           << 2 << QByteArray("a?");
}

void TestCodePage::screenToTable()
{
    QFETCH(int, driver);
    QFETCH(QString, screen);
    QFETCH(int, limit);
    QFETCH(QByteArray, table);
    const CodePage page = CodePage::forLanguageDriver(uint8_t(driver));
    QCOMPARE(page.toTable(screen, limit), table);
}

void TestCodePage::nulEndsTableText()
{
    const CodePage page = CodePage::forLanguageDriver(0x02);
    QCOMPARE(page.toScreen(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
}

void TestCodePage::tableTextKeepsItsLength()
{
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    for (int driver : {0x01, 0x02, 0x64, 0x57}) {
        const CodePage page = CodePage::forLanguageDriver(uint8_t(driver));
        const QString screen = page.toScreen(all);
        QCOMPARE(screen.size(), all.size());
        QCOMPARE(page.toTable(screen, screen.size()), all);
    }
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
