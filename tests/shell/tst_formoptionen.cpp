/*
 * Opens the options dialog from the main menu against an INI file in a temporary directory, and
 * checks the selection shown, the focus, the dialog's result and the exact bytes left in the file.
 * Nearly every test goes through open(), which presses Alt+O on the menu, plays a key script from
 * inside the modal showing and returns what it saw. One menu and one dialog serve all tests, so
 * focus and selection carry over between them, while init() removes the INI file each time. Item
 * indexes start at 0: a stored 3 is COM3 at index 2, and -1 means nothing selected.
 */
#include "KeyScript.h"
#include "ModalDriver.h"
#include "settings/ProgramDir.h"
#include "shell/Application.h"
#include "shell/F_haupt.h"
#include "shell/F_option.h"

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
    void acceleratorThenEnter_data();
    void acceleratorThenEnter();
    void groupFocus_data();
    void groupFocus();
    void focusFollowsTheStoredNumberOnEveryShowing();
    void abandonedChoiceIsNotShownAgain();
    void failedWriteIsShownAndTheDialogCloses();

private:
    // What open() observed. The index fields start at -2 because -1 is a real answer, no item
    // selected; a -2 in a failure message means that the value was never read.
    struct Showing
    {
        // True only if the driver ran and the dialog was hidden again within five seconds. The
        // other fields mean little when it is false, so tests check it first.
        bool acted = false;
        int shownIndex = -2;
        bool closedEarly = false;
        // Where the focus was and what was selected just before the last key.
        QString focusBeforeLast;
        int indexBeforeLast = -2;
    };
    // Opens the dialog from the main menu with Alt+O and presses the keys inside it; with a gap,
    // types them that fast instead, whatever each key is still doing.
    Showing open(const QString &keys, int gap = -1);
    // Writes the bytes unchanged, line ends included. The file is closed when the function
    // returns, so the dialog finds the whole content on its next showing.
    void store(const QByteArray &content);
    // Built from m_dir and not from ProgramDir, so it still names the same file while a test
    // points the program elsewhere.
    QString iniPath() const { return m_dir.filePath(QStringLiteral("Velkaro.INI")); }
    QByteArray iniContent() const;

    // Declared before m_main and therefore destroyed after it, so the directory outlasts the
    // windows.
    QTemporaryDir m_dir;
    std::unique_ptr<TFormHaupt> m_main;
    // Owned by m_main as its Qt parent and deleted with it.
    TFormOptionen *m_options = nullptr;
};

void TestFormOptionen::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the windows are built, so that from the start they can only meet the temporary
    // directory.
    ProgramDir::setPath(m_dir.path());
    m_main = std::make_unique<TFormHaupt>();
    m_options = new TFormOptionen(m_main.get());
    // No key script opens the other three windows, so they are left null; only the menu's Alt+O is
    // used.
    m_main->setWindows(nullptr, nullptr, nullptr, m_options);
    m_main->show();
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TestFormOptionen::init()
{
    // Set again for every test because failedWriteIsShownAndTheDialogCloses() leaves the path on a
    // regular file.
    ProgramDir::setPath(m_dir.path());
    QFile::remove(iniPath());
}

void TestFormOptionen::cleanupTestCase()
{
    m_main.reset();
    ProgramDir::setPath(QString());
}

QByteArray TestFormOptionen::iniContent() const
{
    QFile file(iniPath());
    // The text for a missing file cannot be mistaken for INI content and equals the value "none"
    // in showAndClose_data(), so one comparison covers both cases.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no file)");
}

