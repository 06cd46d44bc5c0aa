// Import and export on a grid: the context menu and dropping a file, driven in the test process.
#include "ContactsTestUtil.h"
#include "contacts/widgets/ContactGridHook.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

// Drives a ContactGridHook on a QTableView over a ListTable in a temporary folder, in the way a
// user would: synthetic drag, drop and context menu events go to the grid's viewport, while the
// export is called directly. Results are read from the table's rows, the history folder, the
// message box and, for exports, a Python reader. Where a dialog is expected, a polling timer is
// armed before the step that opens it, because the test may be held up while the dialog is open.
// Every test builds its own folder, table, grid and hook, so the tests do not depend on their
// order.
class TestGridHook : public QObject
{
    Q_OBJECT
private slots:
    void dropFile_data();
    void dropFile();
    void dragOfOtherFilesIsRefused();
    void refusedFileShowsWhy();
    void exportIntoAFolderShowsWhy();
    void contextMenu();
    void exportFile_data();
    void exportFile();
};

namespace {

// Answers the next modal dialog with the named button once it is up.
void answerDialog(QObject *context, const QString &button, bool *seen)
{
    // Call this before the step that opens the dialog. Should that step block in the dialog's own
    // event loop, the timer still fires there and can answer it.
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    // The lambda keeps the bare pointer, so the caller's flag has to live until the dialog has
    // been answered.
    QObject::connect(poll, &QTimer::timeout, context, [poll, button, seen] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // The timer is the sender of the signal being handled, so it is deleted later and not on
        // the spot.
        poll->deleteLater();
        *seen = true;
        // The button is looked up by its object name. If there is none, the dialog is closed, so
        // the test goes on to its comparisons instead of hanging.
        if (auto *b = modal->findChild<QPushButton *>(button))
            QTest::mouseClick(b, Qt::LeftButton);
        else
            modal->close();
    });
    poll->start();
}

// Records the next message box's caption and text once it is up, and closes it.
void catchBox(QObject *context, QString *caption, QString *text)
{
    auto *poll = new QTimer(context);
    poll->setInterval(10);
    // A modal widget that is not a message box is passed over and the polling goes on.
    QObject::connect(poll, &QTimer::timeout, context, [poll, caption, text] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll->deleteLater();
        *caption = box->windowTitle();
        *text = box->text();
        // Caption and text are copied before this, while the box surely still exists.
        box->close();
    });
    poll->start();
}

bool sendDrop(QWidget *viewport, const QString &path, QEvent::Type type)
{
    // The events hold just a pointer to the data. It can live on the stack because sendEvent()
    // returns after the delivery is done.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier, type);
    if (type == QEvent::DragEnter) {
        // Receivers cast an event by its type, so a drag enter must really be a QDragEnterEvent
        // and not a QDropEvent carrying that type.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        return enter.isAccepted();
    }
    QApplication::sendEvent(viewport, &event);
    return event.isAccepted();
}

} // namespace

void TestGridHook::dropFile_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("rows");
    // Counts the row stored beforehand too: 1 + 4 from the file gives 5, and cancelling leaves 1.
    QTest::addColumn<int>("copies"); // in the history afterwards
    QTest::newRow("Übernehmen stores the rows") << QStringLiteral("ButtonUebernehmen") << 5 << 1;
    QTest::newRow("Abbrechen stores none") << QStringLiteral("ButtonAbbrechen") << 1 << 0;
}

void TestGridHook::dropFile()
{
    QFETCH(QString, button);
    QFETCH(int, rows);
    QFETCH(int, copies);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Alt"), QStringLiteral("01")});
    // Taken after the first row is stored, so the copy in the history has to contain that row.
    const QByteArray before = contactstest::readBytes(table.filePath());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();

    const QString file = contactstest::dataPath(QStringLiteral("book_v30_folded.vcf"));
    // A real drag delivers its drop after an accepted enter, so the enter is checked first.
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::DragEnter));
    bool seen = false;
    answerDialog(this, button, &seen);
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::Drop));
    // Spins the event loop, so the dialog may also come up after the drop event has returned.
    QTRY_VERIFY(seen);
    QTRY_COMPARE(table.rowCount(), rows);
    // When cancelled, the count is right from the start and the check above passes at once. The
    // wait gives a late, unwanted append time to show up.
    QTest::qWait(50);
    QCOMPARE(table.rowCount(), rows);
    // What an import stores can be undone: the table as it was is in the history.
    const QDir history(dir.filePath(QStringLiteral("Sicherungen")));
    // A folder that does not exist gives an empty list, which is the 0 copies expected after
    // cancelling.
    const QStringList saved = history.entryList(QDir::Files);
    QCOMPARE(saved.size(), copies);
    if (copies > 0)
        QCOMPARE(contactstest::readBytes(history.filePath(saved.first())), before);
}

void TestGridHook::dragOfOtherFilesIsRefused()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    // The picture is never created; the drag carries just its path.
    QVERIFY(
        !sendDrop(grid.viewport(), dir.filePath(QStringLiteral("bild.png")), QEvent::DragEnter));
}

