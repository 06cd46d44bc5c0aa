/*
 * Drives the grid with keys, clicks and direct table calls, and compares what the model shows,
 * which state and row the table is in and what the file holds. Each test builds its own
 * GridFixture and so starts with a fresh file. The list of error messages is shared by the whole
 * process and emptied before every test and data row. A refused row arrives there as a caught
 * exception, which is why main() sets up a RecordingApplication.
 */
#include "GridFixture.h"
#include "RecordingApplication.h"

#include "controls/ListTableModel.h"
#include "controls/MaskEdit.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMetaEnum>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Kind = GridFixture::Kind;
using State = ListTable::State;

namespace {

// Also serves as the expected content of the file wherever nothing may have been stored.
const QList<QStringList> kThree = {{QStringLiteral("Anna"), QStringLiteral("0301")},
                                   {QStringLiteral("Bernd"), QStringLiteral("0302")},
                                   {QStringLiteral("Clara"), QStringLiteral("0303")}};

// Reads the text as displayed, which for a masked field is padded. A row outside the model gives
// an empty string.
QString cellText(DBGrid *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

// Both fields get a value because the table requires both.
QList<QStringList> manyRows(int count)
{
    QList<QStringList> rows;
    for (int i = 0; i < count; ++i)
        rows.append({QStringLiteral("N%1").arg(i), QStringLiteral("1")});
    return rows;
}

// The current row whole inside the grid.
bool currentRowInView(DBGrid *grid)
{
    // visualRect() covers just the current cell. A strip one pixel wide at the left edge with the
    // row's height checks the vertical position alone, whatever the column and the horizontal
    // scrolling.
    const QRect row = grid->visualRect(grid->currentIndex());
    return grid->viewport()->rect().contains(QRect(0, row.top(), 1, row.height()));
}

// No row cut at the grid's top.
bool topRowWhole(DBGrid *grid)
{
    // rowAt() gives -1 for a grid without rows. A row cut at the top starts above the viewport and
    // has a negative position.
    const int top = grid->rowAt(0);
    return top >= 0 && grid->rowViewportPosition(top) == 0;
}

} // namespace

class TestDBGrid : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each data row as well, so a message of one row cannot satisfy or
    // spoil the next.
    void init() { RecordingApplication::messages().clear(); }

    void modelFollowsTableOperations();
    void columnsTitlesAndWidths_data();
    void columnsTitlesAndWidths();
    void cellsSayWhereTheyAre_data();
    void cellsSayWhereTheyAre();
    void typingStartsEditAndLeavingRowStores();
    void refusals_data();
    void refusals();
    void escapeDropsEdit_data();
    void escapeDropsEdit();
    void tabMovesAndAppends();
    void shiftTabMovesBack();
    void insertKeyInsertsRow();
    void downOnLastRowAppends();
    void ctrlDeleteAsks_data();
    void ctrlDeleteAsks();
    void maskedTelefon_data();
    void maskedTelefon();
    void maskShownOutsideEditing();
    void cellTakesNoMoreThanFieldSize();
    void calculatedAndReadOnlyNotEditable();
    void mouseClickOnOtherRowStores();
    void appendedRowsAreFollowed();
    void scrollsByWholeRows_data();
    void scrollsByWholeRows();
    void currentRowStaysInViewOnResize();
    void rowIndicatorShowsState();
    void typingIntoEmptyGridAddsRow();
    void leavingUntouchedInsertedRow_data();
    void leavingUntouchedInsertedRow();
    void rowCountFollowsTheScan();
};

void TestDBGrid::modelFollowsTableOperations()
{
    GridFixture f(Kind::Namen, kThree);
    auto *model = f.grid()->listModel();
    // The tester listens to the model's signals and fails the test when inserted or removed rows
    // are announced inconsistently. It sees each table call below.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ListTable *t = f.table();
    QCOMPARE(model->rowCount(), 3);

    // The new row is shown at row 1 and counts in the model before it is posted; Bernd moves down
    // to row 2.
    t->setCurrentRow(1);
    t->insert();
    QCOMPARE(model->rowCount(), 4);
    t->setValue(0, QStringLiteral("Dora"));
    t->setValue(1, QStringLiteral("0304"));
    t->post(); // a stored new row moves to the end of the file
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(cellText(f.grid(), 3, 0), QStringLiteral("Dora"));
    QCOMPARE(cellText(f.grid(), 1, 0), QStringLiteral("Bernd"));

    // A cancelled append leaves four rows. Deleting Anna then makes three, and Emil brings them
    // back to four.
    t->append();
    t->cancel();
    t->setCurrentRow(0);
    t->deleteCurrent();
    QCOMPARE(model->rowCount(), 3);
    t->appendValues({QStringLiteral("Emil"), QStringLiteral("0305")});
    QCOMPARE(model->rowCount(), 4);
    t->refresh();
    QCOMPARE(model->rowCount(), 4);
    // Closing empties the model. Reading the file anew gives Bernd, Clara, Dora and Emil, without
    // the deleted Anna.
    t->close();
    QCOMPARE(model->rowCount(), 0);
    t->openOrCreate();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Bernd"));
}

