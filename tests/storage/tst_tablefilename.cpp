/*
 * Checks how file names are sorted into kinds by their spelling alone; no file is created. kinds()
 * puts each name of its table through four functions and, for a finished copy, compares the parts
 * read out of the name. syncAndExportTemporaries() does the same for two further kinds of
 * temporary file. Most rows are near misses, one character away from a name that is accepted, so
 * they fix the exact borders of each pattern.
 */
#include "storage/TableFileName.h"

#include <QTest>

// Each name against the four kinds of file, with the parts of a copy's name.
class TestTableFileName : public QObject
{
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void syncAndExportTemporaries_data();
    void syncAndExportTemporaries();
};

void TestTableFileName::kinds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporary");
    // Wider than temporary: the table and its backup count here too, so a row can be scratch
    // without being temporary.
    QTest::addColumn<bool>("scratch");
    QTest::addColumn<bool>("copyTemporary");
    QTest::addColumn<QString>("copyTable"); // empty: no copy
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("sequence");

    QTest::newRow("table") << "namen.DBF" << false << true << false << ""
                           << "" << 0;
    QTest::newRow("backup table") << "Konfig.BAK" << false << true << false << ""
                                  << "" << 0;
    // Six ASCII letters or digits after the complete file name make a temporary. The rows below
    // break that rule one way at a time: five characters, seven, a dash, an umlaut.
    QTest::newRow("temporary") << "namen.DBF.Ab12Cd" << true << true << false << ""
                               << "" << 0;
    QTest::newRow("temporary of the backup") << "Konfig.BAK.000000" << true << true << false << ""
                                             << "" << 0;
    QTest::newRow("suffix of five") << "namen.DBF.Ab12C" << false << false << false << ""
                                    << "" << 0;
    QTest::newRow("suffix of seven") << "namen.DBF.Ab12Cde" << false << false << false << ""
                                     << "" << 0;
    QTest::newRow("suffix not letters") << "namen.DBF.Ab-2Cd" << false << false << false << ""
                                        << "" << 0;
    // Six characters long, and Ä is a letter in Unicode, so a check that accepted Unicode letters
    // would wrongly take this name.
    QTest::newRow("suffix of umlauts") << "namen.DBF.Äb12Cd" << false << false << false << ""
                                       << "" << 0;
    // Upper and lower case matter in the table's name and, in the next row, in its extension, even
    // when the random suffix is right.
    QTest::newRow("other case") << "Namen.DBF.Ab12Cd" << false << false << false << ""
                                << "" << 0;
    QTest::newRow("other extension") << "namen.dbf.Ab12Cd" << false << false << false << ""
                                     << "" << 0;
    QTest::newRow("other table") << "adressen.DBF" << false << false << false << ""
                                 << "" << 0;
    QTest::newRow("something after") << "namen.DBFx" << false << false << false << ""
                                     << "" << 0;
    // A copy's name without a number at the end is read as sequence 1, so the sequence of a copy
    // is set even when the name has none.
    QTest::newRow("copy") << "namen-20261216-030000.DBF" << false << false << false << "namen"
                          << "20261216-030000" << 1;
    QTest::newRow("further copy") << "Konfig-20261216-030000-12.DBF" << false << false << false
                                  << "Konfig"
                                  << "20261216-030000" << 12;
    // Six digits are the longest sequence accepted; the next row has seven and is then no copy at
    // all, rather than a copy with a shortened number.
    QTest::newRow("sequence of six")
        << "namen-20261216-030000-123456.DBF" << false << false << false << "namen"
        << "20261216-030000" << 123456;
    QTest::newRow("sequence of seven")
        << "namen-20261216-030000-1234567.DBF" << false << false << false << ""
        << "" << 0;
    // The dash promises a number. Without digits the name is refused and does not fall back to
    // sequence 1.
    QTest::newRow("sequence without digits")
        << "namen-20261216-030000-.DBF" << false << false << false << ""
        << "" << 0;
    // The stamp needs eight digits, a dash and six digits: 2026121 has seven, and 0300001 in the
    // next row has seven where six belong.
    QTest::newRow("date short") << "namen-2026121-030000.DBF" << false << false << false << ""
                                << "" << 0;
    QTest::newRow("time long") << "namen-20261216-0300001.DBF" << false << false << false << ""
                               << "" << 0;
    QTest::newRow("copy as .BAK") << "namen-20261216-030000.BAK" << false << false << false << ""
                                  << "" << 0;
    // A copy still being written has its own kind: it is neither a finished copy, so copy() gives
    // nothing, nor one of the plain temporaries. With a suffix of five characters, as in the next
    // row, it falls into no kind.
    QTest::newRow("copy being written")
        << "namen-20261216-030000-2.DBF.x1Y2z3" << false << false << true << ""
        << "" << 0;
    QTest::newRow("copy being written, suffix short")
        << "namen-20261216-030000.DBF.x1Y2z" << false << false << false << ""
        << "" << 0;
    QTest::newRow("empty") << "" << false << false << false << ""
                           << "" << 0;
}

