/*
 * Drives the two list windows, TFormNamen and TFormZiele, as a user would and checks what reaches
 * the serial line, the table files, the status line and the message boxes. A test opens a window
 * through the shared fixture, clicks its buttons, plays the phone's side through the fixture's
 * peer and reads the table back as "key|value" strings. The fixture holds the window, the peer and
 * the table folder, and is set up afresh and torn down around each test. Button handlers run
 * inside click(), whereas serial input, gauge and cursor changes need the event loop, so those
 * checks wait or retry.
 */
#include "../shell/KeyScript.h"
#include "../shell/ModalDriver.h"
#include "ListWindowFixture.h"
#include "MessageBoxCatcher.h"

#include "config/F_ziele.h"
#include "controls/DBGrid.h"
#include "controls/Gauge95.h"
#include "link/ComDrv32.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "storage/Field.h"
#include "storage/ListTable.h"
#include "storage/TableFolderLock.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <utility>

using Rows = QStringList; // "key|value" per row

// Both list windows over a real pseudo-terminal as their serial port and real table files in a
// program directory of their own.
class TestListForm : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds the private slots by name: a slot ending in _data fills the rows for the test
    // it is named after, and init() and cleanup() run around each row. A new test therefore has to
    // be a private slot, and its data slot must match its name exactly.
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void focusAndTabOrder_data();
    void focusAndTabOrder();
    void download_data();
    void download();
    void downloadSendsItsRequest_data();
    void downloadSendsItsRequest();
    void refusedEntryNeitherReentersNorClosesThePort();
    void linesOutsideADownloadOnlyReachTheTrace();
    void upload_data();
    void upload();
    void uploadLargerThanTheQueueDrainsUnderTheGauge();
    void progressTimerAndGauge_data();
    void progressTimerAndGauge();
    void closingWhileTheQueueDrains();
    void portHeldElsewhere();
    void stateSurvivesClosingAndShowing();
    void debugKeyTogglesTheTrace();
    void acceleratorsTypedFastAllAct_data();
    void acceleratorsTypedFastAllAct();
    void currentRowStaysInViewWhenTheGridShrinks_data();
    void currentRowStaysInViewWhenTheGridShrinks();
    void damagedTableIsReportedAndReplacedByADownload();
    void downloadThatCannotRecreateItsTableSendsNothing();
    void transferKeepsTheTableInTheHistory_data();
    void transferKeepsTheTableInTheHistory();
    void historyThatCannotBeWrittenStopsTheTransfer_data();
    void historyThatCannotBeWrittenStopsTheTransfer();
    void tablesHeldByTheCommandLineAreOnlyShown();
    void shownWindowKeepsTheCommandLineOff();
    void downloadStopsAtTheFirstRowTheDiskRefuses();
    void configurationDescribesEachKey();

private:
    template<class Form>
    Form *open();
    ListForm *openKind(const QString &kind);
    Rows rows() const;
    void appendRow(const QStringList &values);
    void receive(const QList<QByteArray> &blocks);

    // Shared by all tests and helpers. It owns the window on show, so a form pointer taken from it
    // is good only until the next open or tearDown().
    ListWindowFixture m_window;
};

void TestListForm::init()
{
    // A failure here makes Qt Test skip the test function, so no test starts on a half-built
    // fixture.
    QVERIFY(m_window.setUp());
}

void TestListForm::cleanup()
{
    m_window.tearDown();
    // The override cursor belongs to the whole application and would leak into the next test.
    // Checking after the teardown catches a window that set the hourglass and was destroyed
    // without giving it back.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

template<class Form>
Form *TestListForm::open()
{
    auto *form = new Form;
    // The fixture takes ownership before show() runs, so rows(), appendRow() and tearDown() see
    // this window. The returned pointer only borrows it.
    m_window.form.reset(form);
    form->show();
    return form;
}

ListForm *TestListForm::openKind(const QString &kind)
{
    return m_window.open(kind);
}

Rows TestListForm::rows() const
{
    ListTable *table = m_window.form->table();
    // Columns are looked up by name because the configuration table has a further column in front
    // of the key. Both windows thus give the same form: "Otto|0301234", or "|" for a row whose key
    // and value are both empty.
    const int key = table->fieldIndex(QStringLiteral("Name"));
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    Rows result;
    for (int row = 0; row < table->rowCount(); ++row)
        result << table->value(row, key) + QLatin1Char('|') + table->value(row, value);
    return result;
}

// A row as the user's earlier download left it; the configuration's key is read-only otherwise.
void TestListForm::appendRow(const QStringList &values)
{
    ListTable *table = m_window.form->table();
    Field &key = table->field(table->fieldIndex(QStringLiteral("Name")));
    // The key is made writable just for this append, and the old flag is put back, so the window
    // under test sees the field as it was set up. For a field that is writable anyway the exchange
    // changes nothing.
    const bool readOnly = std::exchange(key.readOnly, false);
    table->appendValues(values);
    key.readOnly = readOnly;
}

// Each block arrives in a poll of its own.
void TestListForm::receive(const QList<QByteArray> &blocks)
{
    for (const QByteArray &block : blocks) {
        m_window.peer->send(block);
        // qWait() runs the event loop, which lets the port poll. Three intervals leave room for a
        // poll to take this block before the next one is sent; a shorter wait could merge two
        // blocks and defeat the tests of split lines.
        QTest::qWait(3 * TCommPortDriver::kPollIntervalMs);
    }
}

void TestListForm::layout_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    // In its parent; a negative top counts from the bottom, width 0 is the parent's whole width.
    QTest::addColumn<QRect>("geometry");

    const QString namen = QStringLiteral("namen");
    const QString konfig = QStringLiteral("Konfig");
    QTest::newRow("namen: download button") << namen << "ButtonGetNamen" << QRect(16, 8, 97, 25);
    QTest::newRow("namen: upload button") << namen << "ButtonSetNamen" << QRect(200, 8, 97, 25);
    QTest::newRow("namen: navigator") << namen << "DBNavigatorNamen" << QRect(32, 48, 240, 25);
    QTest::newRow("namen: debug button") << namen << "ButtonDebug" << QRect(112, 48, 89, 17);
    QTest::newRow("namen: header band") << namen << "PanelKopf" << QRect(0, 0, 0, 89);
    QTest::newRow("namen: close button") << namen << "ButtonSchliessen" << QRect(200, 16, 89, 25);
    QTest::newRow("namen: footer band") << namen << "PanelFuss" << QRect(0, -74, 0, 49);
    QTest::newRow("namen: status line") << namen << "PanelStatus" << QRect(0, -25, 0, 25);
    QTest::newRow("konfig: upload button") << konfig << "ButtonSetNamen" << QRect(272, 8, 97, 25);
    QTest::newRow("konfig: navigator in the header")
        << konfig << "DBNavigatorNamen" << QRect(64, 40, 232, 25);
    QTest::newRow("konfig: debug button") << konfig << "ButtonDebug" << QRect(128, 48, 89, 17);
    // The header band is called PanelKopft in this window and PanelKopf in the other. findChild()
    // needs the exact object name, so the two spellings are not interchangeable.
    QTest::newRow("konfig: header band") << konfig << "PanelKopft" << QRect(0, 0, 0, 81);
    QTest::newRow("konfig: close button") << konfig << "ButtonSchliessen" << QRect(280, 16, 89, 25);
    QTest::newRow("konfig: footer band") << konfig << "PanelFuss" << QRect(0, -72, 0, 48);
    QTest::newRow("konfig: status line") << konfig << "PanelStatus" << QRect(0, -24, 0, 24);
}

