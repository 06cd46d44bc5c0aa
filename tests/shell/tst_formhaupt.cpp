/*
 * Drives the main menu window with simulated key presses and checks its layout, focus order,
 * accelerators and closing. Each test gets a fresh menu with four plain dialogs as children; their
 * object names are how a test tells which window a key opened. An accelerator runs its dialog
 * modally inside the key press, so a ModalDriver must be armed before the key is sent and acts
 * while keyClick() has not yet returned. Tests for keys that must do nothing wait a little and
 * then check that no dialog appeared.
 */
#include "KeyScript.h"
#include "ModalDriver.h"
#include "shell/Application.h"
#include "shell/F_haupt.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Qt Test calls init() and cleanup() around every row of a data-driven test, not just around each
// function, so no row sees a dialog or focus left by the one before.
class TestFormHaupt : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void window();
    void buttons_data();
    void buttons();
    void tabOrder();
    void accelerators_data();
    void accelerators();
    void keyAfterAcceleratorReachesTheWindow_data();
    void keyAfterAcceleratorReachesTheWindow();
    void lettersWithoutAButtonDoNothing_data();
    void lettersWithoutAButtonDoNothing();
    void sameWindowOnEveryPress();
    void closeEndsTheMenu_data();
    void closeEndsTheMenu();
    void enlargingMovesNothing();

private:
    // Searches by object name at any depth below the menu. The result is null when no button has
    // that name.
    QPushButton *button(const char *name) const
    {
        return m_main->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    // Owns the menu and, as their Qt parent, the four dialogs below. Those raw pointers are valid
    // only between init() and cleanup().
    std::unique_ptr<TFormHaupt> m_main;
    QDialog *m_namen = nullptr;
    QDialog *m_ziele = nullptr;
    QDialog *m_about = nullptr;
    QDialog *m_optionen = nullptr;
};

void TestFormHaupt::init()
{
    m_main = std::make_unique<TFormHaupt>();
    const auto dialog = [this](const char *name) {
        auto *d = new QDialog(m_main.get());
        d->setObjectName(QString::fromLatin1(name));
        return d;
    };
    m_namen = dialog("FormNamen");
    m_ziele = dialog("FormZiele");
    m_about = dialog("FormAbout");
    m_optionen = dialog("FormOptionen");
    // The order of the arguments decides which button opens which window; accelerators() checks it
    // through the object names given above.
    m_main->setWindows(m_namen, m_ziele, m_about, m_optionen);
    m_main->show();
    // The tests send keys to QApplication::focusWidget(), which is null until the window is
    // active. A failure here makes Qt Test skip the test function.
    QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
}

void TestFormHaupt::cleanup()
{
    m_main.reset();
}

void TestFormHaupt::window()
{
    QCOMPARE(m_main->windowTitle(), QStringLiteral("Velkaro - Hauptmenü"));
    QCOMPARE(m_main->objectName(), QStringLiteral("FormHaupt"));
    QCOMPARE(m_main->frameGeometry(), QRect(320, 146, 249, 260));
    QCOMPARE(m_main->font().pixelSize(), 13);
    QVERIFY(m_main->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(m_main->windowFlags() & Qt::WindowMaximizeButtonHint);
    QVERIFY(button("ButtonSchliessen")->isDefault());
    // Default button and first focus are different buttons: the menu starts on ButtonNamen while
    // ButtonSchliessen is the default.
    QCOMPARE(QApplication::focusWidget(), button("ButtonNamen"));
}

void TestFormHaupt::buttons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("top");

    // The ampersand marks the accelerator letter, so these captions also fix the keys N, K, I, O
    // and S that the other tests press.
    QTest::newRow("ButtonNamen") << "ButtonNamen"
                                 << "&Namenliste bearbeiten" << 16;
    QTest::newRow("ButtonZiele") << "ButtonZiele"
                                 << "&Konfiguration bearbeiten" << 56;
    QTest::newRow("ButtonInfo") << "ButtonInfo"
                                << "&Info" << 112;
    QTest::newRow("ButtonOptionen") << "ButtonOptionen"
                                    << "&Optionen" << 144;
    QTest::newRow("ButtonSchliessen") << "ButtonSchliessen"
                                      << "&Schließen" << 184;
}

void TestFormHaupt::buttons()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, top);
    auto *b = m_main->findChild<QPushButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    // Only the top differs between buttons: the row for ButtonZiele expects QRect(24, 56, 185,
    // 25).
    QCOMPARE(b->geometry(), QRect(24, top, 185, 25));
    QCOMPARE(b->font().pixelSize(), 13);
    QCOMPARE(QFontInfo(b->font()).family(), QStringLiteral("Liberation Sans"));
}

void TestFormHaupt::tabOrder()
{
    // Focus starts on ButtonNamen, so five Tabs visit every button and end where they began. The
    // order is not top to bottom: the tops run 16, 56, 184, 144, 112 and back to 16.
    const QList<const char *> order = {"ButtonZiele", "ButtonSchliessen", "ButtonOptionen",
                                       "ButtonInfo", "ButtonNamen"};
    for (const char *name : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button(name));
    }
}

