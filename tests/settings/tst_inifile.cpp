/*
 * Checks reading and writing one integer key of an INI file, byte for byte, in a fresh temporary
 * directory for each data row. Most cases are tables: a _data function lists file contents and
 * expected results, and the function of the same name writes the file, calls IniFile and compares.
 * The failure tests put an obstacle or a size limit in the way and look at the error text and at
 * what is left on disk. Limits, signal handler and umask belong to the whole process, so they are
 * put back before results are checked.
 */
#include "settings/IniFile.h"
#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// Gives an empty array for a file that cannot be opened, so a missing file and an empty one look
// the same to the caller.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces any earlier content. The check macros leave the enclosing function with a plain return,
// so a helper that uses them must return void.
void writeAll(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The one text expected for every failed write, whatever the cause; it carries the full path as it
// was given to IniFile.
QString messageFor(const QString &path)
{
    return QStringLiteral("nach %1 kann nicht geschrieben werden").arg(path);
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT

private slots:
    void readInteger_data();
    void readInteger();
    void readWithoutFile();
    void writeInteger_data();
    void writeInteger();
    void failedWrite_data();
    void failedWrite();
    void failedWriteKeepsOldFile();
    void modeFollowsUmaskAndLinkIsFollowed_data();
    void modeFollowsUmaskAndLinkIsFollowed();
    void portSettingBesideProgram();
};

void TestIniFile::readInteger_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("expected");

    // Puts the value behind com= in an otherwise regular file; rows that vary the surrounding
    // lines spell out the whole content. An expected 2 means that the default was returned, so no
    // row stores a valid 2, which could not be told from it.
    const auto row = [](const char *name, const QByteArray &value, int expected) {
        QTest::newRow(name) << QByteArray("[Optionen]\r\ncom=" + value + "\r\n") << expected;
    };
    QTest::newRow("empty file") << QByteArray() << 2;
    QTest::newRow("no section") << QByteArray("[Andere]\r\ncom=3\r\n") << 2;
    QTest::newRow("no key") << QByteArray("[Optionen]\r\nbaud=3\r\n") << 2;
    row("empty value", "", 2);
    row("decimal", "3", 3);
    row("plus sign", "+4", 4);
    row("minus one", "-1", -1);
    row("zero", "0", 0);
    row("leading zeros", "007", 7);
    row("0x hexadecimal", "0x3", 3);
    row("0X hexadecimal", "0X1f", 31);
    row("dollar hexadecimal", "$3", 3);
    // Hexadecimal digits are taken as a 32-bit pattern, so all bits set reads as -1, although the
    // same quantity in decimal would be out of range.
    row("dollar all 32 bits", "$FFFFFFFF", -1);
    row("0x without digits", "0x", 2);
    row("dollar without digits", "$", 2);
    // Needs 33 bits. Cutting it to 32 would give 0, so the expected 2 shows that the value is
    // refused as a whole.
    row("hexadecimal beyond 32 bits", "0x100000000", 2);
    row("hexadecimal with letters beyond f", "0x3g", 2);
    row("letters", "abc", 2);
    // The value must be a number to its end; reading just the leading digits would give 3.
    row("number followed by letters", "3a", 2);
    row("two numbers", "3 4", 2);
    row("sign alone", "-", 2);
    row("largest", "2147483647", 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, and the minus sign is not
    // part of the literal.
    row("smallest", "-2147483648", -2147483647 - 1);
    // One step past either end gives the default; neither wrapping round nor clamping to the limit
    // is accepted.
    row("above 32 bits", "2147483648", 2);
    row("below 32 bits", "-2147483649", 2);
    // Too long for 64 bits as well, so a parser that goes through a wider type has to notice the
    // overflow too.
    row("far beyond 32 bits", "99999999999999999999999999", 2);
    QTest::newRow("blanks around key and value")
        << QByteArray("[Optionen]\r\n  com \t=  3  \r\n") << 3;
    QTest::newRow("other case of section and key") << QByteArray("[OPTIONEN]\r\nCoM=3\r\n") << 3;
    QTest::newRow("blanks inside the brackets") << QByteArray(" [ Optionen ]\r\ncom=3\r\n") << 3;
    QTest::newRow("line feeds only") << QByteArray("[Optionen]\ncom=3\n") << 3;
    QTest::newRow("no final line break") << QByteArray("[Optionen]\r\ncom=3") << 3;
    QTest::newRow("first key wins") << QByteArray("[Optionen]\r\ncom=3\r\ncom=4\r\n") << 3;
    // The search for a key ends at the next section header, so com=4 under [Andere] is not taken.
    QTest::newRow("key of another section")
        << QByteArray("[Optionen]\r\nx=1\r\n[Andere]\r\ncom=4\r\n") << 2;
    QTest::newRow("key before any section") << QByteArray("com=4\r\n[Optionen]\r\n") << 2;
    QTest::newRow("comment line") << QByteArray("[Optionen]\r\n;com=4\r\ncom=3\r\n") << 3;
}

void TestIniFile::readInteger()
{
    QFETCH(QByteArray, content);
    QFETCH(int, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    writeAll(path, content);
    QCOMPARE(IniFile(path).readInteger("Optionen", "com", 2), expected);
}

void TestIniFile::readWithoutFile()
{
    QTemporaryDir dir;
    QCOMPARE(IniFile(dir.filePath(QStringLiteral("Velkaro.INI"))).readInteger("Optionen", "com", 2),
             2);
    // A directory where the file should be reads like no file at all.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Velkaro.INI")));
    QCOMPARE(IniFile(dir.filePath(QStringLiteral("Velkaro.INI"))).readInteger("Optionen", "com", 2),
             2);
}

void TestIniFile::writeInteger_data()
{
    // Tells a missing file from an empty one, since before is empty in both cases.
    QTest::addColumn<bool>("existing");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << false << QByteArray() << 2
                              << QByteArray("[Optionen]\r\ncom=2\r\n");
    QTest::newRow("empty file") << true << QByteArray() << 3
                                << QByteArray("[Optionen]\r\ncom=3\r\n");
    QTest::newRow("section added after the others")
        << true << QByteArray("[Andere]\r\nx=1\r\n") << 4
        << QByteArray("[Andere]\r\nx=1\r\n[Optionen]\r\ncom=4\r\n");
    QTest::newRow("section added after a last line without break")
        << true << QByteArray("[Andere]\r\nx=1") << 4
        << QByteArray("[Andere]\r\nx=1\r\n[Optionen]\r\ncom=4\r\n");
    // The new key goes behind the last line with content, so the blank line that sets the next
    // section apart stays where it was.
    QTest::newRow("key added at the end of its section")
        << true << QByteArray("[Optionen]\r\nbaud=9\r\n\r\n[Andere]\r\nx=1\r\n") << 1
        << QByteArray("[Optionen]\r\nbaud=9\r\ncom=1\r\n\r\n[Andere]\r\nx=1\r\n");
    QTest::newRow("key added to a header without break")
        << true << QByteArray("[Optionen]") << 1 << QByteArray("[Optionen]\r\ncom=1\r\n");
    // A carriage return alone does not end a line. It stays as part of the x=1 line, which then
    // gets its own line break, hence \r\r\n.
    QTest::newRow("key added after a lone carriage return")
        << true << QByteArray("[Optionen]\r\nx=1\r") << 1
        << QByteArray("[Optionen]\r\nx=1\r\r\ncom=1\r\n");
    // Everything up to and including the equals sign is kept and everything after it replaced: "
    // COM = 7 " becomes "  COM =3", without the blanks round the old number.
    QTest::newRow("value replaced, spelling kept")
        << true << QByteArray("; Anschluss\r\n[optionen]\r\n  COM = 7 \r\nx=1\r\n") << 3
        << QByteArray("; Anschluss\r\n[optionen]\r\n  COM =3\r\nx=1\r\n");
    // A new line takes the line ending the file already uses; \r\n is for files that have none
    // yet.
    QTest::newRow("line feeds stay line feeds") << true << QByteArray("[Andere]\nx=1\n") << 1
                                                << QByteArray("[Andere]\nx=1\n[Optionen]\ncom=1\n");
    QTest::newRow("negative number") << true << QByteArray("[Optionen]\r\ncom=2\r\n") << -1
                                     << QByteArray("[Optionen]\r\ncom=-1\r\n");
    QTest::newRow("zero") << true << QByteArray("[Optionen]\r\ncom=2\r\n") << 0
                          << QByteArray("[Optionen]\r\ncom=0\r\n");
    // The length is given because the text contains a zero byte, at which the constructor would
    // otherwise stop: 9 + 16 + 6 = 31 bytes in three lines. It must be adjusted when the text
    // changes.
    const QByteArray odd("[Fremd]\r\nname=M\xfcller  \t\r\n\x01\x00\xff=\r\n", 31);
    QTest::newRow("other bytes kept") << true << odd + "[Optionen]\r\ncom=2\r\n[Z]\r\n"
                                      << 4 << odd + "[Optionen]\r\ncom=4\r\n[Z]\r\n";
}

void TestIniFile::writeInteger()
{
    QFETCH(bool, existing);
    QFETCH(QByteArray, before);
    QFETCH(int, value);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    if (existing)
        writeAll(path, before);
    const IniFile ini(path);
    ini.writeInteger("Optionen", "com", value);
    QCOMPARE(readAll(path), after);
    // What was written must also be read back by the same object, so it may not hold on to an
    // earlier state of the file.
    QCOMPARE(ini.readInteger("Optionen", "com", 2), value);
    // Nothing is left behind beside the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Velkaro.INI")});
}

void TestIniFile::failedWrite_data()
{
    QTest::addColumn<QString>("obstacle");
    // Root passes every permission check, so the write fails for reasons no privilege lifts.
    QTest::newRow("directory in the file's place") << QStringLiteral("directory");
    QTest::newRow("program directory is a regular file") << QStringLiteral("file");
}

void TestIniFile::failedWrite()
{
    QFETCH(QString, obstacle);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    if (obstacle == QLatin1String("directory")) {
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Velkaro.INI")));
    } else {
        // A regular file named bin makes every path below it impossible, so the settings file can
        // be neither opened nor created there.
        writeAll(dir.filePath(QStringLiteral("bin")), "ELF");
        path = dir.filePath(QStringLiteral("bin/Velkaro.INI"));
    }
    try {
        IniFile(path).writeInteger("Optionen", "com", 3);
        // Reached only if nothing was thrown; QFAIL records the failure and returns.
        QFAIL("the write did not fail");
    } catch (const std::runtime_error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), messageFor(path));
    }
    QCOMPARE(IniFile(path).readInteger("Optionen", "com", 2), 2);
}

