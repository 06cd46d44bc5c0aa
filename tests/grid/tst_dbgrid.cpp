/*
 * Drives a DBGrid with simulated keys and clicks and checks the cells shown, the state of the data
 * source and the rows in the table's file. Each test builds its own GridFixture with table, grid
 * and navigator, and shows it before sending keys, which need the focus. Typing opens a cell
 * editor and starts an edit or a new row; leaving the row or pressing Post stores it, and Escape
 * drops it. Refusals arrive as messages in RecordingApplication, a list the tests share, so main()
 * has to create that application before the tests run.
 */
#include "GridFixture.h"
#include "RecordingApplication.h"

#include "controls/ListTableModel.h"
#include "controls/MaskEdit.h"

#include <QAbstractItemModelTester>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using Kind = GridFixture::Kind;
using State = ListTable::State;

namespace {

// Also the yardstick for "nothing stored": the refusal and Escape tests compare the file's rows
// with this list.
const QList<QStringList> kThree = {{QStringLiteral("Anna"), QStringLiteral("0301")},
                                   {QStringLiteral("Bernd"), QStringLiteral("0302")},
                                   {QStringLiteral("Clara"), QStringLiteral("0303")}};

// Reads the display role, so a masked cell comes back as it is shown and not as it is stored.
QString cellText(DBGrid *grid, int row, int column)
{
    return grid->model()->index(row, column).data().toString();
}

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
    const QRect row = grid->visualRect(grid->currentIndex());
    // Tests a strip one pixel wide at the left edge, so only the row's height counts and columns
    // reaching past the right edge do not matter.
    return grid->viewport()->rect().contains(QRect(0, row.top(), 1, row.height()));
}

// No row cut at the grid's top.
bool topRowWhole(DBGrid *grid)
{
    // rowAt() gives -1 when no row lies at the top edge, as in an empty grid. A position of -5
    // would mean that the row's first five pixels are cut off.
    const int top = grid->rowAt(0);
    return top >= 0 && grid->rowViewportPosition(top) == 0;
}

} // namespace

class DBGridTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each test function, so a message
    // from one row cannot satisfy the next.
    void init() { RecordingApplication::messages().clear(); }

    void modelFollowsTableOperations();
    void columnsTitlesAndWidths_data();
    void columnsTitlesAndWidths();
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
};

void DBGridTest::modelFollowsTableOperations()
{
    GridFixture f(Kind::Namen, kThree);
    auto *model = f.grid()->listModel();
    // Watches the model's signals during all the steps below and reports a broken insert, remove
    // or reset as a test failure.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ListTable *t = f.table();
    QCOMPARE(model->rowCount(), 3);

    t->setCurrentRow(1);
    // The new row opens at row 1 and pushes Bernd to row 2. Storing it sends it to the end, which
    // puts Bernd back on row 1.
    t->insert();
    QCOMPARE(model->rowCount(), 4);
    t->setValue(0, QStringLiteral("Dora"));
    t->setValue(1, QStringLiteral("0304"));
    t->post(); // a stored new row moves to the end of the file
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(cellText(f.grid(), 3, 0), QStringLiteral("Dora"));
    QCOMPARE(cellText(f.grid(), 1, 0), QStringLiteral("Bernd"));

    // The cancelled row leaves the count at four, so deleting Anna gives three and adding Emil
    // gives four again.
    t->append();
    t->cancel();
    t->setCurrentRow(0);
    t->deleteCurrent();
    QCOMPARE(model->rowCount(), 3);
    t->appendValues({QStringLiteral("Emil"), QStringLiteral("0305")});
    QCOMPARE(model->rowCount(), 4);
    t->refresh();
    QCOMPARE(model->rowCount(), 4);
    t->close();
    QCOMPARE(model->rowCount(), 0);
    t->openOrCreate();
    QCOMPARE(model->rowCount(), 4);
    // Anna's deletion outlasts closing and reopening, so Bernd is now the first row.
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Bernd"));
}

void DBGridTest::columnsTitlesAndWidths_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("characters");
    QTest::newRow("namen") << Kind::Namen << QStringList{"Name", "Telefon"} << QList<int>{20, 20};
    QTest::newRow("Konfig without its key")
        << Kind::Konfig << QStringList{"Funktion", "Wert"} << QList<int>{30, 20};
}

