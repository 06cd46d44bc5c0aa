/*
 * Works a DBNavigator button bar through simulated clicks and checks the effect on the table, on
 * the file behind it and on the grid beside it. The hint test needs only a bare navigator; the
 * others build a GridFixture with a few rows, bring it into a starting state and compare what
 * follows. Navigator, grid and table of one fixture share the current row and the editing state,
 * so a change made through one has to show in the others. Messages go to a list shared by the
 * whole process, which is emptied before each test.
 */
#include "GridFixture.h"
#include "RecordingApplication.h"

#include "storage/ListFields.h"

#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Kind = GridFixture::Kind;
using State = ListTable::State;
using B = DBNavigator::Button;

// QTest columns need their type known to the meta-type system, and hints_data and actions_data
// both have a button column. The macro specialises a global template, so it has to stay outside
// the unnamed namespace.
Q_DECLARE_METATYPE(DBNavigator::Button)

namespace {

// enabledStates takes a prefix of this list: mid(0, 0) gives an empty table, mid(0, 1) Anna alone.
// Rows count from 0, so row 2 is Clara, the last one.
const QList<QStringList> kThree = {{QStringLiteral("Anna"), QStringLiteral("0301")},
                                   {QStringLiteral("Bernd"), QStringLiteral("0302")},
                                   {QStringLiteral("Clara"), QStringLiteral("0303")}};

// The enabled buttons in their order, as a string of their initials: F P N L I D E O C R.
QString enabledButtons(DBNavigator *navigator)
{
    // Indexed by the numeric value of the enumerator, so the letters must follow the numbering of
    // DBNavigator::Button. A change of that order has to be repeated here and in the expected
    // strings of enabledStates_data.
    const QString letters = QStringLiteral("FPNLIDEOCR");
    QString result;
    // A disabled button leaves a dash instead of nothing, so each button keeps its place in the
    // string. "----I-E--R" therefore reads as insert, edit and refresh enabled.
    for (B b : DBNavigator::allButtons())
        result += navigator->button(b)->isEnabled() ? letters[int(b)] : u'-';
    return result;
}

} // namespace

// QTest runs the private slots in the order declared here and pairs a test with its table by the
// suffix _data. Tests that need rows build their own fixture, so none depends on rows left behind
// by another.
class TestDBNavigator : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function and again before every data row. The list outlives a single
    // test, while actions expects it empty and the refusal test expects exactly one message.
    void init() { RecordingApplication::messages().clear(); }

    void hints_data();
    void hints();
    void enabledStates_data();
    void enabledStates();
    void actions_data();
    void actions();
    void postStoresAndRefusalFocusesColumn();
    void refreshRereadsFile();
    void chosenButtons();
    void sharesCurrentRowWithGrid();
};

void TestDBNavigator::hints_data()
{
    QTest::addColumn<B>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("first") << B::First << "Erster Datensatz";
    QTest::newRow("prior") << B::Prior << "Vorheriger Datensatz";
    QTest::newRow("next") << B::Next << "Nächster Datensatz";
    QTest::newRow("last") << B::Last << "Letzter Datensatz";
    QTest::newRow("insert") << B::Insert << "Datensatz einfügen";
    QTest::newRow("delete") << B::Delete << "Datensatz löschen";
    QTest::newRow("edit") << B::Edit << "Datensatz bearbeiten";
    QTest::newRow("post") << B::Post << "Übernehmen";
    QTest::newRow("cancel") << B::Cancel << "Bearbeiten abbrechen";
    QTest::newRow("refresh") << B::Refresh << "Daten aktualisieren";
}

void TestDBNavigator::hints()
{
    QFETCH(B, button);
    QFETCH(QString, hint);
    DBNavigator navigator;
    QCOMPARE(navigator.button(button)->toolTip(), hint);
    QVERIFY(!navigator.button(button)->icon().isNull());
}

