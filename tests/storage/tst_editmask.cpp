// The edit mask's rules: how a value is laid out for editing and showing, and what an edit
// text stores.
#include "storage/EditMask.h"

#include <QTest>

namespace {

// Three parts divided by semicolons: twenty places, then 0 to leave the literals out of the stored
// value (1 keeps them), then the character that stands for an open place while editing.
const QString kTelefon = QStringLiteral("99999999999999999999;0;_");

} // namespace

class TestEditMask : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void storedValue_data();
    void storedValue();
};

// The edit text fills unused places with the mask's open character, the display text with blanks;
// both have the full width of the mask.
void TestEditMask::layout_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("displayText");
    QTest::newRow("empty") << kTelefon << "" << QString(20, u'_') << QString(20, u' ');
    QTest::newRow("number") << kTelefon << "0301234"
                            << "0301234_____________"
                            << "0301234             ";
    // A blank inside the value turns into an open place for editing, so it looks the same there as
    // a place never filled.
    QTest::newRow("inner blank") << kTelefon << "12 4"
                                 << "12_4________________"
                                 << "12 4                ";
    // A downloaded value the mask would not let the user type survives unchanged.
    QTest::newRow("downloaded plus") << kTelefon << "+49 30"
                                     << "+49_30______________"
                                     << "+49 30              ";
    // The mask supplies the brackets and the blank: 123 fills the first group, 45 starts the
    // second, and one place stays open.
    QTest::newRow("literals dropped") << "(999) 999;0;_"
                                      << "12345"
                                      << "(123) 45_"
                                      << "(123) 45 ";
    // Here the value already holds the literals, so they are not inserted a second time.
    QTest::newRow("literals kept") << "(999) 999;1;*"
                                   << "(123) 45"
                                   << "(123) 45*"
                                   << "(123) 45 ";
}

void TestEditMask::layout()
{
    QFETCH(QString, mask);
    QFETCH(QString, value);
    QFETCH(QString, editText);
    QFETCH(QString, displayText);
    const EditMask m(mask);
    QCOMPARE(m.editText(value), editText);
    QCOMPARE(m.displayText(value), displayText);
}

// The way back from edit text to value: open places become blanks, and those at the end are
// dropped.
void TestEditMask::storedValue_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("value");
    QTest::newRow("all open") << kTelefon << QString(20, u'_') << "";
    QTest::newRow("open end dropped") << kTelefon << "0123________________"
                                      << "0123";
    QTest::newRow("inner open as blank") << kTelefon << "12_4________________"
                                         << "12 4";
    // Only the open end is cut; a leading open place is kept as a blank, so the digit stays in its
    // position.
    QTest::newRow("leading open as blank") << kTelefon << "_1__________________"
                                           << " 1";
    QTest::newRow("full") << kTelefon << "12345678901234567890"
                          << "12345678901234567890";
    // The brackets go, the open third place becomes a blank and the two open places at the end are
    // dropped, which leaves "12 4".
    QTest::newRow("literals dropped") << "(999) 999;0;_"
                                      << "(12_) 4__"
                                      << "12 4";
}

void TestEditMask::storedValue()
{
    QFETCH(QString, mask);
    QFETCH(QString, editText);
    QFETCH(QString, value);
    QCOMPARE(EditMask(mask).value(editText), value);
}

QTEST_GUILESS_MAIN(TestEditMask)
#include "tst_editmask.moc"