void DBGridTest::columnsTitlesAndWidths()
{
    QFETCH(Kind, kind);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, characters);
    GridFixture f(kind, {{"K1", "1"}});
    QAbstractItemModel *model = f.grid()->model();
    // Checked before the loop, so that a missing column fails here and not as a wrong title
    // further down.
    QCOMPARE(model->columnCount(), titles.size());
    const int digit = f.grid()->fontMetrics().horizontalAdvance(u'0');
    for (int c = 0; c < titles.size(); ++c) {
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), titles[c]);
        const int width = f.grid()->columnWidth(c);
        // Up to ten pixels of extra width are accepted: with digits 8 pixels wide, a column of 20
        // characters may measure 160 to 170.
        QVERIFY2(width >= characters[c] * digit && width <= characters[c] * digit + 10,
                 qPrintable(QString::number(width)));
    }
}

void DBGridTest::typingStartsEditAndLeavingRowStores()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    // No editor is open yet. The first key has to open one, switch the source to Edit and still
    // arrive as the first letter.
    GridFixture::type("Xaver");
    QVERIFY(f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Edit);
    QCOMPARE(f.fileRows().at(0).at(0), QStringLiteral("Anna")); // nothing stored yet
    // One key does three things here: it closes the editor, stores the row and moves on to the
    // next one.
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(f.table()->currentRow(), 1);
    QCOMPARE(f.fileRows().at(0), (QStringList{"Xaver", "0301"}));
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void DBGridTest::refusals_data()
{
    QTest::addColumn<bool>("newRow");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("telefon");
    QTest::addColumn<bool>("postButton"); // else the down arrow leaves the row
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("column");
    QTest::newRow("comma") << false << "Schulz, Anna"
                           << "" << false << "\",\" ist nicht erlaubt!" << 0;
    QTest::newRow("semicolon") << false << "Schulz; Anna"
                               << "" << false << "\";\" ist nicht erlaubt!" << 0;
    // The semicolon comes first in the text, yet the message names the comma, so the order of the
    // checks decides and not the position.
    QTest::newRow("both, comma wins") << false << "a;b,c"
                                      << "" << true << "\",\" ist nicht erlaubt!" << 0;
    // Both fields are empty here. Only the first one is reported, and the cursor goes to it.
    QTest::newRow("new row empty") << true << ""
                                   << "" << true << "Feld 'Name' muß einen Wert haben" << 0;
    QTest::newRow("new row without number")
        << true << "Dora"
        << "" << false << "Feld 'Telefon' muß einen Wert haben" << 1;
    // Typing ends in the Telefon column, so the refusal has to bring the cursor back to the empty
    // Name in column 0.
    QTest::newRow("new row without name")
        << true << ""
        << "0304" << false << "Feld 'Name' muß einen Wert haben" << 0;
}

void DBGridTest::refusals()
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
    // Waits for the message, since it may come only after the event loop has run again. Comparing
    // the whole list also rules out a second message.
    QTRY_COMPARE(RecordingApplication::messages(), QStringList{message});
    QCOMPARE(f.grid()->currentIndex().column(), column);
    // Insert puts the new row in front of Anna, so row 0 is right for both new and existing rows.
    QCOMPARE(f.table()->currentRow(), 0);
    QVERIFY(f.dataSource()->isEditing());
    // The focus may be on the grid itself or on an open cell editor, which is a child of it.
    QVERIFY(f.grid()->hasFocus() || f.grid()->isAncestorOf(GridFixture::focus()));
    QCOMPARE(f.fileRows(), kThree);                // nothing stored
    if (!name.isEmpty() && column == 0 && !newRow) // the refused text stays for correcting
        QCOMPARE(qobject_cast<QLineEdit *>(f.grid()->activeEditor())->text(), name);
}

void DBGridTest::escapeDropsEdit_data()
{
    QTest::addColumn<bool>("closeEditorFirst");
    QTest::newRow("while typing") << false;
    QTest::newRow("after the cell was left") << true;
}