void TestDBNavigator::enabledStates_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("setup"); // closed, row N, edit, insert
    QTest::addColumn<QString>("enabled");
    QTest::newRow("closed table") << 3 << "closed"
                                  << "----------";
    QTest::newRow("empty table") << 0 << "row 0"
                                 << "----I-E--R";
    QTest::newRow("first row") << 3 << "row 0"
                               << "--NLIDE--R";
    QTest::newRow("middle row") << 3 << "row 1"
                                << "FPNLIDE--R";
    QTest::newRow("last row") << 3 << "row 2"
                              << "FP--IDE--R";
    QTest::newRow("single row") << 1 << "row 0"
                                << "----IDE--R";
    // Editing starts on row 0, so First and Prior stay off. Edit gives way to Post and Cancel,
    // which are enabled only while a row is being changed.
    QTest::newRow("editing") << 3 << "edit"
                             << "--NLID-OCR";
    // The new row stands behind the last one and is current, which turns Next and Last off
    // although nothing has been stored yet.
    QTest::newRow("appended row") << 3 << "append"
                                  << "FP--ID-OCR";
}

void TestDBNavigator::enabledStates()
{
    QFETCH(int, rows);
    QFETCH(QString, setup);
    QFETCH(QString, enabled);
    GridFixture f(Kind::Namen, kThree.mid(0, rows));
    // The number starts at index 4, so "row 2" selects row 2. A setup text that matches no branch
    // leaves the fixture as it was built.
    if (setup == "closed")
        f.table()->close();
    else if (setup.startsWith("row "))
        f.table()->setCurrentRow(setup.mid(4).toInt());
    else if (setup == "edit")
        f.dataSource()->edit();
    else if (setup == "append")
        f.dataSource()->append();
    QCOMPARE(enabledButtons(f.navigator()), enabled);
}

void TestDBNavigator::actions_data()
{
    QTest::addColumn<int>("startRow");
    QTest::addColumn<B>("button");
    QTest::addColumn<int>("row");
    QTest::addColumn<State>("state");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<QByteArray>("flags");
    QTest::newRow("first") << 2 << B::First << 0 << State::Browse << 3 << QByteArray("   ");
    QTest::newRow("prior") << 2 << B::Prior << 1 << State::Browse << 3 << QByteArray("   ");
    QTest::newRow("next") << 0 << B::Next << 1 << State::Browse << 3 << QByteArray("   ");
    QTest::newRow("last") << 0 << B::Last << 2 << State::Browse << 3 << QByteArray("   ");
    // The new row takes the place of the current one: row 1 stays current and the table counts 4.
    // The file still has three flags, because nothing is written before the row is posted.
    QTest::newRow("insert") << 1 << B::Insert << 1 << State::Insert << 4 << QByteArray("   ");
    // Deleting marks the record with an asterisk and leaves it in the file. Three flags remain
    // while the table counts 2, and the current row 1 is now the former row 2.
    QTest::newRow("delete") << 1 << B::Delete << 1 << State::Browse << 2 << QByteArray(" * ");
    QTest::newRow("edit") << 1 << B::Edit << 1 << State::Edit << 3 << QByteArray("   ");
}

