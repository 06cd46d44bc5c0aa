/*
 * Finds a display number without an X server, then starts the program once per row with its own
 * QT_QPA_PLATFORM and DISPLAY and compares the exit code, both output streams and three fresh
 * folders. initTestCase has to come first, as Qt Test ensures, because the rows carry %1 where the
 * display it stored in m_freeDisplay belongs.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The real program started where no X display can be reached: one German line, exit code 1, no
// file anywhere it might write.
class TestNoDisplay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusesToStart_data();
    void refusesToStart();

private:
    QString m_freeDisplay;
};

void TestNoDisplay::initTestCase()
{
    // A display number no X server serves: neither its socket file nor its abstract socket.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    QVERIFY(sockets.open(QIODevice::ReadOnly));
    const QByteArray bound = sockets.readAll();
    for (int number = 90; number < 200 && m_freeDisplay.isEmpty(); ++number) {
        const QByteArray socket = "/tmp/.X11-unix/X" + QByteArray::number(number);
        // The kernel lists an abstract socket with a leading @, and the name ends its line. The
        // line feed keeps a longer number from matching: without it a server on X900 would rule
        // out 90.
        if (!QFile::exists(QString::fromLatin1(socket)) && !bound.contains("@" + socket + "\n"))
            m_freeDisplay = QStringLiteral(":%1").arg(number);
    }
    QVERIFY(!m_freeDisplay.isEmpty());
}

void TestNoDisplay::refusesToStart_data()
{
    QTest::addColumn<QString>("platform"); // empty: QT_QPA_PLATFORM unset
    QTest::addColumn<QString>("display");  // "-": DISPLAY unset, "%1": the free display
    QTest::addColumn<QByteArray>("line");

    const QByteArray unreachable =
        "velkaro: Die X-Anzeige \"%1\" (DISPLAY) ist nicht erreichbar.\n";
    const QByteArray unset = "velkaro: Keine X-Anzeige erreichbar: DISPLAY ist nicht gesetzt.\n";
    QTest::newRow("DISPLAY unset") << QString() << "-" << unset;
    // DISPLAY exists here but holds nothing; the program must report it like a missing one.
    QTest::newRow("DISPLAY empty") << QString() << "" << unset;
    QTest::newRow("no server at DISPLAY") << QString() << "%1" << unreachable;
    QTest::newRow("screen of no server") << QString() << "%1.0" << unreachable;
    QTest::newRow("xcb asked for") << "xcb"
                                   << "%1" << unreachable;
}

void TestNoDisplay::refusesToStart()
{
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QByteArray, line);
    // With :90 free, "%1.0" becomes ":90.0", and the message must quote it with the screen. "-"
    // and the empty text hold no placeholder and stay as they are.
    display = display.arg(m_freeDisplay);
    line.replace("%1", display.toUtf8());

    QTemporaryDir home;
    QTemporaryDir runtime;
    QTemporaryDir temp;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    if (!platform.isEmpty())
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("DISPLAY"));
    if (display != QLatin1String("-"))
        env.insert(QStringLiteral("DISPLAY"), display);
    // With a Wayland session in the environment Qt could pick that platform and not need X.
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("TMPDIR"), temp.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(QStringLiteral(VELKARO_PROGRAM), {});
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 1);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    QCOMPARE(program.readAllStandardError(), line);
    // Hidden and System widen the listing to dot files, sockets and broken links.
    for (const QTemporaryDir *dir : {&home, &runtime, &temp})
        QCOMPARE(
            QDir(dir->path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
            QStringList());
}

// The test itself runs without a GUI application, so it needs no display either.
QTEST_GUILESS_MAIN(TestNoDisplay)
#include "tst_nodisplay.moc"
