/*
 * Drives the synchronisation through its real widgets. One test builds a plan by hand and answers
 * it in the dialog; the other starts a simulated adapter, edits both sides, and runs the action
 * from the grid's context menu. Since the sync shows modal windows, a polling helper answers them
 * while the test waits, and it must be running before the action is chosen. Results are compared
 * in the table, in the adapter's saved list and in the stored ancestor.
 */
#include "../listwindow/ListWindowFixture.h"

#include "controls/DBGrid.h"
#include "controls/DataSource.h"
#include "shell/Application.h"
#include "storage/ListTable.h"
#include "sync/SyncAncestor.h"
#include "sync/widgets/SyncDialog.h"
#include "tests/support/TestFiles.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <csignal>

namespace {

using Row = SyncMerge::Row;

// Acts on the modal windows the sync shows: the plan's dialog is answered as asked (its
// accept button clicked, or Escape), every message box read and closed.
class Answerer : public QObject
{
public:
    explicit Answerer(bool accept) : m_accept(accept)
    {
        // A timer is used because a modal window may run its own event loop and hold up the test
        // code; timer events are still delivered there. Each window handled leaves one line, so
        // the test can check which windows came and in what order.
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // Progress dialogs are left alone and not recorded: closing one could interrupt the
            // transfer it belongs to.
            if (!modal || !modal->isVisible() || qobject_cast<QProgressDialog *>(modal))
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                lines << QStringLiteral("box: ") + box->text();
                box->done(QMessageBox::Ok);
            } else if (auto *dialog = qobject_cast<SyncDialog *>(modal)) {
                lines << QStringLiteral("plan: ") +
                             dialog->findChild<QLabel *>(QStringLiteral("LabelKonflikte"))->text();
                if (m_accept)
                    dialog->findChild<QPushButton *>(QStringLiteral("ButtonAbgleichen"))->click();
                else
                    QTest::keyClick(dialog, Qt::Key_Escape);
            } else {
                // An unexpected window is recorded and closed, so the test fails on the comparison
                // of lines instead of waiting behind it.
                lines << QStringLiteral("other: ") + modal->objectName();
                modal->close();
            }
        });
        m_poll.start(10);
    }

    QStringList lines;

private:
    bool m_accept = true;
    QTimer m_poll;
};

// Gives sorted "name,number" lines, the same form as sorted() gives for the adapter's list, so
// both sides can be compared with one expectation regardless of row order.
QStringList rowsOf(const ListTable &table)
{
    QStringList rows;
    const int name = table.fieldIndex(QStringLiteral("Name"));
    const int telefon = table.fieldIndex(QStringLiteral("Telefon"));
    for (int row = 0; row < table.rowCount(); ++row)
        rows << table.value(row, name) + QLatin1Char(',') + table.value(row, telefon);
    rows.sort();
    return rows;
}

QStringList sorted(const Entries &entries)
{
    QStringList rows;
    for (const auto &[key, value] : entries)
        rows << QString::fromLatin1(key + ',' + value);
    rows.sort();
    return rows;
}

} // namespace

// The plan's dialog on its own, and "Mit Telefon abgleichen..." in the name list window against
// the simulated adapter, whose list changes as at the keypad.
class TestSyncWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void dialogAsksEveryConflict_data();
    void dialogAsksEveryConflict();
    void windowSyncKeepsEditsOfBothSides_data();
    void windowSyncKeepsEditsOfBothSides();

private:
    void choose(const char *action);
    ListWindowFixture m_window;
};

void TestSyncWindow::init()
{
    QVERIFY(m_window.setUp(ListWindowFixture::Line::Simulated));
}

void TestSyncWindow::cleanup()
{
    m_window.tearDown();
}

// Opens the grid's context menu and triggers the action with the given object name by keyboard. A
// failing QVERIFY in here leaves only this helper, not the calling test, which runs on to its own
// checks.
void TestSyncWindow::choose(const char *action)
{
    auto *grid = m_window.form->findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            grid->viewport()->mapToGlobal(QPoint(5, 5)));
    // sendEvent() delivers synchronously, so this relies on the menu being opened without
    // blocking; the popup is then looked up and operated from here.
    QApplication::sendEvent(grid->viewport(), &event);
    QVERIFY(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QVERIFY(menu);
    QAction *chosen = nullptr;
    for (QAction *a : menu->actions())
        if (a->objectName() == QLatin1String(action))
            chosen = a;
    QVERIFY(chosen);
    menu->setActiveAction(chosen);
    QTest::keyClick(menu, Qt::Key_Return);
}

