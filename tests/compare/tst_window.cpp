/*
 * Drives the two list windows, "namen" and "konfig", through their grid's context menu and
 * compares, line by line, what the modal windows then show. The other end of the line is either a
 * simulator process started with chosen faults or, in one test, a peer whose bytes the test writes
 * itself. A test sets up that other end before it opens a window, fills the table where it needs
 * rows, and creates a ResultCatcher before it chooses the menu entry. From then on the catcher's
 * timer reads and closes the modal windows while the test waits for its lines.
 */
#include "../listwindow/ListWindowFixture.h"

#include "compare/widgets/ComparisonDialog.h"
#include "config/F_ziele.h"
#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "controls/Gauge95.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "storage/ListTable.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

namespace {

// What the hook showed at its end: a message box's text, or the comparison dialog's headline and
// its rows as "<group title>: <Zeile> | <Tabelle> | <Telefon>". Every modal window but the
// progress dialog is closed once read; the progress dialog is only noted.
class ResultCatcher : public QObject
{
public:
    // Polls from a timer because a modal window may run its own event loop: timers still fire
    // there, while the test function itself may be stuck until the window closes.
    ResultCatcher()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            // Returns without closing the dialog, so the work behind it goes on and a later tick
            // can read the result window.
            if (auto *progress = qobject_cast<QProgressDialog *>(modal)) {
                progressSeen = true;
                // Escape cancels through the dialog's shortcut, which fires only once the dialog
                // is the active window; before that it would only hide the dialog.
                if (m_cancelProgress && progress->isActiveWindow()) {
                    QTest::keyClick(progress, Qt::Key_Escape);
                    // One request sends one Escape; a progress dialog that opens later is left to
                    // run.
                    m_cancelProgress = false;
                }
                return;
            }
            // Text and title are taken before done(), which ends the box with Ok as its result.
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                lines << QStringLiteral("box: ") + box->text();
                captions << box->windowTitle();
                box->done(QMessageBox::Ok);
            } else if (auto *dialog = qobject_cast<ComparisonDialog *>(modal)) {
                // Label and tree are found by object name, so renaming them in the dialog means
                // renaming them here.
                lines << QStringLiteral("dialog: ") +
                             dialog->findChild<QLabel *>(QStringLiteral("LabelErgebnis"))->text();
                auto *tree = dialog->findChild<QTreeWidget *>(QStringLiteral("TreeUnterschiede"));
                // Each group gives its title and then its rows, indented by two blanks, for
                // example "Verschieden (1)" followed by "  2 | "Jürgen", "02" | "Jürgen", "09"".
                // The expected lists in the tests are written in this form.
                for (int g = 0; g < tree->topLevelItemCount(); ++g) {
                    QTreeWidgetItem *group = tree->topLevelItem(g);
                    lines << group->text(0);
                    for (int r = 0; r < group->childCount(); ++r) {
                        QTreeWidgetItem *row = group->child(r);
                        lines << QStringLiteral("  %1 | %2 | %3")
                                     .arg(row->text(0), row->text(1), row->text(2));
                    }
                }
                QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                // A window nobody expected is closed too, so the test fails with that window's
                // object name in the list instead of hanging behind it.
                lines << QStringLiteral("other: ") + modal->objectName();
                modal->close();
            }
        });
        m_poll.start(10);
    }
    void cancelProgress() { m_cancelProgress = true; }

    // The lines of one window are all added in a single timer call, so a test that waits for the
    // list to be non-empty finds them complete. Lines pile up over several windows until a test
    // clears them.
    QStringList lines;
    QStringList captions; // of the message boxes
    // Set once and not reset: it tells that a progress dialog was visible at some tick, not that
    // one is open now.
    bool progressSeen = false;

private:
    QTimer m_poll;
    bool m_cancelProgress = false;
};

// Builds an entry the way the comparison dialog prints it: Jürgen and 02 give "Jürgen", "02", with
// quotes around both parts.
QString quoted(const QString &key, const QString &value)
{
    return QStringLiteral("\"%1\", \"%2\"").arg(key, value);
}

} // namespace

// Both list windows against a phone that stores badly: the grid's menu compares and checks an
// upload, and what the windows show names exactly the rows concerned.
class TestWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each data row, not just around each test function,
    // so every row starts with a freshly set up fixture.
    void init();
    void cleanup();
    void menuOnBothWindows_data();
    void menuOnBothWindows();
    void readBackReportsTheFault_data();
    void readBackReportsTheFault();
    void readBackWaitsForThePlainUpload();
    void compareLeavesTheTableAlone();
    void silentAdapterIsNotADifference();
    void cancelShowsNothing();

