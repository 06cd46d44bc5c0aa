/*
 * Drives the name list and configuration windows by key and compares what arrives at the adapter's
 * end of the line, byte for byte. The table is filled first, from a copied file or by appending a
 * row; then Alt+P starts the upload, and a ModalDriver armed beforehand meets the dialog if one
 * comes up. The bytes received show whether the upload ran in full or did not start. The window,
 * its folder and the peer belong to m_window, which is set up and taken down around each data row.
 */
#include "../listwindow/ListWindowFixture.h"
#include "../shell/ModalDriver.h"

#include "config/F_ziele.h"
#include "namelist/F_namen.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "storage/ListTable.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The check before an upload in both list windows, answered by keys, with the adapter's side of
// a real pseudo-terminal receiving what the window sends.
class TestUploadCheckDialog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void answer_data();
    void answer();
    void cleanTableUploadsWithoutAsking_data();
    void cleanTableUploadsWithoutAsking();
    void emptyTableAfterAFailedDownload_data();
    void emptyTableAfterAFailedDownload();

private:
    ListForm *open(const QString &kind);

    ListWindowFixture m_window;
};

void TestUploadCheckDialog::init()
{
    QVERIFY(m_window.setUp());
}

void TestUploadCheckDialog::cleanup()
{
    m_window.tearDown();
}

// Returns null if the window does not become active; the caller checks that, as QVERIFY cannot be
// used in a function that returns a value. Keys sent to QApplication::focusWidget() need an active
// window. The form stays owned by the fixture.
ListForm *TestUploadCheckDialog::open(const QString &kind)
{
    m_window.open(kind);
    m_window.form->activateWindow();
    return QTest::qWaitForWindowActive(m_window.form.get()) ? m_window.form.get() : nullptr;
}

void TestUploadCheckDialog::answer_data()
{
    QTest::addColumn<QString>("table"); // a fixture another program wrote
    QTest::addColumn<bool>("upload");   // "Trotzdem hochladen", else "Abbrechen"
    // Steps are separated by commas. "Tab to " and an object name moves the focus there; anything
    // else is the name of a single key.
    QTest::addColumn<QString>("keys");  // pressed in the dialog
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QByteArray>("sent");

    // Exactly what the plain upload sends for these rows: the name list's names in the table's
    // code page, the configuration's keys as shown, a carriage return inside a name included.
    const QByteArray names("AT\rATNC\r"
                           "ATNSOtto, Anna,0301234\r"
                           "ATNS,0891234\r"
                           "ATNSSchulz,030-1234\r"
                           "ATNSZeile\rzwei,0401\r"
                           "ATNSM\x81ller,0301234\r"
                           "ATNSM\x81ller,0301234\r"
                           "ATNSKeller,+49 30 1234\r");
    // The empty key still gives a line, ATPS,5, while "─" goes out as "?" and the tab as it is.
    // ATR comes after the rows, where the name list has ATNC before them.
    const QByteArray config("AT\r"
                            "ATPSMSNNBA,4711\r"
                            "ATPSMSNTX?,1\r"
                            "ATPS,5\r"
                            "ATPSZIEL;1,0301\r"
                            "ATPSMSNNBA,4712\r"
                            "ATPSVOLUMA,a\tb\r"
                            "ATR\r");
    const QString namesSummary = QStringLiteral("Das Telefon wird nicht alles so übernehmen, wie "
                                                "es in der Tabelle steht (6 von 7 Zeilen):");
    const QString configSummary = QStringLiteral("Das Telefon wird nicht alles so übernehmen, wie "
                                                 "es in der Tabelle steht (5 von 6 Zeilen):");
    QTest::newRow("name list, Escape cancels")
        << "namen.DBF" << false << "Escape" << namesSummary << QByteArray();
    QTest::newRow("name list, Enter takes the default: cancel")
        << "namen.DBF" << false << "Return" << namesSummary << QByteArray();
    QTest::newRow("name list, Trotzdem hochladen")
        << "namen.DBF" << true << "Tab to ButtonTrotzdem,Return" << namesSummary << names;
    QTest::newRow("configuration, Escape cancels")
        << "Konfig.DBF" << false << "Escape" << configSummary << QByteArray();
    QTest::newRow("configuration, Trotzdem hochladen with Space")
        << "Konfig.DBF" << true << "Tab to ButtonTrotzdem,Space" << configSummary << config;
}