void TestSyncWindow::dialogAsksEveryConflict_data()
{
    QTest::addColumn<bool>("names");
    QTest::addColumn<QStringList>("choicesOfFirst");
    QTest::newRow("names: both can stay") << true << QStringList{"Telefon", "Tabelle", "Beide"};
    // A key cannot hold two values, so the third choice must not be offered for a configuration.
    QTest::newRow("configuration: one value per key") << false << QStringList{"Telefon", "Tabelle"};
}

void TestSyncWindow::dialogAsksEveryConflict()
{
    QFETCH(bool, names);
    QFETCH(QStringList, choicesOfFirst);
    const AdapterProtocol::Kind kind =
        names ? AdapterProtocol::Kind::NameList : AdapterProtocol::Kind::Configuration;
    // One entry changed differently on both sides, one changed on the phone and deleted in the
    // table, one added in the table.
    const QList<Row> ancestor{{"10", "1"}, {"11", "2"}};
    // Key 10 went from 1 to 7 on the phone and to 8 in the table: the first conflict. Key 11 went
    // from 2 to 3 on the phone and is gone from the table: the second. Key 12 is new in the table
    // and needs no question.
    const SyncMerge::Plan plan =
        SyncMerge::plan(kind, ancestor, {{"10", "7"}, {"11", "3"}}, {{"10", "8"}, {"12", "4"}});
    QCOMPARE(plan.conflicts.size(), 2);
    SyncDialog dialog(plan, QDateTime::currentDateTime());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *accept = dialog.findChild<QPushButton *>(QStringLiteral("ButtonAbgleichen"));
    // Accepting must stay impossible until every conflict has an answer; it is checked again after
    // the first and after the second click.
    QVERIFY(accept && !accept->isEnabled());
    // The one step for the phone is the added 12:4; conflicts are not listed among the steps.
    QCOMPARE(dialog.findChild<QListWidget *>(QStringLiteral("ListTelefon"))->count(), 1);

    QStringList offered;
    for (QRadioButton *button :
         dialog.findChild<QWidget *>(QStringLiteral("Konflikt1"))->findChildren<QRadioButton *>())
        offered << button->objectName();
    QCOMPARE(offered, choicesOfFirst);
    // A deleted side cannot be kept beside the other.
    QVERIFY(!dialog.findChild<QWidget *>(QStringLiteral("Konflikt2"))
                 ->findChild<QRadioButton *>(QStringLiteral("Beide")));

    // The radio buttons carry the same object names in every conflict, so each has to be looked up
    // inside its own group.
    dialog.findChild<QWidget *>(QStringLiteral("Konflikt1"))
        ->findChild<QRadioButton *>(QStringLiteral("Tabelle"))
        ->click();
    QVERIFY(!accept->isEnabled());
    dialog.findChild<QWidget *>(QStringLiteral("Konflikt2"))
        ->findChild<QRadioButton *>(QStringLiteral("Telefon"))
        ->click();
    QVERIFY(accept->isEnabled());
    QCOMPARE(dialog.choices(),
             (QList<SyncMerge::Choice>{SyncMerge::Choice::Table, SyncMerge::Choice::Phone}));
    // Table for the first conflict keeps 10:8, and 12:4 stays in its place. Phone for the second
    // brings back 11:3, which the table no longer has, so it goes to the end.
    QCOMPARE(plan.merged(dialog.choices()), (QList<Row>{{"10", "8"}, {"12", "4"}, {"11", "3"}}));

    // Escape must reject even now that every conflict is answered and the accept button is
    // enabled.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void TestSyncWindow::windowSyncKeepsEditsOfBothSides_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("Abgleichen") << true;
    QTest::newRow("Abbrechen changes nothing") << false;
}