private:
    void startAdapter(const QStringList &extra);
    ListForm *open(const QString &kind);
    void download(int rows);
    // "mouse" on the cells, or "menu key" or "Shift+F10", which reach the grid itself.
    QMenu *openMenu(const QString &how = QStringLiteral("mouse"));
    // Takes the object name of the action, not its visible text.
    void choose(const char *action);

    ListWindowFixture m_window;
};

void TestWindow::init()
{
    QVERIFY(m_window.setUp(ListWindowFixture::Line::Simulated));
}

void TestWindow::cleanup()
{
    m_window.tearDown();
}

void TestWindow::startAdapter(const QStringList &extra)
{
    // VELKARO_SIM is a string literal set at build time; extra holds the simulator's command-line
    // options, and an empty list asks for no fault.
    QVERIFY(m_window.startAdapter(QStringLiteral(VELKARO_SIM), extra));
}

ListForm *TestWindow::open(const QString &kind)
{
    return m_window.open(kind);
}

// The phone's faults touch only what it stores: a download brings its sample whole.
void TestWindow::download(int rows)
{
    m_window.form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    // Waits for the row count to equal rows exactly. The count serves as the sign of completion,
    // since a download stays active after its last row.
    QTRY_COMPARE_WITH_TIMEOUT(m_window.form->table()->rowCount(), rows, 10000);
}

QMenu *TestWindow::openMenu(const QString &how)
{
    auto *grid = m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    if (how == QLatin1String("Shift+F10")) {
        // Sends the key press alone and no context menu event, so this way works only if the press
        // itself leads to the menu.
        QTest::keyClick(grid, Qt::Key_F10, Qt::ShiftModifier);
    } else if (how == QLatin1String("menu key")) {
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(), grid->mapToGlobal(QPoint()));
        QApplication::sendEvent(grid, &event);
    } else {
        // A mouse event on the cells belongs to the viewport of the scroll area, hence the
        // different receiver and the position mapped from the viewport.
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                grid->viewport()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(grid->viewport(), &event);
    }
    // The menu may open some event loop turns later. If none appears in time, or the popup is not
    // a QMenu, the caller gets null and must check for it.
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return nullptr;
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

void TestWindow::choose(const char *action)
{
    QMenu *menu = openMenu();
    QVERIFY(menu);
    auto *chosen = menu->findChild<QAction *>(QLatin1String(action));
    // findChild() sees only actions the menu owns. One that belongs to another object and was
    // merely added to the menu is found through the menu's action list instead.
    if (!chosen) {
        for (QAction *a : menu->actions())
            if (a->objectName() == QLatin1String(action))
                chosen = a;
    }
    QVERIFY(chosen);
    // Making the entry current and pressing Return goes through the menu as a user would, which
    // also closes it; QAction::trigger() would leave the popup open.
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
}

void TestWindow::menuOnBothWindows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("entries");
    // The empty strings are separators, whose text is empty. The texts include the mnemonic marks,
    // so moving an ampersand fails the test as well.
    const QStringList names = {"&Importieren...",          "&Exportieren...",       "",
                               "Mit Telefon &vergleichen", "Hochladen und &prüfen", "",
                               "&Sicherungen..."};
    // The same list without import and export, which the "konfig" window does not offer.
    const QStringList config = {"Mit Telefon &vergleichen", "Hochladen und &prüfen", "",
                                "&Sicherungen..."};
    for (const char *how : {"mouse", "menu key", "Shift+F10"}) {
        QTest::addRow("namen, %s", how) << "namen" << how << names;
        QTest::addRow("konfig, %s", how) << "konfig" << how << config;
    }
}

void TestWindow::menuOnBothWindows()
{
    QFETCH(QString, kind);
    QFETCH(QString, how);
    QFETCH(QStringList, entries);
    open(kind);
    QMenu *menu = openMenu(how);
    QVERIFY(menu);
    QStringList texts;
    for (const QAction *a : menu->actions())
        texts << a->text();
    QCOMPARE(texts, entries);
    // The popup is closed here so that it is not still open when cleanup() tears the window down.
    menu->close();
}

void TestWindow::readBackReportsTheFault_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QStringList>("faults");
    // dropEvery and nameLength repeat for the test what faults tells the simulator, so the two
    // must be changed together. 0 and -1 stand for no such fault.
    QTest::addColumn<int>("dropEvery");
    QTest::addColumn<int>("nameLength");

    QTest::newRow("namen, every 7th lost, names cut at 12")
        << "namen" << 30 << QStringList{"--drop-every", "7", "--name-length", "12"} << 7 << 12;
    // No differences are expected here: padding added to a stored value must not count as one, and
    // the result is the plain box with 30 of 30 confirmed.
    QTest::newRow("namen, values padded")
        << "namen" << 30 << QStringList{"--pad-values", "20"} << 0 << -1;
    QTest::newRow("konfig, every 9th lost")
        << "konfig" << 36 << QStringList{"--drop-every", "9"} << 9 << -1;
}