void TestDBNavigator::actions()
{
    QFETCH(int, startRow);
    QFETCH(B, button);
    QFETCH(int, row);
    QFETCH(State, state);
    QFETCH(int, rowCount);
    QFETCH(QByteArray, flags);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(startRow);
    QString question;
    // Has to be set up before the click: the question is asked and answered while the click is
    // being handled, and its text is compared afterwards.
    if (button == B::Delete)
        GridFixture::answerDeleteQuestion(true, &question);
    QTest::mouseClick(f.navigator()->button(button), Qt::LeftButton);
    QCOMPARE(f.table()->currentRow(), row);
    QCOMPARE(f.table()->state(), state);
    QCOMPARE(f.table()->rowCount(), rowCount);
    QCOMPARE(f.fileFlags(), flags);
    QCOMPARE(f.grid()->currentIndex().row(), row);
    if (button == B::Delete)
        QCOMPARE(question, QStringLiteral("Datensatz löschen?"));
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBNavigator::postStoresAndRefusalFocusesColumn()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    // The open cell edit is written before the row is stored.
    GridFixture::type("Xaver");
    QTest::mouseClick(f.navigator()->button(B::Post), Qt::LeftButton);
    QCOMPARE(f.table()->state(), State::Browse);
    QCOMPARE(f.fileRows().at(0).at(0), QStringLiteral("Xaver"));
    QVERIFY(!f.navigator()->button(B::Post)->isEnabled());

    // A refused row stays in editing, the offending column gets the focus.
    QTest::mouseClick(f.navigator()->button(B::Insert), Qt::LeftButton);
    GridFixture::type("Dora");
    QTest::mouseClick(f.navigator()->button(B::Post), Qt::LeftButton);
    // Waits with a running event loop, since the message may arrive only after the click has
    // returned. Only the first column was filled, so the empty second one is refused.
    QTRY_COMPARE(RecordingApplication::messages(),
                 QStringList{"Feld 'Telefon' muß einen Wert haben"});
    QCOMPARE(f.table()->state(), State::Insert);
    QCOMPARE(f.grid()->currentIndex().column(), 1);
    QVERIFY(f.grid()->hasFocus());

    // Cancel drops it.
    QTest::mouseClick(f.navigator()->button(B::Cancel), Qt::LeftButton);
    QCOMPARE(f.table()->state(), State::Browse);
    QCOMPARE(f.table()->rowCount(), 3);
    QCOMPARE(f.fileRows().size(), 3);
}

void TestDBNavigator::refreshRereadsFile()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    {
        // Another writer adds a row to the same file.
        ListTable other(ListFields::kNamenTable);
        // Field setup and directory come before opening. The inner block ends the second table's
        // life before the refresh, so the row can reach the grid only through the file.
        ListFields::setUpNamen(other);
        other.setDirectory(f.table()->directory());
        other.openOrCreate();
        other.appendValues({QStringLiteral("Dora"), QStringLiteral("0304")});
        other.close();
    }
    QTest::mouseClick(f.navigator()->button(B::Refresh), Qt::LeftButton);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    QCOMPARE(f.grid()->model()->index(3, 0).data().toString(), QStringLiteral("Dora"));
}

void TestDBNavigator::chosenButtons()
{
    GridFixture f(Kind::Konfig, {{"MSN1", "1"}});
    const QList<B> eight = {B::First, B::Prior, B::Next,   B::Last,
                            B::Edit,  B::Post,  B::Cancel, B::Refresh};
    f.navigator()->setVisibleButtons(eight);
    f.navigator()->setFixedSize(232, 25);
    QVERIFY(f.show());
    QCOMPARE(f.navigator()->visibleButtons(), eight);
    // isVisible() is false for any child of a window not yet shown, so this check means something
    // only after show().
    QVERIFY(!f.navigator()->button(B::Insert)->isVisible());
    QVERIFY(!f.navigator()->button(B::Delete)->isVisible());
    int x = 0;
    // Eight buttons share 232 pixels, which gives 29 each without a remainder. They must join
    // without gaps: x runs 0, 29, 58 and so on up to 203.
    for (B b : eight) {
        const QRect r = f.navigator()->button(b)->geometry();
        QCOMPARE(r.x(), x);
        QCOMPARE(r.width(), 29);
        x += r.width();
    }
}

void TestDBNavigator::sharesCurrentRowWithGrid()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    QTest::mouseClick(f.navigator()->button(B::Next), Qt::LeftButton);
    QCOMPARE(f.grid()->currentIndex().row(), 1);
    // The click moved to row 1 and the key moves on to row 2, the last, so Next must go off
    // although the navigator was not used for that step.
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.table()->currentRow(), 2);
    QVERIFY(!f.navigator()->button(B::Next)->isEnabled());
    GridFixture::type("Z");
    QVERIFY(f.navigator()->button(B::Post)->isEnabled());
    QVERIFY(!f.navigator()->button(B::Edit)->isEnabled());
}

int main(int argc, char *argv[])
{
    // Takes the place of QTEST_MAIN because the tests read the messages this application class
    // records. It must exist before the first widget is created.
    RecordingApplication app(argc, argv);
    TestDBNavigator test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbnavigator.moc"
