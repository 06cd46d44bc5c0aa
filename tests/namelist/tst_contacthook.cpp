// The name list window offers import and export on its grid, and dials by the home country of
// its settings file.
#include "../contacts/ContactsTestUtil.h"
#include "contacts/widgets/ContactGridHook.h"
#include "controls/DBGrid.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestContactHook : public QObject
{
    Q_OBJECT
private slots:
    void homeCountry_data();
    void homeCountry();
    void importIsKeptInTheHistory();
};

void TestContactHook::homeCountry_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("number");
    // With Germany as home country, +49 is replaced by the trunk 0, so "+49 30 1234567" is stored
    // as 0301234567.
    QTest::newRow("no settings file: Germany") << QByteArray() << QStringLiteral("0301234567");
    // Seen from Austria the same number is foreign: + becomes 00, the country code stays and the
    // blanks go, which gives 0049301234567.
    QTest::newRow("Land=AT") << QByteArray("[Optionen]\r\nLand = AT\r\n")
                             << QStringLiteral("0049301234567");
    // Section and key are matched without regard to case, and an empty value counts like a missing
    // one.
    QTest::newRow("key of another case, empty value: Germany")
        << QByteArray("[OPTIONEN]\r\nland=\r\n") << QStringLiteral("0301234567");
}

void TestContactHook::homeCountry()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, number);
    QTemporaryDir dir;
    // Set before the window is built, so that it works with the temporary folder from the start.
    ProgramDir::setPath(dir.path());
    // An empty ini column means that no file is written at all, not that an empty one is.
    if (!ini.isEmpty())
        QVERIFY(contactstest::writeBytes(dir.filePath(QStringLiteral("Velkaro.INI")), ini));
    const QString file = dir.filePath(QStringLiteral("eine.csv"));
    QVERIFY(contactstest::writeBytes(file, "Name;Telefon\r\nAnna;+49 30 1234567\r\n"));
    {
        // The inner block destroys the window before the program folder is reset and before
        // QTemporaryDir removes the files.
        TFormNamen form;
        form.show();
        auto *grid = form.findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
        QVERIFY(grid);
        auto *hook = grid->findChild<ContactGridHook *>(QStringLiteral("ContactGridHook"));
        QVERIFY(hook);
        bool seen = false;
        // importFile() blocks in its modal dialog, so the click has to be queued beforehand; the
        // timer fires inside the dialog's own event loop. The flag proves that the dialog with
        // this button really appeared.
        QTimer::singleShot(0, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *b = modal
                              ? modal->findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"))
                              : nullptr) {
                seen = true;
                QTest::mouseClick(b, Qt::LeftButton);
            } else if (modal) {
                // A dialog without the expected button is closed, so that the import returns and
                // the test fails on the flag instead of hanging.
                modal->close();
            }
        });
        // The result counts contacts, not lines: the heading line of the CSV file is left out.
        QCOMPARE(hook->importFile(file), 1);
        QVERIFY(seen);
        ListTable *table = form.table();
        QCOMPARE(contactstest::rowsOf(*table), QStringList{QStringLiteral("Anna|") + number});
        form.hide();
    }
    ProgramDir::setPath(QString());
}

// The window's import saves the table first, as the command line's does, and the history keeps
// as many copies as the settings file says.
void TestContactHook::importIsKeptInTheHistory()
{
    QTemporaryDir dir;
    ProgramDir::setPath(dir.path());
    QVERIFY(contactstest::writeBytes(dir.filePath(QStringLiteral("Velkaro.INI")),
                                     "[Optionen]\r\nbehalten=2\r\n"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sicherungen")));
    // Three older copies, one more than behalten=2 allows, with the contents alt0 to alt2 and
    // names that sort by their last digit.
    for (int second = 0; second < 3; ++second)
        QVERIFY(contactstest::writeBytes(
            dir.filePath(QStringLiteral("Sicherungen/namen-20261216-03000%1.DBF").arg(second)),
            QByteArray("alt") + char('0' + second)));
    const QString file = dir.filePath(QStringLiteral("eine.csv"));
    QVERIFY(contactstest::writeBytes(file, "Name;Telefon\r\nAnna;0301234567\r\n"));
    {
        TFormNamen form;
        form.show();
        form.table()->appendValues({QStringLiteral("Vorher"), QStringLiteral("0891")});
        // Read after the row was added and before the import, because the saved copy must equal
        // exactly this state.
        const QByteArray before = contactstest::readBytes(form.table()->filePath());
        auto *hook = form.findChild<ContactGridHook *>(QStringLiteral("ContactGridHook"));
        QVERIFY(hook);
        QTimer::singleShot(0, this, [] {
            if (QWidget *modal = QApplication::activeModalWidget()) {
                if (auto *b = modal->findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen")))
                    QTest::mouseClick(b, Qt::LeftButton);
                else
                    modal->close();
            }
        });
        QCOMPARE(hook->importFile(file), 1);
        QCOMPARE(form.table()->rowCount(), 2);
        const QDir history(dir.filePath(QStringLiteral("Sicherungen")));
        const QStringList copies = history.entryList(QDir::Files, QDir::Name);
        // Three old copies and the new one make four; two may stay, so those ending in 0 and 1
        // have to go. The one ending in 2 is then first by name and the import's own copy last.
        QCOMPARE(copies.size(), 2);
        QCOMPARE(copies.first(), QStringLiteral("namen-20261216-030002.DBF"));
        QCOMPARE(contactstest::readBytes(history.filePath(copies.last())), before);
        form.hide();
    }
    ProgramDir::setPath(QString());
}

// The tests show widgets, so they need the QApplication that this macro creates; the guiless
// variant makes only a QCoreApplication.
QTEST_MAIN(TestContactHook)
#include "tst_contacthook.moc"
