/*
 * Tests CodePage, which converts between the bytes of a table and Unicode text according to the
 * table's language driver byte. forLanguageDriver() either yields a page or throws; from there
 * character() and toScreen() lead from table to screen, and toTable() leads back. Single bytes are
 * compared with Python's codecs, while fixed samples cover replacement characters, length limits
 * and the messages for refused drivers. The remaining tests cover text with a NUL in it and the
 * round trip of a whole run of bytes.
 */
#include "StorageTestUtil.h"
#include "storage/CodePage.h"

#include <QHash>
#include <QTest>
#include <stdexcept>

using namespace storagetest;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs the slots by name: X_data() fills the table, then X() runs once for each row.
    // A renamed test needs its data slot renamed with it.
    void everyByteMatchesSecondConverter_data();
    void everyByteMatchesSecondConverter();
    void screenToTable_data();
    void screenToTable();
    void refusedDriver_data();
    void refusedDriver();
    void nulEndsTableText();
    void tableTextKeepsItsLength();
};

void TestCodePage::everyByteMatchesSecondConverter_data()
{
    // The column is an int because a literal such as 0x02 is one, and Qt Test insists that column,
    // value and QFETCH agree in type. The tests narrow it to uint8_t themselves.
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("codec");
    // Every driver byte of dBase, FoxPro and GDAL whose set iconv converts, with the name Python
    // gives the same set.
    QTest::newRow("0x01 cp437") << 0x01 << "cp437";
    QTest::newRow("0x02 cp850") << 0x02 << "cp850";
    QTest::newRow("0x03 cp1252") << 0x03 << "cp1252";
    QTest::newRow("0x04 mac_roman") << 0x04 << "mac_roman";
    QTest::newRow("0x08 cp865") << 0x08 << "cp865";
    QTest::newRow("0x09 cp437") << 0x09 << "cp437";
    QTest::newRow("0x0A cp850") << 0x0A << "cp850";
    QTest::newRow("0x0B cp437") << 0x0B << "cp437";
    QTest::newRow("0x0D cp437") << 0x0D << "cp437";
    QTest::newRow("0x0E cp850") << 0x0E << "cp850";
    QTest::newRow("0x0F cp437") << 0x0F << "cp437";
    QTest::newRow("0x10 cp850") << 0x10 << "cp850";
    QTest::newRow("0x11 cp437") << 0x11 << "cp437";
    QTest::newRow("0x12 cp850") << 0x12 << "cp850";
    QTest::newRow("0x14 cp850") << 0x14 << "cp850";
    QTest::newRow("0x15 cp437") << 0x15 << "cp437";
    QTest::newRow("0x16 cp850") << 0x16 << "cp850";
    QTest::newRow("0x17 cp865") << 0x17 << "cp865";
    QTest::newRow("0x18 cp437") << 0x18 << "cp437";
    QTest::newRow("0x19 cp437") << 0x19 << "cp437";
    QTest::newRow("0x1A cp850") << 0x1A << "cp850";
    QTest::newRow("0x1B cp437") << 0x1B << "cp437";
    QTest::newRow("0x1C cp863") << 0x1C << "cp863";
    QTest::newRow("0x1D cp850") << 0x1D << "cp850";
    QTest::newRow("0x1F cp852") << 0x1F << "cp852";
    QTest::newRow("0x22 cp852") << 0x22 << "cp852";
    QTest::newRow("0x23 cp852") << 0x23 << "cp852";
    QTest::newRow("0x24 cp860") << 0x24 << "cp860";
    QTest::newRow("0x25 cp850") << 0x25 << "cp850";
    QTest::newRow("0x26 cp866") << 0x26 << "cp866";
    QTest::newRow("0x37 cp850") << 0x37 << "cp850";
    QTest::newRow("0x40 cp852") << 0x40 << "cp852";
    QTest::newRow("0x50 cp874") << 0x50 << "cp874";
    QTest::newRow("0x57 cp1252") << 0x57 << "cp1252";
    QTest::newRow("0x58 cp1252") << 0x58 << "cp1252";
    QTest::newRow("0x59 cp1252") << 0x59 << "cp1252";
    QTest::newRow("0x64 cp852") << 0x64 << "cp852";
    QTest::newRow("0x65 cp866") << 0x65 << "cp866";
    QTest::newRow("0x66 cp865") << 0x66 << "cp865";
    QTest::newRow("0x67 cp861") << 0x67 << "cp861";
    QTest::newRow("0x6A cp737") << 0x6A << "cp737";
    QTest::newRow("0x6B cp857") << 0x6B << "cp857";
    QTest::newRow("0x6C cp863") << 0x6C << "cp863";
    QTest::newRow("0x7C cp874") << 0x7C << "cp874";
    QTest::newRow("0x7D cp1255") << 0x7D << "cp1255";
    QTest::newRow("0x7E cp1256") << 0x7E << "cp1256";
    QTest::newRow("0x86 cp737") << 0x86 << "cp737";
    QTest::newRow("0x87 cp852") << 0x87 << "cp852";
    QTest::newRow("0x88 cp857") << 0x88 << "cp857";
    QTest::newRow("0x96 mac_cyrillic") << 0x96 << "mac_cyrillic";
    QTest::newRow("0x97 mac_latin2") << 0x97 << "mac_latin2";
    QTest::newRow("0xC8 cp1250") << 0xC8 << "cp1250";
    QTest::newRow("0xC9 cp1251") << 0xC9 << "cp1251";
    QTest::newRow("0xCA cp1254") << 0xCA << "cp1254";
    QTest::newRow("0xCB cp1253") << 0xCB << "cp1253";
    QTest::newRow("0xCC cp1257") << 0xCC << "cp1257";
    // A driver byte of zero falls back to cp850, unlike other unlisted values such as 0xEE, which
    // refusedDriver() expects to be rejected.
    QTest::newRow("0x00 unknown is cp850") << 0x00 << "cp850";
}