void TestIniFile::failedWriteKeepsOldFile()
{
    // A file size limit stops the write half-way, even for root: the old file must stay whole.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    const QByteArray before("[Andere]\r\nname=ein langer Eintrag\r\n[Optionen]\r\ncom=3\r\n");
    writeAll(path, before);

    // By default this signal ends the process when a write passes the size limit. Ignored, it lets
    // the write fail with an error instead, so it must be set before the limit is lowered.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit tight = previous;
    // The content is 54 bytes long, so the write breaks off after 16. Only the soft limit is
    // lowered, which lets the process raise it again without privileges.
    tight.rlim_cur = 16;
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    // The text is kept for later instead of being compared in the handler: a failing QCOMPARE
    // would return with the limit still in force for the tests that follow.
    QString message;
    try {
        IniFile(path).writeInteger("Optionen", "com", 4);
    } catch (const std::runtime_error &error) {
        message = QString::fromUtf8(error.what());
    }
    // The limit goes first; with the old handler back while it still held, a longer write could
    // end the process.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(message, messageFor(path));
    QCOMPARE(readAll(path), before);
    // A partly written helper file must not remain either, not even under a hidden name.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Velkaro.INI")});
}

void TestIniFile::modeFollowsUmaskAndLinkIsFollowed_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existingMode"); // -1: no file yet
    QTest::addColumn<bool>("throughLink");
    QTest::addColumn<int>("mode");
    // New files start from 0666 without the umask bits: 077 leaves 0600, and 022 in the next row
    // leaves 0644.
    QTest::newRow("new file, umask 077") << 077 << -1 << false << 0600;
    QTest::newRow("new file, umask 022") << 022 << -1 << false << 0644;
    // In the rows with an existing file the mode differs from what the umask would give a new one,
    // here 0600, so a file created afresh would be noticed.
    QTest::newRow("existing 0640 keeps its mode under 077") << 077 << 0640 << false << 0640;
    QTest::newRow("existing 0604 keeps its mode under 022") << 022 << 0604 << false << 0604;
    QTest::newRow("link followed, target keeps 0640") << 022 << 0640 << true << 0640;
}

