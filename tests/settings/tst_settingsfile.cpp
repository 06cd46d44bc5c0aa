/*
 * Checks the port, backup and country settings together against one INI file, since they share the
 * section [Optionen]. Each data row is written to a temporary folder, ProgramDir is pointed at it,
 * and all three are read, so a key that is absent or unusable must give its own default without
 * disturbing the others. Two further tests cover a folder that cannot be found and a write that
 * must leave foreign keys alone.
 */
#include "settings/BackupSetting.h"
#include "settings/CountrySetting.h"
#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"
#include "settings/SettingsFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each key read from a real "Velkaro.INI" in a folder that stands for the program's.
class TestSettingsFile : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after every data row, also when a check has returned early, so no row
    // inherits the folder of the one before.
    void cleanup() { ProgramDir::setPath(QString()); }
    void read_data();
    void read();
    void missingFolderGivesDefaults();
    void writeKeepsOtherKeys();
};

void TestSettingsFile::read_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("keep");
    QTest::addColumn<QString>("country");

    QTest::newRow("no file") << QByteArray() << 2 << 30 << "DE";
    QTest::newRow("other section only")
        << QByteArray("[Andere]\ncom=3\nbehalten=5\nLand=AT\n") << 2 << 30 << "DE";
    QTest::newRow("all three, other case")
        << QByteArray("[optionen]\r\nCOM=4\r\nBehalten=7\r\nland=AT\r\n") << 4 << 7 << "AT";
    // Both spellings work for either number: $3 is 3 and 0x10 is 16.
    QTest::newRow("hexadecimal numbers")
        << QByteArray("[Optionen]\ncom=$3\nbehalten=0x10\n") << 3 << 16 << "DE";
    // The port takes any number as stored; the number of copies must lie in its range.
    QTest::newRow("below every range")
        << QByteArray("[Optionen]\ncom=-5\nbehalten=0\n") << -5 << 30 << "DE";
    // Both ends of the range, 1 and 100000, are themselves allowed.
    QTest::newRow("keep at its minimum")
        << QByteArray("[Optionen]\nbehalten=1\n") << 2 << 1 << "DE";
    QTest::newRow("keep at its maximum")
        << QByteArray("[Optionen]\nbehalten=100000\n") << 2 << 100000 << "DE";
    // One too many gives the default 30, not the nearest allowed number.
    QTest::newRow("keep over its maximum")
        << QByteArray("[Optionen]\nbehalten=100001\n") << 2 << 30 << "DE";
    QTest::newRow("not numbers") << QByteArray("[Optionen]\ncom=zwei\nbehalten=3x\n") << 2 << 30
                                 << "DE";
    QTest::newRow("country blank") << QByteArray("[Optionen]\nLand=   \n") << 2 << 30 << "DE";
    // Blanks and tabs round the value go, but its case is kept: "ch" is not turned into "CH".
    QTest::newRow("country trimmed") << QByteArray("[Optionen]\nLand = ch \t\n") << 2 << 30 << "ch";
}

void TestSettingsFile::read()
{
    QFETCH(QByteArray, content);
    QFETCH(int, port);
    QFETCH(int, keep);
    QFETCH(QString, country);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The file object ends with this block, which closes it, so the content is on disk before the
    // settings are read.
    if (!content.isEmpty()) {
        QFile file(dir.filePath(QStringLiteral("Velkaro.INI")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ProgramDir::setPath(dir.path());
    QCOMPARE(PortSetting::read(), port);
    QCOMPARE(BackupSetting::read(), keep);
    QCOMPARE(CountrySetting::read(), country);
}

void TestSettingsFile::missingFolderGivesDefaults()
{
    // A program folder that cannot be found: reading gives the defaults, writing says why.
    ProgramDir::locateFrom("/nonexistent/link", QStringLiteral("relative/velkaro"));
    QCOMPARE(PortSetting::read(), 2);
    QCOMPARE(BackupSetting::read(), 30);
    QCOMPARE(CountrySetting::read(), QStringLiteral("DE"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PortSetting::write(3));
    // cleanup() resets only the path given to setPath(), so the link and fallback set here are
    // withdrawn by hand.
    ProgramDir::locateFrom(QByteArray(), QString());
}

void TestSettingsFile::writeKeepsOtherKeys()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Optionen]\nLand=AT\nbehalten=5\n");
    }
    ProgramDir::setPath(dir.path());
    // The file has no com key yet, so the line is added at the end of the section, with the line
    // feed the file uses; the two other lines keep their text and order.
    PortSetting::write(1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("[Optionen]\nLand=AT\nbehalten=5\ncom=1\n"));
    QCOMPARE(BackupSetting::read(), 5);
    QCOMPARE(CountrySetting::read(), QStringLiteral("AT"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
