/*
 * Checks the text protocol spoken with the adapter without opening a device: replies are split
 * into key and value, and commands and records are built as byte lines. The table-driven tests
 * take their rows from a data function of the same name, which QTest runs first. Text conversion
 * is passed in as a function, so the tests supply small converters whose effect shows up in single
 * bytes. No state is shared between tests, so they can run in whatever order or alone.
 */
#include "link/AdapterProtocol.h"

#include <QTest>

using Kind = AdapterProtocol::Kind;
using Result = AdapterProtocol::Reply::Result;

// Data columns store their values by meta type, which both enums need before addColumn() and
// QFETCH use them. The macro specialises a template and so has to stand at global scope, outside
// the anonymous namespace.
Q_DECLARE_METATYPE(AdapterProtocol::Kind)
Q_DECLARE_METATYPE(AdapterProtocol::Reply::Result)

namespace {
// Maps each byte to the character of the same number, so the parsing rows test splitting alone and
// no conversion can hide a wrong cut.
QString latin1(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes);
}

// Code page 850 for the one letter the rows use, so a row shows which field was converted.
QByteArray toTable(const QString &text, qsizetype limit)
{
    // One character becomes one byte here, so cutting the text at limit characters also keeps the
    // result within limit bytes.
    QByteArray out = text.left(limit).toLatin1();
    // 0xfc is ü in Latin-1 and 0x81 is ü in code page 850; an expected byte of 0x81 therefore
    // proves that the field went through this function.
    out.replace('\xfc', '\x81');
    return out;
}
} // namespace

class TestAdapterProtocol : public QObject
{
    Q_OBJECT
private slots:
    void parseReply_data();
    void parseReply();
    void parseConvertsWholeTextBeforeSplitting();
    void commandLines_data();
    void commandLines();
    void recordLine_data();
    void recordLine();
};

// The result column separates three cases: a wrong prefix is Ignored, a right prefix without
// separator is CountedWithoutEntry, and a separator gives an Entry even if key and value are both
// empty.
void TestAdapterProtocol::parseReply_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<Result>("result");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");

    const QByteArray ns = "ATNS";
    QTest::newRow("semicolon") << QByteArray("ATNSOtto;0301234") << ns << Result::Entry << "Otto"
                               << "0301234";
    QTest::newRow("comma") << QByteArray("ATNSOtto,0301234") << ns << Result::Entry << "Otto"
                           << "0301234";
    // A semicolon takes precedence over a comma that stands before it; the comma splits the line
    // when there is no semicolon.
    QTest::newRow("comma before semicolon is key")
        << QByteArray("ATNSOtto,Anna;0301234") << ns << Result::Entry << "Otto,Anna"
        << "0301234";
    QTest::newRow("second semicolon is value")
        << QByteArray("ATNSOtto;030;1234") << ns << Result::Entry << "Otto"
        << "030;1234";
    QTest::newRow("empty key") << QByteArray("ATNS;0301234") << ns << Result::Entry << ""
                               << "0301234";
    QTest::newRow("empty value") << QByteArray("ATNSOtto;") << ns << Result::Entry << "Otto"
                                 << "";
    QTest::newRow("both empty") << QByteArray("ATNS;") << ns << Result::Entry << ""
                                << "";
    QTest::newRow("no separator") << QByteArray("ATNSOtto") << ns << Result::CountedWithoutEntry
                                  << ""
                                  << "";
    QTest::newRow("prefix only") << QByteArray("ATNS") << ns << Result::CountedWithoutEntry << ""
                                 << "";
    QTest::newRow("lower case prefix")
        << QByteArray("atnsOtto;0301234") << ns << Result::Ignored << ""
        << "";
    QTest::newRow("other window's prefix")
        << QByteArray("ATPSOtto;0301234") << ns << Result::Ignored << ""
        << "";
    QTest::newRow("too short") << QByteArray("ATN") << ns << Result::Ignored << ""
                               << "";
    QTest::newRow("empty line") << QByteArray() << ns << Result::Ignored << ""
                                << "";
    QTest::newRow("configuration prefix")
        << QByteArray("ATPS12;3") << QByteArray("ATPS") << Result::Entry << "12"
        << "3";
    // The length is given explicitly because a QByteArray made from a plain literal would end at
    // the NUL: 12 bytes of text, the NUL and three digits make 16.
    QTest::newRow("NUL cuts the text") << QByteArray("ATNSOtto;030\0"
                                                     "999",
                                                     16)
                                       << ns << Result::Entry << "Otto"
                                       << "030";
    // The cut at the NUL comes before the search for a separator: "ATNSOt" is left, and the
    // semicolon behind it no longer counts.
    QTest::newRow("NUL before separator")
        << QByteArray("ATNSOt\0to;030", 13) << ns << Result::CountedWithoutEntry << ""
        << "";
    QTest::newRow("NUL right after prefix")
        << QByteArray("ATNS\0;1", 7) << ns << Result::CountedWithoutEntry << ""
        << "";
    QTest::newRow("backspace byte kept")
        << QByteArray("ATNSOx\bto;1") << ns << Result::Entry << "Ox\bto"
        << "1";

    // Only the first 100 bytes are parsed; the rest of a longer line is cut off.
    const QByteArray longValue = "ATNSOtto;" + QByteArray(200, '7');
    // "ATNSOtto;" takes 9 of the 100 bytes, so 91 of the 200 sevens remain.
    QTest::newRow("over-long line cut to 100 bytes")
        << longValue << ns << Result::Entry << "Otto" << QString(91, u'7');
    // Prefix and key fill 4 + 96 = 100 bytes, which makes the semicolon byte 101 and cuts it off.
    QTest::newRow("separator beyond 100 bytes") << QByteArray("ATNS" + QByteArray(96, 'x') + ";1")
                                                << ns << Result::CountedWithoutEntry << ""
                                                << "";
    // The counterpart at the limit: 4 + 95 + 1 = 100, so the semicolon is the last byte still seen
    // and the value is empty.
    QTest::newRow("exactly 100 bytes") << QByteArray("ATNS" + QByteArray(95, 'k') + ";") << ns
                                       << Result::Entry << QString(95, u'k') << "";
}

