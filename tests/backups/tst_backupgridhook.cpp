/*
 * Drives both list windows by keyboard to show that the grid's context menu lists the backups of a
 * table and can put one back. A test writes a table and three dated copies into the fixture's
 * folder, opens the window on them, chooses the menu entry and lets a driver press keys inside the
 * modal dialog. The outcome is then read from the table file's bytes, the rows in the open window
 * and the files of the history, which have to agree. The expected bytes come from a small table
 * writer, so sizes and row counts can be worked out by hand.
 */
#include "../listwindow/ListWindowFixture.h"
#include "../listwindow/MessageBoxCatcher.h"
#include "../shell/ModalDriver.h"
#include "tests/support/TestFiles.h"

#include "controls/DBGrid.h"
#include "shell/Application.h"
#include "storage/BackupHistory.h"
#include "storage/ListTable.h"
#include "storage/TableFolderLock.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using testfiles::readBytes;
using testfiles::writeBytes;
using Rows = QList<QStringList>;

namespace {

// A list table as dBase III writes it: the fields "Name" and "Telefon", 20 characters each, in
// code page 850. Made here by hand, so the windows' own writer is not what the test trusts.
QByteArray tableBytes(const Rows &rows)
{
    // A 32-byte file header, a 32-byte descriptor for each of the two fields and a closing
    // carriage return make 97 bytes. With records of 41 bytes and one end mark, three rows take 97
    // + 3 * 41 + 1 = 221 bytes and two rows 180, the sizes the dialog is expected to show.
    constexpr int kHeaderLength = 32 + 2 * 32 + 1;
    // The leading byte is the deletion mark, followed by the two fields of 20.
    constexpr int kRecordLength = 1 + 20 + 20;
    QByteArray bytes(32, '\0');
    bytes[0] = 0x03;
    // The year counts from 1900, then come month and day: 126, 12, 16 is 16 December 2026, the day
    // in the copies' file names.
    bytes[1] = char(126);
    bytes[2] = 12;
    bytes[3] = 16;
    const quint32 count = quint32(rows.size());
    // The record count goes in four bytes, lowest first: 4 rows give 4, 0, 0, 0. It has to match
    // the records appended below for the table to be whole.
    for (int i = 0; i < 4; ++i)
        bytes[4 + i] = char(count >> (8 * i));
    // Both lengths are 16-bit values, low byte first. 97 gives 97 and 0, and the record's 41 fits
    // one byte, so its high byte is a plain zero.
    bytes[8] = char(kHeaderLength & 0xFF);
    bytes[9] = char(kHeaderLength >> 8);
    bytes[10] = char(kRecordLength);
    bytes[11] = 0;
    // Marks the text as code page 850. The rows used here are plain ASCII, where that page and
    // Latin-1 agree, so toLatin1 below writes the right bytes; rows with umlauts would need a real
    // conversion.
    bytes[29] = 0x02;
    for (const char *name : {"NAME", "TELEFON"}) {
        // The name stands at offset 0 with zeros after it, the type at 11 and the length at 16.
        // replace() takes out as many bytes as it puts in, so the descriptor keeps its 32 bytes.
        QByteArray field(32, '\0');
        field.replace(0, int(qstrlen(name)), name);
        field[11] = 'C';
        field[16] = 20;
        bytes += field;
    }
    bytes += '\r';
    for (const QStringList &row : rows) {
        // A space marks a record that is not deleted. Each value is padded to 20 and a longer one
        // cut there, so a row of two values fills exactly 41 bytes.
        bytes += ' ';
        for (const QString &value : row)
            bytes += value.toLatin1().leftJustified(20, ' ', true);
    }
    bytes += '\x1A';
    return bytes;
}

// The three sets differ in their number of rows (4, 2 and 3), so a row count alone tells which
// table a window shows.
const Rows kCurrent{{"AKTUELL", "0301"}, {"ZWEITE", "0302"}, {"DRITTE", "0303"}, {"VIERTE", "04"}};
const Rows kOldest{{"ALT", "0891"}, {"ALTZWEI", "0892"}};
const Rows kNewest{{"NEU", "0401"}, {"NEUZWEI", "0402"}, {"NEUDREI", "0403"}};

// The second must be a single digit, as the pattern already holds the other five of the time: 2
// gives 030002, while 10 would give seven digits.
QString stamped(const QString &table, int second)
{
    return QStringLiteral("%1-20261216-03000%2.DBF").arg(table).arg(second);
}

// What the dialog lists, a line per copy: date | rows | bytes | file.
QStringList listed(QWidget *dialog)
{
    // Without the list the loop does not start and the result stays empty.
    auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListSicherungen"));
    QStringList lines;
    for (int i = 0; list && i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        lines << QStringLiteral("%1 | %2 | %3 | %4")
                     .arg(item->text(0), item->text(1), item->text(2), item->text(3));
    }
    return lines;
}

} // namespace