void TestFormOptionen::store(const QByteArray &content)
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TestFormOptionen::Showing TestFormOptionen::open(const QString &keys, int gap)
{
    Showing showing;
    // Runs while the dialog is modal, that is, before the keyClick() below returns. The captured
    // locals of open() are still alive then.
    ModalDriver driver([&](QWidget *modal) {
        auto *options = static_cast<TFormOptionen *>(modal);
        // Read before any key is pressed, so it is the selection made from the stored number
        // alone.
        showing.shownIndex = options->itemIndex();
        // Typed at speed, the keys cannot be observed one by one. In this mode closedEarly and the
        // two fields for the last key keep their initial values.
        if (gap >= 0) {
            typeFast(keys, gap);
            return;
        }
        const QStringList steps = keys.split(QLatin1Char(','));
        for (qsizetype i = 0; i < steps.size(); ++i) {
            // Every key but the last must leave the dialog open.
            if (!modal->isVisible())
                showing.closedEarly = true;
            // The last key normally closes the dialog, so focus and selection are taken before it.
            // For "Down,Alt+A" that is at i = 1, after Down has taken effect.
            if (i + 1 == steps.size()) {
                showing.focusBeforeLast =
                    modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
                showing.indexBeforeLast = options->itemIndex();
            }
            pressKeys(modal, steps[i]);
        }
    });
    // The offscreen platform has no window manager to hand the focus back after a dialog.
    m_main->activateWindow();
    // Returning early leaves acted false, which the callers that verify it report as a failure.
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return showing;
    driver.arm();
    QTest::keyClick(m_main.get(), Qt::Key_O, Qt::AltModifier);
    // The key runs the dialog's modal showing; typed keys may still be on their way after it.
    showing.acted =
        QTest::qWaitFor([&] { return driver.acted() && !m_options->isVisible(); }, 5000);
    return showing;
}

