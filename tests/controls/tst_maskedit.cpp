// Typing into the masked editor: keys, backspace, delete and paste under the phone number's mask.
#include "controls/MaskEdit.h"
#include "storage/EditMask.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {

// The mask has twenty digit positions and shows an open one as an underscore, so the expected
// texts below are padded to twenty characters.
const QString kTelefon = QStringLiteral("99999999999999999999;0;_");

} // namespace

class TestMaskEdit : public QObject
{
    Q_OBJECT

private slots:
    void typing_data();
    void typing();
};

void TestMaskEdit::typing_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys"); // < left, > right, B backspace, D delete, V paste "9x"
    QTest::addColumn<QString>("editText");
    QTest::newRow("digits") << ""
                            << "0301"
                            << "0301________________";
    QTest::newRow("letter refused") << ""
                                    << "0x1"
                                    << "01__________________";
    // Twenty nines fill the mask, so the closing 1, the twenty-first key, finds no position and is
    // dropped.
    QTest::newRow("no position after the last") << ""
                                                << "999999999999999999991"
                                                << "99999999999999999999";
    // The cursor starts behind the four fives. Four steps left bring it to the front, where 1 and
    // 2 replace the first two fives.
    QTest::newRow("overwrites") << "5555"
                                << "<<<<12"
                                << "1255________________";
    // Two steps left put the cursor between the second and third five. Backspace blanks the second
    // one, and the digits behind it do not close up.
    QTest::newRow("backspace opens a position") << "5555"
                                                << "<<B"
                                                << "5_55________________";
    // From the same place Delete blanks the third five instead, again without moving the last one.
    QTest::newRow("delete opens a position") << "5555"
                                             << "<<D"
                                             << "55_5________________";
    QTest::newRow("paste with a letter changes nothing") << "12"
                                                         << "V"
                                                         << "12__________________";
}

void TestMaskEdit::typing()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, editText);
    MaskEdit edit;
    edit.setMask(EditMask(kTelefon));
    edit.setValue(start);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // The arrow counts in the data rows are reckoned from just behind the start digits.
    edit.setCursorPosition(int(start.size()));
    QApplication::clipboard()->setText(QStringLiteral("9x"));
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case u'<':
            QTest::keyClick(&edit, Qt::Key_Left);
            break;
        case u'>':
            QTest::keyClick(&edit, Qt::Key_Right);
            break;
        case u'B':
            QTest::keyClick(&edit, Qt::Key_Backspace);
            break;
        case u'D':
            QTest::keyClick(&edit, Qt::Key_Delete);
            break;
        case u'V':
            QTest::keySequence(&edit, QKeySequence::Paste);
            break;
        default:
            QTest::keyClick(&edit, c.toLatin1());
        }
    }
    QCOMPARE(edit.text(), editText);
    // The expected value is derived from the expected text by the mask itself, so open positions
    // follow the mask's own rule.
    QCOMPARE(edit.value(), EditMask(kTelefon).value(editText));
}

QTEST_MAIN(TestMaskEdit)
#include "tst_maskedit.moc"