// The grid's menu in both list windows lists the table's backups and puts one back: the table
// it replaces is saved first, and the grid shows the restored rows.
class TestBackupGridHook : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after every data row, so setting up and tearing down
    // stay paired even when a check in the test fails.
    void init();
    void cleanup();
    void dialogListsTheHistory_data();
    void dialogListsTheHistory();
    void restore_data();
    void restore();
    void restoreEndsARunningDownload();
    void pendingEditGoesIntoTheBackup();
    void restoreRepairsADamagedTable();
    void restoreWaitsForTheCommandLine();
    void vanishedCopyReachesTheErrorBox();

private:
    // Writes the table and three copies of it (the middle one damaged), then opens the window.
    ListForm *open(const QString &kind, const QByteArray &table);
    QString tableName() const;
    QString tablePath() const;
    QString copyPath(int second) const;
    QStringList historyFiles() const;
    bool activate();
    bool chooseBackups();
    void restoreByKeys(const QList<QKeyCombination> &keys);

    ListWindowFixture m_window;
    // Set by open(); the names and paths of the table and its copies derive from it, so none of
    // them may be asked for earlier.
    QString m_kind;
};

void TestBackupGridHook::init()
{
    // When this check fails, Qt Test does not run the test function itself.
    QVERIFY(m_window.setUp());
}

void TestBackupGridHook::cleanup()
{
    m_window.tearDown();
}

QString TestBackupGridHook::tableName() const
{
    // The kind names the window, the result names the file. They differ for the configuration,
    // where konfig goes with Konfig.DBF, and the capital counts on file systems that tell case
    // apart.
    return m_kind == QLatin1String("namen") ? QStringLiteral("namen") : QStringLiteral("Konfig");
}

QString TestBackupGridHook::tablePath() const
{
    return m_window.dir->filePath(tableName() + QStringLiteral(".DBF"));
}

QString TestBackupGridHook::copyPath(int second) const
{
    return m_window.dir->filePath(QStringLiteral("Sicherungen/") + stamped(tableName(), second));
}

// The copies in the history, oldest first.
QStringList TestBackupGridHook::historyFiles() const
{
    QStringList files;
    // The order matters to the callers: they take last() as the copy saved most recently, and
    // index 3 as the first one added to the three from open().
    for (const BackupHistory::Entry &entry : BackupHistory(tablePath()).entries())
        files << entry.fileName;
    return files;
}

ListForm *TestBackupGridHook::open(const QString &kind, const QByteArray &table)
{
    // Has to come first, because tablePath() and copyPath() below read it.
    m_kind = kind;
    // All files are written before the window opens, so it finds the table and its history in
    // place. The middle copy keeps 150 of 221 bytes: the header, one full record and 12 bytes of
    // the next, while its header still counts three rows. If a write fails, no window is opened.
    if (!QDir(m_window.dir->path()).mkpath(QStringLiteral("Sicherungen")) ||
        !writeBytes(tablePath(), table) || !writeBytes(copyPath(0), tableBytes(kOldest)) ||
        !writeBytes(copyPath(1), tableBytes(kNewest).left(150)) ||
        !writeBytes(copyPath(2), tableBytes(kNewest)))
        return nullptr;
    m_window.open(kind);
    // Null here means that the window is open but did not become active. Tests that expect a
    // message box at opening drop the result and call activate() themselves.
    return activate() ? m_window.form.get() : nullptr;
}