void DBGridTest::escapeDropsEdit()
{
    QFETCH(bool, closeEditorFirst);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    GridFixture::type("Zorro");
    if (closeEditorFirst) {
        // Return hands the text to the table's row and closes the editor, so Escape then has to
        // undo the row and not just an editor.
        GridFixture::key(Qt::Key_Return);
        QVERIFY(!f.grid()->activeEditor());
        QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Zorro"));
    }
    GridFixture::key(Qt::Key_Escape);
    QVERIFY(!f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Anna"));
    QCOMPARE(f.fileRows(), kThree);

    // A new row goes away again.
    GridFixture::key(Qt::Key_Insert);
    // The new row counts in the model at once, while the file still has its three rows.
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    GridFixture::type("Neu");
    GridFixture::key(Qt::Key_Escape);
    QCOMPARE(f.grid()->model()->rowCount(), 3);
    QCOMPARE(f.fileRows(), kThree);
}

void DBGridTest::tabMovesAndAppends()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    GridFixture::key(Qt::Key_Tab);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 1));
    GridFixture::key(Qt::Key_Tab);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(1, 0));
    QCOMPARE(f.table()->currentRow(), 1);
    // Moves the row through the table, not the grid. The column stays 0, so the first Tab reaches
    // the last cell and the second passes it.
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
    QCOMPARE(f.fileRows().size(), 4);
    QCOMPARE(f.fileRows().at(3), (QStringList{"Dora", "0304"}));
    // Three old rows, the stored Dora and the fresh empty row make five in the model, while the
    // file has four.
    QCOMPARE(f.grid()->model()->rowCount(), 5);
    QCOMPARE(f.dataSource()->state(), State::Insert);
}

void DBGridTest::shiftTabMovesBack()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    // Qt reports Shift+Tab as a key of its own, Backtab. From the first cell of row 1 it leads to
    // the last cell of row 0.
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 1));
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
    // At the first cell Shift+Tab stays inside the grid.
    GridFixture::key(Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(0, 0));
    QVERIFY(f.grid()->hasFocus());
}

void DBGridTest::insertKeyInsertsRow()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    GridFixture::key(Qt::Key_Insert);
    QCOMPARE(f.grid()->model()->rowCount(), 4);
    // The new row takes the place of the current one, so the row number stays 1 and Bernd moves
    // down to 2.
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
    // Up goes from row 1 to row 0. The stored row's move to the end of the file must not carry the
    // cursor along.
    QCOMPARE(f.table()->currentRow(), 0);
}

void DBGridTest::downOnLastRowAppends()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->last();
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
    // Posting a row without a Name brings a message, as the refusal test shows. None here means
    // the empty row was dropped without an attempt to store it.
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void DBGridTest::ctrlDeleteAsks_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QByteArray>("flags");
    // One character for each record in the file. A deleted record keeps its place there and is
    // marked with a star, while the grid leaves it out.
    QTest::newRow("yes") << true << QByteArray(" * ");
    QTest::newRow("no") << false << QByteArray("   ");
}

void DBGridTest::ctrlDeleteAsks()
{
    QFETCH(bool, yes);
    QFETCH(QByteArray, flags);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    f.table()->setCurrentRow(1);
    QString question;
    // The answer is arranged before the key is sent, because the question has been asked and
    // answered by the time the key call returns.
    GridFixture::answerDeleteQuestion(yes, &question);
    GridFixture::key(Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(question, QStringLiteral("Datensatz löschen?"));
    QCOMPARE(f.fileFlags(), flags);
    QCOMPARE(f.grid()->model()->rowCount(), yes ? 2 : 3);
    // After a yes Clara moves up to row 1; after a no Bernd is still there.
    QCOMPARE(cellText(f.grid(), 1, 0), yes ? QStringLiteral("Clara") : QStringLiteral("Bernd"));
}

void DBGridTest::maskedTelefon_data()
{
    QTest::addColumn<QString>("keys"); // ">" is the right arrow
    QTest::addColumn<QString>("editText");
    QTest::addColumn<QString>("stored");
    QTest::newRow("digits") << "0123456"
                            << "0123456_____________"
                            << "0123456";
    // The refused letter does not move the cursor, so the 2 lands directly behind the 1.
    QTest::newRow("a letter only beeps") << "01a2"
                                         << "012_________________"
                                         << "012";
    // The last digit finds no open position and is dropped, leaving the first twenty.
    QTest::newRow("twenty-one digits") << "123456789012345678901"
                                       << "12345678901234567890"
                                       << "12345678901234567890";
    // The arrow skips the third position. That gap is stored as a blank, while the open positions
    // after the 4 are not stored at all.
    QTest::newRow("inner open position") << "12>4"
                                         << "12_4________________"
                                         << "12 4";
}

void DBGridTest::maskedTelefon()
{
    QFETCH(QString, keys);
    QFETCH(QString, editText);
    QFETCH(QString, stored);
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    // No editor is open yet, so this arrow changes the cell. The arrows in the loop follow typed
    // digits and move the cursor inside the editor.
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
    // The cast gives null if the cell was given some other editor, and this stops the test before
    // the pointer is used.
    QVERIFY(editor);
    QCOMPARE(editor->text(), editText);
    GridFixture::key(Qt::Key_Down);
    QCOMPARE(f.fileRows().at(0), (QStringList{"Anna", stored}));
}

void DBGridTest::maskShownOutsideEditing()
{
    GridFixture f(Kind::Namen, {{"Anna", "12 4"}});
    // The shown text is filled up to the mask's twenty positions with blanks, not underscores. The
    // edit role returns the bare stored value.
    QCOMPARE(cellText(f.grid(), 0, 1), QStringLiteral("12 4").leftJustified(20));
    QCOMPARE(f.grid()->model()->index(0, 1).data(Qt::EditRole).toString(), QStringLiteral("12 4"));
}

void DBGridTest::cellTakesNoMoreThanFieldSize()
{
    GridFixture f(Kind::Konfig, {{"MSN1", "1"}});
    QVERIFY(f.show());
    GridFixture::key(Qt::Key_Right);
    // These are 25 letters, a to y. The field takes 20, so the text ends with t.
    GridFixture::type("abcdefghijklmnopqrstuvwxy");
    auto *editor = qobject_cast<QLineEdit *>(f.grid()->activeEditor());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("abcdefghijklmnopqrst"));
    // Return only closes the editor; the row reaches the file through the Post button.
    GridFixture::key(Qt::Key_Return);
    QTest::mouseClick(f.navigator()->button(DBNavigator::Button::Post), Qt::LeftButton);
    QCOMPARE(f.fileRows().at(0), (QStringList{"MSN1", "abcdefghijklmnopqrst"}));
}

