/*
 * Checks the info dialog: its layout, the keys that close it, and the labels for date and version,
 * which come from a record in a section of an ELF program file. programFile() makes such files by
 * copying the running test executable and adding a record with objcopy; the dialog or
 * VersionRecord then reads them. Where a value cannot be found, its label shows a row of X
 * instead.
 */
#include "KeyScript.h"
#include "ModalDriver.h"
#include "settings/VersionRecord.h"
#include "shell/Application.h"
#include "shell/F_info.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestFormAbout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void layout();
    void versionLabels_data();
    void versionLabels();
    void theProgramCarriesItsRecord();
    void recordLookups_data();
    void recordLookups();
    void keys_data();
    void keys();

private:
    // A copy of this test's executable, with the given record put in (or with none).
    QString programFile(const QString &name, const QString &record);

    // Holds the files that programFile() makes. They stay for the whole run and are shared between
    // rows and tests.
    QTemporaryDir m_dir;
};

void TestFormAbout::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

// The name alone decides whether a file is made: if it exists, it is returned and the record is
// not looked at. A name must therefore go with one record throughout, as "full" does with
// "full.bin".
QString TestFormAbout::programFile(const QString &name, const QString &record)
{
    const QString path = m_dir.filePath(name);
    if (QFile::exists(path))
        return path;
    if (record.isEmpty()) {
        QFile::copy(QCoreApplication::applicationFilePath(), path);
        return path;
    }
    // objcopy reads the running executable and writes the result to path, so the executable itself
    // stays unchanged. For "full.bin" the option reads .versioninfo=, then the records directory,
    // then /full.bin.
    QProcess objcopy;
    objcopy.start(
        QStringLiteral(VELKARO_OBJCOPY),
        {QStringLiteral("--add-section"),
         QStringLiteral(".versioninfo=%1/%2").arg(QStringLiteral(VELKARO_RECORDS), record),
         QCoreApplication::applicationFilePath(), path});
    // A failure leaves only this warning in the log, and the path is returned all the same.
    if (!objcopy.waitForFinished() || objcopy.exitCode() != 0)
        qWarning() << "objcopy failed" << objcopy.readAllStandardError();
    return path;
}

void TestFormAbout::layout()
{
    TFormAbout about;
    QCOMPARE(about.windowTitle(), QStringLiteral("Informationen über Velkaro"));
    QCOMPARE(about.objectName(), QStringLiteral("FormAbout"));
    QCOMPARE(about.size(), QSize(383, 331));
    QVERIFY(!(about.windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(about.windowFlags() & Qt::WindowCloseButtonHint));

    // A null caption marks a row with a value only: the second line under "Programmierung:" has no
    // caption of its own.
    struct Row
    {
        const char *caption;
        const char *captionText;
        const char *value;
        int top;
    };
    const Row rows[] = {{"LabelProga", "Programm:", "LabelProgrammName", 16},
                        {"LabelSt", "Stand:", "LabelStand", 40},
                        {"LabelVer", "Version:", "LabelVersion", 64},
                        {"LabelKurz", "Kurzbeschreibung:", "LabelKurzbesch", 88},
                        {"LabelProg", "Programmierung:", "LabelProgrammierung1", 176},
                        {nullptr, nullptr, "LabelProgrammierung2", 200}};
    for (const Row &row : rows) {
        if (row.caption) {
            auto *caption = about.findChild<QLabel *>(QString::fromLatin1(row.caption));
            QVERIFY(caption);
            QCOMPARE(caption->text(), QString::fromUtf8(row.captionText));
            // QRect::right() is x plus width minus one, hence the + 1. All captions end at x 113
            // and the values start at 128, which leaves a gap of 15 pixels whatever the length of
            // the caption.
            QCOMPARE(caption->geometry().right() + 1, 113);
            // The whole caption shows.
            QVERIFY(caption->sizeHint().width() <= caption->width());
            QCOMPARE(caption->y(), row.top);
            QCOMPARE(QFontInfo(caption->font()).family(), QStringLiteral("Liberation Sans"));
            QCOMPARE(caption->font().pixelSize(), 13);
        }
        auto *value = about.findChild<QLabel *>(QString::fromLatin1(row.value));
        QVERIFY(value);
        QCOMPARE(value->pos(), QPoint(128, row.top));
    }
    auto *description = about.findChild<QLabel *>(QStringLiteral("LabelKurzbesch"));
    QCOMPARE(description->width(), 233);
    QVERIFY(description->height() >= 48);
    // The label starts at 88 and its bottom is 88 plus height minus one, so with the check above
    // its height may lie between 48 and 88 pixels before it reaches the row at 176.
    QVERIFY(description->geometry().bottom() < 176);
    QVERIFY(description->text().startsWith(
        QStringLiteral("Bearbeitung der Namensliste und der Konfiguration des ISDN-Telefons "
                       "ascom Eurit 30.")));
    // The whole description shows, above the author's row.
    QVERIFY(description->heightForWidth(233) <= description->height());
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("LabelProgrammName"))->text(),
             QStringLiteral("Velkaro 32-Bit"));

    auto *ok = about.findChild<QPushButton *>(QStringLiteral("ButtonOK"));
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QCOMPARE(ok->geometry(), QRect(131, 280, 121, 25));
    QVERIFY(ok->isDefault());
    // The only control that takes the focus.
    for (auto *w : about.findChildren<QWidget *>())
        QCOMPARE(w->focusPolicy() != Qt::NoFocus, w == ok);
}