// The settings file is written the way every other program's file is: the user's umask decides
// a new file's mode, and a file the user has given another mode, or made a link, stays so.
void TestIniFile::modeFollowsUmaskAndLinkIsFollowed()
{
    QFETCH(int, umask);
    QFETCH(int, existingMode);
    QFETCH(bool, throughLink);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Velkaro.INI"));
    const QString target = dir.filePath(QStringLiteral("elsewhere.ini"));
    const QString file = throughLink ? target : path;
    if (existingMode >= 0) {
        writeAll(file, "[Optionen]\r\ncom=1\r\n");
        // chmod() sets the bits exactly, whereas the mode of a file being created is first reduced
        // by the umask.
        QCOMPARE(::chmod(QFile::encodeName(file).constData(), mode_t(existingMode)), 0);
    }
    if (throughLink)
        QVERIFY(QFile::link(target, path));

    // The local variable hides the function of the same name, hence the leading colons. The umask
    // is changed only around the write and restored before the first check that could return.
    const mode_t previous = ::umask(mode_t(umask));
    QString message;
    try {
        IniFile(path).writeInteger("Optionen", "com", 3);
    } catch (const std::runtime_error &error) {
        message = QString::fromUtf8(error.what());
    }
    ::umask(previous);
    QCOMPARE(message, QString());

    // The keyword is required, because stat is also the name of the function called below.
    struct stat st
    {};
    QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
    // Drops the file type and keeps the permission bits together with setuid, setgid and sticky.
    QCOMPARE(int(st.st_mode & 07777), mode);
    QCOMPARE(IniFile(file).readInteger("Optionen", "com", 2), 3);
    // Renaming a new file onto the link would replace the link by a regular file and leave its
    // target unchanged.
    QCOMPARE(QFileInfo(path).isSymLink(), throughLink);
}

void TestIniFile::portSettingBesideProgram()
{
    QTemporaryDir dir;
    ProgramDir::setPath(dir.path());
    QCOMPARE(PortSetting::read(), 2);
    PortSetting::write(4);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("Velkaro.INI"))),
             QByteArray("[Optionen]\r\ncom=4\r\n"));
    QCOMPARE(PortSetting::read(), 4);
    // An empty path takes the override back, and the folder of the running test program applies
    // again.
    ProgramDir::setPath(QString());
    QCOMPARE(ProgramDir::path(), QCoreApplication::applicationDirPath());
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