bool TestBackupGridHook::activate()
{
    // QApplication::focusWidget() gives a widget only while one of the program's windows is
    // active, so this wait comes before any keys.
    m_window.form->activateWindow();
    return QTest::qWaitForWindowActive(m_window.form.get());
}

// Opens the grid's menu and chooses "Sicherungen..." with the keyboard.
bool TestBackupGridHook::chooseBackups()
{
    auto *grid = m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(grid->viewport(), &event);
    // sendEvent() has to return before this line is reached, so the menu must open without
    // blocking; the wait covers the time until it shows.
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }))
        return false;
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QAction *chosen = nullptr;
    // The entry is found by its object name, so a new caption or another place in the menu does
    // not break the test.
    for (QAction *action : menu->actions()) {
        if (action->objectName() == QLatin1String("ActionSicherungen"))
            chosen = action;
    }
    if (!chosen)
        return false;
    // Return triggers the active entry, so the entry must be made active first.
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
    return true;
}

// Opens the dialog, presses the keys in it, and waits until it is gone.
void TestBackupGridHook::restoreByKeys(const QList<QKeyCombination> &keys)
{
    // The driver is armed before the menu is used: the keys have to be pressed from its callback
    // while the modal dialog is open.
    ModalDriver driver(
        [&](QWidget *dialog) {
            // The focus is looked up again for each key, since a key may move it. Without a
            // focused widget the dialog itself gets the key.
            for (const QKeyCombination key : keys)
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                                key.key(), key.keyboardModifiers());
        },
        "BackupListDialog");
    driver.arm();
    // A failed QVERIFY returns from this helper only; the failure is recorded and the caller goes
    // on to its own checks.
    QVERIFY(chooseBackups());
    QTRY_VERIFY(driver.acted());
    // acted() tells that the keys were pressed, not that the dialog has closed. Callers read the
    // table right after this, so the closing is waited for too.
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

void TestBackupGridHook::dialogListsTheHistory_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key"); // closes the dialog
    QTest::newRow("name list, Escape") << "namen"
                                       << "Escape";
    QTest::newRow("configuration, Alt+S") << "konfig"
                                          << "Alt+S";
    // Enter takes the default button, which only closes.
    QTest::newRow("name list, Enter on the chosen copy") << "namen"
                                                         << "Return";
}