void TestUploadCheckDialog::answer()
{
    QFETCH(QString, table);
    QFETCH(bool, upload);
    QFETCH(QString, keys);
    QFETCH(QString, summary);
    QFETCH(QByteArray, sent);
    QVERIFY(QFile::copy(QStringLiteral(UPLOADCHECK_DATA_DIR "/") + table,
                        m_window.dir->filePath(table)));
    QFile::setPermissions(m_window.dir->filePath(table), QFile::ReadOwner | QFile::WriteOwner);
    ListForm *form = open(table == QLatin1String("namen.DBF") ? "namen" : "Konfig");
    QVERIFY(form);

    QString shownSummary;
    QStringList shownFindings;
    QString focusAtStart;
    // The dialog's contents are copied out while it is open and compared later: the dialog may be
    // gone once it is answered, and a QCOMPARE failing in here would leave the lambda but not the
    // test.
    ModalDriver driver([&](QWidget *dialog) {
        shownSummary = dialog->findChild<QLabel *>(QStringLiteral("CheckSummary"))->text();
        shownFindings = dialog->findChild<QPlainTextEdit *>(QStringLiteral("CheckFindings"))
                            ->toPlainText()
                            .split(QLatin1Char('\n'));
        focusAtStart = QApplication::focusWidget()->objectName();
        for (const QString &key : keys.split(QLatin1Char(','))) {
            if (key.startsWith(QLatin1String("Tab to "))) {
                // mid(7) cuts off "Tab to ", leaving the object name. Six presses at most, so a
                // button that cannot be reached ends the loop instead of hanging the test.
                for (int i = 0; i < 6 && QApplication::focusWidget()->objectName() != key.mid(7);
                     ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                continue;
            }
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(QApplication::focusWidget(), combination.key());
        }
    });
    // Armed before the key is sent, because a modal dialog can hold up keyClick() until it is
    // closed, and then nothing would be there to answer it.
    driver.arm();
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(driver.acted());
    QCOMPARE(shownSummary, summary);
    QCOMPARE(shownFindings.size(), summary.contains(QLatin1String("(6 von")) ? 6 : 5);
    QVERIFY2(shownFindings.first().startsWith(QLatin1String("Zeile ")),
             qPrintable(shownFindings.first()));
    // The focus starts on the cancel button, which is why a bare Return sends nothing.
    QCOMPARE(focusAtStart, QStringLiteral("ButtonAbbrechen"));

    if (upload) {
        // The bytes may all be there while the window is still finishing; the override cursor
        // going away marks the end of the upload.
        QCOMPARE(m_window.peer->waitFor(sent.size()), sent);
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::overrideCursor(), nullptr, 10000);
    }
    // A pause for bytes that should not come. drain() must give the whole of sent again, although
    // waitFor() has already returned it; after a cancel, sent is empty and this alone checks the
    // line.
    QTest::qWait(200);
    QCOMPARE(m_window.peer->drain(), sent);
    // A cancelled upload leaves nothing behind: no copy in the history, the normal cursor.
    const QStringList copies =
        QDir(m_window.dir->filePath(QStringLiteral("Sicherungen"))).entryList(QDir::Files);
    // A missing folder also lists as empty, so a cancelled upload may leave Sicherungen uncreated.
    QCOMPARE(copies.size(), upload ? 1 : 0);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QVERIFY(form->isVisible());
}

void TestUploadCheckDialog::cleanTableUploadsWithoutAsking_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("row");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("name list") << "namen" << QStringList{QStringLiteral("Müller"), "030 1234"}
                               << QByteArray("AT\rATNC\rATNSM\x81ller,030 1234\r");
    // The first value is left empty; key and value follow. The comma sits in the value, where it
    // is allowed, so no question is asked; ü goes out as 0x81, its place in CP850.
    QTest::newRow("configuration")
        << "Konfig" << QStringList{"", "MSNTXA", QStringLiteral("Büro, 2")}
        << QByteArray("AT\rATPSMSNTXA,B\x81ro, 2\rATR\r");
}