void TestSyncWindow::windowSyncKeepsEditsOfBothSides()
{
    QFETCH(bool, accept);
    const QString dir = m_window.dir->path();
    QVERIFY(testfiles::writeBytes(dir + "/sim-namen.txt", "Anna,1\nBert,2\nCarl,3\n"));
    QVERIFY(m_window.startAdapter(QStringLiteral(VELKARO_SIM), {"--edits", dir + "/edits.txt"}));
    m_window.open(QStringLiteral("namen"));
    ListTable *table = m_window.form->table();
    m_window.form->findChild<QPushButton *>(QStringLiteral("ButtonGetNamen"))->click();
    QTRY_COMPARE_WITH_TIMEOUT(table->rowCount(), 3, 10000);
    // The download ends once the adapter has been quiet: then the window keeps the list.
    const SyncAncestor ancestor(table->filePath());
    // Seeing three rows is not enough: without the stored ancestor the later sync could not tell
    // an edit from an addition.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(ancestor.filePath()), 10000);

    // At the keypad: Bert's number changes, Dora comes. In the grid: Carl's number changes.
    QVERIFY(testfiles::writeBytes(dir + "/edits.txt", "~Bert,22\n+Dora,4\n"));
    ::kill(pid_t(m_window.adapter.process()->processId()), SIGUSR2);
    // The signal is handled in another process, so the test waits for its reply before going on.
    // The 2 in the reply matches the two lines of the edits file, and the keypad edits are then in
    // place before the sync starts.
    QVERIFY(QTest::qWaitFor([this] { return m_window.adapter.process()->canReadLine(); }, 5000));
    QCOMPARE(m_window.adapter.process()->readLine().trimmed(), QByteArray("bearbeitet 2"));
    auto *source = m_window.form->findChild<DataSource *>(QStringLiteral("DataSourceNamen"));
    // Rows count from zero, so 2 is Carl. The edit has to be posted before the table is read
    // below, so that tableBefore already contains Carl,33.
    source->moveTo(2);
    source->setFieldValue(table->fieldIndex(QStringLiteral("Telefon")), QStringLiteral("33"));
    source->post();
    const QStringList tableBefore = rowsOf(*table);
    const QByteArray ancestorBefore = testfiles::readBytes(ancestor.filePath());

    // Has to exist before the action is chosen, or nobody would answer the first modal window.
    Answerer answerer(accept);
    choose("ActionAbgleichen");
    if (!accept) {
        QTRY_VERIFY_WITH_TIMEOUT(!answerer.lines.isEmpty(), 20000);
        // The plan has been answered, but a late window or write would come only afterwards; the
        // pause gives it time to show up in the comparisons.
        QTest::qWait(500);
        // The edits touch different entries, Bert and Dora on the phone and Carl in the table, so
        // the plan has no conflicts.
        QCOMPARE(answerer.lines, QStringList{"plan: Konflikte: 0"});
        QCOMPARE(rowsOf(*table), tableBefore);
        // Cancelling leaves each side with its own edits: the phone still has Carl,3 and the table
        // still lacks Dora. The unchanged ancestor lets the next sync find the same differences.
        QCOMPARE(sorted(m_window.adapter.savedList("sim-namen.txt")),
                 (QStringList{"Anna,1", "Bert,22", "Carl,3", "Dora,4"}));
        QCOMPARE(testfiles::readBytes(ancestor.filePath()), ancestorBefore);
        return;
    }
    // The second line is the closing message, so waiting for two lines means waiting until the
    // transfer has reported its result.
    QTRY_VERIFY_WITH_TIMEOUT(answerer.lines.size() >= 2, 30000);
    QCOMPARE(answerer.lines,
             (QStringList{"plan: Konflikte: 0", "box: 4 von 4 Einträgen bestätigt"}));
    const QStringList expected{"Anna,1", "Bert,22", "Carl,33", "Dora,4"};
    QCOMPARE(rowsOf(*table), expected);
    QCOMPARE(sorted(m_window.adapter.savedList("sim-namen.txt")), expected);
    // After a completed sync the four merged rows are the new confirmed ancestor, the starting
    // point for the next comparison.
    const std::optional<SyncAncestor::State> kept = ancestor.read();
    QVERIFY(kept && !kept->unsure);
    QCOMPARE(kept->rows.size(), 4);
}

int main(int argc, char *argv[])
{
    // The application object must exist before any widget, and the test object with its window
    // fixture is declared after it so that it is destroyed first.
    Application app(argc, argv);
    TestSyncWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window.moc"
