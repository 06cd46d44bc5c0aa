/*
 * Drives the search field of both list windows with key events and checks the current row and
 * cell, the hint, the layout and the focus. init() makes a program folder with the test itself on
 * the far side of COM2; open() then shows a window, fills its table with fixed rows and gives the
 * grid the focus, which the tests need before they press Ctrl+F. The expected row numbers are
 * indexes into kNames and kSettings, so changing the order or the text of those rows changes the
 * results.
 */
#include "ListWindowFixture.h"
#include "MessageBoxCatcher.h"

#include "config/F_ziele.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "listwindow/FindBar.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "storage/Field.h"
#include "storage/ListTable.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <utility>

namespace {

// Rows of both kinds, each spelling of an umlaut once.
const QList<QStringList> kNames{
    {QStringLiteral("Müller"), "0301234"},
    {"Mueller Hans", "089"},
    {QStringLiteral("Straße"), "0401"},
    {"Otto", "0301999"},
    {"Strasse Nord", "1"},
    {QStringLiteral("ÄRZTEHAUS"), "2"},
    {QStringLiteral("Bäcker Köhler"), "0711"},
};
// The first value is empty in each row, yet "rufnummer" is expected in row 0, column 0: the
// description shown there does not come from this list.
const QList<QStringList> kSettings{
    {"", "MSNNBA", "4711"},   {"", "MSNTXA", QStringLiteral("Büro")},
    {"", "VOLUMA", "4"},      {"", "SPRACH", "0"},
    {"", "MSNTXB", "Privat"},
};

// Types text as a keyboard with umlaut keys does: each character one key press with its text.
void typeText(QWidget *widget, const QString &text)
{
    // The character travels only as the event's text, so the key code can stay unknown even for ü
    // or ß. Each character is an event of its own and so a search of its own, which the expected
    // rows in find_data() depend on.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// The search field in both list windows, typed into as a user does, over their real grids.
class TestFindBar : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    // QtTest calls find() once for each row added here, with init() and cleanup() around each, so
    // no row sees the window or table of another.
    void find_data();
    void find();
    void opensBelowTheGridAndClosesWithEscape_data();
    void opensBelowTheGridAndClosesWithEscape();
    void windowKeysKeepTheirMeaning_data();
    void windowKeysKeepTheirMeaning();
    void gridKeysWithTheFieldOpen();
    void pendingEditIsStoredBeforeTheMove();
    void refusedEditStopsTheMove();

private:
    ListForm *open(const QString &kind);
    DBGrid *grid() const
    {
        // Looked up at each call and not kept, because the window is made anew for each test; one
        // must be open before this is used.
        return m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    }
    FindBar *bar() const { return m_window.form->findChild<FindBar *>(QStringLiteral("FindBar")); }
    QLineEdit *field() const
    {
        return m_window.form->findChild<QLineEdit *>(QStringLiteral("FindText"));
    }
    void moveTo(int row);

    ListWindowFixture m_window;
};

void TestFindBar::init()
{
    QVERIFY(m_window.setUp());
}

void TestFindBar::cleanup()
{
    m_window.tearDown();
}

ListForm *TestFindBar::open(const QString &kind)
{
    const bool names = kind == QLatin1String("namen");
    m_window.open(kind);
    ListTable *table = m_window.form->table();
    Field &key = table->field(table->fieldIndex(QStringLiteral("Name")));
    // The sample rows carry a value for this field too, so its write protection is lifted while
    // they are appended and then put back, leaving the window to run with its own setting.
    const bool readOnly = std::exchange(key.readOnly, false);
    for (const QStringList &row : names ? kNames : kSettings)
        table->appendValues(row);
    key.readOnly = readOnly;
    m_window.form->activateWindow();
    // hasFocus() is true only in the active window. A failure is handed back as null for the
    // caller's QVERIFY, because a QVERIFY in a helper would end only the helper and not the test.
    if (!QTest::qWaitForWindowActive(m_window.form.get()))
        return nullptr;
    grid()->setFocus();
    return m_window.form.get();
}

void TestFindBar::moveTo(int row)
{
    m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"))->moveTo(row);
}

void TestFindBar::find_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("start");
    // "typed": the row found while typing, from the start row on; "F3" and "Shift+F3" are
    // pressed once after typing from there, and "Return" goes on as F3 does.
    QTest::addColumn<QString>("keys");
    // Row and grid column that must be current at the end, both counted from 0; in the name list
    // column 0 is the name and column 1 the number.
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    // Empty when the last search found a row.
    QTest::addColumn<QString>("hint");