void TestListForm::layout()
{
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    ListForm *form = openKind(kind);
    // Geometry is compared only after the window is on screen, when its layout has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    auto *widget = form->findChild<QWidget *>(name);
    QVERIFY(widget);
    QRect expected = geometry;
    // A footer top of -74 in a parent 400 high becomes 326. With its height of 49 the band ends at
    // 375, just where the status line at -25 begins. moveTop() keeps the height and setWidth()
    // keeps the left edge.
    if (expected.top() < 0)
        expected.moveTop(widget->parentWidget()->height() + geometry.top());
    if (expected.width() == 0)
        expected.setWidth(widget->parentWidget()->width());
    QCOMPARE(widget->geometry(), expected);
    // The Debug button lies under the header band and the navigator, out of the mouse's reach.
    auto *debug = form->findChild<QWidget *>(QStringLiteral("ButtonDebug"));
    // childAt() returns the topmost visible child at a point in the form's own coordinates. For
    // the name list the button's centre is (156, 56), inside the header band that covers the top
    // 89 pixels, so another widget has to answer.
    QVERIFY(form->childAt(debug->geometry().center()) != debug);
}

void TestListForm::focusAndTabOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("name list") << "namen";
    QTest::newRow("configuration") << "Konfig";
}

void TestListForm::focusAndTabOrder()
{
    QFETCH(QString, kind);
    ListForm *form = openKind(kind);
    form->activateWindow();
    // QApplication::focusWidget() is null while no window of the application is active, so the
    // check below needs the activation to have happened.
    QVERIFY(QTest::qWaitForWindowActive(form));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ButtonGetNamen"));
    QStringList order;
    // The focus chain is a ring, so the walk ends by count and not by reaching an end. It also
    // passes containers and unnamed inner widgets, which the condition leaves out: only named
    // widgets that accept Tab are collected.
    for (QWidget *w = form->findChild<QWidget *>(QStringLiteral("ButtonGetNamen"));
         order.size() < 5; w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty())
            order << w->objectName();
    }
    QCOMPARE(order, (QStringList{"ButtonGetNamen", "ButtonSetNamen", "DBGridNamen", "ButtonDebug",
                                 "ButtonSchliessen"}));
}