void TestDBGrid::columnsTitlesAndWidths_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("titles");
    // Expected width of each column, counted in digits of the grid's font.
    QTest::addColumn<QList<int>>("characters");
    QTest::newRow("namen") << Kind::Namen << QStringList{"Name", "Telefon"} << QList<int>{20, 20};
    QTest::newRow("Konfig without its key")
        << Kind::Konfig << QStringList{"Funktion", "Wert"} << QList<int>{30, 20};
}

void TestDBGrid::columnsTitlesAndWidths()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, characters);
    // The same two values suit both kinds: name and number for namen, key and value for Konfig.
    GridFixture f(kind, {{"K1", "1"}});
    QAbstractItemModel *model = f.grid()->model();
    QCOMPARE(model->columnCount(), titles.size());
    const int digit = f.grid()->fontMetrics().horizontalAdvance(u'0');
    for (int c = 0; c < titles.size(); ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
        const int width = f.grid()->columnWidth(c);
        // Up to 10 pixels may come on top of the text. With digits 8 pixels wide, a column of 20
        // characters may measure 160 to 170.
        QVERIFY2(width >= characters[c] * digit && width <= characters[c] * digit + 10,
                 qPrintable(QString::number(width)));
    }
}

void TestDBGrid::typingStartsEditAndLeavingRowStores()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    // The first letter opens the editor and puts the data source into Edit; the others go to the
    // editor, which has the focus by then.
    GridFixture::type("Xaver");
    QVERIFY(f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Edit);
    QCOMPARE(f.fileRows().at(0).at(0), QStringLiteral("Anna")); // nothing stored yet
    // This one key closes the editor, stores the row and moves to the next one.
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(f.table()->currentRow(), 1);
    QCOMPARE(f.fileRows().at(0), (QStringList{"Xaver", "0301"}));
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBGrid::refusals_data()
{
    // Insert is pressed before anything is typed.
    QTest::addColumn<bool>("newRow");
    // Typed into the Name cell; with an empty text nothing is typed, so the cell stays untouched.
    QTest::addColumn<QString>("name");
    // Typed after a Tab into the number's cell, or left out when empty.
    QTest::addColumn<QString>("telefon");
    QTest::addColumn<bool>("postButton"); // else the down arrow leaves the row
    QTest::addColumn<QString>("message");
    // The column the cursor must stand in after the refusal, which is that of the field at fault.
    QTest::addColumn<int>("column");
    QTest::newRow("comma") << false << "Schulz, Anna"
                           << "" << false << "\",\" ist nicht erlaubt!" << 0;
    QTest::newRow("semicolon") << false << "Schulz; Anna"
                               << "" << false << "\";\" ist nicht erlaubt!" << 0;
    // The semicolon comes first in the text, yet the comma is the one reported.
    QTest::newRow("both, comma wins") << false << "a;b,c"
                                      << "" << true << "\",\" ist nicht erlaubt!" << 0;
    QTest::newRow("new row empty") << true << ""
                                   << "" << true << "Feld 'Name' muß einen Wert haben" << 0;
    // The name is filled and the cursor still in it, so it has to move from column 0 to the empty
    // number.
    QTest::newRow("new row without number")
        << true << "Dora"
        << "" << false << "Feld 'Telefon' muß einen Wert haben" << 1;
    // The other direction: the cursor is in the number when the row is left and has to go back to
    // the name.
    QTest::newRow("new row without name")
        << true << ""
        << "0304" << false << "Feld 'Name' muß einen Wert haben" << 0;
}