    const QString n = QStringLiteral("namen");
    const QString k = QStringLiteral("Konfig");
    QTest::newRow("typing stays on a start row that holds the text")
        << n << "otto" << 3 << "typed" << 3 << 0 << "";
    QTest::newRow("typing goes forward from the start row")
        << n << "strasse" << 3 << "typed" << 4 << 0 << "";
    // The first "m" already leads there: rows 2 to 6 have none, so the search goes on at row 0,
    // and the further letters keep matching "Müller".
    QTest::newRow("typing wraps past the last row")
        << n << "müller" << 2 << "typed" << 0 << 0 << "";
    // "Müller" and "Mueller Hans" both match, since ü counts as ue; likewise ß counts as ss in the
    // "strasse" rows below.
    QTest::newRow("F3 goes to the next row") << n << "mueller" << 0 << "typed,F3" << 1 << 0 << "";
    QTest::newRow("F3 wraps to the first row") << n << "mueller" << 1 << "typed,F3" << 0 << 0 << "";
    QTest::newRow("Enter goes on as F3 does")
        << n << "mueller" << 0 << "typed,Return" << 1 << 0 << "";
    QTest::newRow("Shift+F3 goes back") << n << "strasse" << 4 << "typed,Shift+F3" << 2 << 0 << "";
    QTest::newRow("Shift+F3 wraps to the last row")
        << n << "strasse" << 2 << "typed,Shift+F3" << 4 << 0 << "";
    // Typing "0" stays on row 1 with "089"; "03" is not in it, nor in "0401", and leads to row 3
    // with "0301999". F3 then passes rows 4 to 6 and wraps to row 0 with "0301234".
    QTest::newRow("the number column, and on from there")
        << n << "0301" << 1 << "typed,F3" << 0 << 1 << "";
    QTest::newRow("a row the only one holding the text stays")
        << n << "ärzte" << 5 << "typed,F3" << 5 << 0 << "";
    QTest::newRow("no row holds it: the row stays, a quiet hint")
        << n << "xaver" << 3 << "typed" << 3 << 0 << "Nicht gefunden";
    // "S" moves from "Otto" to "Strasse Nord" in row 4; "Sc" is in no row, so row 4 stays current
    // instead of the start row 3.
    QTest::newRow("typing on: the row found so far stays when the rest finds nothing")
        << n << "Schulz" << 3 << "typed" << 4 << 0 << "Nicht gefunden";
    QTest::newRow("F3 with nothing to find")
        << n << "xyz" << 6 << "typed,F3" << 6 << 0 << "Nicht gefunden";
    QTest::newRow("configuration: the description column")
        << k << "rufnummer" << 2 << "typed" << 0 << 0 << "";
    QTest::newRow("configuration: the value column, umlaut spelled out")
        << k << "BUERO" << 0 << "typed" << 1 << 1 << "";
    QTest::newRow("configuration: back from the first row wraps")
        << k << "msn" << 0 << "typed,Shift+F3" << 4 << 0 << "";
    // "NNBA" is part of the key "MSNNBA" in row 0, so a search that covered the key would leave
    // the hint empty.
    QTest::newRow("configuration: the hidden key is not searched")
        << k << "NNBA" << 0 << "typed" << 0 << 0 << "Nicht gefunden";
}

void TestFindBar::find()
{
    QFETCH(QString, kind);
    QFETCH(QString, query);
    QFETCH(int, start);
    QFETCH(QString, keys);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, hint);
    QVERIFY(open(kind));
    moveTo(start);
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(field()->hasFocus());
    // "typed,Shift+F3" becomes two steps: the query letter by letter, then one press of F3 with
    // the Shift modifier.
    for (const QString &key : keys.split(QLatin1Char(','))) {
        if (key == QLatin1String("typed")) {
            typeText(field(), query);
            continue;
        }
        const QKeyCombination combination = QKeySequence::fromString(key)[0];
        QTest::keyClick(field(), combination.key(), combination.keyboardModifiers());
    }
    QCOMPARE(m_window.form->table()->currentRow(), row);
    // The table's current row and the grid's current cell are separate states; checking both shows
    // that they moved together.
    QCOMPARE(grid()->currentIndex().row(), row);
    QCOMPARE(grid()->currentIndex().column(), column);
    QCOMPARE(bar()->hint(), hint);
    // Return in the field must not act on the window, and the focus must stay so that the user can
    // type on.
    QVERIFY(m_window.form->isVisible());
    QVERIFY(field()->hasFocus());
}

void TestFindBar::opensBelowTheGridAndClosesWithEscape_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("name list") << "namen";
    QTest::newRow("configuration") << "Konfig";
}