void DBGridTest::calculatedAndReadOnlyNotEditable()
{
    GridFixture f(Kind::Konfig, {{"MSN1", "1"}});
    QVERIFY(f.show());
    // This text is calculated from the key MSN1, which has no column of its own in the grid.
    QCOMPARE(cellText(f.grid(), 0, 0), QStringLiteral("Taste MSN1"));
    QVERIFY(!(f.grid()->model()->flags(f.grid()->model()->index(0, 0)) & Qt::ItemIsEditable));
    GridFixture::type("x");
    // Typing and F2 are two separate ways to open an editor, and neither may work on this cell or
    // put the row into Edit.
    GridFixture::key(Qt::Key_F2);
    QVERIFY(!f.grid()->activeEditor());
    QCOMPARE(f.dataSource()->state(), State::Browse);
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("7");
    GridFixture::key(Qt::Key_Return);
    f.navigator()->clickButton(DBNavigator::Button::Post);
    QCOMPARE(f.fileRows().at(0), (QStringList{"MSN1", "7"}));
    QVERIFY(RecordingApplication::messages().isEmpty());
}

void DBGridTest::mouseClickOnOtherRowStores()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    GridFixture::type("Xaver");
    const QRect cell = f.grid()->visualRect(f.grid()->model()->index(2, 1));
    // visualRect() counts from the viewport, so the click goes to the viewport and not to the grid
    // around it.
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(f.table()->currentRow(), 2);
    QCOMPARE(f.grid()->currentIndex(), f.grid()->model()->index(2, 1));
    QCOMPARE(f.fileRows().at(0).at(0), QStringLiteral("Xaver"));

    // A refused row keeps the click from moving.
    GridFixture::type("0");
    GridFixture::key(Qt::Key_Return);
    // Takes the cursor from Telefon back to the Name column of the same row, which is already
    // being edited and now gets a comma.
    GridFixture::key(Qt::Key_Left);
    GridFixture::type("a,b");
    const QRect first = f.grid()->visualRect(f.grid()->model()->index(0, 0));
    QTest::mouseClick(f.grid()->viewport(), Qt::LeftButton, {}, first.center());
    QTRY_COMPARE(RecordingApplication::messages(), QStringList{"\",\" ist nicht erlaubt!"});
    QCOMPARE(f.table()->currentRow(), 2);
    // The editor is still open, so the refused text can be corrected in place.
    QVERIFY(f.grid()->activeEditor());
}

void DBGridTest::appendedRowsAreFollowed()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    for (int i = 0; i < 50; ++i)
        f.table()->appendValues({QStringLiteral("N%1").arg(i), QStringLiteral("1")});
    QCOMPARE(f.grid()->model()->rowCount(), 53);
    // Three rows and fifty more make 53, so the last has number 52. The grid's current cell has
    // followed rows that were added through the table and not by keys.
    QCOMPARE(f.grid()->currentIndex().row(), 52);
    const QRect viewport = f.grid()->viewport()->rect();
    QVERIFY(viewport.intersects(f.grid()->visualRect(f.grid()->currentIndex())));
}