void TestUploadCheckDialog::cleanTableUploadsWithoutAsking()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, row);
    QFETCH(QByteArray, sent);
    ListForm *form = open(kind);
    QVERIFY(form);
    ListTable *table = form->table();
    Field &key = table->field(table->fieldIndex(QStringLiteral("Name")));
    // The key field is made writable for the append and then put back, so the upload runs on the
    // table as the window set it up. key has to be a reference for this to reach the table.
    const bool readOnly = std::exchange(key.readOnly, false);
    table->appendValues(row);
    key.readOnly = readOnly;

    // Does nothing to a dialog; it is there to record, through acted(), whether one appeared.
    ModalDriver driver([](QWidget *) {});
    driver.arm();
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    QCOMPARE(m_window.peer->waitFor(sent.size()), sent);
    QTest::qWait(100);
    QVERIFY(!driver.acted());
    QCOMPARE(m_window.peer->drain(), sent);
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
}

void TestUploadCheckDialog::emptyTableAfterAFailedDownload_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("download");
    QTest::addColumn<bool>("upload"); // "Trotzdem hochladen", else Escape
    QTest::addColumn<QByteArray>("sent");
    const QByteArray names("AT\rATNG\r");
    const QByteArray config("AT\rATPG\r");
    QTest::newRow("name list, Escape") << "namen" << names << false << QByteArray();
    // With no rows left, the frame alone is sent: AT and ATNC for the name list, AT and ATR for
    // the configuration.
    QTest::newRow("name list, Trotzdem hochladen")
        << "namen" << names << true << QByteArray("AT\rATNC\r");
    QTest::newRow("configuration, Escape") << "Konfig" << config << false << QByteArray();
    QTest::newRow("configuration, Trotzdem hochladen")
        << "Konfig" << config << true << QByteArray("AT\rATR\r");
}

// The download empties the table when it starts; the adapter never answers. The upload that
// follows would leave the phone's list empty, so it asks first.
void TestUploadCheckDialog::emptyTableAfterAFailedDownload()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, download);
    QFETCH(bool, upload);
    QFETCH(QByteArray, sent);
    ListForm *form = open(kind);
    QVERIFY(form);
    ListTable *table = form->table();
    Field &key = table->field(table->fieldIndex(QStringLiteral("Name")));
    const bool readOnly = std::exchange(key.readOnly, false);
    table->appendValues(kind == QLatin1String("namen") ? QStringList{"Otto", "0301"}
                                                       : QStringList{"", "MSNTXA", "1"});
    key.readOnly = readOnly;
    QTest::keyClick(form, Qt::Key_T, Qt::AltModifier);
    QCOMPARE(m_window.peer->waitFor(download.size()), download);
    QCOMPARE(table->rowCount(), 0);
    // Drops the bytes of the download, so that drain() below sees the upload's alone.
    m_window.peer->clear();

    QString shownSummary;
    QString shownFindings;
    ModalDriver driver([&](QWidget *dialog) {
        shownSummary = dialog->findChild<QLabel *>(QStringLiteral("CheckSummary"))->text();
        shownFindings =
            dialog->findChild<QPlainTextEdit *>(QStringLiteral("CheckFindings"))->toPlainText();
        if (upload)
            dialog->findChild<QPushButton *>(QStringLiteral("ButtonTrotzdem"))->click();
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    });
    driver.arm();
    QTest::keyClick(form, Qt::Key_P, Qt::AltModifier);
    QTRY_VERIFY(driver.acted());
    QCOMPARE(shownSummary, QStringLiteral("Es gibt keine Zeile zum Hochladen:"));
    QCOMPARE(shownFindings,
             QStringLiteral("Die Tabelle ist leer: danach stehen im Telefon keine Einträge mehr"));
    if (upload)
        QCOMPARE(m_window.peer->waitFor(sent.size()), sent);
    QTest::qWait(200);
    QCOMPARE(m_window.peer->drain(), sent);
    QTRY_COMPARE(QGuiApplication::overrideCursor(), nullptr);
}

// Written out because QTEST_MAIN would create a plain QApplication instead of the program's own
// Application. That object has to exist before any widget. The exit code is the number of failed
// tests.
int main(int argc, char *argv[])
{
    Application app(argc, argv);
    TestUploadCheckDialog test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_uploadcheckdialog.moc"