void TestAdapterProtocol::parseReply()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, prefix);
    QFETCH(Result, result);
    QFETCH(QString, key);
    QFETCH(QString, value);

    const AdapterProtocol::Reply reply = AdapterProtocol::parseReply(line, prefix, latin1);
    QCOMPARE(reply.result, result);
    QCOMPARE(reply.key, key);
    QCOMPARE(reply.value, value);
}

void TestAdapterProtocol::parseConvertsWholeTextBeforeSplitting()
{
    QList<QByteArray> seen;
    // Records what the parser hands over, so the test can check the number and extent of the
    // conversions as well as their result.
    const auto convert = [&](const QByteArray &text) {
        seen += text;
        QString screen = QString::fromLatin1(text);
        screen.replace(u'\x81', u'ü');
        return screen;
    };
    const auto reply = AdapterProtocol::parseReply("ATNSM\x81ller;0301", "ATNS", convert);
    // One call with the complete line, prefix included. Converting key and value separately would
    // give the same fields but leave two entries in this list.
    QCOMPARE(seen, QList<QByteArray>{"ATNSM\x81ller;0301"});
    QCOMPARE(reply.key, QStringLiteral("Müller"));
    QCOMPARE(reply.value, QStringLiteral("0301"));

    seen.clear();
    AdapterProtocol::parseReply("ATPSOtto;1", "ATNS", convert);
    QVERIFY2(seen.isEmpty(), "an ignored line is not converted");
}

// The lines are built while the rows are set up, so commandLines() merely compares. Commands end
// in a carriage return without a line feed.
void TestAdapterProtocol::commandLines_data()
{
    QTest::addColumn<QList<QByteArray>>("lines");
    QTest::addColumn<QList<QByteArray>>("expected");

    QTest::newRow("name list download")
        << AdapterProtocol::downloadLines(Kind::NameList) << QList<QByteArray>{"AT\r", "ATNG\r"};
    QTest::newRow("configuration download") << AdapterProtocol::downloadLines(Kind::Configuration)
                                            << QList<QByteArray>{"AT\r", "ATPG\r"};
    QTest::newRow("name list upload opening") << AdapterProtocol::uploadOpeningLines(Kind::NameList)
                                              << QList<QByteArray>{"AT\r", "ATNC\r"};
    QTest::newRow("configuration upload opening")
        << AdapterProtocol::uploadOpeningLines(Kind::Configuration) << QList<QByteArray>{"AT\r"};
    // The two kinds are asymmetric: a name list upload has an extra opening command and no closing
    // one, a configuration upload the reverse.
    QTest::newRow("name list upload closing")
        << AdapterProtocol::uploadClosingLines(Kind::NameList) << QList<QByteArray>{};
    QTest::newRow("configuration upload closing")
        << AdapterProtocol::uploadClosingLines(Kind::Configuration) << QList<QByteArray>{"ATR\r"};
}

void TestAdapterProtocol::commandLines()
{
    QFETCH(QList<QByteArray>, lines);
    QFETCH(QList<QByteArray>, expected);
    QCOMPARE(lines, expected);
}

void TestAdapterProtocol::recordLine_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("name and number") << Kind::NameList << "Otto"
                                     << "0301234" << QByteArray("ATNSOtto,0301234\r");
    // In a name list the key is converted (ü becomes 0x81) and the value is not (ü stays 0xfc).
    // The literal is split after \xfc because the following 1 would otherwise be read as part of
    // the hex escape.
    QTest::newRow("name list converts the name") << Kind::NameList << "Müller"
                                                 << "ü1"
                                                 << QByteArray("ATNSM\x81ller,\xfc"
                                                               "1\r");
    // The roles are swapped for a configuration: here the value is converted and the key left
    // alone.
    QTest::newRow("configuration converts the value") << Kind::Configuration << "ü"
                                                      << "ü" << QByteArray("ATPS\xfc,\x81\r");
    QTest::newRow("configuration key and value") << Kind::Configuration << "K"
                                                 << "V" << QByteArray("ATPSK,V\r");
    QTest::newRow("empty fields") << Kind::Configuration << ""
                                  << "" << QByteArray("ATPS,\r");
    // The unconverted field still has to become bytes: the euro sign turns into 0x80 as in
    // Windows-1252, and a character without a place there becomes a question mark.
    QTest::newRow("unconverted field as screen bytes")
        << Kind::NameList << "a" << QStringLiteral("€ü\u4e00") << QByteArray("ATNSa,\x80\xfc?\r");
    // Prefix 4, key 20, comma 1, value 20 and carriage return 1 add up to 46 bytes, the bound
    // checked in recordLine().
    QTest::newRow("longest line") << Kind::NameList << QString(20, u'n') << QString(20, u'9')
                                  << QByteArray("ATNS" + QByteArray(20, 'n') + "," +
                                                QByteArray(20, '9') + "\r");
}

void TestAdapterProtocol::recordLine()
{
    QFETCH(Kind, kind);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, expected);

    const QByteArray line = AdapterProtocol::recordLine(kind, key, value, toTable);
    QCOMPARE(line, expected);
    // Holds for all rows: a record is ended by the carriage return alone.
    QVERIFY(!line.contains('\n'));
    QVERIFY(line.size() <= 46);
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestAdapterProtocol)
#include "tst_adapterprotocol.moc"