void TestDBGrid::refusals()
{
    QFETCH(bool, newRow);
    QFETCH(QString, name);
    QFETCH(QString, telefon);
    QFETCH(bool, postButton);
    QFETCH(QString, message);
    QFETCH(int, column);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    if (newRow) {
        GridFixture::key(Qt::Key_Insert);
        QCOMPARE(f.dataSource()->state(), State::Insert);
    }
    if (!name.isEmpty())
        GridFixture::type(name);
    if (!telefon.isEmpty()) {
        GridFixture::key(Qt::Key_Tab);
        GridFixture::type(telefon);
    }
    if (postButton)
        QTest::mouseClick(f.navigator()->button(DBNavigator::Button::Post), Qt::LeftButton);
    else
        GridFixture::key(Qt::Key_Down);
    // The whole list is compared, so the same refusal reported twice by then would not match.
    QTRY_COMPARE(RecordingApplication::messages(), QStringList{message});
    QCOMPARE(f.grid()->currentIndex().column(), column);
    // Holds for new rows too: Insert on row 0 shows the new row at 0 and moves Anna down.
    QCOMPARE(f.table()->currentRow(), 0);
    // Covers both cases, Edit for a changed row and Insert for a new one.
    QVERIFY(f.dataSource()->isEditing());
    // The focus may be on the grid itself or in the cell editor inside it, depending on whether
    // one is open.
    QVERIFY(f.grid()->hasFocus() || f.grid()->isAncestorOf(GridFixture::focus()));
    QCOMPARE(f.fileRows(), kThree);                // nothing stored
    if (!name.isEmpty() && column == 0 && !newRow) // the refused text stays for correcting
        QCOMPARE(qobject_cast<QLineEdit *>(f.grid()->activeEditor())->text(), name);
}

void TestDBGrid::escapeDropsEdit_data()
{
    // Decides where the typed text is when Escape comes: still in the editor, or already taken
    // over into the row but not stored.
    QTest::addColumn<bool>("closeEditorFirst");
    QTest::newRow("while typing") << false;
    QTest::newRow("after the cell was left") << true;
}

void TestDBGrid::escapeDropsEdit()
{
    QFETCH(bool, closeEditorFirst);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    GridFixture::type("Zorro");
    if (closeEditorFirst) {
        // Return ends the cell's editing only. The row stays in progress, so the cell shows
        // "Zorro" while the file still has "Anna".
        GridFixture::key(Qt::Key_Return);
        QVERIFY(!f.grid()->activeEditor());
        QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Zorro"));
    }
    // One Escape has to undo the whole row in both cases, not just close the editor.
    GridFixture::key(Qt::Key_Escape);
    QVERIFY(!f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Anna"));
    QCOMPARE(f.fileRows(), kThree);

    // A new row goes away again.
    GridFixture::key(Qt::Key_Insert);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    GridFixture::type("Neu");
    GridFixture::key(Qt::Key_Escape);
    QCOMPARE(f.grid()->model()->rowCount(), 3);
    QCOMPARE(f.fileRows(), kThree);
}

void TestDBGrid::tabMovesAndAppends()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    // Tab goes through the row first and then to the start of the next: (0, 0), (0, 1), (1, 0).
    GridFixture::key(Qt::Key_Tab);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 1));
    GridFixture::key(Qt::Key_Tab);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(1, 0));
    QCOMPARE(f.table()->currentRow(), 1);
    // The table moves the row but not the grid's column, which is still 0. That is why two Tabs
    // are needed, the first only reaching the number.
    f.table()->last();
    GridFixture::key(Qt::Key_Tab);
    GridFixture::key(Qt::Key_Tab); // from the last cell of the last row
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    QCOMPARE(f.dataSource()->state(), State::Insert);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(3, 0));
    QVERIFY(f.grid()->hasFocus());
    // Filling the new row and tabbing past its end stores it and appends the next one.
    GridFixture::type("Dora");
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("0304");
    GridFixture::key(Qt::Key_Tab);
    // The file has four records while the model shows five rows; the fifth is the next new row,
    // not yet stored.
    QCOMPARE(f.fileRows().size(), 4);
    QCOMPARE(f.fileRows().at(3), (QStringList{"Dora", "0304"}));
    QCOMPARE(f.grid()->model()->rowCount(), 5);
    QCOMPARE(f.dataSource()->state(), State::Insert);
}

void TestDBGrid::shiftTabMovesBack()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    // Qt reports Shift+Tab as a key of its own, with the modifier still set. From (1, 0) it goes
    // to the last cell of the row above.
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 1));
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
    // At the first cell Shift+Tab stays inside the grid.
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
    QVERIFY(f.grid()->hasFocus());
}

void TestDBGrid::insertKeyInsertsRow()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    GridFixture::key(Qt::Key_Insert);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    // The new row takes the place of the current one, so the row number stays 1 and Bernd is found
    // at 2.
    QCOMPARE(f.table()->currentRow(), 1);
    QCOMPARE(f.dataSource()->state(), State::Insert);
    QCOMPARE(cellText(f.grid(), 1, 0), QString());
    QCOMPARE(cellText(f.grid(), 2, 0), QStringLiteral("Bernd"));
    GridFixture::type("Dora");
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("0304");
    GridFixture::key(Qt::Key_Up); // leaving the row stores it at the end of the file
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(f.fileRows().size(), 4);
    QCOMPARE(f.fileRows().at(3), (QStringList{"Dora", "0304"}));
    // Up counts from where the new row was shown, row 1, and not from the end of the file where it
    // was stored.
    QCOMPARE(f.table()->currentRow(), 0);
}