void TestFormOptionen::layout()
{
    QCOMPARE(m_options->windowTitle(), QStringLiteral("Optionen einstellen"));
    QCOMPARE(m_options->objectName(), QStringLiteral("FormOptionen"));
    // Only the size is compared; unlike the main menu's, the dialog's position is not fixed here.
    QCOMPARE(m_options->frameGeometry().size(), QSize(256, 260));
    const auto child = [this](const char *name) {
        return m_options->findChild<QWidget *>(QString::fromLatin1(name));
    };
    QCOMPARE(child("RadioGroupCom")->geometry(), QRect(24, 32, 201, 105));
    QCOMPARE(child("ButtonSchliessen")->geometry(), QRect(24, 184, 89, 25));
    QCOMPARE(child("ButtonAbbruch")->geometry(), QRect(136, 184, 89, 25));
    QVERIFY(static_cast<QPushButton *>(child("ButtonSchliessen"))->isDefault());
    // Ok must lead straight to Abbruch in the focus chain, which the "Tab,Tab,Alt+S" row in
    // groupFocus_data() relies on.
    QCOMPARE(child("ButtonSchliessen")->nextInFocusChain(), child("ButtonAbbruch"));
    for (const char *name : {"RadioGroupCom", "ButtonSchliessen", "ButtonAbbruch"}) {
        QCOMPARE(child(name)->font().pixelSize(), 13);
        QCOMPARE(QFontInfo(child(name)->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

// Each row gives the file before, the keys, the index shown at first, the dialog's result and the
// file afterwards. The results are 1 for Ok, 3 for Abbruch and 2 for the close box; only rows that
// end with 1 expect a write.
void TestFormOptionen::showAndClose_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("shownIndex");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("after");

    const QByteArray none("(no file)");
    // Builds the exact bytes: com("3") is "[Optionen]", CR LF, "com=3", CR LF.
    const auto com = [](const char *value) {
        return QByteArray("[Optionen]\r\ncom=") + value + "\r\n";
    };
    // Without a file the dialog shows index 1, which is COM2, and Ok stores that default even
    // though nothing was changed.
    QTest::newRow("no file, Ok writes 2") << false << QByteArray() << "Alt+O" << 1 << 1 << com("2");
    QTest::newRow("no file, COM3 and Enter")
        << false << QByteArray() << "Alt+3,Return" << 1 << 1 << com("3");
    QTest::newRow("no file, Abbruch creates none")
        << false << QByteArray() << "Alt+4,Alt+A" << 1 << 3 << none;
    QTest::newRow("3, Abbruch writes nothing")
        << true << com("3") << "Alt+1,Alt+A" << 2 << 3 << com("3");
    QTest::newRow("3, close box writes nothing")
        << true << com("3") << "Alt+1,close" << 2 << 2 << com("3");
    // Escape must leave the dialog open: had it closed, closedEarly would be set before Alt+A and
    // the result would not be 3.
    QTest::newRow("3, Escape closes nothing")
        << true << com("3") << "Escape,Alt+A" << 2 << 3 << com("3");
    // Ok writes the index plus one, so no selection, index -1, becomes 0. The next row shows the
    // same for -1: it is replaced by 0, not kept.
    QTest::newRow("0 selects nothing, Ok writes 0")
        << true << com("0") << "Alt+O" << -1 << 1 << com("0");
    QTest::newRow("-1 selects nothing, Ok writes 0")
        << true << com("-1") << "Return" << -1 << 1 << com("0");
    // A number above the range is brought down to the last item: 7 shows index 3, and Ok then
    // writes 4.
    QTest::newRow("7 selects COM4, Ok writes 4")
        << true << com("7") << "Alt+O" << 3 << 1 << com("4");
    // Both prefixed spellings, 0x3 and $3, are read as 3. Abbruch ends these rows, so the file
    // must keep the original spelling.
    QTest::newRow("0x3 selects COM3") << true << com("0x3") << "Alt+A" << 2 << 3 << com("0x3");
    QTest::newRow("$3 selects COM3") << true << com("$3") << "Alt+A" << 2 << 3 << com("$3");
    // Text that is not a number falls back to the same default as a missing file, index 1.
    QTest::newRow("letters select COM2") << true << com("x1") << "Alt+A" << 1 << 3 << com("x1");
    // Buttons and radio items take no characters: the letter alone is the accelerator too.
    QTest::newRow("3, plain 1 and o") << true << com("3") << "1,O" << 2 << 1 << com("1");
    QTest::newRow("3, Shift+O") << true << com("3") << "Shift+O" << 2 << 1 << com("3");
    QTest::newRow("3, plain 4 and a writes nothing")
        << true << com("3") << "4,A" << 2 << 3 << com("3");
    QTest::newRow("3, Ctrl+O presses nothing")
        << true << com("3") << "Ctrl+O,Alt+A" << 2 << 3 << com("3");
    QTest::newRow("3, a letter of no control")
        << true << com("3") << "X,Return" << 2 << 1 << com("3");
    // Section and key are found whatever their case, and only the value is replaced: the comment,
    // the other section and the spelling "COM" must survive byte for byte.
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

    // Rows without a file need no step here, since init() has already removed it. The inner scope
    // closes the file before the dialog reads it.
    if (existing) {
        QFile file(iniPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }
    const Showing showing = open(keys);
    QVERIFY(showing.acted);
    // The ampersand makes S the group's accelerator, which groupFocus() presses as Alt+S and as
    // plain s.
    QCOMPARE(m_options->findChild<QGroupBox *>(QStringLiteral("RadioGroupCom"))->title(),
             QStringLiteral("&serielle Schnittstelle"));
    QCOMPARE(showing.shownIndex, shownIndex);
    QVERIFY(!showing.closedEarly);
    // The dialog is hidden, not deleted, after its showing, so its result can still be asked for
    // here.
    QCOMPARE(m_options->result(), result);
    QCOMPARE(iniContent(), after);
}

void TestFormOptionen::acceleratorThenEnter_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("gap");
    QTest::addColumn<QByteArray>("after");

    const auto com = [](const char *value) {
        return QByteArray("[Optionen]\r\ncom=") + value + "\r\n";
    };
    // The second key may arrive while the first is still being handled. In each row the stored
    // number must be the one picked by the first key, not the one shown on opening.
    for (const int gap : {0, 20, 60}) {
        QTest::addRow("3, Alt+1 and Enter %d ms later", gap)
            << com("3") << "Alt+1,Return" << gap << com("1");
        // Starts from 0, so nothing is selected. Alt+4 selects index 3, and the Ok that follows
        // must write 4; writing 0 would mean that it overtook the selection.
        QTest::addRow("none selected, Alt+4 and Alt+O %d ms later", gap)
            << com("0") << "Alt+4,Alt+O" << gap << com("4");
        QTest::addRow("3, plain 2 and Enter %d ms later", gap)
            << com("3") << "2,Return" << gap << com("2");
    }
}

void TestFormOptionen::acceleratorThenEnter()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, keys);
    QFETCH(int, gap);
    QFETCH(QByteArray, after);
    store(before);
    const Showing showing = open(keys, gap);
    // With a gap, open() does not record the focus or selection before the last key, so this test
    // judges by the result and the file.
    QVERIFY(showing.acted);
    QCOMPARE(m_options->result(), 1);
    QCOMPARE(iniContent(), after);
}

void TestFormOptionen::groupFocus_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("index");

    // The item numbers start at 0: item.arg(2) is "RadioGroupComItem2", the button for COM3.
    const QString item = QStringLiteral("RadioGroupComItem%1");
    // Each key list ends in "Alt+A", before which focus and selection are looked at.
    QTest::newRow("COM3 stored: focus on COM3") << QByteArray("3") << "Alt+A" << item.arg(2) << 2;
    // Focus and selection are separate: the focus needs some item to rest on and takes the first,
    // but that must not check it, so the index stays -1.
    QTest::newRow("none selected: focus on COM1, unchecked")
        << QByteArray("0") << "Alt+A" << item.arg(0) << -1;
    QTest::newRow("Down from COM3 checks COM4")
        << QByteArray("3") << "Down,Alt+A" << item.arg(3) << 3;
    QTest::newRow("Up from COM3 checks COM2") << QByteArray("3") << "Up,Alt+A" << item.arg(1) << 1;
    // From COM2 at index 1 the keys go to 2, 3 and back to 2.
    QTest::newRow("Right and Left as Down and Up")
        << QByteArray("2") << "Right,Right,Left,Alt+A" << item.arg(2) << 2;
    QTest::newRow("Down from COM4 goes round to COM1")
        << QByteArray("4") << "Down,Alt+A" << item.arg(0) << 0;
    QTest::newRow("Up from COM1 goes round to COM4")
        << QByteArray("1") << "Up,Alt+A" << item.arg(3) << 3;
    // The focus starts on the unchecked COM1, so Down moves on to index 1 and does not check COM1
    // first.
    QTest::newRow("Down with none selected checks COM2")
        << QByteArray("0") << "Down,Alt+A" << item.arg(1) << 1;
    QTest::newRow("Tab leaves the group for Ok")
        << QByteArray("3") << "Tab,Alt+A" << QStringLiteral("ButtonSchliessen") << 2;
    QTest::newRow("Shift+Tab from Ok comes back to COM3")
        << QByteArray("3") << "Tab,Shift+Backtab,Alt+A" << item.arg(2) << 2;
    QTest::newRow("Shift+Tab from Ok, none selected, to COM1")
        << QByteArray("0") << "Tab,Shift+Backtab,Alt+A" << item.arg(0) << -1;
    // The two Tabs go over Ok to Abbruch. Alt+S must then return to the checked item, not to the
    // group's first.
    QTest::newRow("Alt+S leads to COM3")
        << QByteArray("3") << "Tab,Tab,Alt+S,Alt+A" << item.arg(2) << 2;
    QTest::newRow("plain s leads to COM3") << QByteArray("3") << "Tab,S,Alt+A" << item.arg(2) << 2;
    QTest::newRow("Alt+1 focuses and checks COM1")
        << QByteArray("3") << "Alt+1,Alt+A" << item.arg(0) << 0;
    // Alt+1 moves the focus along with the selection; Down then goes from index 0 to 1, not from
    // COM3 to COM4.
    QTest::newRow("arrows go on from an accelerator's item")
        << QByteArray("3") << "Alt+1,Down,Alt+A" << item.arg(1) << 1;
}