// A CSV file whose header names no number column: the message says so and nothing is stored.
// The router's phone book is taken by the same drop.
void TestGridHook::refusedFileShowsWhy()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Alt"), QStringLiteral("01")});
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    // Just the enter is sent here, nothing is dropped, so no dialog has to be answered.
    QVERIFY(sendDrop(grid.viewport(), contactstest::dataPath(QStringLiteral("fritzbox.xml")),
                     QEvent::DragEnter));

    const QString file = contactstest::dataPath(QStringLiteral("no_number_column.csv"));
    QString caption;
    QString shown;
    catchBox(this, &caption, &shown);
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::DragEnter));
    // The drop itself is accepted although the import then fails: the refusal reaches the user
    // through the box.
    QVERIFY(sendDrop(grid.viewport(), file, QEvent::Drop));
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(caption, QStringLiteral("Zidaz 30 Oruderiduz"));
    QCOMPARE(shown, QStringLiteral("Die Datei \"%1\" lässt sich nicht importieren: ihre Kopfzeile "
                                   "nennt keine Spalte mit Rufnummern (etwa \"Telefon\", "
                                   "\"Mobiltelefon\", \"Mobile Phone\" oder \"Phone 1 - "
                                   "Value\").")
                        .arg(file));
    QCOMPARE(contactstest::rowsOf(table), QStringList{QStringLiteral("Alt|01")});
}

// The export's failure goes to the application's error box too; the folder stays a folder.
void TestGridHook::exportIntoAFolderShowsWhy()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Anna"), QStringLiteral("01")});
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    const QString folder = dir.filePath(QStringLiteral("ordner.csv"));
    // A folder cannot be opened for writing as a file, which makes the export fail without
    // touching permissions.
    QVERIFY(QDir().mkpath(folder));

    QString caption;
    QString shown;
    catchBox(this, &caption, &shown);
    hook.exportFile(folder);
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(caption, QStringLiteral("Zidaz 30 Oruderiduz"));
    // Start and closing full stop are compared, the words between them are left open.
    QVERIFY2(shown.startsWith(QStringLiteral("Die Datei \"%1\"").arg(folder)), qPrintable(shown));
    QVERIFY(shown.endsWith(QLatin1Char('.')));
    QVERIFY(QFileInfo(folder).isDir());
}

void TestGridHook::contextMenu()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    QTableView grid;
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("DE"); }, [] { return 30; });
    grid.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid.viewport()->mapToGlobal(QPoint(5, 5)));
    // This has to return while the menu is open. A menu run with exec() would hold the test here,
    // since no timer is armed to close it.
    QApplication::sendEvent(grid.viewport(), &event);
    QTRY_VERIFY(hook.contextMenu()->isVisible());
    QStringList texts;
    for (const QAction *a : hook.contextMenu()->actions())
        texts.append(a->text());
    // Comparing the whole list also fixes the order and rules out further entries.
    QCOMPARE(texts,
             (QStringList{QStringLiteral("&Importieren..."), QStringLiteral("&Exportieren...")}));
    hook.contextMenu()->close();
}

void TestGridHook::exportFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QStringList>("seen"); // what the independent reader makes of it
    QTest::newRow("CSV") << QStringLiteral("liste.csv") << QStringLiteral("csv")
                         << QStringList{QStringLiteral("Name|Telefon"),
                                        QStringLiteral("Jürgen mobil|015880")};
    // The home country comes from the hook: from Austria, 015880 is Vienna.
    QTest::newRow("vCard") << QStringLiteral("liste.vcf") << QStringLiteral("vcard")
                           << QStringList{QStringLiteral("Jürgen mobil|+4315880|CELL")};
    // The number stays as stored, without the country code that the vCard row expects.
    QTest::newRow("FRITZ!Box") << QStringLiteral("router.xml") << QStringLiteral("fritzbox")
                               << QStringList{QStringLiteral("Jürgen mobil|015880|mobile")};
}

void TestGridHook::exportFile()
{
    QFETCH(QString, file);
    QFETCH(QString, reader);
    QFETCH(QStringList, seen);
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    contactstest::openNamen(table, dir.path());
    table.appendValues({QStringLiteral("Jürgen mobil"), QStringLiteral("015880")});
    QTableView grid;
    // Austria instead of Germany: the leading 0 of 015880 gives way to +43, which makes +4315880.
    ContactGridHook hook(
        &grid, &table, [] { return QStringLiteral("AT"); }, [] { return 30; });
    const QString path = dir.filePath(file);
    hook.exportFile(path);
    bool ok = false;
    const QString out =
        contactstest::runPython(QStringLiteral("read_export.py"), {reader, path}, &ok);
    QVERIFY(ok);
    // Skipping empty parts drops the one after the final line break.
    QCOMPARE(out.split(u'\n', Qt::SkipEmptyParts), seen);
}

// Widgets need a QApplication, which this macro creates.
QTEST_MAIN(TestGridHook)
#include "tst_gridhook.moc"