void TestBackupGridHook::dialogListsTheHistory()
{
    QFETCH(QString, kind);
    QFETCH(QString, key);
    const QByteArray current = tableBytes(kCurrent);
    QVERIFY(open(kind, current));
    const QString name = tableName();

    QStringList lines;
    QString label;
    QString accessibleName;
    QStringList buttons;
    // Both start with the value the checks below reject, so neither check can pass without the
    // button having been read.
    bool restoreOnDamaged = true;
    bool restoreOnOldest = false;
    ModalDriver driver(
        [&](QWidget *dialog) {
            // Everything is copied out of the dialog here, because its widgets may be gone by the
            // time the checks run.
            lines = listed(dialog);
            label = dialog->findChild<QLabel *>(QStringLiteral("LabelSicherungen"))->text();
            auto *list = dialog->findChild<QTreeWidget *>(QStringLiteral("ListSicherungen"));
            accessibleName = list->accessibleName();
            auto *restore =
                dialog->findChild<QPushButton *>(QStringLiteral("ButtonWiederherstellen"));
            buttons << restore->text()
                    << dialog->findChild<QPushButton *>(QStringLiteral("ButtonSchliessen"))->text();
            // The first Down leads from the newest copy to the damaged one, the second to the
            // oldest, so the button has to go off and come on again.
            QTest::keyClick(list, Qt::Key_Down);
            restoreOnDamaged = restore->isEnabled();
            QTest::keyClick(list, Qt::Key_Down);
            restoreOnOldest = restore->isEnabled();
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(QApplication::focusWidget(), combination.key(),
                            combination.keyboardModifiers());
        },
        "BackupListDialog");
    driver.arm();
    QVERIFY(chooseBackups());
    QTRY_VERIFY(driver.acted());
    QTRY_VERIFY(!QApplication::activeModalWidget());

    // Newest first, the reverse of historyFiles(). The cut copy shows a word in place of its row
    // count but still its real size of 150 bytes.
    QCOMPARE(
        lines,
        (QStringList{
            QStringLiteral("16.12.2026 03:00:02 | 3 | 221 | %1").arg(stamped(name, 2)),
            QStringLiteral("16.12.2026 03:00:01 | beschädigt | 150 | %1").arg(stamped(name, 1)),
            QStringLiteral("16.12.2026 03:00:00 | 2 | 180 | %1").arg(stamped(name, 0))}));
    QVERIFY2(label.contains(name + QStringLiteral(".DBF")), qPrintable(label));
    QCOMPARE(accessibleName, QStringLiteral("Sicherungen"));
    QCOMPARE(buttons, (QStringList{"&Wiederherstellen", QStringLiteral("&Schließen")}));
    QVERIFY(!restoreOnDamaged);
    QVERIFY(restoreOnOldest);
    // Closing changes nothing: the table and the history as they were.
    QCOMPARE(readBytes(tablePath()), current);
    QCOMPARE(historyFiles().size(), 3);
    QCOMPARE(m_window.form->table()->rowCount(), 4);
}

void TestBackupGridHook::restore_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<Rows>("restored");
    QTest::addColumn<int>("second"); // of the copy put back

    const QKeyCombination altW(Qt::AltModifier, Qt::Key_W);
    // The dialog opens with the newest copy chosen, so Alt+W alone puts back copy 2. Down twice
    // passes the damaged copy 1 and reaches copy 0; End jumps there at once.
    QTest::newRow("name list, the newest copy")
        << "namen" << QList<QKeyCombination>{altW} << kNewest << 2;
    QTest::newRow("name list, the oldest past the damaged one")
        << "namen" << QList<QKeyCombination>{Qt::Key_Down, Qt::Key_Down, altW} << kOldest << 0;
    QTest::newRow("configuration, the oldest with End")
        << "konfig" << QList<QKeyCombination>{Qt::Key_End, altW} << kOldest << 0;
}

void TestBackupGridHook::restore()
{
    QFETCH(QString, kind);
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(Rows, restored);
    QFETCH(int, second);
    const QByteArray current = tableBytes(kCurrent);
    QVERIFY(open(kind, current));
    // Read before the restore, so the comparisons below would also notice a change to the copy
    // itself.
    const QByteArray copy = readBytes(copyPath(second));

    restoreByKeys(keys);

    // The table is the copy, byte for byte; the grid shows its rows.
    QCOMPARE(readBytes(tablePath()), copy);
    ListTable *table = m_window.form->table();
    QVERIFY(table->isOpen());
    // The file holds the names in capitals, so these lookups rely on fieldIndex() ignoring case.
    const int key = table->fieldIndex(QStringLiteral("Name"));
    const int value = table->fieldIndex(QStringLiteral("Telefon"));
    Rows shown;
    for (int row = 0; table->hasRow(row); ++row)
        shown << QStringList{table->value(row, key).trimmed(), table->value(row, value).trimmed()};
    QCOMPARE(shown, restored);
    auto *grid = m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    // The model is asked as well as the table, since a grid that was not told of the change would
    // still count the old 4 rows.
    QCOMPARE(grid->model()->rowCount(), restored.size());
    // The table it replaced is the newest copy now; the copy put back stays.
    const QStringList files = historyFiles();
    QCOMPARE(files.size(), 4);
    QCOMPARE(readBytes(m_window.dir->filePath(QStringLiteral("Sicherungen/") + files.last())),
             current);
    QCOMPARE(readBytes(copyPath(second)), copy);
    QVERIFY(m_window.form->isVisible());
}