void TestFormOptionen::groupFocus()
{
    QFETCH(QByteArray, stored);
    QFETCH(QString, keys);
    QFETCH(QString, focus);
    QFETCH(int, index);
    store("[Optionen]\r\ncom=" + stored + "\r\n");
    // The window keeps its focus between showings; the last one left it somewhere in the group.
    m_options->findChild<QWidget *>(QStringLiteral("RadioGroupComItem0"))->setFocus();
    const Showing showing = open(keys);
    QVERIFY(showing.acted);
    QCOMPARE(showing.focusBeforeLast, focus);
    QCOMPARE(showing.indexBeforeLast, index);
    // Each script ends in Alt+A, so 3 confirms that Abbruch closed the dialog.
    QCOMPARE(m_options->result(), 3);
}

void TestFormOptionen::focusFollowsTheStoredNumberOnEveryShowing()
{
    store("[Optionen]\r\ncom=3\r\n");
    m_options->findChild<QWidget *>(QStringLiteral("RadioGroupComItem0"))->setFocus();
    // Left on COM1 and abandoned; the next showing selects COM3 again, and the focus is there.
    Showing showing = open(QStringLiteral("Alt+1,Alt+A"));
    QCOMPARE(showing.focusBeforeLast, QStringLiteral("RadioGroupComItem0"));
    // Down tells where the focus really was: from COM3 it leads to index 3, while from a focus
    // left on COM1 it would lead to index 1.
    showing = open(QStringLiteral("Down,Alt+A"));
    QCOMPARE(showing.shownIndex, 2);
    QCOMPARE(showing.focusBeforeLast, QStringLiteral("RadioGroupComItem3"));
    QCOMPARE(showing.indexBeforeLast, 3);
}

