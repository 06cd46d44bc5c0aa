/*
 * Checks, row by row, how a written phone number becomes the digits to dial, how such digits
 * become the international form, and which texts fit a number field. The country in a row is the
 * one dialled from, so the same number gives different digits under "DE" and "AT". The test of the
 * international form sends its results back through toDialable(), so the two conversions are held
 * to be inverse to each other.
 */
#include "contacts/DialNumber.h"

#include <QTest>

class TestDialNumber : public QObject
{
    Q_OBJECT
private slots:
    void toDialable_data();
    void toDialable();
    void toInternational_data();
    void toInternational();
    void fitsField_data();
    void fitsField();
};

void TestDialNumber::toDialable_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("dial");
    // The outcome travels as an int, so the enum needs no metatype declaration for QFETCH.
    QTest::addColumn<int>("outcome");
    using O = DialNumber::Outcome;
    // The raw text is read as UTF-8 because one row holds digits outside ASCII; the other columns
    // are plain ASCII.
    const auto row = [](const char *name, const char *raw, const char *country, const char *dial,
                        O outcome) {
        QTest::newRow(name) << QString::fromUtf8(raw) << QString::fromLatin1(country)
                            << QString::fromLatin1(dial) << int(outcome);
    };
    // At home the country code gives way to the trunk 0: +49 30 becomes 030.
    row("home, international form", "+49 30 1234567", "DE", "0301234567", O::Parsed);
    row("home, national form", "030 / 123 45 67", "DE", "0301234567", O::Parsed);
    row("home, 0049 prefix", "0049 30 1234567", "DE", "0301234567", O::Parsed);
    // The (0) stands for the trunk prefix, which must appear once in the result: 089 and then
    // 47110.
    row("home, (0) in the middle", "+49 (0)89 4711-0", "DE", "08947110", O::Parsed);
    row("home mobile", "+49 171 1234567", "DE", "01711234567", O::Parsed);
    // For another country the plus becomes 00 and the country code stays: +33 gives 0033.
    row("abroad from Germany", "+33 1 23 45 67 89", "DE", "0033123456789", O::Parsed);
    row("abroad, dots", "+45.33.12.34.56", "DE", "004533123456", O::Parsed);
    row("home is Austria", "+43 1 5880", "AT", "015880", O::Parsed);
    row("German number from Austria", "+49 30 1234567", "AT", "0049301234567", O::Parsed);
    // An unknown country gives the same digits as "DE".
    row("unknown country falls back", "+49 30 1234567", "XX", "0301234567", O::Parsed);
    row("lower-case country", "+49 30 1234567", "de", "0301234567", O::Parsed);
    // Dropped reports that something in the text is missing from the digits, here the extension
    // 22.
    row("extension left out", "+49 89 1234567 ext. 22", "DE", "0891234567", O::Dropped);
    row("too short keeps its trunk prefix", "0170 1", "DE", "01701", O::Parsed);
    row("too short, international form", "+49 30", "DE", "030", O::Parsed);
    row("national form with extension", "089 1234567-x22", "DE", "0891234567", O::Dropped);
    // Digits marks a number passed on just as its digits stand, with no area code or prefix added.
    row("internal number", "22", "DE", "22", O::Digits);
    row("local number without area code", "123 45 67", "DE", "1234567", O::Digits);
    row("emergency", "110", "DE", "110", O::Digits);
    // Star and hash cannot be kept, so the outcome is Dropped even though a digit remains.
    row("star code keeps digits", "**7", "DE", "7", O::Dropped);
    row("hash code keeps digits", "#31#", "DE", "31", O::Dropped);
    row("no digit", "n/a", "DE", "", O::Empty);
    row("empty", "", "DE", "", O::Empty);
    row("full-width digits are not digits", "\xef\xbc\x91\xef\xbc\x92", "DE", "", O::Empty);
    // A tel: address's extension is dialled after the number, as "4711-0" is above.
    row("tel: address with extension", "tel:+49-89-7654321;ext=12", "DE", "089765432112",
        O::Parsed);
    row("tel: address without extension", "tel:+49-89-7654321", "DE", "0897654321", O::Parsed);
    // Scheme and parameter names count in either case; the extension 5 follows the number
    // directly.
    row("tel: in capitals, abroad", "TEL:+33-1-23-45-67-89;EXT=5", "DE", "00331234567895",
        O::Parsed);
    // Only ext adds digits, without its hyphen: 1-2 gives 12. The +49 of phone-context does not
    // enter the number.
    row("tel: extension after other parameters", "tel:0897654321;phone-context=+49;ext=1-2", "DE",
        "089765432112", O::Parsed);
    row("tel: short number", "tel:110", "DE", "110", O::Digits);
    // An extension alone is not a number, so the result is empty rather than 12.
    row("tel: without a number keeps no extension", "tel:;ext=12", "DE", "", O::Empty);
}

void TestDialNumber::toDialable()
{
    QFETCH(QString, raw);
    QFETCH(QString, country);
    QFETCH(QString, dial);
    QFETCH(int, outcome);
    DialNumber::Outcome got = DialNumber::Outcome::Parsed;
    QCOMPARE(DialNumber::toDialable(raw, country, &got), dial);
    QCOMPARE(int(got), outcome);
}

void TestDialNumber::toInternational_data()
{
    QTest::addColumn<QString>("digits");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("international");
    const auto row = [](const char *name, const char *digits, const char *country,
                        const char *international) {
        QTest::newRow(name) << QString::fromLatin1(digits) << QString::fromLatin1(country)
                            << QString::fromLatin1(international);
    };
    // The reverse way: the trunk 0 is replaced by +49. Text that cannot be converted comes back
    // unchanged, as the "stays" rows show.
    row("home, national", "0301234567", "DE", "+49301234567");
    row("home mobile", "01711234567", "DE", "+491711234567");
    row("abroad", "0033123456789", "DE", "+33123456789");
    row("home is Austria", "015880", "AT", "+4315880");
    row("German number from Austria", "0049301234567", "AT", "+49301234567");
    row("emergency stays", "110", "DE", "110");
    row("internal stays", "22", "DE", "22");
    row("dialled only within its area stays", "0301", "DE", "0301");
    row("too long stays", "01234567890123456789", "DE", "01234567890123456789");
    row("not only digits stays", "030 123", "DE", "030 123");
    row("empty", "", "DE", "");
}

void TestDialNumber::toInternational()
{
    QFETCH(QString, digits);
    QFETCH(QString, country);
    QFETCH(QString, international);
    // Only results with a plus make the way back. An unchanged text need not survive it: "030 123"
    // would lose its blank.
    QCOMPARE(DialNumber::toInternational(digits, country), international);
    // What the vCard carries comes back as the phone's digits.
    if (international.startsWith(u'+'))
        QCOMPARE(DialNumber::toDialable(international, country), digits);
}

void TestDialNumber::fitsField_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    // This row and the next fix the limit at 20 characters. Within it, one character that is not a
    // digit is enough to refuse the text, while an empty text fits.
    QTest::newRow("twenty digits") << QStringLiteral("01234567890123456789") << true;
    QTest::newRow("twenty-one digits") << QStringLiteral("012345678901234567890") << false;
    QTest::newRow("blank") << QStringLiteral("030 123") << false;
    QTest::newRow("empty") << QString() << true;
}

void TestDialNumber::fitsField()
{
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QCOMPARE(DialNumber::fitsField(text), fits);
}

// No widgets are used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestDialNumber)
#include "tst_dialnumber.moc"