// The record column names a file in the records directory. An empty one asks for a plain copy of
// the executable, and "-" for a path that versionLabels() deals with itself. Date and version are
// looked up separately, so one can be missing while the other still shows.
void TestFormAbout::versionLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("stand");
    QTest::addColumn<QString>("version");

    QTest::newRow("with the record") << "full"
                                     << "full.bin"
                                     << "08.11.1998"
                                     << "1.04";
    QTest::newRow("without a record") << "none"
                                      << ""
                                      << "XXXXXX"
                                      << "XXX";
    QTest::newRow("another block only") << "other"
                                        << "other_block.bin"
                                        << "XXXXXX"
                                        << "XXX";
    QTest::newRow("FileVersion without Stand") << "no_stand"
                                               << "no_stand.bin"
                                               << "XXXXXX"
                                               << "1.04";
    QTest::newRow("Stand without FileVersion") << "no_version"
                                               << "no_file_version.bin"
                                               << "08.11.1998"
                                               << "XXX";
    // No branch of versionLabels() writes a file for this name, so the dialog gets a path that
    // does not exist.
    QTest::newRow("no program file") << "missing"
                                     << "-"
                                     << "XXXXXX"
                                     << "XXX";
    QTest::newRow("not an ELF file") << "text"
                                     << "-"
                                     << "XXXXXX"
                                     << "XXX";
    QTest::newRow("cut-off program file") << "cut"
                                          << "-"
                                          << "XXXXXX"
                                          << "XXX";
}

// Prepares the program file for the row, then builds the dialog on it. The dialog is never shown,
// so the labels have to be filled by its constructor.
void TestFormAbout::versionLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, record);
    QFETCH(QString, stand);
    QFETCH(QString, version);

    QString path;
    if (record != QLatin1String("-")) {
        path = programFile(name, record);
    } else {
        path = m_dir.filePath(name);
        // Lives only in this branch, so that what was written is flushed and closed before the
        // dialog opens the path.
        QFile file(path);
        if (name == QLatin1String("text")) {
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Optionen]\r\ncom=2\r\n");
        } else if (name == QLatin1String("cut")) {
            // The section table lies beyond the end of the file.
            QFile full(programFile(QStringLiteral("full"), QStringLiteral("full.bin")));
            QVERIFY(full.open(QIODevice::ReadOnly));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The first half keeps the ELF header, so the file begins like a real program and
            // fails only when the reader follows the header to the section table.
            file.write(full.read(full.size() / 2));
        }
    }
    TFormAbout about(nullptr, path);
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("LabelStand"))->text(), stand);
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(), version);
}

// Reads the built program itself and not a copy made by programFile(), so it fails if the build
// did not put the record in.
void TestFormAbout::theProgramCarriesItsRecord()
{
    TFormAbout about(nullptr, QStringLiteral(VELKARO_PROGRAM));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("LabelStand"))->text(),
             QStringLiteral("08.11.1998"));
    QCOMPARE(about.findChild<QLabel *>(QStringLiteral("LabelVersion"))->text(),
             QStringLiteral("1.04"));
}