void TestListForm::download_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QByteArray>>("blocks");
    QTest::addColumn<Rows>("expected");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("messages");

    // The first semicolon parts name and number, so "Otto;030;1234" gives "030;1234"; without a
    // semicolon the comma does. Eight lines start with ATNS and are counted, but the two without
    // any separator add no row, hence six rows beside a count of 8. Lower-case atns, ATPS and the
    // short ATN are neither counted nor stored.
    QTest::newRow("reply forms of the name list")
        << "namen"
        << QList<QByteArray>{"ATNSOtto;0301234\r",
                             "ATNSOtto,0301234\r\n",
                             "ATNSOtto;030;1234\r",
                             "ATNS;0301234\r",
                             "ATNSOtto;\r",
                             "ATNS;\r",
                             "ATNSOtto\r",
                             "ATNS\r",
                             "atnsOtto;0301234\r",
                             "ATPSOtto;0301234\r",
                             "ATN\r"}
        << Rows{"Otto|0301234", "Otto|0301234", "Otto|030;1234", "|0301234", "Otto|", "|"}
        << " 8 Namen gelesen." << QStringList{};
    // The first poll ends in the middle of a name, so the unfinished line has to be kept until the
    // carriage return arrives with the second block.
    QTest::newRow("line split over two polls")
        << "namen" << QList<QByteArray>{"ATNSOt", "to;0301234\r"} << Rows{"Otto|0301234"}
        << " 1 Namen gelesen." << QStringList{};
    // Only the carriage return ends a line. A line feed on either side is dropped, otherwise the
    // second line would start with it and no longer be recognised as ATNS.
    QTest::newRow("line feed before or after the carriage return")
        << "namen" << QList<QByteArray>{"\nATNSA;1\n\rATNSB;2\r\n"} << Rows{"A|1", "B|2"}
        << " 2 Namen gelesen." << QStringList{};
    // The semicolon wins as separator, which leaves "Otto,Anna" as the name, and a comma in the
    // name is refused. The refused line is not counted, and the line after it in the same block is
    // still stored.
    QTest::newRow("refused name, then the next line on its own bytes")
        << "namen" << QList<QByteArray>{"ATNSOtto,Anna;0301234\rATNSSchulz;0123456\r"}
        << Rows{"Schulz|0123456"} << " 1 Namen gelesen."
        << QStringList{QStringLiteral("\",\" ist nicht erlaubt!")};
    // Byte 0x81 has to show as ü and 0xE1 as ß. The literal is broken before the e because C++
    // would otherwise read that letter as a further hex digit of the escape.
    QTest::newRow("table text shown as screen text")
        << "namen"
        << QList<QByteArray>{"ATNSM\x81ller Stra\xe1"
                             "e;089\r"}
        << Rows{QStringLiteral("Müller Straße|089")} << " 1 Namen gelesen." << QStringList{};
    // The name is cut to twenty characters before it is checked for commas. Here the comma is the
    // 22nd character, so it is gone by then and no message appears.
    QTest::newRow("a comma after the twentieth character is cut off first")
        << "namen" << QList<QByteArray>{"ATNSAbcdefghijklmnopqrstu,vw;1\r"}
        << Rows{"Abcdefghijklmnopqrst|1"} << " 1 Namen gelesen." << QStringList{};
    // The same lines mean different things to the two windows: the ATNS line adds neither a row
    // nor a count here, and the comma serves as separator just as in the name list.
    QTest::newRow("configuration takes ATPS, ignores ATNS")
        << "Konfig" << QList<QByteArray>{"ATNSOtto;1\rATPSSPRACH;0\rATPSMSNNBA,0301234\r"}
        << Rows{"SPRACH|0", "MSNNBA|0301234"} << " 2 Einträge gelesen." << QStringList{};
    QTest::newRow("configuration key with a comma refused")
        << "Konfig" << QList<QByteArray>{"ATPSA,B;1\rATPSVOLUME;3\r"} << Rows{"VOLUME|3"}
        << " 1 Einträge gelesen." << QStringList{QStringLiteral("\",\" ist nicht erlaubt!")};
}

void TestListForm::download()
{
    QFETCH(QString, kind);
    QFETCH(QList<QByteArray>, blocks);
    QFETCH(Rows, expected);
    QFETCH(QString, status);
    QFETCH(QStringList, messages);

    ListForm *form = openKind(kind);
    // The catcher has to be in place before the click, because a message box raised by the handler
    // or by a later line would otherwise wait for a user.
    MessageBoxCatcher boxes;
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QVERIFY(form->DownloadActive());
    receive(blocks);
    // Rows and status change as the port is polled, so both are retried. The messages can be
    // compared directly once these have settled, since the boxes come up while the lines are being
    // stored.
    QTRY_COMPARE(rows(), expected);
    QTRY_COMPARE(form->statusText(), status);
    QCOMPARE(boxes.texts(), messages);
    // No line from the phone ends a download: it is still active after the last row, and a late
    // line would be taken as well.
    QVERIFY(form->DownloadActive());
}

void TestListForm::downloadSendsItsRequest_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("request");
    // The request is wrapped in QByteArray because Qt Test turns a bare literal into a QString,
    // which does not fit the type of this column.
    QTest::newRow("name list") << "namen" << QByteArray("AT\rATNG\r");
    QTest::newRow("configuration") << "Konfig" << QByteArray("AT\rATPG\r");
}

void TestListForm::downloadSendsItsRequest()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, request);
    ListForm *form = openKind(kind);
    // The configuration row has three values: the leading column, left empty here, then key and
    // value.
    appendRow(kind == QLatin1String("namen") ? QStringList{"Alt", "1"}
                                             : QStringList{"", "Alt", "1"});
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QCOMPARE(m_window.peer->waitFor(request.size()), request);
    // The old rows are gone at once and kept only in the backup.
    QCOMPARE(rows(), Rows{});
    // The kind doubles as the base name of the file, so its spelling counts: where file names are
    // case-sensitive, "konfig.BAK" would not be found for "Konfig".
    QVERIFY(QFile::exists(m_window.dir->filePath(kind + QStringLiteral(".BAK"))));
}

void TestListForm::refusedEntryNeitherReentersNorClosesThePort()
{
    auto *form = open<TFormNamen>();
    auto *port = form->findChild<TCommPortDriver *>(QStringLiteral("CommPortDriver"));
    bool portOpenMeanwhile = false;
    // The placeholder is neither an empty list nor a possible result, so the comparison below
    // fails if the box never came up and the callback never ran.
    Rows rowsMeanwhile{"not looked at"};
    // The callback runs while the message box is open. It sends another line and lets several
    // polls pass, which shows whether input that arrives under the box is stored at once or held
    // back.
    MessageBoxCatcher boxes([&] {
        m_window.peer->send("ATNSB;2\r");
        QTest::qWait(6 * TCommPortDriver::kPollIntervalMs);
        portOpenMeanwhile = port->Connected();
        rowsMeanwhile = rows();
    });
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    receive({"ATNSA;1\rATNSX;Y,Z\rATNSX,Y;Z\rATNSC;3\r"});
    // The order shows how the input was handled: A and X were stored before the box, C is the rest
    // of the interrupted block, and B, which arrived during the box, follows after it. Storing B
    // from inside the box would have put it ahead of C.
    QTRY_COMPARE(rows(), (Rows{"A|1", "X|Y,Z", "C|3", "B|2"}));
    QCOMPARE(boxes.texts(), QStringList{QStringLiteral("\",\" ist nicht erlaubt!")});
    QVERIFY(portOpenMeanwhile);
    QCOMPARE(rowsMeanwhile, (Rows{"A|1", "X|Y,Z"}));
    // Four rows are counted; the refused "X,Y" is left out of the count as well as the table.
    QCOMPARE(form->EntryCount(), 4);
}

