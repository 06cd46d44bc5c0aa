#include "settings/PortSetting.h"
#include "settings/ProgramDir.h"
#include "storage/ListTable.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The program's folder found from a link to the program file, as /proc/self/exe is one, for
// folder and file names that are and are not valid UTF-8. Files written through the folder are
// looked for by their bytes, so a file that landed in a folder of a similar name does not count.
class TestProgramDir : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filesLandInTheFolder_data();
    void filesLandInTheFolder();
    void unknownFolderWritesNothing_data();
    void unknownFolderWritesNothing();

private:
    static bool existsAt(const QByteArray &path)
    {
        struct stat st
        {};
        return ::lstat(path.constData(), &st) == 0;
    }
    // What the current directory holds: the place files went to before the folder was found.
    QStringList strayFiles() const
    {
        return QDir(m_workDir->path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    }

    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<QTemporaryDir> m_workDir;
    QString m_oldWorkDir;
};

void TestProgramDir::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    // QTemporaryDir cannot remove names that are not UTF-8; rm can.
    m_root->setAutoRemove(false);
    m_workDir = std::make_unique<QTemporaryDir>();
    m_oldWorkDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_workDir->path()));
}

void TestProgramDir::cleanup()
{
    ProgramDir::locateFrom({}, {});
    QDir::setCurrent(m_oldWorkDir);
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), m_root->path()});
    m_root.reset();
    m_workDir.reset();
}

void TestProgramDir::filesLandInTheFolder_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<bool>("throughDescriptor");

    QTest::newRow("UTF-8 folder") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                "e")
                                  << QByteArray("velkaro") << false;
    QTest::newRow("Latin-1 folder") << QByteArray("Gr\xfc\xdf"
                                                  "e")
                                    << QByteArray("velkaro") << true;
    QTest::newRow("Latin-1 folder above a plain one")
        << QByteArray("\xfc\xdf/Programm") << QByteArray("velkaro") << true;
    QTest::newRow("Latin-1 folder and program name") << QByteArray("Gr\xfc\xdf"
                                                                   "e")
                                                     << QByteArray("velk\xe4ro") << true;
    QTest::newRow("Latin-1 program name only")
        << QByteArray("Programm") << QByteArray("velk\xe4ro") << false;
}

void TestProgramDir::filesLandInTheFolder()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, program);
    QFETCH(bool, throughDescriptor);

    const QByteArray root = QFile::encodeName(m_root->path());
    const QByteArray folderPath = root + '/' + folder;
    // QString cannot carry such names; mkdir(2) takes the bytes.
    for (qsizetype slash = root.size(); slash >= 0; slash = folderPath.indexOf('/', slash + 1)) {
        if (slash > root.size())
            QCOMPARE(::mkdir(folderPath.left(slash).constData(), 0755), 0);
    }
    QCOMPARE(::mkdir(folderPath.constData(), 0755), 0);
    const QByteArray programPath = folderPath + '/' + program;
    const int fd = ::open(programPath.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0755);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, "ELF", 3), ssize_t(3));
    ::close(fd);
    const QByteArray link = root + "/exe";
    QCOMPARE(::symlink(programPath.constData(), link.constData()), 0);

    ProgramDir::locateFrom(link, {});
    const QString path = ProgramDir::path();
    QCOMPARE(path.startsWith(QStringLiteral("/proc/self/fd/")), throughDescriptor);

    PortSetting::write(3);
    QVERIFY(existsAt(folderPath + "/Velkaro.INI"));
    QCOMPARE(PortSetting::read(), 3);

    ListTable table(QStringLiteral("namen"));
    table.setDirectory(path);
    table.openOrCreate();
    table.recreate();
    table.close();
    QVERIFY(existsAt(folderPath + "/namen.DBF"));
    QVERIFY(existsAt(folderPath + "/namen.BAK"));
    QCOMPARE(strayFiles(), QStringList());

    // The program file is found too, for the version record it carries.
    QFile programFile(ProgramDir::programFile());
    QVERIFY(programFile.open(QIODevice::ReadOnly));
    QCOMPARE(programFile.readAll(), QByteArray("ELF"));

    // Messages name the folder as it is called, never the descriptor.
    const QString shown = QFile::decodeName(folderPath) + QStringLiteral("/namen.DBF");
    QCOMPARE(ProgramDir::forDisplay(QStringLiteral("kann %1 nicht öffnen")
                                        .arg(ProgramDir::filePath(QStringLiteral("namen.DBF")))),
             QStringLiteral("kann %1 nicht öffnen").arg(shown));
    if (throughDescriptor) {
        const QString longer = path + QStringLiteral("7/namen.DBF");
        QCOMPARE(ProgramDir::forDisplay(longer), longer);
    }
}

void TestProgramDir::unknownFolderWritesNothing_data()
{
    QTest::addColumn<QString>("fallback");

    QTest::newRow("no fallback") << QString();
    QTest::newRow("relative fallback") << QStringLiteral("bin/velkaro");
    QTest::newRow("fallback with replaced bytes")
        << QStringLiteral("/tmp/Gr%1%1e/velkaro").arg(QChar(QChar::ReplacementCharacter));
}

void TestProgramDir::unknownFolderWritesNothing()
{
    QFETCH(QString, fallback);
    const bool rootHadIni = existsAt("/Velkaro.INI");

    ProgramDir::locateFrom(QFile::encodeName(m_root->filePath(QStringLiteral("no-link"))),
                           fallback);
    const QString expected = QStringLiteral("Der Ordner des Programms kann nicht bestimmt werden");
    try {
        ProgramDir::path();
        QFAIL("the folder was found");
    } catch (const std::exception &error) {
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }
    try {
        PortSetting::write(3);
        QFAIL("the setting was written");
    } catch (const std::exception &error) {
        QCOMPARE(QString::fromUtf8(error.what()), expected);
    }
    QCOMPARE(PortSetting::read(), PortSetting::kDefault);

    // A table that was never given the folder is refused, not made in the current directory.
    ListTable table(QStringLiteral("namen"));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, table.openOrCreate());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, table.recreate());

    QCOMPARE(strayFiles(), QStringList());
    QCOMPARE(existsAt("/Velkaro.INI"), rootHadIni);
}

QTEST_GUILESS_MAIN(TestProgramDir)
#include "tst_programdir.moc"