void TestFindBar::opensBelowTheGridAndClosesWithEscape()
{
    QFETCH(QString, kind);
    QVERIFY(open(kind));
    // Everything but the grid stays where it is; the grid gives the field its height.
    QMap<QString, QRect> before;
    // Taken while the search field is still hidden, so it is not in the map. Widgets without a
    // name are left out because they could not be found again by name.
    for (QWidget *w : m_window.form->findChildren<QWidget *>()) {
        if (!w->objectName().isEmpty() && w->isVisible())
            before.insert(w->objectName(), w->geometry());
    }
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    // The mnemonic is on the u, because Alt+S already closes the window.
    QCOMPARE(m_window.form->findChild<QLabel *>(QStringLiteral("FindLabel"))->text(),
             QStringLiteral("S&uchen"));
    const QRect gridBefore = before.value(QStringLiteral("DBGridNamen"));
    QCOMPARE(grid()->geometry(), gridBefore.adjusted(0, 0, 0, -FindBar::kHeight));
    // QRect::bottom() is top + height - 1, hence the + 1. With a grid at top 10, 200 high, and a
    // kHeight of 30, the grid shrinks to end at 179 and the bar covers 180 to 209, where the grid
    // ended before.
    QCOMPARE(bar()->geometry(), QRect(gridBefore.left(), grid()->geometry().bottom() + 1,
                                      gridBefore.width(), FindBar::kHeight));
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        QWidget *w = m_window.form->findChild<QWidget *>(it.key());
        // Widgets inside the grid, such as its viewport, change size along with it and are not
        // compared.
        if (w != grid() && !grid()->isAncestorOf(w))
            QCOMPARE(w->geometry(), it.value());
    }

    // Ctrl+F again keeps it open and selects what was typed, to be typed over.
    typeText(field(), QStringLiteral("otto"));
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(field()->selectedText(), QStringLiteral("otto"));

    QTest::keyClick(field(), Qt::Key_Escape);
    QVERIFY(bar()->isHidden());
    QVERIFY(grid()->hasFocus());
    QVERIFY(m_window.form->isVisible());
    QCOMPARE(grid()->geometry(), gridBefore);
    // Closed, F3 means nothing again.
    moveTo(0);
    // "otto" was typed before the field closed, so an F3 that still searched would move from row 0
    // to row 3.
    QTest::keyClick(grid(), Qt::Key_F3);
    QCOMPARE(m_window.form->table()->currentRow(), 0);

    // A window closed with the field open shows again without it.
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    m_window.form->hide();
    m_window.form->show();
    QVERIFY(bar()->isHidden());
    QCOMPARE(grid()->geometry(), gridBefore);
}

void TestFindBar::windowKeysKeepTheirMeaning_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::newRow("namen: Alt+D shows the trace") << "namen"
                                                  << "Alt+D";
    QTest::newRow("namen: Alt+T downloads") << "namen"
                                            << "Alt+T";
    QTest::newRow("namen: Alt+P uploads") << "namen"
                                          << "Alt+P";
    QTest::newRow("namen: Alt+S closes the window") << "namen"
                                                    << "Alt+S";
    QTest::newRow("konfig: Alt+D shows the trace") << "Konfig"
                                                   << "Alt+D";
    QTest::newRow("konfig: Alt+P uploads") << "Konfig"
                                           << "Alt+P";
    QTest::newRow("konfig: Alt+S closes the window") << "Konfig"
                                                     << "Alt+S";
}

void TestFindBar::windowKeysKeepTheirMeaning()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QVERIFY(open(kind));
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    // Leaves text in the field and the focus on it, so the key below reaches the window only if
    // the field does not keep it for itself.
    typeText(field(), QStringLiteral("o"));
    QVERIFY(field()->hasFocus());
    const QKeyCombination combination = QKeySequence::fromString(key)[0];
    QTest::keyClick(field(), combination.key(), combination.keyboardModifiers());
    const bool names = kind == QLatin1String("namen");
    if (key == QLatin1String("Alt+D")) {
        QTRY_VERIFY(
            m_window.form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"))->isVisible());
        // The trace takes its place above the status line; the field stays below the grid.
        QCOMPARE(bar()->geometry().top(), grid()->geometry().bottom() + 1);
    } else if (key == QLatin1String("Alt+T")) {
        // Eight bytes are the whole request: three for "AT" with its carriage return and five for
        // "ATNG" with its own. The test sends no answer.
        QCOMPARE(m_window.peer->waitFor(8), QByteArray("AT\rATNG\r"));
    } else if (key == QLatin1String("Alt+P")) {
        // The upload starts differently in each window, and only its beginning is compared, since
        // record data may follow. The wait is for the 12 or 7 bytes of that beginning.
        const QByteArray opening = names ? "AT\rATNC\rATNS" : "AT\rATPS";
        QVERIFY(m_window.peer->waitFor(opening.size()).startsWith(opening));
    } else {
        QTRY_VERIFY(!m_window.form->isVisible());
    }
}