void TestDBGrid::downOnLastRowAppends()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->last();
    // On the last row Down has nowhere to go and adds a row at index 3.
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    QCOMPARE(f.dataSource()->state(), State::Insert);
    QCOMPARE(f.table()->currentRow(), 3);
    // An untouched new row is not followed by another one, and leaving it drops it.
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    GridFixture::key(Qt::Key_Up);
    QCOMPARE(f.grid()->model()->rowCount(), 3);
    QCOMPARE(f.table()->currentRow(), 2);
    QCOMPARE(f.dataSource()->state(), State::Browse);
    // The dropped row had both required fields empty. Storing it would have been refused with a
    // message, so the empty list shows that no attempt was made.
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBGrid::ctrlDeleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    // One flag per record in file order: " * " means that the second of three is deleted and still
    // in the file.
    QTest::addColumn<QByteArray>("flags");
    QTest::newRow("yes") << true << QByteArray(" * ");
    QTest::newRow("no") << false << QByteArray("   ");
}

void TestDBGrid::ctrlDeleteAsks()
{
    QFETCH(bool, yes);
    QFETCH(QByteArray, flags);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    QString question;
    // The answer has to be waiting first: the key below does not return until the question is
    // closed, and question is filled by then.
    GridFixture::answerDeleteQuestion(yes, &question);
    GridFixture::key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question, QStringLiteral("Datensatz löschen?"));
    QCOMPARE(f.fileFlags(), flags);
    QCOMPARE(f.grid()->model()->rowCount(), yes ? 2 : 3);
    // After a yes Clara moves up into row 1; after a no Bernd is still there.
    QCOMPARE(cellText(f.grid(), 1, 0), yes ? QStringLiteral("Clara") : QStringLiteral("Bernd"));
    // The cursor stays at the place of the deleted row, on the row that took it.
    QCoreApplication::processEvents();
    QCOMPARE(f.table()->currentRow(), 1);
    QCOMPARE(f.grid()->currentIndex().row(), 1);
}

void TestDBGrid::maskedTelefon_data()
{
    QTest::addColumn<QString>("keys"); // ">" is the right arrow
    // The editor shows all 20 positions of the mask, open ones as underscores.
    QTest::addColumn<QString>("editText");
    // Open positions at the end are dropped, those between digits become blanks.
    QTest::addColumn<QString>("stored");
    QTest::newRow("digits") << "0123456"
                            << "0123456_____________"
                            << "0123456";
    // The refused letter does not use up a position, so the 2 follows right behind the 1.
    QTest::newRow("a letter only beeps") << "01a2"
                                         << "012_________________"
                                         << "012";
    // The mask is full after 20 digits and the 21st is not taken.
    QTest::newRow("twenty-one digits") << "123456789012345678901"
                                       << "12345678901234567890"
                                       << "12345678901234567890";
    // The arrow passes over the third position and leaves it open, so "12_4" is stored as "12 4".
    QTest::newRow("inner open position") << "12>4"
                                         << "12_4________________"
                                         << "12 4";
}

void TestDBGrid::maskedTelefon()
{
    QFETCH(QString, keys);
    QFETCH(QString, editText);
    QFETCH(QString, stored);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    // Still outside an editor, Right goes from the name to the number. The arrows in keys come
    // once typing has opened the editor and move inside it.
    GridFixture::key(Qt::Key_Right);
    for (const QChar c : keys) {
        if (c == u'<')
            GridFixture::key(Qt::Key_Left);
        else if (c == u'>')
            GridFixture::key(Qt::Key_Right);
        else
            GridFixture::type(QString(c));
    }
    auto *editor = qobject_cast<MaskEdit *>(f.grid()->activeEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), editText);
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.fileRows().at(0), (QStringList{"Anna", stored}));
}

void TestDBGrid::maskShownOutsideEditing()
{
    GridFixture f(Kind::Namen, {{"Anna", "12 4"}});
    // On screen the four characters are filled up with 16 blanks; the edit role gives the value
    // without them.
    QCOMPARE(cellText(f.grid(), 0, 1), QStringLiteral("12 4").leftJustified(20));
    QCOMPARE(f.grid()->model()->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("12 4"));
}

