/*
 * Checks the text of error boxes in two steps: withFullStop() alone against a table, then the
 * whole way from an exception thrown in a button's handler to the message box. The second test
 * relies on the Application that main() builds, and uses a ModalDriver to read and close the box
 * from inside its loop.
 */
#include "ModalDriver.h"
#include "shell/Application.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

class TestErrorBox : public QObject
{
    Q_OBJECT

private slots:
    void fullStop_data();
    void fullStop();
    void exceptionInHandlerReachesTheBox();
};

// The rows fix a rule by character code: a stop is added when the last character sorts after '.',
// code 46. So '/' (47) and ':' (58) get one, while '-' (45), ')' (41), '!' (33) and the blank (32)
// do not. An empty message stays empty.
void TestErrorBox::fullStop_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");

    QTest::newRow("letter") << QStringLiteral("Fehler") << QStringLiteral("Fehler.");
    QTest::newRow("digit") << QStringLiteral("COM2") << QStringLiteral("COM2.");
    QTest::newRow("umlaut") << QStringLiteral("Menü") << QStringLiteral("Menü.");
    QTest::newRow("slash sorts after the stop") << QStringLiteral("a/") << QStringLiteral("a/.");
    QTest::newRow("colon") << QStringLiteral("Datei:") << QStringLiteral("Datei:.");
    QTest::newRow("full stop kept") << QStringLiteral("Ende.") << QStringLiteral("Ende.");
    QTest::newRow("exclamation kept") << QStringLiteral("Halt!") << QStringLiteral("Halt!");
    QTest::newRow("hyphen sorts before the stop") << QStringLiteral("a-") << QStringLiteral("a-");
    QTest::newRow("closing parenthesis") << QStringLiteral("(COM2)") << QStringLiteral("(COM2)");
    QTest::newRow("trailing blank") << QStringLiteral("Fehler ") << QStringLiteral("Fehler ");
    QTest::newRow("empty") << QString() << QString();
}

void TestErrorBox::fullStop()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(Application::withFullStop(message), shown);
}

void TestErrorBox::exceptionInHandlerReachesTheBox()
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("&Lesen"), &window);
    int clicks = 0;
    connect(button, &QPushButton::clicked, &window, [&clicks] {
        // Counted before the throw, since nothing after it would run.
        ++clicks;
        throw std::runtime_error("Datei für Stand fehlt");
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // The second round shows that one exception does not use up the handling; clicks must equal
    // the round, so each key press clicks once.
    for (int round = 1; round <= 2; ++round) {
        // Declared inside the loop so that values from the first box cannot satisfy the second
        // round.
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        ModalDriver driver([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box)
                return;
            caption = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            QTest::keyClick(box, Qt::Key_Return);
        });
        // The offscreen platform has no window manager to hand the focus back after the box.
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        driver.arm();
        QTest::keyClick(button, Qt::Key_L, Qt::AltModifier);
        QTRY_COMPARE(clicks, round);
        QTRY_VERIFY(driver.acted());
        // acted() is already true before the action has run, so the box must also be gone before
        // its copied values are compared.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(caption, QStringLiteral("Zidaz 30 Oruderiduz"));
        QCOMPARE(text, QStringLiteral("Datei für Stand fehlt."));
        QCOMPARE(icon, QMessageBox::Critical);
        QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    // The event loop goes on: a timer still fires.
    bool fired = false;
    QTimer::singleShot(0, &window, [&fired] { fired = true; });
    QTRY_VERIFY(fired);
}

// QTEST_MAIN would build a plain QApplication; the handler test needs Application.
int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestErrorBox test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_errorbox.moc"