void TestBackupGridHook::restoreEndsARunningDownload()
{
    QVERIFY(open(QStringLiteral("namen"), tableBytes(kCurrent)));
    QTest::keyClick(m_window.form.get(), Qt::Key_T, Qt::AltModifier);
    // Eight bytes: AT and ATNG, each with its carriage return. Waiting for them makes sure that
    // the download is running before the restore begins.
    QCOMPARE(m_window.peer->waitFor(8), QByteArray("AT\rATNG\r"));
    QVERIFY(m_window.form->DownloadActive());
    // The table is emptied before any reply has come, so its four rows now live only in the copy
    // the download saved.
    QCOMPARE(m_window.form->table()->rowCount(), 0);

    // The oldest copy is the last in the list, whatever the download saved.
    restoreByKeys({Qt::Key_End, QKeyCombination(Qt::AltModifier, Qt::Key_W)});
    QCOMPARE(m_window.form->table()->rowCount(), 2);
    QVERIFY(!m_window.form->DownloadActive());

    // A reply that comes late is no row of the restored table.
    m_window.peer->send("ATNSSpaet;0309\r");
    // The right outcome is that nothing happens, so there is no condition to wait for; the fixed
    // time lets the late reply arrive.
    QTest::qWait(300);
    QCOMPARE(m_window.form->table()->rowCount(), 2);
    QCOMPARE(readBytes(tablePath()), tableBytes(kOldest));
    // The download saved the table it emptied; the restore saved the empty one.
    const QStringList files = historyFiles();
    // Three copies from open(), then index 3 from the download and index 4 from the restore.
    QCOMPARE(files.size(), 5);
    QCOMPARE(readBytes(m_window.dir->filePath(QStringLiteral("Sicherungen/") + files[3])),
             tableBytes(kCurrent));
    // No working file may stay behind beside the table.
    QCOMPARE(QDir(m_window.dir->path()).entryList({"namen.DBF.*", "*.tmp"}, QDir::Files),
             QStringList());
}

void TestBackupGridHook::pendingEditGoesIntoTheBackup()
{
    QVERIFY(open(QStringLiteral("namen"), tableBytes(kCurrent)));
    auto *grid = m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    grid->setFocus();
    // The key opens an editor in the cell, and the test never confirms it with Enter; the restore
    // has to bring the typed text into the table before saving it.
    QTest::keyClick(grid, Qt::Key_X);
    QVERIFY(grid->activeEditor());

    restoreByKeys({QKeyCombination(Qt::AltModifier, Qt::Key_W)});
    QCOMPARE(readBytes(tablePath()), tableBytes(kNewest));
    // The typed name was not lost with the table: the copy of the replaced table holds it.
    const QStringList files = historyFiles();
    QCOMPARE(files.size(), 4);
    const Entries saved = simadapter::tableEntries(
        m_window.dir->filePath(QStringLiteral("Sicherungen/") + files.last()));
    QCOMPARE(saved.size(), kCurrent.size());
    // The typed x replaces AKTUELL as a whole, while the number beside it stays.
    QCOMPARE(saved.first(), (QPair<QByteArray, QByteArray>("x", "0301")));
    QCOMPARE(saved.last(), (QPair<QByteArray, QByteArray>("VIERTE", "04")));
}

