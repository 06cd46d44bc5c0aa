// Names fitted to the phone through the table's real code pages (cp850 as new tables record it,
// Windows-1252), with ICU's real transliteration.
#include "contacts/PhoneName.h"
#include "storage/CodePage.h"

#include <QTest>

// Checks three steps for a contact's name in the phone's list: fitting it to a code page, adding a
// label such as "mobil" within 20 characters, and telling the kind of number back from that label.
// Qt Test runs each _data slot first and then the slot of the same name once per row, so the two
// must agree on column names and types. Only the fit rows need a code page, which holdsOf turns
// into a yes-or-no question per character.
class TestPhoneName : public QObject
{
    Q_OBJECT
private slots:
    void fit_data();
    void fit();
    void withLabel_data();
    void withLabel();
    void kindOf_data();
    void kindOf();
};

namespace {

// The page is captured by value, so the predicate can be used after this call returns. A character
// counts as held when writing it to the table and reading it back gives the same text; a
// substitute character would fail the comparison. Beyond 16 bits s is a surrogate pair and size()
// is 2.
PhoneName::Holds holdsOf(uint8_t driver)
{
    return [page = CodePage::forLanguageDriver(driver)](char32_t c) {
        const QString s = QString::fromUcs4(&c, 1);
        return page.toScreen(page.toTable(s, s.size())) == s;
    };
}

} // namespace

void TestPhoneName::fit_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("separators");
    QTest::addColumn<QString>("transliterated");
    QTest::addColumn<QString>("dropped");
    const auto row = [](const char *title, int driver, const char *raw, const char *name,
                        bool separators, const char *transliterated, const char *dropped) {
        QTest::newRow(title) << driver << QString::fromUtf8(raw) << QString::fromUtf8(name)
                             << separators << QString::fromUtf8(transliterated)
                             << QString::fromUtf8(dropped);
    };
    row("umlauts the code page holds stay", 0x02, "Jörg Schröder-Weiß", "Jörg Schröder-Weiß", false,
        "", "");
    row("comma", 0x02, "Müller, Hans", "Müller Hans", true, "", "");
    row("semicolon and comma", 0x02, "A;B,C", "A B C", true, "", "");
    row("Greek question mark is a semicolon", 0x02, "Wer\xcd\xbe", "Wer", true, "", "");
    row("Polish", 0x02, "Łukasz Wójcik", "Lukasz Wójcik", false, "Ł", "");
    // Each replaced source character is reported once, in order of first appearance, so the second
    // α, π, ο and ς are not repeated.
    row("Greek", 0x02, "Γιώργος Παπαδόπουλος", "Giorgos Papadopoulos", false, "ΓιώργοςΠαπδόυλ", "");
    row("Cyrillic", 0x02, "Сергей Иванов", "Sergej Ivanov", false, "СергйИвано", "");
    row("Chinese", 0x02, "李小龍", "li xiao long", false, "李小龍", "");
    row("emoji at the end", 0x02, "Oma Hilde \xf0\x9f\x8e\x82", "Oma Hilde", false, "",
        "\xf0\x9f\x8e\x82");
    // A dropped character leaves a blank, otherwise the words would fuse to "OmaHilde".
    row("emoji between words", 0x02, "Oma\xf0\x9f\x8e\x82Hilde", "Oma Hilde", false, "",
        "\xf0\x9f\x8e\x82");
    // Man, ZWJ, woman, ZWJ, girl, then thumbs up with a skin tone: the joiners are not reported.
    row("emoji sequences", 0x02,
        "Familie \xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7 "
        "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",
        "Familie", false, "",
        "\xf0\x9f\x91\xa8\xf0\x9f\x91\xa9\xf0\x9f\x91\xa7\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd");
    row("nothing left", 0x02, "\xe2\x98\x85\xe2\x98\x8e", "", false, "",
        "\xe2\x98\x85\xe2\x98\x8e");
    // The literal is split because B is a hex digit and would be read as part of the \x99 escape.
    row("typographic apostrophe", 0x02,
        "O\xe2\x80\x99"
        "Brien",
        "O'Brien", false, "\xe2\x80\x99", "");
    row("decomposed umlaut composes", 0x02, "Mu\xcc\x88ller", "Müller", false, "", "");
    // Tab and control characters act as blanks, and runs of blanks shrink to one. None of the
    // three reports mentions it.
    row("control characters and blanks", 0x02, "  Anna\tBerg \x01 ", "Anna Berg", false, "", "");
    row("formula-like name is a name", 0x02, "=SUMME(A1)", "=SUMME(A1)", false, "", "");
    row("Windows-1252 holds what cp850 lacks", 0x57, "Œdipe Łoś", "Œdipe Los", false, "Łś", "");
    row("euro sign where the code page lacks it", 0x02, "Kasse \xe2\x82\xac", "Kasse", false, "",
        "\xe2\x82\xac");
}