void TestListForm::linesOutsideADownloadOnlyReachTheTrace()
{
    auto *form = open<TFormNamen>();
    // Without a click on the download button the same kind of line that would add a row leaves
    // table and status untouched.
    receive({"ATNSM\x81ller;1\rOK\r"});
    QCOMPARE(rows(), Rows{});
    QCOMPARE(form->statusText(), QString());
    // The trace view holds text only while it is shown; the trace is kept all the same.
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"));
    QCOMPARE(memo->toPlainText(), QString());
    form->ButtonDebugClick();
    QCOMPARE(memo->toPlainText(), QStringLiteral("ATNSMüller;1\nOK\n"));
    receive({"AB"});
    // Text without a carriage return shows up in the trace as it arrives; the trace does not wait
    // for a complete line.
    QTRY_COMPARE(memo->toPlainText(), QStringLiteral("ATNSMüller;1\nOK\nAB"));
    form->ButtonDebugClick();
    QCOMPARE(memo->toPlainText(), QString());
}

void TestListForm::upload_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QStringList>>("tableRows");
    QTest::addColumn<QByteArray>("sent");

    // The name list sends ATNC before its rows, even when there are none. The configuration
    // instead sends ATR after its rows.
    QTest::newRow("empty name list") << "namen" << QList<QStringList>{} << QByteArray("AT\rATNC\r");
    QTest::newRow("name list: umlaut, twenty characters, blank in the number")
        << "namen"
        << QList<QStringList>{{QStringLiteral("Müller"), "0301234"},
                              {"Abcdefghijklmnopqrst", "01234567890123456789"},
                              {"Otto", "030 1234"}}
        << QByteArray("AT\rATNC\rATNSM\x81ller,0301234\r"
                      "ATNSAbcdefghijklmnopqrst,01234567890123456789\r"
                      "ATNSOtto,030 1234\r");
    QTest::newRow("empty configuration")
        << "Konfig" << QList<QStringList>{} << QByteArray("AT\rATR\r");
    // The leading empty column is not sent: only key and value go out, joined by a comma.
    QTest::newRow("configuration converts the value, not the key")
        << "Konfig" << QList<QStringList>{{"", "MSNTXA", QStringLiteral("Büro")}, {"", "K", "V"}}
        << QByteArray("AT\rATPSMSNTXA,B\x81ro\rATPSK,V\rATR\r");
}

void TestListForm::upload()
{
    QFETCH(QString, kind);
    QFETCH(QList<QStringList>, tableRows);
    QFETCH(QByteArray, sent);

    ListForm *form = openKind(kind);
    for (const QStringList &row : tableRows)
        appendRow(row);
    // An empty table would empty the phone's list: the check asks first, and the user goes on.
    ModalDriver driver([](QWidget *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("ButtonTrotzdem"))->click();
    });
    // The driver is armed before the click because the dialog is modal: click() does not return
    // until something has answered it.
    driver.arm();
    form->findChild<QPushButton *>(QStringLiteral("ButtonSetNamen"))->click();
    // The question comes up exactly when the table is empty. An upload with rows has to start
    // without it.
    QCOMPARE(driver.acted(), tableRows.isEmpty());
    QCOMPARE(m_window.peer->waitFor(sent.size()), sent);
    QTest::qWait(100);
    // drain() returns the bytes waitFor() has already seen, too. Comparing once more after a pause
    // shows that nothing was sent beyond the expected text.
    QCOMPARE(m_window.peer->drain(), sent);
    QVERIFY(!form->DownloadActive());
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestListForm::uploadLargerThanTheQueueDrainsUnderTheGauge()
{
    auto *form = open<TFormNamen>();
    auto *port = form->findChild<TCommPortDriver *>(QStringLiteral("CommPortDriver"));
    auto *gauge = form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"));
    // A clock that moves on with every reading: slowly while the upload fills the queue, fast
    // afterwards, so the 2400-baud drain of the port goes by in a few seconds.
    qint64 now = 0;
    qint64 step = 1;
    port->setClock([&] { return now += step; });
    QByteArray expected("AT\rATNC\r");
    for (int i = 0; i < 200; ++i) {
        const QString name = QStringLiteral("Name %1").arg(i, 3, 10, QLatin1Char('0'));
        form->table()->appendValues({name, QStringLiteral("0301234567")});
        expected += "ATNS" + name.toLatin1() + ",0301234567\r";
    }
    // Each row is 24 bytes, "ATNSName 000,0301234567" and a carriage return, so 200 rows and the 8
    // bytes in front make 4808. That is more than twice the queue of 2048, and the handler has to
    // wait for room several times over.
    QVERIFY(expected.size() > 2 * TCommPortDriver::kQueueSize);

    bool sawGauge = false;
    // The gauge may come and go between two checks of the test, so a timer samples it every 5 ms.
    // The timer is declared after the flag it writes and is destroyed before it.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { sawGauge = sawGauge || gauge->isVisible(); });
    watch.start(5);
    form->findChild<QPushButton *>(QStringLiteral("ButtonSetNamen"))->click();
    // The handler returned only once the rest fitted into the queue: nearly full, hourglass on.
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The gauge works with the queue's free room, not its filling: a value under 100 of 2048 means
    // a nearly full queue. The rows are 24 bytes each, so filling stops only when little room is
    // left.
    QVERIFY2(gauge->minValue() < 100, qPrintable(QString::number(gauge->minValue())));
    step = 100;
    QCOMPARE(m_window.peer->waitFor(expected.size()), expected);
    QTRY_VERIFY_WITH_TIMEOUT(sawGauge, 5000);
    // Gauge and hourglass have to go together. The longer limit allows for the drain of a full
    // queue.
    QTRY_VERIFY_WITH_TIMEOUT(!gauge->isVisible() && !QGuiApplication::overrideCursor(), 20000);
    // An empty queue has all its room free, so the gauge ends at the queue size and not at zero.
    QCOMPARE(gauge->currValue(), TCommPortDriver::kQueueSize);
}

