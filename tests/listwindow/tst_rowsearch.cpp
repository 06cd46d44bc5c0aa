/*
 * Runs RowSearch::find() once per data row on a single text and checks only whether there was a
 * hit, not where. Qt Test calls the _data function first; the test function then fetches query,
 * text and expected result by column name.
 */
#include "listwindow/RowSearch.h"

#include <QTest>

// Which texts the search takes for the same: case and the two spellings of umlauts and sharp s.
class TestRowSearch : public QObject
{
    Q_OBJECT

private slots:
    void foldsCaseAndUmlauts_data();
    void foldsCaseAndUmlauts();
};

void TestRowSearch::foldsCaseAndUmlauts_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("found");
    QTest::newRow("ä finds ae") << QStringLiteral("Bäcker") << "BAECKER" << true;
    QTest::newRow("ae finds ä") << "baecker" << QStringLiteral("Bäcker") << true;
    QTest::newRow("Ö finds oe") << QStringLiteral("KÖHLER") << "Koehler" << true;
    QTest::newRow("oe finds Ö") << "koehler" << QStringLiteral("KÖHLER") << true;
    QTest::newRow("ü finds ue") << QStringLiteral("Müller") << "Mueller" << true;
    QTest::newRow("ß finds ss") << QStringLiteral("Straße") << "STRASSE" << true;
    QTest::newRow("ss finds ß") << "strasse" << QStringLiteral("Straße") << true;
    QTest::newRow("capital sharp s") << QStringLiteral("STRAẞE") << "Strasse" << true;
    QTest::newRow("part of a word") << QStringLiteral("ÜLL") << QStringLiteral("Müller") << true;
    // An umlaut stands for two letters: "Müller" is found by "Mueller" in the rows above, while
    // "muller" lacks the e.
    QTest::newRow("an umlaut is not its bare vowel")
        << "muller" << QStringLiteral("Müller") << false;
    // Plain string search would find an empty string in any text; here it has to count as no hit.
    QTest::newRow("empty query finds nothing") << ""
                                               << "Otto" << false;
}

void TestRowSearch::foldsCaseAndUmlauts()
{
    QFETCH(QString, query);
    QFETCH(QString, text);
    QFETCH(bool, found);
    // The callback returns the same text whatever position it is asked for, so the outcome depends
    // on the comparison alone.
    const RowSearch::Match match = RowSearch::find(
        query, 1, 1, [&](int, int) { return text; }, 0, RowSearch::Direction::Forward, true);
    QCOMPARE(match.row >= 0, found);
}

QTEST_GUILESS_MAIN(TestRowSearch)
#include "tst_rowsearch.moc"