void TestPhoneName::fit()
{
    QFETCH(int, driver);
    QFETCH(QString, raw);
    QFETCH(QString, name);
    QFETCH(bool, separators);
    QFETCH(QString, transliterated);
    QFETCH(QString, dropped);
    const PhoneName::Result r = PhoneName::fit(raw, holdsOf(uint8_t(driver)));
    QCOMPARE(r.name, name);
    QCOMPARE(r.separators, separators);
    QCOMPARE(r.transliterated, transliterated);
    QCOMPARE(r.dropped, dropped);
    QCOMPARE(r.changed(), separators || !transliterated.isEmpty() || !dropped.isEmpty());
}

void TestPhoneName::withLabel_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("result");
    QTest::newRow("fits") << QStringLiteral("Jörg Schröder") << QStringLiteral("mobil")
                          << QStringLiteral("Jörg Schröder mobil");
    // Blank and label take 5 of the 20 characters, which leaves 15: "Maximiliane Mus".
    QTest::newRow("name cut to leave room")
        << QStringLiteral("Maximiliane Mustermann") << QStringLiteral("Büro")
        << QStringLiteral("Maximiliane Mus Büro");
    // The label with its blank takes 9, and the first 11 characters are "Karl Ottos " with a blank
    // at the end. That blank is removed before the label's own is added, so the result has 19.
    QTest::newRow("cut at a blank keeps one blank")
        << QStringLiteral("Karl Ottos Xyz") << QStringLiteral("privat 2")
        << QStringLiteral("Karl Ottos privat 2");
    // Without a label the name comes back uncut, here with 22 characters, which is why withLabel()
    // checks the length only for labelled rows.
    QTest::newRow("no label") << QStringLiteral("Maximiliane Mustermann") << QString()
                              << QStringLiteral("Maximiliane Mustermann");
    QTest::newRow("character beyond the 16 bits counts once")
        << (QStringLiteral("Anna ") + QString::fromUcs4(U"\U0001D400") + QStringLiteral(" Berger"))
        << QStringLiteral("Fax")
        << (QStringLiteral("Anna ") + QString::fromUcs4(U"\U0001D400") +
            QStringLiteral(" Berger Fax"));
}

void TestPhoneName::withLabel()
{
    QFETCH(QString, name);
    QFETCH(QString, label);
    QFETCH(QString, result);
    const QString got = PhoneName::withLabel(name, label, 20);
    QCOMPARE(got, result);
    if (!label.isEmpty())
        QVERIFY(PhoneName::length(got) <= 20);
}

void TestPhoneName::kindOf_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    using K = ContactRecord::Kind;
    QTest::newRow("mobil") << QStringLiteral("Jörg Schröder mobil") << int(K::Mobile);
    QTest::newRow("numbered") << QStringLiteral("Anna mobil 2") << int(K::Mobile);
    QTest::newRow("Büro") << QStringLiteral("Maximiliane Mus Büro") << int(K::Work);
    QTest::newRow("Fax numbered") << QStringLiteral("Zentrale Fax 3") << int(K::Fax);
    QTest::newRow("earlier import in brackets")
        << QStringLiteral("Anna Müller (privat)") << int(K::Home);
    // A label word counts only at the end and after a name; alone it is the name itself.
    QTest::newRow("a name alone") << QStringLiteral("Fax") << int(K::Unknown);
    QTest::newRow("label word first") << QStringLiteral("Büro Meier") << int(K::Unknown);
    QTest::newRow("a number alone") << QStringLiteral("Haus 2") << int(K::Unknown);
}

void TestPhoneName::kindOf()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(PhoneName::kindOf(name)), kind);
}

QTEST_GUILESS_MAIN(TestPhoneName)
#include "tst_phonename.moc"
