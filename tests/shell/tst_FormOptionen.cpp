/*
 * Drives the options dialog by key presses and compares what it shows, the result it leaves and
 * the bytes of the INI file afterwards. One main window and one dialog, built in initTestCase(),
 * serve all the tests, while init() puts the program directory back and removes the INI file
 * before each test function and data row. The tests that show the dialog go through open(), which
 * arms a ModalDriver, sends Alt+O to the main window and waits until the dialog is hidden again.
 * The result is then read from the dialog object, which outlives its showing.
 */
#include "KeyScript.h"
#include "ModalDriver.h"
#include "shell/Application.h"
#include "shell/F_haupt.h"
#include "shell/F_option.h"
#include "shell/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestFormOptionen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void layout();
    void showAndClose_data();
    void showAndClose();
    void abandonedChoiceIsNotShownAgain();
    void failedWriteIsShownAndTheDialogCloses();

private:
    struct Showing
    {
        bool acted = false;
        // -1 is a real answer here (no button selected), so -2 marks that the driver's action
        // never ran.
        int shownIndex = -2;
        bool closedEarly = false;
    };
    // Opens the dialog from the main menu with Alt+O and presses the keys inside it.
    Showing open(const QString &keys);
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Velkaro.INI")); }
    QByteArray iniContent() const;

    QTemporaryDir m_dir;
    std::unique_ptr<TFormHaupt> m_main;
    // Never deleted here: the dialog is created with m_main as its parent, so it must not be used
    // once cleanupTestCase() has reset m_main.
    TFormOptionen *m_options = nullptr;
};

void TestFormOptionen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ProgramDir::setPath(m_dir.path());
    m_main = std::make_unique<TFormHaupt>();
    m_options = new TFormOptionen(m_main.get());
    m_main->setWindows(nullptr, nullptr, nullptr, m_options);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

// QTest runs this before each test function and each data row. The path is set again because
// failedWriteIsShownAndTheDialogCloses() leaves it on a regular file; iniPath() goes by m_dir and
// is not affected by that.
void TestFormOptionen::init()
{
    ProgramDir::setPath(m_dir.path());
    QFile::remove(iniPath());
}

// The main window goes first, while ProgramDir still names the temporary directory; the directory
// itself lasts until the test object is destroyed.
void TestFormOptionen::cleanupTestCase()
{
    m_main.reset();
    ProgramDir::setPath(QString());
}

