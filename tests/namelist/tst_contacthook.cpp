// The name list window offers import and export on its grid, and dials by the home country of
// its settings file.
#include "../contacts/ContactsTestUtil.h"
#include "contacts/widgets/ContactGridHook.h"
#include "controls/DBGrid.h"
#include "namelist/F_namen.h"
#include "shell/ProgramDir.h"

#include <QApplication>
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
};

void TestContactHook::homeCountry_data()
{
    QTest::addColumn<QByteArray>("ini");
    QTest::addColumn<QString>("number");
    QTest::newRow("no settings file: Germany") << QByteArray() << QStringLiteral("0301234567");
    QTest::newRow("Land=AT") << QByteArray("[Optionen]\r\nLand = AT\r\n")
                             << QStringLiteral("0049301234567");
    QTest::newRow("key of another case, empty value: Germany")
        << QByteArray("[OPTIONEN]\r\nland=\r\n") << QStringLiteral("0301234567");
}

void TestContactHook::homeCountry()
{
    QFETCH(QByteArray, ini);
    QFETCH(QString, number);
    QTemporaryDir dir;
    ProgramDir::setPath(dir.path());
    if (!ini.isEmpty())
        QVERIFY(contactstest::writeBytes(dir.filePath(QStringLiteral("Velkaro.INI")), ini));
    const QString file = dir.filePath(QStringLiteral("eine.csv"));
    QVERIFY(contactstest::writeBytes(file, "Name;Telefon\r\nAnna;+49 30 1234567\r\n"));
    {
        TFormNamen form;
        form.show();
        auto *grid = form.findChild<DBGrid *>(QStringLiteral("DBGridNamen"));
        QVERIFY(grid);
        auto *hook = grid->findChild<ContactGridHook *>(QStringLiteral("ContactGridHook"));
        QVERIFY(hook);
        bool seen = false;
        QTimer::singleShot(0, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (auto *b = modal
                              ? modal->findChild<QPushButton *>(QStringLiteral("ButtonUebernehmen"))
                              : nullptr) {
                seen = true;
                QTest::mouseClick(b, Qt::LeftButton);
            } else if (modal) {
                modal->close();
            }
        });
        QCOMPARE(hook->importFile(file), 1);
        QVERIFY(seen);
        ListTable *table = form.table();
        QCOMPARE(contactstest::rowsOf(*table), QStringList{QStringLiteral("Anna|") + number});
        form.hide();
    }
    ProgramDir::setPath(QString());
}

QTEST_MAIN(TestContactHook)
#include "tst_contacthook.moc"