void TestDBGrid::cellTakesNoMoreThanFieldSize()
{
    // The value in Konfig has no mask, so the limit has to come from the plain editor.
    GridFixture f(Kind::Konfig, {{"MSN1", "1"}});
    QVERIFY(f.show());
    GridFixture::key(Qt::Key_Right);
    // 25 letters are typed; the field takes 20, so "u" to "y" are lost.
    GridFixture::type("abcdefghijklmnopqrstuvwxy");
    auto *editor = qobject_cast<QLineEdit *>(f.grid()->activeEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // Return hands the text to the row, and Post writes the row to the file. Both are needed
    // before the bytes are compared.
    GridFixture::key(Qt::Key_Return);
    QTest::mouseClick(f.navigator()->button(DBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(f.fileRows().at(0), (QStringList{"MSN1", "abcdefghijklmnopqrst"}));
}

void TestDBGrid::calculatedAndReadOnlyNotEditable()
{
    GridFixture f(Kind::Konfig, {{"MSN1", "1"}});
    QVERIFY(f.show());
    // The text comes from the calculation that GridFixture sets up for this table, not from the
    // file.
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Taste MSN1"));
    QVERIFY(!(f.grid()->model()->flags(f.grid()->model()->index(0, 0)) & Qt::ItemIsEditable));
    // Typing and F2 are the two ways to start editing by key; neither may open an editor or change
    // the state here.
    GridFixture::type("x");
    GridFixture::key(Qt::Key_F2);
    QVERIFY(!f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    // The same typing one column further on works, so it was the calculated column that refused
    // and not the whole grid.
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("7");
    GridFixture::key(Qt::Key_Return);
    f.navigator()->clickButton(DBNavigator::Button::Post);
    QCOMPARE(f.fileRows().at(0), (QStringList{"MSN1", "7"}));
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBGrid::mouseClickOnOtherRowStores()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    GridFixture::type("Xaver");
    const QRect cell = f.grid()->visualRect(f.grid()->model()->index(2, 1));
    // The cells are painted in the viewport, so the click has to go there with viewport
    // coordinates. It stores row 0 and moves to the clicked cell in one go.
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.table()->currentRow(), 2);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(2, 1));
    QCOMPARE(f.fileRows().at(0).at(0), QStringLiteral("Xaver"));

    // A refused row keeps the click from moving.
    GridFixture::type("0");
    // The number is taken over, then Left goes to the name in the same row, where the comma makes
    // the row refusable.
    GridFixture::key(Qt::Key_Return);
    GridFixture::key(Qt::Key_Left);
    GridFixture::type("a,b");
    const QRect first = f.grid()->visualRect(f.grid()->model()->index(0, 0));
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE(RecordingApplication::messages(), QStringList{"\",\" ist nicht erlaubt!"});
    // The click on row 0 has no effect while row 2 cannot be stored; its editor stays open for
    // correcting.
    QCOMPARE(f.table()->currentRow(), 2);
    QVERIFY(f.grid()->activeEditor());
}

void TestDBGrid::appendedRowsAreFollowed()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    // The rows are appended behind the grid's back, straight through the table, and the grid must
    // still follow: 3 + 50 rows, the last at index 52.
    for (int i = 0; i < 50; ++i)
        f.table()->appendValues({QStringLiteral("N%1").arg(i), QStringLiteral("1")});
    QCOMPARE(f.grid()->model()->rowCount(), 53);
    QCOMPARE(f.grid()->currentIndex().row(), 52);
    const QRect viewport = f.grid()->viewport()->rect();
    // It is enough here that part of the row is visible; whole rows are checked in
    // scrollsByWholeRows().
    QVERIFY(viewport.intersects(f.grid()->visualRect(f.grid()->currentIndex())));
}

void TestDBGrid::scrollsByWholeRows_data()
{
    QTest::addColumn<int>("pageDowns");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<int>("rowsUp");

    QTest::newRow("one PageDown") << 1 << false << 0;
    QTest::newRow("PageDown to the last row") << 10 << false << 0;
    QTest::newRow("Ctrl+End") << 0 << true << 0;
    // 20 steps up from row 59 end on row 39. When that passes the top of the view, the grid has to
    // scroll upwards by whole rows as well.
    QTest::newRow("Ctrl+End, then up past the top row") << 0 << true << 20;
}

void TestDBGrid::scrollsByWholeRows()
{
    QFETCH(int, pageDowns);
    QFETCH(bool, toEnd);
    QFETCH(int, rowsUp);
    GridFixture f(Kind::Namen, manyRows(60));
    QVERIFY(f.show());
    // A height that leaves part of a row over, whatever the row height.
    f.window()->resize(400, 400 + f.grid()->rowHeight(0) / 2);
    // A resize may take effect only later, and paging before it would use the old height.
    QTRY_COMPARE(f.window()->height(), 400 + f.grid()->rowHeight(0) / 2);
    for (int i = 0; i < pageDowns; ++i)
        GridFixture::key(Qt::Key_PageDown);
    if (toEnd)
        GridFixture::key(Qt::Key_End, Qt::ControlModifier);
    for (int i = 0; i < rowsUp; ++i)
        GridFixture::key(Qt::Key_Up);
    QVERIFY(currentRowInView(f.grid()));
    QVERIFY(topRowWhole(f.grid()));
}

void TestDBGrid::currentRowStaysInViewOnResize()
{
    GridFixture f(Kind::Namen, manyRows(60));
    QVERIFY(f.show());
    GridFixture::key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.grid()->currentIndex().row(), 59);
    // Shrinking can push the last row out at the bottom, growing can leave a row cut at the top,
    // so the heights go both ways.
    for (const int height : {250, 400, 150, 500}) {
        f.window()->resize(400, height);
        QTRY_COMPARE(f.window()->height(), height);
        QVERIFY2(currentRowInView(f.grid()), qPrintable(QString::number(height)));
        QVERIFY2(topRowWhole(f.grid()), qPrintable(QString::number(height)));
    }
    // A row near the top stays in view as well when the grid grows and shrinks again.
    GridFixture::key(Qt::Key_Home, Qt::ControlModifier);
    // Shrinks from 500 to 150 with row 0 current, the opposite end of the list.
    f.window()->resize(400, 150);
    QTRY_COMPARE(f.window()->height(), 150);
    QVERIFY(currentRowInView(f.grid()));
}