// The paths name a block, a table and a key, parted by backslashes. "-" stands for no text at all,
// which is not the same as an empty text: ProductName exists and gives "".
void TestFormAbout::recordLookups_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "-" for not found

    QTest::newRow("company") << "\\StringFileInfo\\040704E4\\CompanyName"
                             << "Arno Quellbach";
    QTest::newRow("description") << "\\StringFileInfo\\040704E4\\FileDescription"
                                 << "Manager des Telefons Eurit 30";
    QTest::newRow("product version") << "\\StringFileInfo\\040704E4\\ProductVersion"
                                     << "1.04";
    QTest::newRow("comments") << "\\StringFileInfo\\040704E4\\Comments"
                              << "Namensverzeichnis und Konfiguration von Eurit 30 bearbeiten";
    QTest::newRow("empty value") << "\\StringFileInfo\\040704E4\\ProductName"
                                 << "";
    QTest::newRow("names without regard to case") << "\\stringfileinfo\\040704e4\\STAND"
                                                  << "08.11.1998";
    QTest::newRow("unknown key") << "\\StringFileInfo\\040704E4\\LegalCopyright"
                                 << "-";
    // Differs from the table in the record by one digit, 0409 for 0407: a lookup must not fall
    // back to another table.
    QTest::newRow("unknown block") << "\\StringFileInfo\\040904E4\\Stand"
                                   << "-";
    QTest::newRow("a table, not a text") << "\\StringFileInfo\\040704E4"
                                         << "-";
    // The entry is there, but its value is not text, so text() has to refuse it.
    QTest::newRow("translation is binary") << "\\VarFileInfo\\Translation"
                                           << "-";
}

void TestFormAbout::recordLookups()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    const VersionRecord record =
        VersionRecord::fromProgramFile(programFile(QStringLiteral("full"), "full.bin"));
    // Without this check the rows that expect "-" would also pass on a record that failed to load.
    QVERIFY(!record.isEmpty());
    // The fixed part and the translation as the build states them.
    const QByteArray block = record.block();
    QVERIFY(block.contains(QByteArray::fromHex("bd04effe00000100000001000000040000000100000004"
                                               "003f0000000000000004000000010000000000")));
    // The same pair as in the table name 040704E4, each number with its low byte first: 0407
    // becomes 07 04 and 04E4 becomes e4 04.
    QVERIFY(block.contains(QByteArray::fromHex("0704e404")));
    const auto value = record.text(path);
    QCOMPARE(value.value_or(QStringLiteral("-")), expected);
}

// The button's letter works bare, with Shift and with Alt, but not with Ctrl. Escape must leave
// the dialog open.
void TestFormAbout::keys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("closed");

    QTest::newRow("Escape closes nothing") << "Escape" << false;
    QTest::newRow("Enter") << "Return" << true;
    QTest::newRow("Alt+O") << "Alt+O" << true;
    QTest::newRow("o without Alt") << "O" << true;
    QTest::newRow("O with Shift") << "Shift+O" << true;
    QTest::newRow("Ctrl+O closes nothing") << "Ctrl+O" << false;
    QTest::newRow("a letter of no button closes nothing") << "X" << false;
}

// exec() blocks until the dialog ends, so the key is pressed and judged by the driver's action
// inside that loop. A result of 1 means the key closed the dialog, 9 that the test had to.
void TestFormAbout::keys()
{
    QFETCH(QString, keys);
    QFETCH(bool, closed);
    TFormAbout about;
    bool stillOpen = false;
    ModalDriver driver([&](QWidget *modal) {
        // Looked at straight after the key: it must have acted already, not 100 ms later.
        const QKeyCombination key = QKeySequence::fromString(keys)[0];
        // Sent directly and not through pressKeys(), whose wait of 150 ms after each key would
        // hide a late reaction.
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, key.key(),
                        key.keyboardModifiers());
        stillOpen = modal->isVisible();
        // A key that closes nothing would leave exec() running until the driver's deadline;
        // done(9) ends it at once, with a result the tested keys do not give.
        if (stillOpen)
            static_cast<QDialog *>(modal)->done(9);
    });
    driver.arm();
    const int result = about.exec();
    // Checked first because stillOpen starts as false: had the action never run, the row would
    // look as if the key had closed the dialog.
    QVERIFY(driver.acted());
    QCOMPARE(!stillOpen, closed);
    QCOMPARE(result, closed ? 1 : 9);
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestFormAbout test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_formabout.moc"