void TestWindow::readBackReportsTheFault()
{
    QFETCH(QString, kind);
    QFETCH(int, rows);
    QFETCH(QStringList, faults);
    QFETCH(int, dropEvery);
    QFETCH(int, nameLength);

    startAdapter(faults);
    open(kind);
    download(rows);
    ListTable *table = m_window.form->table();
    const int key = table->fieldIndex(QStringLiteral("Name"));
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    QStringList onlyTable;
    QStringList differing;
    // The expected lines are worked out from the downloaded rows, so the test needs no copy of the
    // sample.
    for (int row = 0; row < rows; ++row) {
        const QString name = table->value(row, key);
        const QString number = table->value(row, value);
        const QString line = QString::number(row + 1);
        // Lines count from 1, so with dropEvery 7 the row at index 6 is the first one lost. Loss
        // is tested first: a long name that is also lost belongs only to the lost rows. A cut name
        // also loses a blank at its end: "Jürgen Abel Nord" cut at 12 leaves "Jürgen Abel". A name
        // of exactly 12 characters is not affected.
        if (dropEvery > 0 && (row + 1) % dropEvery == 0)
            onlyTable << QStringLiteral("  %1 | %2 | ").arg(line, quoted(name, number));
        else if (nameLength >= 0 && name.size() > nameLength)
            differing << QStringLiteral("  %1 | %2 | %3")
                             .arg(line, quoted(name, number),
                                  quoted(name.left(nameLength).trimmed(), number));
    }
    const int confirmed = rows - int(onlyTable.size() + differing.size());
    QStringList expected;
    if (onlyTable.isEmpty() && differing.isEmpty()) {
        expected << QStringLiteral("box: %1 von %2 Einträgen bestätigt").arg(confirmed).arg(rows);
    } else {
        // Once anything differs, all three groups appear, even those with a count of 0. A cut name
        // must be paired with its row under "Verschieden", not shown as one entry missing and
        // another one extra, which is why the first group stays at 0.
        expected << QStringLiteral("dialog: %1 von %2 Einträgen bestätigt").arg(confirmed).arg(rows)
                 << QStringLiteral("Nur im Telefon (0)")
                 << QStringLiteral("Nur in der Tabelle (%1)").arg(onlyTable.size()) << onlyTable
                 << QStringLiteral("Verschieden (%1)").arg(differing.size()) << differing;
    }

    // Must exist before the action is chosen, so that the timer already runs when the first modal
    // window opens, even if that happens inside choose().
    ResultCatcher catcher;
    choose("ActionHochladenPruefen");
    QTRY_VERIFY_WITH_TIMEOUT(!catcher.lines.isEmpty(), 30000);
    QCOMPARE(catcher.lines, expected);
    QVERIFY(catcher.progressSeen);
    // The read-back stored nothing.
    QCOMPARE(table->rowCount(), rows);
}