void TestDBGrid::rowIndicatorShowsState()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    QAbstractItemModel *model = f.grid()->model();
    // The indicator is the decoration of the vertical header; a row without one gives a null icon.
    auto icon = [model](int row) {
        return model->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>();
    };
    QVERIFY(!icon(0).isNull());
    QVERIFY(icon(1).isNull());
    // The cache key tells icons apart without comparing pixels. Browse, Edit and Insert must give
    // three different ones.
    const qint64 browse = icon(0).cacheKey();
    GridFixture::type("X");
    const qint64 editing = icon(0).cacheKey();
    QVERIFY(editing != browse);
    GridFixture::key(Qt::Key_Escape);
    f.table()->last();
    // Down on the last row adds row 3 in the Insert state, and the indicator moves there from row
    // 2.
    GridFixture::key(Qt::Key_Down);
    QVERIFY(icon(2).isNull());
    QVERIFY(icon(3).cacheKey() != browse && icon(3).cacheKey() != editing);
}

void TestDBGrid::typingIntoEmptyGridAddsRow()
{
    GridFixture f(Kind::Namen);
    QVERIFY(f.show());
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    // There is no row to edit yet. The first letter has to create one and must not get lost on the
    // way: the file is expected to hold the full "Anna".
    GridFixture::type("Anna");
    QCOMPARE(f.grid()->model()->rowCount(), 1);
    QCOMPARE(f.dataSource()->state(), State::Insert);
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("0301");
    GridFixture::key(Qt::Key_Return);
    f.navigator()->clickButton(DBNavigator::Button::Post);
    QCOMPARE(f.fileRows(), (QList<QStringList>{{"Anna", "0301"}}));
}