void DBGridTest::scrollsByWholeRows_data()
{
    QTest::addColumn<int>("pageDowns");
    QTest::addColumn<bool>("toEnd");
    QTest::addColumn<int>("rowsUp");

    QTest::newRow("one PageDown") << 1 << false << 0;
    QTest::newRow("PageDown to the last row") << 10 << false << 0;
    QTest::newRow("Ctrl+End") << 0 << true << 0;
    // Twenty steps up pass the top of the visible page, so the grid also has to scroll backwards
    // without cutting a row.
    QTest::newRow("Ctrl+End, then up past the top row") << 0 << true << 20;
}

void DBGridTest::scrollsByWholeRows()
{
    QFETCH(int, pageDowns);
    QFETCH(bool, toEnd);
    QFETCH(int, rowsUp);
    GridFixture f(Kind::Namen, manyRows(60));
    QVERIFY(f.show());
    // A height that leaves part of a row over, whatever the row height.
    f.window()->resize(400, 400 + f.grid()->rowHeight(0) / 2);
    // The window system may apply the new size later. Keys sent earlier would page by the old
    // height.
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

void DBGridTest::currentRowStaysInViewOnResize()
{
    GridFixture f(Kind::Namen, manyRows(60));
    QVERIFY(f.show());
    GridFixture::key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.grid()->currentIndex().row(), 59);
    // The heights shrink and grow by turns: shrinking can push the last row out of sight, and
    // growing can leave a cut row at the top.
    for (const int height : {250, 400, 150, 500}) {
        f.window()->resize(400, height);
        QTRY_COMPARE(f.window()->height(), height);
        QVERIFY2(currentRowInView(f.grid()), qPrintable(QString::number(height)));
        QVERIFY2(topRowWhole(f.grid()), qPrintable(QString::number(height)));
    }
    // A row near the top stays in view as well when the grid grows and shrinks again.
    GridFixture::key(Qt::Key_Home, Qt::ControlModifier);
    // The cursor is now on the first row, which has to stay visible when the window shrinks.
    f.window()->resize(400, 150);
    QTRY_COMPARE(f.window()->height(), 150);
    QVERIFY(currentRowInView(f.grid()));
}

void DBGridTest::rowIndicatorShowsState()
{
    GridFixture f(Kind::Namen, kThree);
    QVERIFY(f.show());
    QAbstractItemModel *model = f.grid()->model();
    // The indicator is the decoration of the vertical header. A null icon means that the row shows
    // none.
    auto icon = [model](int row) {
        return model->headerData(row, Qt::Vertical, Qt::DecorationRole).value<QIcon>();
    };
    QVERIFY(!icon(0).isNull());
    QVERIFY(icon(1).isNull());
    // QIcon has no equality operator, so the icons are told apart by their cache keys.
    const qint64 browse = icon(0).cacheKey();
    GridFixture::type("X");
    const qint64 editing = icon(0).cacheKey();
    QVERIFY(editing != browse);
    // Drops the typed X first, so that moving to the last row has nothing to store.
    GridFixture::key(Qt::Key_Escape);
    f.table()->last();
    GridFixture::key(Qt::Key_Down);
    // The indicator has left row 2 for the new row 3, where the icon differs from those for
    // browsing and editing.
    QVERIFY(icon(2).isNull());
    QVERIFY(icon(3).cacheKey() != browse && icon(3).cacheKey() != editing);
}

void DBGridTest::typingIntoEmptyGridAddsRow()
{
    GridFixture f(Kind::Namen);
    QVERIFY(f.show());
    QCOMPARE(f.grid()->model()->rowCount(), 0);
    // There is no current row to edit, so the first key has to add one. The stored name at the end
    // shows that the A was not lost in doing so.
    GridFixture::type("Anna");
    QCOMPARE(f.grid()->model()->rowCount(), 1);
    QCOMPARE(f.dataSource()->state(), State::Insert);
    GridFixture::key(Qt::Key_Tab);
    GridFixture::type("0301");
    GridFixture::key(Qt::Key_Return);
    f.navigator()->clickButton(DBNavigator::Button::Post);
    QCOMPARE(f.fileRows(), (QList<QStringList>{{"Anna", "0301"}}));
}

// Written out in place of QTEST_MAIN, which would create a plain QApplication and not the one that
// records the messages.
int main(int argc, char *argv[])
{
    RecordingApplication app(argc, argv);
    DBGridTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dbgrid.moc"