void TestListForm::progressTimerAndGauge_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("timerName");
    QTest::newRow("name list") << "namen"
                               << "TimerStatusAnzeige";
    // The two windows name their timer differently, so the object name comes with the data.
    // findChild() would return null for the other window's spelling.
    QTest::newRow("configuration") << "Konfig"
                                   << "TimerStatusAunzeige";
}

void TestListForm::progressTimerAndGauge()
{
    QFETCH(QString, kind);
    QFETCH(QString, timerName);
    ListForm *form = openKind(kind);
    auto *timer = form->findChild<QTimer *>(timerName);
    QVERIFY(timer);
    QCOMPARE(timer->interval(), 100);
    // Before any upload the timer rests and the gauge is hidden, so the window does no periodic
    // work while nothing is queued.
    QVERIFY(!timer->isActive());
    auto *gauge = form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"));
    QCOMPARE(gauge->maxValue(), 2048);
    QVERIFY(gauge->isHidden());

    // An upload that fits the queue: the handler starts the timer, the first tick shows the
    // gauge, and the drained queue hides it and gives the cursor back.
    // Ten rows take the line about 0.7 s: longer than the first tick. Each row differs from the
    // others, so that the upload goes ahead without asking.
    for (int i = 0; i < 10; ++i)
        appendRow(kind == u"namen" ? QStringList{"Abcdefgh", QStringLiteral("030123%1").arg(i)}
                                   : QStringList{"", QStringLiteral("MSNTX%1").arg(i), "0301234"});
    form->findChild<QPushButton *>(QStringLiteral("ButtonSetNamen"))->click();
    QVERIFY(timer->isActive());
    // The first tick is 100 ms away, so the gauge is still hidden when the handler returns, while
    // timer and hourglass are already on. An upload that drains before that tick would never show
    // the gauge.
    QVERIFY(gauge->isHidden());
    QVERIFY(gauge->minValue() < 2048);
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    QTRY_VERIFY(gauge->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!timer->isActive(), 5000);
    QVERIFY(gauge->isHidden());
    QCOMPARE(gauge->currValue(), 2048);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestListForm::closingWhileTheQueueDrains()
{
    auto *form = open<TFormNamen>();
    auto *port = form->findChild<TCommPortDriver *>(QStringLiteral("CommPortDriver"));
    auto *timer = form->findChild<QTimer *>(QStringLiteral("TimerStatusAnzeige"));
    auto *gauge = form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"));
    // Time stands still on the line: what the upload queued stays queued.
    port->setClock([] { return qint64(0); });
    for (int i = 0; i < 10; ++i)
        form->table()->appendValues({QStringLiteral("Name %1").arg(i), "0301234"});
    form->findChild<QPushButton *>(QStringLiteral("ButtonSetNamen"))->click();
    QTRY_VERIFY(gauge->isVisible());

    // Closing does not wait for the queue, and the cursor is the default again at once; the
    // timer ticks on unseen.
    form->hide();
    // The hourglass covers the whole application, so a hidden window must not keep it until its
    // queue is empty.
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!port->Connected());
    // 250 ms is time for two ticks of the 100 ms timer; neither may stop it or touch the cursor
    // again.
    QTest::qWait(250);
    QVERIFY(timer->isActive());

    // Shown again, the port's queue is empty: the next tick ends the display.
    port->setClock({});
    form->show();
    QTRY_VERIFY(!timer->isActive());
    QVERIFY(gauge->isHidden());
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestListForm::portHeldElsewhere()
{
    TCommPortDriver holder;
    holder.setDeviceDirectory(m_window.dir->path());
    // The port is taken before the window is opened, because the window tries to open it as it is
    // shown.
    QVERIFY(holder.OpenPort(2));
    auto *form = open<TFormNamen>();
    QCOMPARE(form->statusText(), QStringLiteral("COM2 ist belegt"));
    // Nothing of a download reaches the line the holder uses.
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    // The download is active although the port could not be opened, so this flag alone does not
    // tell that a request has gone out.
    QVERIFY(form->DownloadActive());
    QTest::qWait(100);
    QCOMPARE(m_window.peer->drain(), QByteArray());

    // Free again: the next showing opens it and the text goes.
    holder.ClosePort();
    // The window opens the port only when it is shown. Freeing it is not enough: the window has to
    // be hidden and shown again.
    form->hide();
    form->show();
    QCOMPARE(form->statusText(), QString());
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QCOMPARE(m_window.peer->waitFor(9), QByteArray("AT\rATNG\r"));
}

void TestListForm::stateSurvivesClosingAndShowing()
{
    auto *form = open<TFormNamen>();
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    // The second line has no carriage return and stays in the receive buffer, which gives the test
    // an unfinished line to look for after the window comes back.
    receive({"ATNSA;1\rATNSB"});
    QTRY_COMPARE(form->statusText(), QStringLiteral(" 1 Namen gelesen."));
    form->ButtonDebugClick();
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"));
    const QString trace = memo->toPlainText();

    form->hide();
    // Hiding closes the table, so rows() may only be called again after show(). It also ends the
    // download, while count, status text, unfinished line and trace are kept.
    QVERIFY(!form->table()->isOpen());
    form->show();
    QVERIFY(!form->DownloadActive());
    QCOMPARE(form->statusText(), QStringLiteral(" 1 Namen gelesen."));
    QCOMPARE(form->EntryCount(), 1);
    QCOMPARE(form->RxLine(), QByteArray("ATNSB"));
    QCOMPARE(memo->toPlainText(), trace);
    QVERIFY(memo->isVisible());
    QCOMPARE(rows(), Rows{"A|1"});
}

void TestListForm::debugKeyTogglesTheTrace()
{
    auto *form = open<TFormNamen>();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"));
    auto *grid = form->findChild<QWidget *>(QStringLiteral("DBGridNamen"));
    const int gridHeight = grid->height();
    QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(memo->isVisible());
    // The trace view takes its 67 pixels from the grid and gives them back in full, so toggling it
    // repeatedly must not shrink the grid step by step.
    QCOMPARE(grid->height(), gridHeight - 67);
    QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
    QTRY_VERIFY(!memo->isVisible());
    QCOMPARE(grid->height(), gridHeight);
}

void TestListForm::acceleratorsTypedFastAllAct_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("gap");
    QTest::addColumn<bool>("traceShown");

    for (const char *kind : {"namen", "konfig"}) {
        // A gap of 0 ms leaves no pause between the presses. An even number of presses has to end
        // with the trace hidden and an odd number with it shown, so a single lost press flips the
        // result.
        for (const int gap : {0, 20, 60}) {
            QTest::addRow("%s, Alt+D twice, %d ms apart", kind, gap)
                << kind << "Alt+D,Alt+D" << gap << false;
            QTest::addRow("%s, Alt+D three times, %d ms apart", kind, gap)
                << kind << "Alt+D,Alt+D,Alt+D" << gap << true;
        }
    }
}