void TestWindow::readBackWaitsForThePlainUpload()
{
    // Takes the simulator's place, so the test sees the exact bytes sent and decides when the
    // phone answers.
    PtyPeer peer(m_window.dir->path(), 2);
    QVERIFY(peer.isOpen());
    open(QStringLiteral("namen"));
    for (const auto &[name, number] :
         QList<QPair<QString, QString>>{{"Anna", "01"}, {"Jürgen", "02"}, {"Carla", "03"}})
        m_window.form->table()->appendValues({name, number});
    // \x81 is ü in the DOS code page the line uses. The peer answers nothing until both upload and
    // request have arrived, so the upload has to run through without replies.
    const QByteArray upload("AT\rATNC\rATNSAnna,01\rATNSJ\x81rgen,02\rATNSCarla,03\r");
    const QByteArray request("AT\rATNG\r");

    ResultCatcher catcher;
    choose("ActionHochladenPruefen");
    // The request follows only once the upload has left the queue: the gauge is gone and the
    // cursor is back by then, and the bytes before it are exactly the plain upload's.
    QByteArray got = peer.waitFor(upload.size() + request.size(), 10000);
    QCOMPARE(got, upload + request);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(!m_window.form->findChild<TGauge95 *>(QStringLiteral("Gauge95Status"))->isVisible());

    // The reply separates name and number with a semicolon where the upload uses a comma. Number 2
    // comes back as 09 instead of 02, which leaves 2 of 3 confirmed.
    peer.send("OK\r\nATNSAnna;01\r\nATNSJ\x81rgen;09\r\nATNSCarla;03\r\nOK\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!catcher.lines.isEmpty(), 10000);
    QCOMPARE(catcher.lines,
             (QStringList{"dialog: 2 von 3 Einträgen bestätigt", "Nur im Telefon (0)",
                          "Nur in der Tabelle (0)", "Verschieden (1)",
                          QStringLiteral("  2 | \"Jürgen\", \"02\" | \"Jürgen\", \"09\"")}));
    // Nothing more went out after the request.
    QCOMPARE(peer.drain(), upload + request);
}

void TestWindow::compareLeavesTheTableAlone()
{
    startAdapter({});
    open(QStringLiteral("konfig"));
    download(36);
    // The user changes one value; the download is still active, as a download never ends.
    auto *source = m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    ListTable *table = m_window.form->table();
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    // Key and old value are read before the edit, because the old value is what the phone still
    // holds and what the dialog must show on its side.
    const QString key = table->value(20, table->fieldIndex(QStringLiteral("Name")));
    const QString old = table->value(20, value);
    source->moveTo(20);
    source->setFieldValue(value, QStringLiteral("3"));
    source->post();
    // Belongs with the opposite check after the comparison: active here and inactive there shows
    // that the comparison ended the download.
    QVERIFY(m_window.form->DownloadActive());

    QDir dir(m_window.dir->path());
    // Records the names in the window's folder and in its Sicherungen folder, plus the bytes of
    // Konfig.DBF. For the other files only a new, missing or renamed one is noticed, not changed
    // content.
    const auto snapshot = [&] {
        QStringList files;
        for (const QString &name :
             dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            files << name;
        for (const QString &name : QDir(dir.filePath("Sicherungen")).entryList(QDir::Files))
            files << "Sicherungen/" + name;
        QFile file(dir.filePath("Konfig.DBF"));
        file.open(QIODevice::ReadOnly);
        return qMakePair(files, file.readAll());
    };
    // Taken after the edit was posted, so the edit itself does not count as a change.
    const auto before = snapshot();

    ResultCatcher catcher;
    choose("ActionVergleichen");
    QTRY_VERIFY_WITH_TIMEOUT(!catcher.lines.isEmpty(), 30000);
    QCOMPARE(catcher.lines,
             (QStringList{"dialog: Telefon und Tabelle unterscheiden sich: 35 gleich, 0 nur im "
                          "Telefon, 0 nur in der Tabelle, 1 verschieden",
                          "Nur im Telefon (0)", "Nur in der Tabelle (0)", "Verschieden (1)",
                          QStringLiteral("  21 | %1 | %2")
                              .arg(quoted(key, QStringLiteral("3")), quoted(key, old))}));
    // The replies did not go into the table, and no file changed or appeared.
    QVERIFY(!m_window.form->DownloadActive());
    QCOMPARE(table->rowCount(), 36);
    QCOMPARE(snapshot(), before);
}

void TestWindow::silentAdapterIsNotADifference()
{
    startAdapter({"--silent"});
    open(QStringLiteral("namen"));
    // With one row in the table, taking silence for an empty phone would show Anna as present only
    // in the table; the expected box rules that out.
    m_window.form->table()->appendValues({"Anna", "01"});
    ResultCatcher catcher;
    choose("ActionVergleichen");
    QTRY_VERIFY_WITH_TIMEOUT(!catcher.lines.isEmpty(), 30000);
    QCOMPARE(catcher.lines, QStringList{"box: Der Adapter hat nach der Anfrage 3 s lang nichts "
                                        "gesendet; es wurde nichts verglichen."});
    // One caption also means that exactly one message box appeared.
    QCOMPARE(catcher.captions, QStringList{QStringLiteral("Zidaz 30 Oruderiduz")});
}

void TestWindow::cancelShowsNothing()
{
    startAdapter({"--silent"});
    open(QStringLiteral("namen"));
    ResultCatcher catcher;
    catcher.cancelProgress();
    choose("ActionVergleichen");
    // This wait has to come first: the condition of the next one also holds before the progress
    // dialog has opened.
    QTRY_VERIFY(catcher.progressSeen);
    QTRY_VERIFY(!qobject_cast<QProgressDialog *>(QApplication::activeModalWidget()));
    // Past the quiet time: the stopped comparison reports nothing.
    QTest::qWait(3500);
    QCOMPARE(catcher.lines, QStringList{});
    // And another can start.
    catcher.lines.clear();
    // The catcher has used up its Escape, so this comparison runs on until the quiet time ends and
    // reports the silent adapter.
    choose("ActionVergleichen");
    QTRY_VERIFY_WITH_TIMEOUT(!catcher.lines.isEmpty(), 30000);
    QVERIFY(catcher.lines.front().startsWith("box: Der Adapter hat"));
}

int main(int argc, char *argv[])
{
    // Written out instead of using QTEST_MAIN because the windows run under the program's own
    // Application class, which has to exist before any widget is created.
    Application app(argc, argv);
    TestWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