void TestBackupGridHook::restoreRepairsADamagedTable()
{
    // A table cut short: the window reports it and shows no rows, and the history has it back.
    const QByteArray damaged = tableBytes(kCurrent).left(120);
    // The table's 120 bytes are the header and 23 bytes of the first record, so no row is complete
    // although the header counts four. The catcher must exist before the window opens, because the
    // box comes then.
    MessageBoxCatcher boxes;
    open(QStringLiteral("namen"), damaged);
    QTRY_COMPARE(boxes.texts().size(), 1);
    // open() has tried this already, but a message box may have been in the way then, so its
    // result is dropped and the window is activated again once the box has been seen.
    QVERIFY(activate());
    QVERIFY(!m_window.form->table()->isOpen());

    restoreByKeys({QKeyCombination(Qt::AltModifier, Qt::Key_W)});
    // Still one: the restore succeeds without a further message.
    QCOMPARE(boxes.texts().size(), 1);
    QVERIFY(m_window.form->table()->isOpen());
    QCOMPARE(m_window.form->table()->rowCount(), 3);
    QCOMPARE(readBytes(tablePath()), tableBytes(kNewest));
    // Even the damaged table is kept: it may still hold what the user needs.
    const QStringList files = historyFiles();
    QCOMPARE(files.size(), 4);
    QCOMPARE(readBytes(m_window.dir->filePath(QStringLiteral("Sicherungen/") + files.last())),
             damaged);
}

void TestBackupGridHook::restoreWaitsForTheCommandLine()
{
    // A command-line run holds the folder: the window shows the rows only, and puts nothing back.
    TableFolderLock commandLine(m_window.dir->path());
    // Taken before the window opens, because the first box is expected at opening and the second
    // only at the restore.
    QCOMPARE(commandLine.lock(TableFolderLock::Mode::Exclusive, false),
             TableFolderLock::Result::Locked);
    const QByteArray current = tableBytes(kCurrent);
    MessageBoxCatcher boxes;
    open(QStringLiteral("namen"), current);
    QTRY_COMPARE(boxes.texts().size(), 1);
    QVERIFY(activate());

    restoreByKeys({QKeyCombination(Qt::AltModifier, Qt::Key_W)});
    // The dialog still opens and takes the key; the refusal follows as the second box.
    QTRY_COMPARE(boxes.texts().size(), 2);
    QVERIFY2(boxes.texts().last().startsWith(QStringLiteral("Velkaro arbeitet gerade auf der "
                                                            "Befehlszeile")),
             qPrintable(boxes.texts().last()));
    QCOMPARE(readBytes(tablePath()), current);
    QCOMPARE(historyFiles().size(), 3);
    QCOMPARE(m_window.form->table()->rowCount(), 4);
}

void TestBackupGridHook::vanishedCopyReachesTheErrorBox()
{
    // The copy goes while the dialog lists it: the failure shows in the application's error box,
    // and the table stays as it was.
    const QByteArray current = tableBytes(kCurrent);
    QVERIFY(open(QStringLiteral("namen"), current));
    MessageBoxCatcher boxes;
    bool removed = false;
    // restoreByKeys() does not fit here: the file has to go after the dialog has listed it and
    // before Alt+W asks for it. Copy 2 is the one chosen when the dialog opens.
    ModalDriver driver(
        [&](QWidget *dialog) {
            removed = QFile::remove(copyPath(2));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog,
                            Qt::Key_W, Qt::AltModifier);
        },
        "BackupListDialog");
    driver.arm();
    QVERIFY(chooseBackups());
    QTRY_VERIFY(driver.acted());
    // Confirms that the copy was there and is deleted; otherwise the box below could have another
    // cause.
    QVERIFY(removed);
    QTRY_COMPARE(boxes.texts().size(), 1);
    QCOMPARE(boxes.captions(), QStringList{QStringLiteral("Zidaz 30 Oruderiduz")});
    QVERIFY2(boxes.texts().first().contains(stamped(tableName(), 2)),
             qPrintable(boxes.texts().first()));
    QVERIFY(boxes.texts().first().endsWith(QLatin1Char('.')));
    QCOMPARE(readBytes(tablePath()), current);
    QVERIFY(m_window.form->table()->isOpen());
}

int main(int argc, char *argv[])
{
    // The program's own Application runs here in place of the one QTEST_MAIN would make, as the
    // last test expects a failure to reach the application's error box.
    Application app(argc, argv);
    TestBackupGridHook test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_backupgridhook.moc"