void TestFormHaupt::accelerators_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("window");

    // The column is declared as int and a data row must supply exactly that type, hence the
    // conversions from Qt's enums here and below.
    const int alt = Qt::AltModifier;
    const int none = Qt::NoModifier;
    QTest::newRow("Alt+N") << int(Qt::Key_N) << alt << "FormNamen";
    QTest::newRow("Alt+K") << int(Qt::Key_K) << alt << "FormZiele";
    QTest::newRow("Alt+I") << int(Qt::Key_I) << alt << "FormAbout";
    QTest::newRow("Alt+O") << int(Qt::Key_O) << alt << "FormOptionen";
    // Buttons take no characters: the letter alone is the accelerator too.
    QTest::newRow("n") << int(Qt::Key_N) << none << "FormNamen";
    QTest::newRow("k") << int(Qt::Key_K) << none << "FormZiele";
    QTest::newRow("i") << int(Qt::Key_I) << none << "FormAbout";
    QTest::newRow("o") << int(Qt::Key_O) << none << "FormOptionen";
    QTest::newRow("Shift+O") << int(Qt::Key_O) << int(Qt::ShiftModifier) << "FormOptionen";
}

void TestFormHaupt::accelerators()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, window);
    QString opened;
    // Runs inside the modal showing. done() ends it, which lets the key press below return; the
    // name has to be read from the modal widget at this point.
    ModalDriver driver([&](QWidget *modal) {
        opened = modal->objectName();
        static_cast<QDialog *>(modal)->done(7);
    });
    driver.arm();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The window ran its modal showing within the key press, not after a click animation.
    QVERIFY(driver.acted());
    QCOMPARE(opened, window);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QVERIFY(m_main->isVisible());
}

void TestFormHaupt::keyAfterAcceleratorReachesTheWindow_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("gap");

    // Three gaps with two key scripts each give six rows. A gap of 0 sends Escape right behind the
    // accelerator.
    for (const int gap : {0, 20, 60}) {
        QTest::addRow("Alt+O, Escape %d ms later", gap) << "Alt+O,Escape" << gap;
        QTest::addRow("o, Escape %d ms later", gap) << "O,Escape" << gap;
    }
}

void TestFormHaupt::keyAfterAcceleratorReachesTheWindow()
{
    QFETCH(QString, keys);
    QFETCH(int, gap);
    // Both spies are attached before any key is typed, so even a dialog that opens and closes at
    // once is counted.
    QSignalSpy optionen(m_optionen, &QDialog::finished);
    QSignalSpy namen(m_namen, &QDialog::finished);
    // Acts on nothing; it only closes a window that the keys left open, so that a failure ends.
    ModalDriver guard([](QWidget *) {});
    guard.arm();
    // The second key, typed before a click animation would have ended, closes the window that
    // the first one opened; Enter or Escape on the menu itself would open or close nothing.
    typeFast(keys, gap);
    QTRY_COMPARE(optionen.count(), 1);
    QCOMPARE(optionen.at(0).at(0).toInt(), int(QDialog::Rejected));
    // Leaves time for a late click or key to open a window again; the count and the modal check
    // after it would show that.
    QTest::qWait(200);
    QCOMPARE(optionen.count(), 1);
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(namen.count(), 0);
}

void TestFormHaupt::lettersWithoutAButtonDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");

    QTest::newRow("x") << int(Qt::Key_X) << int(Qt::NoModifier);
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier);
}

void TestFormHaupt::lettersWithoutAButtonDoNothing()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    ModalDriver driver([](QWidget *modal) { static_cast<QDialog *>(modal)->done(7); });
    driver.arm();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // An absence cannot be waited for, so the test allows 200 ms for a delayed opening before it
    // looks.
    QTest::qWait(200);
    QVERIFY(!driver.acted());
    QVERIFY(m_main->isVisible());
}

void TestFormHaupt::sameWindowOnEveryPress()
{
    QList<QWidget *> shown;
    for (int i = 0; i < 2; ++i) {
        // The offscreen platform has no window manager to hand the focus back after a dialog.
        m_main->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_main.get()));
        ModalDriver driver([&](QWidget *modal) {
            shown.append(modal);
            static_cast<QDialog *>(modal)->done(1);
        });
        driver.arm();
        QTest::keyClick(m_main.get(), Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(driver.acted());
        QTRY_VERIFY(!m_namen->isVisible());
    }
    // Compares addresses, not names: both presses must show the very object passed to
    // setWindows().
    QCOMPARE(shown, (QList<QWidget *>{m_namen, m_namen}));
}

void TestFormHaupt::closeEndsTheMenu_data()
{
    QTest::addColumn<int>("modifiers");

    QTest::newRow("Alt+S") << int(Qt::AltModifier);
    QTest::newRow("s") << int(Qt::NoModifier);
}

void TestFormHaupt::closeEndsTheMenu()
{
    QFETCH(int, modifiers);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::KeyboardModifiers(modifiers));
    // Checked without a retry, so the menu must already be hidden when the key press returns.
    QVERIFY(!m_main->isVisible());
}

void TestFormHaupt::enlargingMovesNothing()
{
    QList<QRect> before;
    // findChildren() gives the same order both times as long as no child is added or removed, so
    // the two lists can be compared entry by entry.
    for (auto *b : m_main->findChildren<QPushButton *>())
        before.append(b->geometry());
    m_main->resize(640, 480);
    QTRY_COMPARE(m_main->size(), QSize(640, 480));
    QList<QRect> after;
    for (auto *b : m_main->findChildren<QPushButton *>())
        after.append(b->geometry());
    QCOMPARE(after, before);
}

int main(int argc, char **argv)
{
    // QTEST_MAIN would create a plain QApplication. The tests need the program's own Application,
    // and it must exist before init() builds the first widget.
    Application app(argc, argv);
    TestFormHaupt test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formhaupt.moc"