void TestListForm::acceleratorsTypedFastAllAct()
{
    QFETCH(QString, kind);
    QFETCH(QString, keys);
    QFETCH(int, gap);
    QFETCH(bool, traceShown);
    ListForm *form = openKind(kind);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    auto *memo = form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"));
    // Every press counts, however soon after the one before it comes.
    typeFast(keys, gap);
    // The commas count the gaps between the presses: three presses 60 ms apart give 2 * 60 + 200 =
    // 320 ms, enough for the last one to be handled.
    QTest::qWait(int(keys.count(QLatin1Char(','))) * gap + 200);
    QCOMPARE(memo->isVisible(), traceShown);
}

void TestListForm::currentRowStaysInViewWhenTheGridShrinks_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("namen") << "namen";
    QTest::newRow("konfig") << "konfig";
}

void TestListForm::currentRowStaysInViewWhenTheGridShrinks()
{
    QFETCH(QString, kind);
    ListForm *form = openKind(kind);
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    const QByteArray prefix = kind == QLatin1String("namen") ? "ATNS" : "ATPS";
    QByteArray lines;
    // Sixty rows, K0 to K59, are meant to be more than the grid can show, and each stored row
    // becomes the current one, so the selection ends on row 59 at the bottom.
    for (int i = 0; i < 60; ++i)
        lines += prefix + "K" + QByteArray::number(i) + ";" + QByteArray::number(i) + "\r";
    receive({lines});
    QTRY_COMPARE(form->table()->rowCount(), 60);
    auto *grid = form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    QCOMPARE(grid->currentIndex().row(), 59);
    // The current row whole inside the grid, and no row cut at the grid's top.
    const auto rowInView = [grid] {
        // The test rectangle is one pixel wide at the left edge, so only the vertical position
        // counts and horizontal scrolling or wide columns play no part.
        const QRect row = grid->visualRect(grid->currentIndex());
        return grid->viewport()->rect().contains(QRect(0, row.top(), 1, row.height()));
    };
    const auto topRowWhole = [grid] {
        // rowAt() gives -1 when no row lies at the top edge. A position of 0 means the row starts
        // exactly there; a negative one would mean that its upper part is scrolled away.
        const int top = grid->rowAt(0);
        return top >= 0 && grid->rowViewportPosition(top) == 0;
    };
    QVERIFY(rowInView());
    QVERIFY(topRowWhole());

    QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
    QVERIFY(form->findChild<QPlainTextEdit *>(QStringLiteral("MemoRx"))->isVisible());
    QVERIFY(rowInView());
    QVERIFY(topRowWhole());
    // The grid shrinks a second time with the trace view open. The new size may take effect only
    // in the event loop, so the next check is retried.
    form->resize(form->width(), form->height() - 100);
    QTRY_VERIFY(rowInView());
    QVERIFY(topRowWhole());
    QTest::keyClick(form, Qt::Key_D, Qt::AltModifier);
    QVERIFY(rowInView());
    QVERIFY(topRowWhole());
}