void TestTableFileName::kinds()
{
    QFETCH(QString, name);
    QFETCH(bool, temporary);
    QFETCH(bool, scratch);
    QFETCH(bool, copyTemporary);
    QFETCH(QString, copyTable);
    QFETCH(QString, stamp);
    QFETCH(int, sequence);

    QCOMPARE(TableFileName::isTemporary(name), temporary);
    QCOMPARE(TableFileName::isScratchContent(name), scratch);
    QCOMPARE(TableFileName::isCopyTemporary(name), copyTemporary);
    const auto copy = TableFileName::copy(name);
    // An empty copyTable in the row means that no copy is expected. The stamp and sequence of such
    // a row are never compared.
    QCOMPARE(copy.has_value(), !copyTable.isEmpty());
    if (copy) {
        QCOMPARE(copy->table, copyTable);
        QCOMPARE(copy->stamp, stamp);
        QCOMPARE(copy->sequence, sequence);
    }
}

void TestTableFileName::syncAndExportTemporaries_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ancestor");
    QTest::addColumn<bool>("exported");
    // The random suffix must follow the complete name, here with -stand or -unbestaetigt before
    // .DBF. Without a suffix, the list itself is no temporary.
    QTest::newRow("kept list") << "namen-stand.DBF.Ab12Cd" << true << false;
    QTest::newRow("upload mark") << "Konfig-unbestaetigt.DBF.0aZ9xY" << true << false;
    QTest::newRow("kept list itself") << "namen-stand.DBF" << false << false;
    QTest::newRow("five random letters") << "namen-stand.DBF.Ab12C" << false << false;
    QTest::newRow("seven random letters") << "namen-stand.DBF.Ab12Cde" << false << false;
    QTest::newRow("other table") << "liste-stand.DBF.Ab12Cd" << false << false;
    QTest::newRow("export") << "liste.csv.velkaro-Ab12Cd" << false << true;
    // One character before .velkaro- is enough for an export's target; the next row has none and
    // is refused.
    QTest::newRow("export of a one-letter name") << "a.velkaro-Ab12Cd" << false << true;
    QTest::newRow("export without a target") << ".velkaro-Ab12Cd" << false << false;
    QTest::newRow("export, a dash in the random part")
        << "liste.csv.velkaro-Ab-2Cd" << false << false;
    QTest::newRow("export, umlaut in the random part")
        << "liste.csv.velkaro-Äb12Cd" << false << false;
}

void TestTableFileName::syncAndExportTemporaries()
{
    QFETCH(QString, name);
    QFETCH(bool, ancestor);
    QFETCH(bool, exported);
    // Both functions see each name, so a row also shows that one kind is not mistaken for the
    // other.
    QCOMPARE(TableFileName::isAncestorTemporary(name), ancestor);
    QCOMPARE(TableFileName::isExportTemporary(name), exported);
}

QTEST_GUILESS_MAIN(TestTableFileName)
#include "tst_tablefilename.moc"