// Python's codecs are the second converter; a byte they leave undefined must stand for the
// character of its own number, or a private-use one where the page holds that character at
// another byte, so that it still survives a round trip.
void TestCodePage::everyByteMatchesSecondConverter()
{
    QFETCH(int, driver);
    QFETCH(QString, codec);
    // Several driver bytes share a code page: ask Python once for each.
    static QHash<QString, QStringList> byCodec;
    // The map is static, so it outlives the single row; cp850 alone serves a dozen of them. A
    // failed run stops at the QVERIFY before the insert, so it is not remembered and the next row
    // asks again.
    if (!byCodec.contains(codec)) {
        bool ok = false;
        // Prints 256 numbers, one per byte value: the code point, or -1 where the codec defines
        // none. For cp1252, byte 0xFC gives 252 (ü) and byte 0x81 gives -1.
        const QString out =
            runPython(QStringLiteral("import sys\n"
                                     "def cp(b):\n"
                                     "    try: return ord(bytes([b]).decode(sys.argv[1]))\n"
                                     "    except UnicodeDecodeError: return -1\n"
                                     "print(' '.join(str(cp(b)) for b in range(256)))\n"),
                      {codec}, &ok);
        QVERIFY(ok);
        byCodec.insert(codec, out.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    }
    const QStringList points = byCodec.value(codec);
    // Guards the index points[b] in the loop below.
    QCOMPARE(points.size(), 256);

    const CodePage page = CodePage::forLanguageDriver(uint8_t(driver));
    // The page reports the byte it was asked for, not one representative of its set: 0x64 and 0x87
    // both mean cp852, yet each must come back as itself.
    QCOMPARE(page.languageDriver(), uint8_t(driver));
    int undefined = 0;
    for (int b = 0; b < 256; ++b) {
        const int expected = points[b].toInt();
        const char32_t got = page.character(uint8_t(b));
        if (expected < 0) {
            ++undefined;
            // In cp1252 byte 0x81 is undefined and no other byte holds U+0081, so U+0081 is
            // expected. In cp857 byte 0xE7 is undefined, but U+00E7 (ç) sits at 0x87; using it
            // twice would turn 0xE7 into 0x87 on the way back, so U+F7E7 is expected instead.
            const bool ownTaken = points.contains(QString::number(b));
            QCOMPARE(int(got), ownTaken ? 0xF700 + b : b);
        } else {
            QVERIFY2(int(got) == expected,
                     qPrintable(QStringLiteral("byte 0x%1: U+%2, expected U+%3")
                                    .arg(b, 2, 16, QLatin1Char('0'))
                                    .arg(int(got), 4, 16, QLatin1Char('0'))
                                    .arg(expected, 4, 16, QLatin1Char('0'))));
        }
        const QString screen = QString::fromUcs4(&got, 1);
        // Checks the way back for every byte, defined or not, which also means that no two bytes
        // of a page may share a character. Byte 0 is included: toTable() writes a NUL, although
        // toScreen() stops at one.
        QCOMPARE(page.toTable(screen, 1), QByteArray(1, char(b)));
    }
    // A converter that failed as a whole would leave every byte undefined; the Thai page leaves
    // the most, 31.
    QVERIFY(undefined < 40);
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
    // A character missing from the page becomes a single '?', so the text around it keeps its
    // position.
    QTest::newRow("euro has no cp850 equivalent") << 0x02 << "5 €" << 20 << QByteArray("5 ?");
    QTest::newRow("euro in cp1252") << 0x57 << "5 €" << 20 << QByteArray("5 \x80");
    // The d is written as \x64 because a hex escape takes in all hex digits that follow: "\xa2d"
    // would be read as one number.
    QTest::newRow("cp852 l with stroke") << 0x64 << "Łódź" << 20 << QByteArray("\x9d\xa2\x64\xab");
    QTest::newRow("0x87 cp852 l with stroke")
        << 0x87 << "Łódź" << 20 << QByteArray("\x9d\xa2\x64\xab");
    QTest::newRow("0xCC cp1257 Baltic") << 0xCC << "Ąžuolas" << 20 << QByteArray("\xc0\xfeuolas");
    QTest::newRow("0x7D cp1255 Hebrew") << 0x7D << "שלום" << 20 << QByteArray("\xf9\xec\xe5\xed");
    QTest::newRow("0x96 Mac Cyrillic euro") << 0x96 << "5 €" << 20 << QByteArray("5 \xff");
    QTest::newRow("cut to the limit") << 0x02 << "abcdef" << 4 << QByteArray("abcd");
    QTest::newRow("limit zero") << 0x02 << "abc" << 0 << QByteArray();
    // The literal is split before the b for the same reason, as b is a hex digit too. With a limit
    // of 2, the a and the pair fill the result and the b is cut off.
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

void TestCodePage::refusedDriver_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("fault");
    // Two kinds of refusal follow. An unknown byte is reported by its number alone, padded to two
    // digits as in 0x05; a set that is known but cannot be converted is also named.
    QTest::newRow("0xEE unknown")
        << 0xEE << "Der Zeichensatz der Tabelle (Sprachtreiber 0xEE) ist unbekannt";
    QTest::newRow("0x05 unknown")
        << 0x05 << "Der Zeichensatz der Tabelle (Sprachtreiber 0x05) ist unbekannt";
    QTest::newRow("0x7B double-byte Japanese")
        << 0x7B
        << "Der Zeichensatz der Tabelle (Sprachtreiber 0x7B, CP932, japanisch, zwei Bytes je "
           "Zeichen) kann nicht umgesetzt werden";
    QTest::newRow("0x68 Kamenicky")
        << 0x68
        << "Der Zeichensatz der Tabelle (Sprachtreiber 0x68, Kamenicky) kann nicht "
           "umgesetzt werden";
    QTest::newRow("0x98 Macintosh Greek")
        << 0x98
        << "Der Zeichensatz der Tabelle (Sprachtreiber 0x98, Macintosh griechisch) kann "
           "nicht umgesetzt werden";
}

// A table in a set that cannot be converted is refused, never shown in a stand-in set.
void TestCodePage::refusedDriver()
{
    QFETCH(int, driver);
    QFETCH(QString, fault);
    QString message;
    try {
        // The returned page is dropped, since only the exception matters. If nothing is thrown,
        // `message` stays empty and the comparison below fails.
        CodePage::forLanguageDriver(uint8_t(driver));
    } catch (const std::runtime_error &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, fault);
}

void TestCodePage::nulEndsTableText()
{
    const CodePage page = CodePage::forLanguageDriver(0x02);
    // The length is passed because QByteArray would otherwise stop at the NUL itself, and
    // toScreen() would never see the "cd" it has to leave out.
    QCOMPARE(page.toScreen(QByteArray("ab\0cd", 5)), QStringLiteral("ab"));
}

void TestCodePage::tableTextKeepsItsLength()
{
    QByteArray all;
    // Starts at 1, as a zero byte would end the text in toScreen() and shorten the result.
    for (int b = 1; b < 256; ++b)
        all.append(char(b));
    // Besides the fully defined pages cp437, cp850 and cp852, the list has some with undefined
    // bytes, such as cp1252 and cp857, whose substitutes must survive in running text too.
    for (int driver : {0x01, 0x02, 0x64, 0x57, 0x6B, 0x7D, 0xCC}) {
        const CodePage page = CodePage::forLanguageDriver(uint8_t(driver));
        const QString screen = page.toScreen(all);
        // Every byte must become exactly one UTF-16 unit, 255 in all. That makes screen.size() a
        // sufficient limit for the way back, where nothing may be cut.
        QCOMPARE(screen.size(), all.size());
        QCOMPARE(page.toTable(screen, screen.size()), all);
    }
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
