// A program for the test of the row splitter: rows whose tags a command line or a CTest file
// could mangle, and tables whose rows cannot be picked one by one.
#include <QTest>

class TestSplitFixture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qInfo("initTestCase ran"); }
    void withoutData() {}
    void rows_data();
    void rows();
    void doubledTags_data();
    void doubledTags();
    void emptyTag_data();
    void emptyTag();
    void blankAtTheEnd_data();
    void blankAtTheEnd();
};

void TestSplitFixture::rows_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("plain") << 1;
    QTest::newRow("semicolon; inside") << 2;
    QTest::newRow("brackets ]] and ]==] and [[") << 3;
    QTest::newRow("colon: inside") << 4;
    QTest::newRow("Umlaut ä and ß") << 5;
    QTest::newRow("quotes \" and ' and $HOME and ${X}") << 6;
}

void TestSplitFixture::rows()
{
    QFETCH(int, value);
    QVERIFY(value > 0);
}

void TestSplitFixture::doubledTags_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("same") << 1;
    QTest::newRow("same") << 2;
}

void TestSplitFixture::doubledTags()
{
    QFETCH(int, value);
    QVERIFY(value > 0);
}

void TestSplitFixture::emptyTag_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("") << 1;
    QTest::newRow("after the empty one") << 2;
}

void TestSplitFixture::emptyTag()
{
    QFETCH(int, value);
    QVERIFY(value > 0);
}

void TestSplitFixture::blankAtTheEnd_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("blank ") << 1;
    QTest::newRow("blank") << 2;
}

void TestSplitFixture::blankAtTheEnd()
{
    QFETCH(int, value);
    QVERIFY(value > 0);
}

QTEST_GUILESS_MAIN(TestSplitFixture)
#include "tst_splitfixture.moc"