void TestDBGrid::leavingUntouchedInsertedRow_data()
{
    // Steps after Insert on B's Name cell: a key, "nav:" and a navigator button, or "click:" and
    // a cell as row/column while the new row is still shown between A and B.
    QTest::addColumn<QStringList>("steps");
    // Where the cursor must be once the new row is gone, counted in the two rows that remain.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Content of the file after a 7 was typed at that place, one list below for each of the four
    // cells.
    QTest::addColumn<QList<QStringList>>("afterTyping");
    const QList<QStringList> onA = {{"7", "1"}, {"B", "2"}};
    const QList<QStringList> onATelefon = {{"A", "7"}, {"B", "2"}};
    const QList<QStringList> onB = {{"A", "1"}, {"7", "2"}};
    const QList<QStringList> onBTelefon = {{"A", "1"}, {"B", "7"}};
    // The first Tab goes to the new row's number, the second to B. B is then at index 2 and slides
    // to 1 when the empty row is dropped.
    QTest::newRow("Tab, Tab") << QStringList{"Tab", "Tab"} << 1 << 0 << onB;
    QTest::newRow("Tab, Tab, Tab") << QStringList{"Tab", "Tab", "Tab"} << 1 << 1 << onBTelefon;
    QTest::newRow("Shift+Tab") << QStringList{"Backtab"} << 0 << 1 << onATelefon;
    QTest::newRow("Tab, Shift+Tab, Shift+Tab")
        << QStringList{"Tab", "Backtab", "Backtab"} << 0 << 1 << onATelefon;
    QTest::newRow("Down") << QStringList{"Down"} << 1 << 0 << onB;
    // Down keeps the column, so after a Tab the cursor arrives in B's number.
    QTest::newRow("Tab, Down") << QStringList{"Tab", "Down"} << 1 << 1 << onBTelefon;
    QTest::newRow("Up") << QStringList{"Up"} << 0 << 0 << onA;
    QTest::newRow("PageDown") << QStringList{"PageDown"} << 1 << 0 << onB;
    QTest::newRow("Ctrl+Home") << QStringList{"Home"} << 0 << 0 << onA;
    QTest::newRow("Ctrl+End") << QStringList{"End"} << 1 << 0 << onB;
    // Dropping the row brings B back under the cursor.
    QTest::newRow("Escape") << QStringList{"Escape"} << 1 << 0 << onB;
    QTest::newRow("Tab, Escape") << QStringList{"Tab", "Escape"} << 1 << 1 << onBTelefon;
    QTest::newRow("navigator first") << QStringList{"nav:First"} << 0 << 0 << onA;
    QTest::newRow("navigator prior") << QStringList{"nav:Prior"} << 0 << 0 << onA;
    QTest::newRow("navigator next") << QStringList{"nav:Next"} << 1 << 0 << onB;
    QTest::newRow("navigator last") << QStringList{"nav:Last"} << 1 << 0 << onB;
    QTest::newRow("navigator cancel") << QStringList{"nav:Cancel"} << 1 << 0 << onB;
    QTest::newRow("navigator refresh") << QStringList{"nav:Refresh"} << 1 << 0 << onB;
    // The question is answered with yes, yet only the new row may go; B has to remain in the file.
    QTest::newRow("navigator delete") << QStringList{"nav:Delete"} << 1 << 0 << onB;
    QTest::newRow("click on A") << QStringList{"click:0/1"} << 0 << 1 << onATelefon;
    // B is clicked at row 2, where it is shown, and the cursor must end on row 1.
    QTest::newRow("click on B") << QStringList{"click:2/1"} << 1 << 1 << onBTelefon;
}