void TestFindBar::gridKeysWithTheFieldOpen()
{
    QVERIFY(open(QStringLiteral("namen")));
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    typeText(field(), QStringLiteral("otto"));
    // Row 3 is the only one with "otto", so the result does not depend on the row that was current
    // before.
    QCOMPARE(m_window.form->table()->currentRow(), 3);
    grid()->setFocus();
    // Escape in the grid still drops a pending edit, and leaves the field open.
    QTest::keyClick(grid(), 'X');
    QVERIFY(grid()->activeEditor());
    // Sent to the cell's editor, which has taken over the keyboard, and not to the grid itself.
    QTest::keyClick(grid()->activeEditor(), Qt::Key_Escape);
    QCOMPARE(m_window.form->table()->state(), ListTable::State::Browse);
    QCOMPARE(m_window.form->table()->value(3, 0), QStringLiteral("Otto"));
    QVERIFY(bar()->isVisible());
    // Down moves a row, Insert inserts one before the current row.
    QTest::keyClick(grid(), Qt::Key_Down);
    QCOMPARE(m_window.form->table()->currentRow(), 4);
    QTest::keyClick(grid(), Qt::Key_Insert);
    QCOMPARE(m_window.form->table()->state(), ListTable::State::Insert);
    QCOMPARE(m_window.form->table()->rowCount(), kNames.size() + 1);
    // Escape drops the inserted row before it is stored, so the count goes from 8 back to 7.
    QTest::keyClick(grid(), Qt::Key_Escape);
    QCOMPARE(m_window.form->table()->rowCount(), kNames.size());
    // F3 from the grid goes on with what the field holds.
    moveTo(0);
    QTest::keyClick(grid(), Qt::Key_F3);
    QCOMPARE(m_window.form->table()->currentRow(), 3);
    QVERIFY(bar()->isVisible());
}

void TestFindBar::pendingEditIsStoredBeforeTheMove()
{
    QVERIFY(open(QStringLiteral("namen")));
    moveTo(0);
    // A name typed into the first row's cell, not yet stored.
    QTest::keyClick(grid(), 'Z');
    QVERIFY(grid()->activeEditor());
    // The "Z" sent to the grid opened the editor and became its first character, so the rest has
    // to go to the editor; together they make "Zentrale" in place of "Müller".
    QTest::keyClicks(grid()->activeEditor(), "entrale");
    // Pressed inside the open editor: the shortcut has to work from there, with the edit still
    // pending.
    QTest::keyClick(grid()->activeEditor(), Qt::Key_F, Qt::ControlModifier);
    typeText(field(), QStringLiteral("otto"));
    QCOMPARE(m_window.form->table()->currentRow(), 3);
    // Browse means that no edit is pending any more; the move to row 3 had to store row 0 first.
    QCOMPARE(m_window.form->table()->state(), ListTable::State::Browse);
    m_window.form->table()->refresh();
    QCOMPARE(m_window.form->table()->value(0, 0), QStringLiteral("Zentrale"));
}

void TestFindBar::refusedEditStopsTheMove()
{
    QVERIFY(open(QStringLiteral("namen")));
    moveTo(0);
    // The first row's name emptied: the row cannot be stored.
    auto *source = m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    source->edit();
    source->setFieldValue(0, QString());
    // Created before the typing, because the refusal opens a modal box during the key press and
    // only the catcher's timer can close it.
    MessageBoxCatcher boxes;
    QTest::keyClick(grid(), Qt::Key_F, Qt::ControlModifier);
    // Row 0 holds no 9 in "Müller" or "0301234", so the search has to leave it for "089" in row 1,
    // and leaving needs the edit stored.
    typeText(field(), QStringLiteral("9"));
    // The list has exactly one text, so a second box for the same key press would fail the
    // comparison.
    QTRY_COMPARE(boxes.texts(), QStringList{QStringLiteral("Feld 'Name' muß einen Wert haben.")});
    QCOMPARE(m_window.form->table()->currentRow(), 0);
    // Still in Edit on row 0: the refused row is neither stored nor dropped, and the user can
    // correct it.
    QCOMPARE(m_window.form->table()->state(), ListTable::State::Edit);
    // As after a refused move of the navigator, the grid has the focus on the field to fix.
    QWidget *focus = m_window.form->focusWidget();
    // With a cell editor open the focus is on a child of the grid, so both cases count.
    QVERIFY(focus == grid() || grid()->isAncestorOf(focus));
}

int main(int argc, char *argv[])
{
    // The application object has to exist before the windows the tests create, and it is the
    // program's own class, so QTEST_MAIN is not used.
    Application app(argc, argv);
    TestFindBar test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_findbar.moc"