void TestListForm::damagedTableIsReportedAndReplacedByADownload()
{
    const QByteArray damaged("not a table at all");
    QFile file(m_window.dir->filePath(QStringLiteral("namen.DBF")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(damaged);
    file.close();

    MessageBoxCatcher boxes;
    auto *form = open<TFormNamen>();
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(QStringLiteral("namen.DBF")),
             qPrintable(boxes.texts().first()));
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Opening reports the damaged file but leaves its bytes as they are; only the download that
    // the user starts replaces it.
    QCOMPARE(file.readAll(), damaged);
    file.close();

    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    receive({"ATNSA;1\r"});
    QTRY_COMPARE(rows(), Rows{"A|1"});
    QCOMPARE(boxes.texts().size(), 1);
}

void TestListForm::downloadThatCannotRecreateItsTableSendsNothing()
{
    // The old table cannot be kept: a directory stands where its backup goes.
    QVERIFY(QDir(m_window.dir->path()).mkdir(QStringLiteral("namen.BAK")));
    auto *form = open<TFormNamen>();
    // The table needs a row, since it is the old content that has to be backed up before a new
    // table is made.
    form->table()->appendValues({"Alt", "1"});
    MessageBoxCatcher boxes;
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(!form->DownloadActive());
    // With the download called off, replies that still come in must neither be stored nor raise a
    // second message.
    receive({"ATNSA;1\rATNSB;2\r"});
    QCOMPARE(boxes.texts().size(), 1);
    QCOMPARE(m_window.peer->drain(), QByteArray());
}

void TestListForm::transferKeepsTheTableInTheHistory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("button");
    QTest::newRow("name list download") << "namen"
                                        << "ButtonGetNamen";
    QTest::newRow("name list upload") << "namen"
                                      << "ButtonSetNamen";
    QTest::newRow("configuration download") << "Konfig"
                                            << "ButtonGetNamen";
    QTest::newRow("configuration upload") << "Konfig"
                                          << "ButtonSetNamen";
}

void TestListForm::transferKeepsTheTableInTheHistory()
{
    QFETCH(QString, kind);
    QFETCH(QString, button);
    ListForm *form = openKind(kind);
    appendRow(kind == QLatin1String("namen") ? QStringList{"Alt", "1"}
                                             : QStringList{"", "MSNNBA", "1"});
    const QString table = form->table()->filePath();
    QFile file(table);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The bytes are read before the click because a download empties the table inside its handler.
    // The copy is compared with this state, not with the file as it is afterwards.
    const QByteArray before = file.readAll();
    file.close();

    form->findChild<QPushButton *>(button)->click();
    const QDir history(m_window.dir->filePath(QStringLiteral("Sicherungen")));
    const QStringList copies = history.entryList(QDir::Files);
    QCOMPARE(copies.size(), 1);
    // The copy's name starts with the kind as spelled in the data row, followed by a hyphen.
    QVERIFY2(copies.first().startsWith(kind + QLatin1Char('-')), qPrintable(copies.first()));
    QFile copy(history.filePath(copies.first()));
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), before);
    // Writing the copy must not use up the click: the transfer itself has to start as well. What
    // it sends is checked in other tests.
    QVERIFY(!m_window.peer->waitFor(2).isEmpty());
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestListForm::historyThatCannotBeWrittenStopsTheTransfer_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("download") << "ButtonGetNamen";
    QTest::newRow("upload") << "ButtonSetNamen";
}