void TestFormOptionen::abandonedChoiceIsNotShownAgain()
{
    QFile file(iniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Optionen]\r\ncom=3\r\n");
    // Closing flushes the bytes to disk before the dialog reads them. The same QFile is opened
    // again further down, where WriteOnly truncates the old content.
    file.close();
    // Alt+1 selects COM1 and Alt+A abandons it; the second showing must be back at index 2, read
    // from the unchanged file.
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
    // Two drivers are armed at once. The class name given at the end ties this one to the message
    // box, while the one in open() handles the options dialog.
    ModalDriver boxDriver(
        [&](QWidget *modal) {
            auto *box = static_cast<QMessageBox *>(modal);
            message = box->text();
            caption = box->windowTitle();
            // Has to be read while the box is still up, since the dialog closes soon after.
            dialogOpenUnderBox = m_options->isVisible();
            QTest::keyClick(box, Qt::Key_Return);
        },
        "QMessageBox");
    boxDriver.arm();
    // Alt+O triggers the failing write, so the box runs nested inside this call and is closed by
    // boxDriver before open() returns.
    const Showing showing = open(QStringLiteral("Alt+3,Alt+O"));
    QVERIFY(showing.acted);
    QTRY_VERIFY(boxDriver.acted());
    QCOMPARE(caption, QStringLiteral("Zidaz 30 Oruderiduz"));
    QCOMPARE(message,
             QStringLiteral("nach %1/Velkaro.INI kann nicht geschrieben werden.").arg(blocker));
    QVERIFY(dialogOpenUnderBox);
    // The result is that of Ok although nothing could be written.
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

#include "tst_formoptionen.moc"