void TestDBGrid::leavingUntouchedInsertedRow()
{
    QFETCH(QStringList, steps);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QList<QStringList>, afterTyping);
    const QList<QStringList> rows = {{"A", "1"}, {"B", "2"}};
    GridFixture f(Kind::Namen, rows);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    GridFixture::key(Qt::Key_Insert);
    QCOMPARE(f.grid()->model()->rowCount(), 3);
    // Three rows are shown now: A at 0, the new one at 1 and B at 2.
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(1, 0));
    const QMap<QString, Qt::Key> keys = {{"Tab", Qt::Key_Tab},
                                         {"Down", Qt::Key_Down},
                                         {"Up", Qt::Key_Up},
                                         {"Escape", Qt::Key_Escape},
                                         {"PageDown", Qt::Key_PageDown}};
    for (const QString &step : steps) {
        if (step == QLatin1String("Backtab")) {
            GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
        } else if (step == QLatin1String("Home") || step == QLatin1String("End")) {
            GridFixture::key(step == QLatin1String("Home") ? Qt::Key_Home : Qt::Key_End,
                             Qt::ControlModifier);
        } else if (step.startsWith(QLatin1String("nav:"))) {
            bool known = false;
            // The button is looked up by the name of its enum value: "nav:First" gives "First".
            const auto button =
                DBNavigator::Button(QMetaEnum::fromType<DBNavigator::Button>().keyToValue(
                    step.mid(4).toLatin1().constData(), &known));
            // A misspelled step would otherwise press some other button without notice.
            QVERIFY2(known, qPrintable(step));
            // The answer must be scheduled before the click, which blocks while the box is open.
            if (button == DBNavigator::Button::Delete)
                GridFixture::answerDeleteQuestion(true, nullptr);
            QTest::mouseClick(f.navigator()->button(button), Qt::LeftButton);
            // The offscreen platform does not hand activation back after the question box.
            QApplication::setActiveWindow(f.window());
        } else if (step.startsWith(QLatin1String("click:"))) {
            // "click:2/1" is split into row 2 and column 1. The cell's place is taken now, while
            // the new row still takes up space.
            const QStringList cell = step.mid(6).split(u'/');
            const QRect rect =
                f.grid()->visualRect(f.grid()->model()->index(cell[0].toInt(), cell[1].toInt()));
            QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, rect.center());
        } else {
            // A missing key would silently be read as a default value.
            QVERIFY2(keys.contains(step), qPrintable(step));
            GridFixture::key(keys[step]);
        }
        // What the grid posts to itself runs before the user's next key, as in the window.
        QCoreApplication::processEvents();
    }
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(f.grid()->model()->rowCount(), 2);
    QCOMPARE(f.table()->currentRow(), row);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(row, column));
    // The empty row must not have reached the file, and neither A nor B may have changed.
    QCOMPARE(f.fileRows(), rows);
    // What the user types next goes into the row and column the cursor shows.
    QTRY_VERIFY(f.grid()->hasFocus());
    // If the grid showed one cell and the table stood on another, the 7 would end up in the wrong
    // place of the file.
    GridFixture::type("7");
    GridFixture::key(Qt::Key_Return);
    QTest::mouseClick(f.navigator()->button(DBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(f.fileRows(), afterTyping);
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBGrid::rowCountFollowsTheScan()
{
    QList<QStringList> rows;
    for (int i = 0; i < 3000; ++i)
        rows.append({QStringLiteral("N%1").arg(i), QString::number(i)});
    GridFixture f(Kind::Namen, rows);
    // The last thousand rows are deleted: only a scan of the whole file finds that out.
    for (int i = 0; i < 1000; ++i) {
        // The rows behind move up with each deletion, so deleting row 2000 a thousand times
        // removes N2000 to N2999.
        f.table()->setCurrentRow(2000);
        f.table()->deleteCurrent();
    }
    auto *model = f.grid()->listModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QVERIFY(f.show());

    // Reopened, the grid shows its first rows at once and drops the excess as the scan goes on.
    f.table()->close();
    f.table()->openOrCreate();
    // Right after opening, the deleted records are still counted.
    QCOMPARE(model->rowCount(), 3000);
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("N0"));
    QCOMPARE(cellText(f.grid(), 1999, 0), QStringLiteral("N1999"));
    // Row 2000 is still counted but has no record left to show, so it reads as empty.
    QCOMPARE(cellText(f.grid(), 2000, 0), QString());
    // Waiting lets events run, and with them the scan, until the thousand rows too many are gone.
    QTRY_COMPARE(model->rowCount(), 2000);
    QCOMPARE(f.table()->rowCount(), 2000);

    // Going to the last row before the scan is through lands on the last row there is.
    f.table()->close();
    f.table()->openOrCreate();
    QCOMPARE(model->rowCount(), 3000);
    GridFixture::key(Qt::Key_End, Qt::ControlModifier);
    // Compared without waiting: the key itself has to bring the count up to date, or the cursor
    // would go to row 2999.
    QCOMPARE(model->rowCount(), 2000);
    QCOMPARE(f.table()->currentRow(), 1999);
    QCOMPARE(f.grid()->currentIndex().row(), 1999);
    QCOMPARE(f.grid()->currentIndex().data().toString(), QStringLiteral("N1999"));
    GridFixture::key(Qt::Key_Down); // appends after the last row, not after a row that is gone
    QCOMPARE(f.dataSource()->state(), State::Insert);
    QCOMPARE(f.table()->currentRow(), 2000);
    // 2000 stored rows and the new one, at index 2000.
    QCOMPARE(model->rowCount(), 2001);
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void TestDBGrid::cellsSayWhereTheyAre_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    // The number's mask pads it with blanks on screen; they are not read out.
    QTest::newRow("namen, number of the second row") << Kind::Namen << 1 << 1 << "0302"
                                                     << "Zeile 2, Spalte Telefon";
    QTest::newRow("namen, first name") << Kind::Namen << 0 << 0 << "Anna"
                                       << "Zeile 1, Spalte Name";
    QTest::newRow("Konfig, value of the third row") << Kind::Konfig << 2 << 1 << "0303"
                                                    << "Zeile 3, Spalte Wert";
}

void TestDBGrid::cellsSayWhereTheyAre()
{
    QFETCH(Kind, kind);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, name);
    QFETCH(QString, description);
    GridFixture f(kind, kThree);
    QVERIFY(f.show());
    // As a screen reader asks: the grid's table, then the cell.
    QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(f.grid());
    QVERIFY(grid && grid->tableInterface());
    // cellAt() takes the same row and column as the model, without counting the headers.
    QAccessibleInterface *cell = grid->tableInterface()->cellAt(row, column);
    QVERIFY(cell);
    QCOMPARE(cell->role(), QAccessible::Cell);
    // The number is shown with 16 blanks behind it, but the name read out must be just "0302".
    QCOMPARE(cell->text(QAccessible::Name), name);
    QCOMPARE(cell->text(QAccessible::Description), description);
}

// QTEST_MAIN would create a plain QApplication, and the messages the tests wait for would not be
// collected.
int main(int argc, char *argv[])
{
    RecordingApplication app(argc, argv);
    TestDBGrid test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbgrid.moc"