void TestListForm::historyThatCannotBeWrittenStopsTheTransfer()
{
    QFETCH(QString, button);
    // A file stands where the folder of the history goes.
    QFile blocker(m_window.dir->filePath(QStringLiteral("Sicherungen")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto *form = open<TFormNamen>();
    form->table()->appendValues({"Alt", "1"});
    MessageBoxCatcher boxes;
    form->findChild<QPushButton *>(button)->click();
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().contains(m_window.dir->filePath(QStringLiteral("Sicherungen"))),
             qPrintable(boxes.texts().first()));
    QVERIFY(!form->DownloadActive());
    QTest::qWait(200);
    QCOMPARE(m_window.peer->drain(), QByteArray());
    // The row is still there after either button, so the copy is attempted before a download
    // empties the table and before an upload sends its first byte.
    QCOMPARE(rows(), Rows{"Alt|1"});
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestListForm::tablesHeldByTheCommandLineAreOnlyShown()
{
    {
        auto *form = open<TFormNamen>();
        form->table()->appendValues({"Alt", "1"});
        // Hiding closes the table and gives up the window's hold on the folder. Without it the
        // exclusive lock below would be refused.
        form->hide();
    }
    // A run on the command line holds the folder, as velkaro herunterladen does.
    TableFolderLock commandLine(m_window.dir->path());
    QCOMPARE(commandLine.lock(TableFolderLock::Mode::Exclusive, false),
             TableFolderLock::Result::Locked);
    MessageBoxCatcher boxes;
    m_window.form->show();
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY2(boxes.texts().first().startsWith(
                 QStringLiteral("Velkaro arbeitet gerade auf der Befehlszeile mit den Tabellen "
                                "in \"%1\"")
                     .arg(m_window.dir->path())),
             qPrintable(boxes.texts().first()));
    QCOMPARE(rows(), Rows{"Alt|1"});
    QVERIFY(m_window.form->statusText().contains(QStringLiteral("Nur zum Lesen")));
    QString refused;
    try {
        // Read-only is enforced by the table itself: edit() throws. If it did not, the text would
        // stay empty and the check of its ending would fail.
        m_window.form->table()->edit();
    } catch (const std::exception &error) {
        refused = QString::fromUtf8(error.what());
    }
    QVERIFY2(refused.endsWith(QStringLiteral(
                 "kann nur gelesen, nicht geändert werden: Velkaro arbeitet gerade auf der "
                 "Befehlszeile damit.")),
             qPrintable(refused));

    for (const char *button : {"ButtonGetNamen", "ButtonSetNamen"})
        m_window.form->findChild<QPushButton *>(QLatin1String(button))->click();
    // One message came on showing the window and one more for each of the two buttons. Neither
    // click may send anything or change the table.
    QCOMPARE(boxes.texts().size(), 3);
    QTest::qWait(200);
    QCOMPARE(m_window.peer->drain(), QByteArray());
    QCOMPARE(rows(), Rows{"Alt|1"});

    // Once the command line is done, the next showing works as before.
    commandLine.unlock();
    m_window.form->hide();
    // The lock is looked at again on each showing, so the window has to be hidden and shown before
    // it can write. The short wait gives an unwanted fourth message time to appear.
    m_window.form->show();
    QTest::qWait(50);
    QCOMPARE(boxes.texts().size(), 3);
    m_window.form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QCOMPARE(m_window.peer->waitFor(8), QByteArray("AT\rATNG\r"));
}

void TestListForm::shownWindowKeepsTheCommandLineOff()
{
    TableFolderLock commandLine(m_window.dir->path());
    auto *form = open<TFormZiele>();
    // A window on show holds the folder even when nothing is being transferred, and it lets go as
    // soon as it is hidden.
    QCOMPARE(commandLine.lock(TableFolderLock::Mode::Exclusive, false),
             TableFolderLock::Result::Busy);
    form->hide();
    QCOMPARE(commandLine.lock(TableFolderLock::Mode::Exclusive, false),
             TableFolderLock::Result::Locked);
}

void TestListForm::downloadStopsAtTheFirstRowTheDiskRefuses()
{
    auto *form = open<TFormNamen>();
    MessageBoxCatcher boxes;
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QCOMPARE(m_window.peer->waitFor(9), QByteArray("AT\rATNG\r"));

    // A disk that holds three more rows: a file size limit where the fourth row would end.
    const QString path = form->table()->filePath();
    const qint64 rowBytes = 41; // deletion flag and two fields of 20
    // Taken right after the download has made a new table, so this is the size without any rows
    // but with the end mark.
    const qint64 emptySize = QFileInfo(path).size();
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
    // it lets the write fail with an error, as on a full disk.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = before;
    // Three rows add 123 bytes and bring the file exactly to the limit. The fourth starts on the
    // end mark's place, so one byte of it fits and the other forty do not. Only the soft limit is
    // lowered, which allows it to be raised again. It holds for the whole process.
    limit.rlim_cur = rlim_t(emptySize + 3 * rowBytes);
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    QByteArray replies;
    for (int i = 1; i <= 13; ++i)
        replies += "ATNSName" + QByteArray::number(i) + ";030" + QByteArray::number(i) + "\r";
    // The thirteen lines make 203 bytes, split after 101. The first block holds six whole lines
    // and part of the seventh, so the failure at the fourth leaves lines behind it in the same
    // poll and more in the next one.
    receive({replies.left(replies.size() / 2), replies.mid(replies.size() / 2)});
    QTRY_COMPARE(boxes.texts().size(), 1);
    // A line that arrives after the failure must be ignored, without a second message or a row.
    receive({"ATNSLate;1\r"});
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, oldHandler);

    QCOMPARE(boxes.texts().size(), 1);
    const QString message = boxes.texts().first();
    QVERIFY2(message.contains(QStringLiteral("namen.DBF")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Das Anfügen")), qPrintable(message));
    QVERIFY(!form->DownloadActive());
    // The count agrees with the table: the row that could not be written is not included.
    QCOMPARE(form->EntryCount(), 3);
    QCOMPARE(form->statusText(), QStringLiteral(" 3 Namen gelesen."));
    QCOMPARE(m_window.peer->drain(), QByteArray("AT\rATNG\r"));

    // The rows stored before the failure are in the file, read afresh, and nothing after them:
    // the fourth row, cut short at the limit, is cut off and the end mark is back in its place.
    form->hide();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    QCOMPARE(bytes.size(), emptySize + 3 * rowBytes);
    QCOMPARE(bytes.back(), '\x1a');
    // Byte 4 of a dBase header is the lowest byte of the row count. It has to say three, or a
    // reader would look for a fourth row behind the end mark.
    QCOMPARE(bytes.at(4), '\x03');
    form->show();
    QCOMPARE(rows(), (Rows{"Name1|0301", "Name2|0302", "Name3|0303"}));

    // The next download starts afresh.
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    receive({"ATNSNeu;1\r"});
    QTRY_COMPARE(rows(), Rows{"Neu|1"});
    // The failed download leaves nothing behind that hinders the next one: the table is made anew
    // and no further message appears.
    QCOMPARE(boxes.texts().size(), 1);
}

void TestListForm::configurationDescribesEachKey()
{
    auto *form = open<TFormZiele>();
    form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    receive({"ATPSSPRACH;0\rATPSZIEL1;5\r"});
    QTRY_COMPARE(form->table()->rowCount(), 2);
    ListTable *table = form->table();
    const int aktion = table->fieldIndex(QStringLiteral("Aktion"));
    QCOMPARE(table->value(0, aktion), QStringLiteral("Sprache 0=D,1=F,2=I,3=GB"));
    // A key with a description shows that text in the Aktion column; ZIEL1 shows just its own
    // name.
    QCOMPARE(table->value(1, aktion), QStringLiteral("ZIEL1"));
    QCOMPARE(form->statusText(), QStringLiteral(" 2 Einträge gelesen."));
    // The key stays out of the user's reach.
    QVERIFY(table->field(table->fieldIndex(QStringLiteral("Name"))).readOnly);
}

int main(int argc, char *argv[])
{
    // The tests run under the program's own Application object, which has to exist before the
    // first window is made; QTEST_MAIN would create a plain QApplication instead.
    Application app(argc, argv);
    TestListForm test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_listform.moc"