// A file that cannot be opened gives "(no file)", which keeps it apart from an empty file. The
// data rows expect the same text where nothing may be created.
QByteArray TestFormOptionen::iniContent() const
{
    QFile file(iniPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

// If the main window does not become active, the Showing goes back with its defaults, so callers
// should check acted before they trust the other fields.
TestFormOptionen::Showing TestFormOptionen::open(const QString &keys)
{
    Showing showing;
    ModalDriver driver([&](QWidget *modal) {
        // Read before the first key, so it is the choice the dialog came up with and not one made
        // by the keys.
        showing.shownIndex = static_cast<TFormOptionen *>(modal)->itemIndex();
        // The script is cut up here, though pressKeys() could take it whole, to look at the dialog
        // between keys. With "Alt+1,Alt+A" it is checked before Alt+1 and before Alt+A, but not
        // after the last key, which is allowed to close it.
        const QStringList steps = keys.split(QLatin1Char(','));
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Every key but the last must leave the dialog open.
            if (!modal->isVisible())
                showing.closedEarly = true;
            pressKeys(modal, steps[i]);
        }
    });
    // The offscreen platform has no window manager to hand the focus back after a dialog.
    m_main->activateWindow();
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return showing;
    // Armed only now so that the driver's five-second limit does not run during the wait for the
    // main window.
    driver.arm();
    // The driver sets acted() before it runs its action, so the wait below also asks for the
    // dialog to be hidden; otherwise it could end in the middle of the keys.
    QTest::keyClick(m_main.get(), Qt::Key_O, Qt::AltModifier);
    // The key opens the dialog after its click animation; it is closed when exec() returns.
    showing.acted =
        QTest::qWaitFor([&] { return driver.acted() && !m_options->isVisible(); }, 5000);
    return showing;
}

void TestFormOptionen::layout()
{
    QCOMPARE(m_options->windowTitle(), QStringLiteral("Optionen einstellen"));
    QCOMPARE(m_options->objectName(), QStringLiteral("FormOptionen"));
    QCOMPARE(m_options->frameGeometry().size(), QSize(256, 260));
    const auto child = [this](const char *name) {
        return m_options->findChild<QWidget *>(QString::fromLatin1(name));
    };
    QCOMPARE(child("RadioGroupCom")->geometry(), QRect(24, 32, 201, 105));
    QCOMPARE(child("ButtonSchliessen")->geometry(), QRect(24, 184, 89, 25));
    QCOMPARE(child("ButtonAbbruch")->geometry(), QRect(136, 184, 89, 25));
    QVERIFY(static_cast<QPushButton *>(child("ButtonSchliessen"))->isDefault());
    QCOMPARE(child("ButtonSchliessen")->nextInFocusChain(), child("ButtonAbbruch"));
    for (const char *name : {"RadioGroupCom", "ButtonSchliessen", "ButtonAbbruch"}) {
        QCOMPARE(child(name)->font().pixelSize(), 13);
        // font() only repeats what was asked for; QFontInfo names the font really used, so this
        // fails when the family is not installed.
        QCOMPARE(QFontInfo(child(name)->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

// When existing is false, no file is written and before is ignored. shownIndex counts from zero,
// so com=3 is shown as 2. The result is 1 after Ok, 2 after the close box and 3 after Abbruch.
void TestFormOptionen::showAndClose_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("after");

    const QByteArray none("(no file)");
    const auto com = [](const char *value) {
        return QByteArray("[Optionen]\r\ncom=") + value + "\r\n";
    };
    QTest::newRow("no file, Ok writes 2") << false << QByteArray() << "Alt+O" << 1 << 1 << com("2");
    QTest::newRow("no file, COM3 and Enter")
        << false << QByteArray() << "Alt+3,Return" << 1 << 1 << com("3");
    QTest::newRow("no file, Abbruch creates none")
        << false << QByteArray() << "Alt+4,Alt+A" << 1 << 3 << none;
    QTest::newRow("3, Abbruch writes nothing")
        << true << com("3") << "Alt+1,Alt+A" << 2 << 3 << com("3");
    QTest::newRow("3, close box writes nothing")
        << true << com("3") << "Alt+1,close" << 2 << 2 << com("3");
    QTest::newRow("3, Escape closes nothing")
        << true << com("3") << "Escape,Alt+A" << 2 << 3 << com("3");
    // Ok stores the index plus one: no selection, -1, becomes 0 here, and the 7 below, shown as
    // index 3, is written back as 4.
    QTest::newRow("0 selects nothing, Ok writes 0")
        << true << com("0") << "Alt+O" << -1 << 1 << com("0");
    QTest::newRow("-1 selects nothing, Ok writes 0")
        << true << com("-1") << "Return" << -1 << 1 << com("0");
    QTest::newRow("7 selects COM4, Ok writes 4")
        << true << com("7") << "Alt+O" << 3 << 1 << com("4");
    // This row and the next two leave with Abbruch, so the odd spelling must still stand in the
    // file as it was.
    QTest::newRow("0x3 selects COM3") << true << com("0x3") << "Alt+A" << 2 << 3 << com("0x3");
    QTest::newRow("$3 selects COM3") << true << com("$3") << "Alt+A" << 2 << 3 << com("$3");
    QTest::newRow("letters select COM2") << true << com("x1") << "Alt+A" << 1 << 3 << com("x1");
    // Section and key are found in another case, and only the value changes: comment, foreign
    // section and spelling stay byte for byte.
    QTest::newRow("other content kept")
        << true << QByteArray("; Anschluss\r\n[Fenster]\r\nx=1\r\n[optionen]\r\nCOM=3\r\n")
        << "Alt+2,Alt+O" << 2 << 1
        << QByteArray("; Anschluss\r\n[Fenster]\r\nx=1\r\n[optionen]\r\nCOM=2\r\n");
}

void TestFormOptionen::showAndClose()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, before);
    QFETCH(QString, keys);
    QFETCH(int, shownIndex);
    QFETCH(int, result);
    QFETCH(QByteArray, after);

    if (existing) {
        // The file object ends with this block, which flushes and closes it before the dialog
        // reads the file.
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const Showing showing = open(keys);
    QVERIFY(showing.acted);
    QCOMPARE(m_options->findChild<QGroupBox *>(QStringLiteral("RadioGroupCom"))->title(),
             QStringLiteral("&serielle Schnittstelle"));
    QCOMPARE(showing.shownIndex, shownIndex);
    QVERIFY(!showing.closedEarly);
    QCOMPARE(m_options->result(), result);
    QCOMPARE(iniContent(), after);
}

// The same dialog object is shown three times, so a choice left in its buttons would come back:
// COM1 is picked and dropped, and the second showing must still give index 2 for com=3.
void TestFormOptionen::abandonedChoiceIsNotShownAgain()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Optionen]\r\ncom=3\r\n");
    file.close();
    QCOMPARE(open(QStringLiteral("Alt+1,Alt+A")).shownIndex, 2);
    QCOMPARE(open(QStringLiteral("Alt+A")).shownIndex, 2);
    // A change by hand shows on the next showing.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Optionen]\r\ncom=1\r\n");
    file.close();
    QCOMPARE(open(QStringLiteral("Alt+A")).shownIndex, 0);
}

void TestFormOptionen::failedWriteIsShownAndTheDialogCloses()
{
    // The program's directory is a regular file: no privilege makes that writable.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    ProgramDir::setPath(blocker);

    QString message;
    QString caption;
    bool dialogOpenUnderBox = false;
    // Armed before the dialog opens, this driver passes over it because of the class name. The
    // driver inside open() has stopped polling by the time the box appears, so it does not take
    // the box for its dialog, though a QMessageBox is a QDialog too.
    ModalDriver boxDriver(
        [&](QWidget *modal) {
            auto *box = static_cast<QMessageBox *>(modal);
            message = box->text();
            caption = box->windowTitle();
            // Has to be read while the box is up, as the dialog closes after it.
            dialogOpenUnderBox = m_options->isVisible();
            QTest::keyClick(box, Qt::Key_Return);
        },
        "QMessageBox");
    boxDriver.arm();
    const Showing showing = open(QStringLiteral("Alt+3,Alt+O"));
    QVERIFY(showing.acted);
    QTRY_VERIFY(boxDriver.acted());
    QCOMPARE(caption, QStringLiteral("Zidaz 30 Oruderiduz"));
    QCOMPARE(message,
             QStringLiteral("nach %1/Velkaro.INI kann nicht geschrieben werden.").arg(blocker));
    QVERIFY(dialogOpenUnderBox);
    // The failed write still ends the dialog with the result of Ok.
    QCOMPARE(m_options->result(), 1);
    QVERIFY(!m_options->isVisible());
    // Nothing was stored: the next showing shows the default again.
    QCOMPARE(open(QStringLiteral("Alt+A")).shownIndex, 1);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestFormOptionen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FormOptionen.moc"
