/*
 * Runs the list table against real files in temporary folders and checks the rows it shows, the
 * signals it sends and the bytes it leaves on disk. A table needs its fields and its directory
 * before it is opened; openNamen() and openKonfig() do all of this for the two kinds of table.
 * Refusals arrive as exceptions, which messageOf() turns into their text, empty when nothing was
 * thrown. To see what was really stored, a test closes the table and opens it again. Some tests
 * change the umask, the file size limit or the mounts of the whole process, and restore the first
 * two before they check the outcome.
 */
#include "StorageTestUtil.h"

#include <QDate>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <functional>
#include <sched.h>
#include <stdexcept>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace storagetest;

namespace {

// Takes every field in table order, calculated ones too, so a row of the configuration table gives
// three values although its file stores two.
QStringList rowValues(const ListTable &table, int row)
{
    QStringList values;
    for (int i = 0; i < table.fieldCount(); ++i)
        values << table.value(row, i);
    return values;
}

// Shows the table as a view would see it, with a row that is still being edited and not yet in the
// file.
QList<QStringList> allRows(const ListTable &table)
{
    QList<QStringList> rows;
    for (int r = 0; r < table.rowCount(); ++r)
        rows << rowValues(table, r);
    return rows;
}

// Gives the table the fields of the name list and opens it in dir, creating its file there.
void openNamen(ListTable &table, const QTemporaryDir &dir)
{
    ListFields::setUpNamen(table);
    table.setDirectory(dir.path());
    table.openOrCreate();
}

// The same with the fields of the configuration table; calcCalls counts the calculations.
void openKonfig(ListTable &table, const QTemporaryDir &dir, int *calcCalls = nullptr)
{
    setUpKonfig(table, calcCalls);
    table.setDirectory(dir.path());
    table.openOrCreate();
}

using Mutation = std::function<void(QByteArray &)>;

// The dBase header stores its numbers low byte first: 40 becomes the bytes 0x28 0x00.
void putLe16(QByteArray &b, int offset, int v)
{
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char((v >> 8) & 0xFF);
}

// Follows symbolic links, so a linked table gives the mode of its target. The mask strips the file
// type: 0100640 becomes 0640. A path that cannot be read gives -1, which matches no mode.
int modeOf(const QString &path)
{
    struct stat st
    {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

// Makes a folder read-only for this process. Root passes every permission check, so as root the
// folder is bind-mounted read-only onto itself in a mount namespace of the test process's own:
// it works on every file system (chattr +i needs ext4 or the like and outlives a crashed test),
// nothing outside the process sees it, and it goes away with the process. Anyone else loses the
// write permission of the folder and of its files.
class ReadOnlyFolder
{
public:
    // Leaves m_fault empty when neither way works; the caller has to ask fault() and skip its test
    // then.
    explicit ReadOnlyFolder(const QString &dir) : m_dir(QFile::encodeName(dir))
    {
        if (::geteuid() != 0) {
            QDir folder(dir);
            // Without its write bit a folder refuses new and renamed files, but an existing file
            // could still be opened for writing, so the files lose their write bits as well.
            for (const QString &name : folder.entryList(QDir::Files))
                ::chmod(QFile::encodeName(folder.filePath(name)).constData(), 0444);
            // Reading and searching stay allowed, so the table can still be found and opened.
            if (::chmod(m_dir.constData(), 0555) == 0) {
                // Permission bits make a write fail with another system error than a read-only
                // mount does, hence the two wordings that fault() can give.
                m_fault = QStringLiteral("Zugriff verweigert");
                m_chmod = true;
            }
            return;
        }
        // Static, so the process enters its own namespace once, however many data rows build a
        // folder. The mount tree is then made private throughout, because a new namespace may
        // still pass its mounts on to the one it came from.
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        // A bind mount ignores the read-only flag when it is first made, so the folder is bound
        // onto itself here and switched to read-only by the second call.
        if (ownNamespace &&
            ::mount(m_dir.constData(), m_dir.constData(), nullptr, MS_BIND, nullptr) == 0) {
            // Set before the remount, so the destructor takes the bind mount away even if the
            // switch to read-only fails.
            m_mounted = true;
            if (::mount(nullptr, m_dir.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                        nullptr) == 0)
                m_fault = QStringLiteral("Das Dateisystem ist schreibgeschützt");
        }
    }
    // Has to run before the temporary folder is removed, so an object of this class is declared
    // after its QTemporaryDir. The files keep mode 0444, which does not hinder their removal: that
    // needs the write permission of the folder only.
    ~ReadOnlyFolder()
    {
        // Detaching works even while a file in the folder is still open, where a plain unmount
        // would report it busy.
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
        if (m_chmod)
            ::chmod(m_dir.constData(), 0755);
    }
    // A copy would undo the same mount or mode a second time, and the first of the two destructors
    // would end the protection early.
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Why writing fails, as the table says it; empty when the folder could not be made read-only.
    QString fault() const { return m_fault; }

private:
    // Kept in the file system's encoding, ready for the system calls in the constructor and the
    // destructor.
    QByteArray m_dir;
    QString m_fault;
    // Together with m_chmod this records which way was taken and what the destructor has to undo;
    // at most one of them is true.
    bool m_mounted = false;
    bool m_chmod = false;
};

using TableOperation = std::function<void(ListTable &)>;

} // namespace

// Lets a column of test data carry a function, so that a data row can hold the damage to a file or
// the operation to try.
Q_DECLARE_METATYPE(Mutation)
Q_DECLARE_METATYPE(TableOperation)

class TestListTable : public QObject
{
    Q_OBJECT

private slots:
    void createsEmptyTablesWithTheLayout();
    void appendValuesRules_data();
    void appendValuesRules();
    void postRequiredCheck_data();
    void postRequiredCheck();
    void refusedEditKeepsPreviousValue_data();
    void refusedEditKeepsPreviousValue();
    void editPostAndCancel();
    void closeDropsPendingEdit();
    void insertedRowIsStoredAtTheEnd();
    void deleteMarksTheRecord();
    void walkAndLookupWithoutRegardToCase();
    void readsFilesOfOtherTools_data();
    void readsFilesOfOtherTools();
    void recreateKeepsOneBackup();
    void replaceRowsWritesWhatAppendsWould_data();
    void replaceRowsWritesWhatAppendsWould();
    void damagedFileIsRefusedUntouched_data();
    void damagedFileIsRefusedUntouched();
    void calculatedFieldOnlyWhileOpen();
    void appendDuringEditLeavesTheEditAlone();
    void directoryFixedWhileOpen();
    void creatingFailsWithMessage();
    void modeFollowsUmask_data();
    void modeFollowsUmask();
    void recreateFollowsSymbolicLink();
    void appendRowsReplacesTheFileInOneStep();
    void failedRecreateKeepsTheTable();
    void readOnlyFolderShowsRowsAndRefusesChanges_data();
    void readOnlyFolderShowsRowsAndRefusesChanges();
    // QTest finds the data of a test by its name with "_data" added; forwarding makes both tests
    // try the same list of operations.
    void openedForReadingRefusesChanges_data() { readOnlyFolderShowsRowsAndRefusesChanges_data(); }
    void openedForReadingRefusesChanges();
    void openedForReadingCreatesNothing();
};

// Pins the file layout byte by byte, since other dBase tools read these files too.
void TestListTable::createsEmptyTablesWithTheLayout()
{
    QTemporaryDir dir;
    ListTable namen(QStringLiteral("namen"));
    ListFields::setUpNamen(namen);
    ListTable konfig(QStringLiteral("Konfig"));
    setUpKonfig(konfig);
    for (ListTable *t : {&namen, &konfig}) {
        // The directory is given with a slash at its end here, which must not disturb the file
        // path.
        t->setDirectory(dir.path() + QLatin1Char('/'));
        t->openOrCreate();
        QVERIFY(t->isOpen());
        QCOMPARE(t->rowCount(), 0);
        QCOMPARE(t->currentRow(), -1);
        QVERIFY(t->eof());
    }
    // Hidden files are listed too, so a temporary file left behind would show up.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"Konfig.DBF", "namen.DBF"}));

    // Both files are alike: the calculated "Aktion" is not stored.
    const QByteArray bytes = readBytes(dir.filePath("namen.DBF"));
    QCOMPARE(readBytes(dir.filePath("Konfig.DBF")), bytes);
    // The header, two field descriptors of 32 bytes, the mark that ends the descriptors at byte 96
    // and the mark that ends the file at byte 97: 98 bytes without any record.
    QCOMPARE(bytes.size(), 32 + 2 * 32 + 1 + 1);
    QCOMPARE(uint8_t(bytes[0]), uint8_t(0x03));
    const QDate today = QDate::currentDate();
    // The date of the last change has one byte each for year, month and day, the year counted from
    // 1900.
    QCOMPARE(int(uint8_t(bytes[1])) + 1900, today.year());
    QCOMPARE(int(bytes[2]), today.month());
    QCOMPARE(int(bytes[3]), today.day());
    // The number of records, four bytes, still zero.
    QCOMPARE(bytes.mid(4, 4), QByteArray(4, '\0'));
    // The language driver byte, which names the code page; 0x02 is cp850.
    QCOMPARE(uint8_t(bytes[29]), uint8_t(0x02));
    // Names are stored in capitals in 11 bytes filled up with zeros. The explicit length is needed
    // because a byte array made from the literal alone would stop at the first zero.
    QCOMPARE(bytes.mid(32, 11), QByteArray("NAME\0\0\0\0\0\0\0", 11));
    QCOMPARE(bytes.mid(64, 11), QByteArray("TELEFON\0\0\0\0", 11));
    // The two descriptors start at bytes 32 and 64; within each, byte 11 is the type, 16 the width
    // and 17 the number of decimals.
    for (int d : {32, 64}) {
        QCOMPARE(bytes[d + 11], 'C');
        QCOMPARE(int(bytes[d + 16]), 20);
        QCOMPARE(int(bytes[d + 17]), 0);
    }
    QCOMPARE(bytes[96], '\x0d');
    QCOMPARE(bytes[97], '\x1a');
    // The calculated field has index 0 although the file does not contain it, so a field's index
    // is not its position in the file.
    QCOMPARE(konfig.fieldIndex("aktion"), 0);
}

// An accepted row has an empty error and focus field -1. A refused one leaves "stored" empty, as
// there is no row to read back.
void TestListTable::appendValuesRules_data()
{
    QTest::addColumn<bool>("konfig");
    QTest::addColumn<bool>("liftReadOnly");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("focusField");
    QTest::addColumn<QStringList>("stored"); // the row as read back, all fields

    QTest::newRow("namen plain") << false << false << QStringList{"Schulz", "0123456"} << "" << -1
                                 << QStringList{"Schulz", "0123456"};
    QTest::newRow("namen comma") << false << false << QStringList{"Schulz, Anna", "1"}
                                 << "\",\" ist nicht erlaubt!" << 0 << QStringList{};
    QTest::newRow("namen semicolon") << false << false << QStringList{"Schulz; Anna", "1"}
                                     << "\";\" ist nicht erlaubt!" << 0 << QStringList{};
    // The comma is looked for first, wherever it stands, so the semicolon further to the left is
    // not the one reported.
    QTest::newRow("namen both, comma first") << false << false << QStringList{"a;b,c", "1"}
                                             << "\",\" ist nicht erlaubt!" << 0 << QStringList{};
    QTest::newRow("name of 25 cut to 20")
        << false << false << QStringList{"ABCDEFGHIJKLMNOPQRSTUVWXY", "1"} << "" << -1
        << QStringList{"ABCDEFGHIJKLMNOPQRST", "1"};
    // The value is cut to 20 characters before it is checked; the comma is the 21st and never
    // reaches the check.
    QTest::newRow("comma after the 20th character is cut off first")
        << false << false << QStringList{"ABCDEFGHIJKLMNOPQRST,x", "1"} << "" << -1
        << QStringList{"ABCDEFGHIJKLMNOPQRST", "1"};
    // Values appended in one call do not go through the check for required fields that post()
    // makes.
    QTest::newRow("empty name stored without required check")
        << false << false << QStringList{"", "0123"} << "" << -1 << QStringList{"", "0123"};
    QTest::newRow("empty number stored")
        << false << false << QStringList{"Schulz", ""} << "" << -1 << QStringList{"Schulz", ""};
    QTest::newRow("leading blanks kept, trailing dropped")
        << false << false << QStringList{"  Schulz  ", " 1"} << "" << -1
        << QStringList{"  Schulz", " 1"};
    // The file is in cp850, which has no euro sign, so a question mark is stored in its place.
    QTest::newRow("no equivalent in cp850")
        << false << false << QStringList{"5 €", "1"} << "" << -1 << QStringList{"5 ?", "1"};
    QTest::newRow("fewer values leave fields empty")
        << false << false << QStringList{"Solo"} << "" << -1 << QStringList{"Solo", ""};
    // Values are given in field order with a place for the calculated field, so the key is value 1
    // and the number value 2. The message calls the field 'Funktion', while the code finds it as
    // "Name".
    QTest::newRow("konfig key read-only")
        << true << false << QStringList{"", "MSNNBA", "1"}
        << "Feld 'Funktion' kann nicht verändert werden" << 1 << QStringList{};
    QTest::newRow("konfig read-only lifted")
        << true << true << QStringList{"", "MSNNBA", "0301"} << "" << -1
        << QStringList{"Rufnummer für MSN 1", "MSNNBA", "0301"};
    // The first value is passed over. The calculated field is worked out from the key, and for a
    // key without a description it shows the key itself.
    QTest::newRow("konfig value for the calculated field is not stored")
        << true << true << QStringList{"ignored", "XYZ", "1"} << "" << -1
        << QStringList{"XYZ", "XYZ", "1"};
    QTest::newRow("konfig key with comma") << true << true << QStringList{"", "MSN,NBA", "1"}
                                           << "\",\" ist nicht erlaubt!" << 1 << QStringList{};
}

void TestListTable::appendValuesRules()
{
    QFETCH(bool, konfig);
    QFETCH(bool, liftReadOnly);
    QFETCH(QStringList, values);
    QFETCH(QString, error);
    QFETCH(int, focusField);
    QFETCH(QStringList, stored);

    QTemporaryDir dir;
    ListTable table(konfig ? QStringLiteral("Konfig") : QStringLiteral("namen"));
    konfig ? openKonfig(table, dir) : openNamen(table, dir);
    // Taken before the attempt, so a refused row can be shown to have left every byte of the file
    // as it was.
    const QByteArray before = readBytes(table.filePath());
    QSignalSpy focus(&table, &ListTable::fieldFocusRequested);
    QSignalSpy inserted(&table, &ListTable::rowInserted);

    if (liftReadOnly)
        table.findField(QStringLiteral("Name"))->readOnly = false;
    QCOMPARE(messageOf([&] { table.appendValues(values); }), error);

    if (!error.isEmpty()) {
        // A refusal asks for the focus exactly once and names the field at fault by its index.
        QCOMPARE(focus.size(), 1);
        QCOMPARE(focus.at(0).at(0).toInt(), focusField);
        QCOMPARE(table.rowCount(), 0);
        QCOMPARE(inserted.size(), 0);
        QCOMPARE(readBytes(table.filePath()), before);
        return;
    }
    QCOMPARE(focus.size(), 0);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 0);
    QCOMPARE(table.currentRow(), 0);
    // Checked before and after reopening: cuts and replaced characters must show in the open table
    // at once, not only when the file is read again.
    QCOMPARE(rowValues(table, 0), stored);
    table.close();
    table.openOrCreate();
    QCOMPARE(rowValues(table, 0), stored);
}

void TestListTable::postRequiredCheck_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("focusField");
    // Fields are checked in order and the first empty one ends the check, so the missing number is
    // not mentioned.
    QTest::newRow("both empty names Name first") << ""
                                                 << ""
                                                 << "Feld 'Name' muß einen Wert haben" << 0;
    QTest::newRow("no number") << "Schulz"
                               << ""
                               << "Feld 'Telefon' muß einen Wert haben" << 1;
    QTest::newRow("no name") << ""
                             << "0123"
                             << "Feld 'Name' muß einen Wert haben" << 0;
    // A value of blanks only counts as empty.
    QTest::newRow("blanks are no value") << "   "
                                         << "0123"
                                         << "Feld 'Name' muß einen Wert haben" << 0;
    QTest::newRow("complete") << "Schulz"
                              << "0123"
                              << "" << -1;
}

void TestListTable::postRequiredCheck()
{
    QFETCH(QString, name);
    QFETCH(QString, phone);
    QFETCH(QString, error);
    QFETCH(int, focusField);

    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    // Starts a new row in the Insert state; the values set below stay with the table until post()
    // writes them.
    table.append();
    table.setValue(0, name);
    table.setValue(1, phone);
    QSignalSpy focus(&table, &ListTable::fieldFocusRequested);
    QCOMPARE(messageOf([&] { table.post(); }), error);
    if (error.isEmpty()) {
        QCOMPARE(table.state(), ListTable::State::Browse);
        QCOMPARE(rowValues(table, 0), (QStringList{name, phone}));
        return;
    }
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.at(0).at(0).toInt(), focusField);
    QCOMPARE(table.state(), ListTable::State::Insert); // the row stays in editing
    // The unposted row counts as a row of the table until cancel() drops it.
    QCOMPARE(table.rowCount(), 1);
    table.cancel();
    QCOMPARE(table.rowCount(), 0);
    // Opened again to prove that the refused row never reached the file.
    table.close();
    table.openOrCreate();
    QCOMPARE(table.rowCount(), 0);
}

void TestListTable::refusedEditKeepsPreviousValue_data()
{
    QTest::addColumn<bool>("konfig");
    QTest::addColumn<int>("fieldIndex");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("Schulz, Anna") << false << 0 << "Schulz, Anna"
                                  << "\",\" ist nicht erlaubt!";
    QTest::newRow("Schulz; Anna") << false << 0 << "Schulz; Anna"
                                  << "\";\" ist nicht erlaubt!";
    // The semicolon comes first in the text, yet the comma is reported, as in an append.
    QTest::newRow("both characters") << false << 0 << "S;c,hulz"
                                     << "\",\" ist nicht erlaubt!";
    QTest::newRow("read-only key") << true << 1 << "NEU"
                                   << "Feld 'Funktion' kann nicht verändert werden";
    // Gives the same message as the read-only key, but the focus goes to field 0 instead of field
    // 1.
    QTest::newRow("calculated field") << true << 0 << "x"
                                      << "Feld 'Funktion' kann nicht verändert werden";
}

void TestListTable::refusedEditKeepsPreviousValue()
{
    QFETCH(bool, konfig);
    QFETCH(int, fieldIndex);
    QFETCH(QString, value);
    QFETCH(QString, error);

    QTemporaryDir dir;
    ListTable table(QStringLiteral("t"));
    konfig ? openKonfig(table, dir) : openNamen(table, dir);
    if (konfig) {
        // The key is read-only and would refuse the row this test needs, so it is opened for the
        // append and locked again before the edit under test.
        table.findField("Name")->readOnly = false;
        table.appendValues({"", "MSNNBA", "1"});
        table.findField("Name")->readOnly = true;
    } else {
        table.appendValues({"Alt", "1"});
    }
    const QStringList before = rowValues(table, 0);
    table.edit();
    QSignalSpy focus(&table, &ListTable::fieldFocusRequested);
    // The refused value must not replace the old one, nor may the refusal end the edit: the table
    // stays in the Edit state for another try.
    QCOMPARE(messageOf([&] { table.setValue(fieldIndex, value); }), error);
    QCOMPARE(focus.size(), 1);
    QCOMPARE(focus.at(0).at(0).toInt(), fieldIndex);
    QCOMPARE(rowValues(table, 0), before);
    QCOMPARE(table.state(), ListTable::State::Edit);
}

void TestListTable::editPostAndCancel()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"Anna", "1"});
    table.appendValues({"Bernd", "2"});

    QSignalSpy states(&table, &ListTable::stateChanged);
    QSignalSpy changed(&table, &ListTable::rowChanged);
    table.setCurrentRow(0);
    table.setValue(1, "111"); // typing starts editing
    QCOMPARE(table.state(), ListTable::State::Edit);
    QCOMPARE(table.value("Telefon"), QStringLiteral("111"));
    // Gives back the stored value and returns to the Browse state without writing.
    table.cancel();
    QCOMPARE(table.value("Telefon"), QStringLiteral("1"));
    QCOMPARE(table.state(), ListTable::State::Browse);

    table.edit();
    // The 22 digits lose their last two, as the field holds 20.
    table.setValue(1, "0301234567890123456789"); // cut to 20
    table.post();
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.value(0, 1), QStringLiteral("03012345678901234567"));
    // Two edits were started and two ended, one by cancel() and one by post(), so at least four
    // changes of state must have been reported.
    QVERIFY(states.size() >= 4);
    QVERIFY(changed.size() >= 3);

    // Leaving an edited row stores it.
    table.setValue(0, "Berta");
    // Moving to another row posts the edit first, so the new name is stored without a call of
    // post().
    table.next();
    QCOMPARE(table.state(), ListTable::State::Browse);
    QCOMPARE(table.currentRow(), 1);
    table.close();
    table.openOrCreate();
    QCOMPARE(allRows(table),
             (QList<QStringList>{{"Berta", "03012345678901234567"}, {"Bernd", "2"}}));
}

// Closing is no way to save: only post(), or leaving the row, writes an edit.
void TestListTable::closeDropsPendingEdit()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"Anna", "1"});
    const QByteArray stored = readBytes(table.filePath());

    table.edit();
    table.setValue(0, "Geändert");
    table.close();
    QCOMPARE(readBytes(table.filePath()), stored);

    table.openOrCreate();
    // Both fields of the new row are filled, so post() would have accepted it; close() drops it
    // all the same.
    table.append();
    table.setValue(0, "Neu");
    table.setValue(1, "2");
    table.close();
    QCOMPARE(readBytes(table.filePath()), stored);
    QCOMPARE(table.state(), ListTable::State::Inactive);
}

// A new row is shown where it was inserted, but its record goes to the end of the file, so posting
// moves it there in the view too.
void TestListTable::insertedRowIsStoredAtTheEnd()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"A", "1"});
    table.appendValues({"B", "2"});
    table.appendValues({"C", "3"});

    table.setCurrentRow(1);
    QSignalSpy inserted(&table, &ListTable::rowInserted);
    QSignalSpy removed(&table, &ListTable::rowRemoved);
    table.insert();
    QCOMPARE(inserted.size(), 1);
    // Taking the signal out empties the spy, so the count after post() covers only what post()
    // itself sends.
    QCOMPARE(inserted.takeFirst().at(0).toInt(), 1);
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(rowValues(table, 1), (QStringList{"", ""}));
    QCOMPARE(rowValues(table, 2), (QStringList{"B", "2"}));
    table.setValue(0, "Neu");
    table.setValue(1, "9");
    table.post();
    // The move is sent as a removal at 1 and an insertion at 3, the second index counted after the
    // removal: A, B and C hold rows 0 to 2 by then.
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 1);
    QCOMPARE(inserted.size(), 1);
    QCOMPARE(inserted.at(0).at(0).toInt(), 3);
    QCOMPARE(table.currentRow(), 3);
    QCOMPARE(allRows(table),
             (QList<QStringList>{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"Neu", "9"}}));

    // An untouched new row is dropped when the user moves away from it.
    table.setCurrentRow(0);
    // The current row is 0, so the new row takes index 0 and pushes A to 1 and B to 2.
    table.insert();
    QCOMPARE(table.rowCount(), 5);
    table.setCurrentRow(2); // "B", shown at 2 below the new row
    // The 2 was counted with the new row in place. Dropping that row moves B to 1, and the current
    // row has to follow the record rather than keep the number.
    QCOMPARE(table.rowCount(), 4);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(table.value("Name"), QStringLiteral("B"));
}

// Deleting sets a flag in the record and removes nothing from the file, so the records behind it
// stay where they are.
void TestListTable::deleteMarksTheRecord()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"A", "1"});
    table.appendValues({"B", "2"});
    table.appendValues({"C", "3"});
    const QByteArray before = readBytes(table.filePath());

    table.setCurrentRow(1);
    QSignalSpy removed(&table, &ListTable::rowRemoved);
    table.deleteCurrent();
    QCOMPARE(removed.size(), 1);
    QCOMPARE(removed.at(0).at(0).toInt(), 1);
    QCOMPARE(table.rowCount(), 2);
    // The row after the deleted one moves up and becomes the current row.
    QCOMPARE(table.value("Name"), QStringLiteral("C"));

    QByteArray expected = before;
    // The records begin at byte 97 and take 41 bytes each: the flag and two fields of 20. The flag
    // of the second record is therefore byte 138, and no other byte may change.
    expected[97 + 41] = '*';
    QCOMPARE(readBytes(table.filePath()), expected);

    table.close();
    table.openOrCreate();
    QCOMPARE(allRows(table), (QList<QStringList>{{"A", "1"}, {"C", "3"}}));
    table.setCurrentRow(1);
    // The rows are deleted from the back, as deleting the first one would renumber the other.
    // After the last one no row is current.
    table.deleteCurrent();
    table.setCurrentRow(0);
    table.deleteCurrent();
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(table.currentRow(), -1);
    table.appendValues({"D", "4"});
    // The new row is row 0, although the records deleted before it are still in the file.
    QCOMPARE(allRows(table), (QList<QStringList>{{"D", "4"}}));
}

void TestListTable::walkAndLookupWithoutRegardToCase()
{
    QTemporaryDir dir;
    QFile::copy(dataPath("namen.DBF"), dir.filePath("namen.DBF"));
    // The copy takes over the fixture's permissions, which may lack the right to write that the
    // table needs to be opened normally.
    QFile(dir.filePath("namen.DBF")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    // Names are looked up without regard to case, and before the table is opened; the result
    // points at the table's own field.
    QCOMPARE(table.findField("NAME"), &table.field(0));
    QCOMPARE(table.fieldIndex("tElEfOn"), 1);
    QCOMPARE(table.findField("Aktion"), nullptr);
    table.setDirectory(dir.path());
    table.openOrCreate();

    // The fixture's second record is marked deleted and is not visited.
    QStringList walked;
    for (table.first(); !table.eof(); table.next())
        walked << table.value("NAME") + QLatin1Char('|') + table.value("TELEFON");
    QCOMPARE(walked, (QStringList{"Müller|0301234", "Schmidt|089 55"}));
    // Asking for a value by an unknown name throws, where findField() just returns null.
    QCOMPARE(messageOf([&] { table.value(QStringLiteral("Strasse")); }),
             QStringLiteral("Feld 'Strasse' nicht gefunden"));
}

void TestListTable::readsFilesOfOtherTools_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("name");
    QTest::newRow("cp437 0x01") << "ldid01.DBF" << 0x01 << "Müller Ä";
    QTest::newRow("cp850 0x02") << "ldid02.DBF" << 0x02 << "Müller Ä";
    QTest::newRow("cp1252 0x03") << "ldid03.DBF" << 0x03 << "Müller Ä €";
    QTest::newRow("cp1252 0x57") << "ldid57.DBF" << 0x57 << "Müller Ä €";
    // The byte 0 names no code page. The table reads such a file as cp850 and, as the last check
    // shows, leaves the 0 in place.
    QTest::newRow("unknown 0 read as cp850") << "ldid00.DBF" << 0x00 << "Müller Ä";
    // The file stores the number before the name; fields are matched by name, so index 0 is still
    // the name.
    QTest::newRow("fields in the other order") << "reversed.DBF" << 0x02 << "Müller";
    QTest::newRow("cp852 0x87") << "ldid87.DBF" << 0x87 << "Łódź";
    QTest::newRow("cp1257 0xCC") << "ldidCC.DBF" << 0xCC << "Šiauliai Ąžuolas";
    QTest::newRow("cp737 0x86") << "ldid86.DBF" << 0x86 << "Αθήνα";
    QTest::newRow("cp857 0x88") << "ldid88.DBF" << 0x88 << "İstanbul ğ";
    QTest::newRow("cp863 0x6C") << "ldid6C.DBF" << 0x6C << "Québec Ç";
    QTest::newRow("cp1255 0x7D") << "ldid7D.DBF" << 0x7D << "שלום";
    QTest::newRow("Mac Cyrillic 0x96") << "ldid96.DBF" << 0x96 << "Москва";
}

void TestListTable::readsFilesOfOtherTools()
{
    QFETCH(QString, fixture);
    QFETCH(int, driver);
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(QFile::copy(dataPath(fixture), dir.filePath("namen.DBF")));
    QFile(dir.filePath("namen.DBF")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    QCOMPARE(table.languageDriver(), driver);
    QCOMPARE(table.rowCount(), 1);
    QCOMPARE(table.value("Name"), name);

    // Appended rows are written in the file's own code page, which keeps its driver byte.
    table.appendValues({name, "2"});
    // Closed and opened again, so the appended name goes through the file's code page in both
    // directions.
    table.close();
    table.openOrCreate();
    QCOMPARE(table.value(1, 0), name);
    QCOMPARE(uint8_t(readBytes(table.filePath())[29]), uint8_t(driver));
}

// Only the table before the latest re-creation is kept; each new backup replaces the one before.
void TestListTable::recreateKeepsOneBackup()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"Anna", "1"});
    const QByteArray first = readBytes(table.filePath());
    QSignalSpy reset(&table, &ListTable::rowsReset);

    table.recreate();
    QVERIFY(table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    QVERIFY(reset.size() >= 1);
    QCOMPARE(readBytes(table.backupPath()), first);
    QCOMPARE(table.backupPath(), dir.filePath("namen.BAK"));

    // The second re-creation backs up the empty table, so the row "Anna" is gone from the backup
    // as well.
    const QByteArray empty = readBytes(table.filePath());
    table.recreate();
    QCOMPARE(readBytes(table.backupPath()), empty);
    // No temporary files are left beside the table.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"namen.BAK", "namen.DBF"}));
}

void TestListTable::replaceRowsWritesWhatAppendsWould_data()
{
    QTest::addColumn<bool>("konfig");
    QTest::addColumn<QList<QStringList>>("rows");
    QTest::addColumn<QList<int>>("refused");
    // The refused indexes count the rows as given, so rows 1 and 4 are left out and three are
    // stored. The long name is cut to "Ein sehr langer Name", which is exactly 20 characters.
    QTest::newRow("namen: comma refused, long name cut, empty values kept")
        << false
        << QList<QStringList>{{"Anna", "0301"},
                              {"Otto,Anna", "0302"},
                              {"Ein sehr langer Name mit Überlänge", "0303"},
                              {"", ""},
                              {"Müller;Max", "0304"}}
        << QList<int>{1, 4};
    QTest::newRow("Konfig: comma in a key refused")
        << true << QList<QStringList>{{"", "MSNNBA", "4711"}, {"", "ZIEL,1", "0301"}}
        << QList<int>{1};
    QTest::newRow("no rows") << false << QList<QStringList>{} << QList<int>{};
}

// Replacing all rows in one call has to follow the rules of single appends, so a second table
// filled row by row serves as the measure.
void TestListTable::replaceRowsWritesWhatAppendsWould()
{
    QFETCH(bool, konfig);
    QFETCH(QList<QStringList>, rows);
    QFETCH(QList<int>, refused);
    QTemporaryDir dir;
    // The second table has the same name and so needs a folder of its own.
    QTemporaryDir expectedDir;
    ListTable table(konfig ? QStringLiteral("Konfig") : QStringLiteral("namen"));
    ListTable expected(table.tableName());
    if (konfig) {
        openKonfig(table, dir);
        openKonfig(expected, expectedDir);
    } else {
        openNamen(table, dir);
        openNamen(expected, expectedDir);
    }
    // The fields as a download sets them: the key writable.
    table.findField(ListFields::kName)->readOnly = false;
    expected.findField(ListFields::kName)->readOnly = false;
    // Gives the old file a row, so that the backup can be told from an empty table.
    table.appendValues(konfig ? QStringList{"", "ALT", "1"} : QStringList{"Alt", "1"});
    const QByteArray old = readBytes(table.filePath());

    QList<int> refusedSeen;
    // A refused row is handed to this function with its index and message, and the rows after it
    // are still stored; nothing is thrown for it.
    table.replaceRows(rows, [&](int index, const QString &message) {
        refusedSeen << index;
        QVERIFY2(message.contains("ist nicht erlaubt"), qPrintable(message));
    });
    QCOMPARE(refusedSeen, refused);
    QVERIFY(table.isOpen());
    QCOMPARE(readBytes(table.backupPath()), old);

    // The same rows appended one by one to a re-created table give the same file, byte for byte.
    expected.recreate();
    for (const QStringList &row : rows) {
        // A single append throws for a refused row. Dropping the exception skips that row and goes
        // on, as replaceRows() does.
        try {
            expected.appendValues(row);
        } catch (const std::runtime_error &) {
        }
    }
    QCOMPARE(allRows(table), allRows(expected));
    expected.close();
    QCOMPARE(readBytes(table.filePath()), readBytes(expected.filePath()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{table.tableName() + ".BAK", table.tableName() + ".DBF"}));
}

// Each row damages a sound file in memory or names a fixture that is faulty itself. The changed
// bytes lie in the header at 4 to 7 (record count), 8 and 9 (header length), 10 and 11 (record
// length) and 29 (language driver), or in the field descriptors behind it.
void TestListTable::damagedFileIsRefusedUntouched_data()
{
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<Mutation>("mutation");
    QTest::addColumn<QString>("fault");

    // For fixtures that need no further damage.
    const Mutation none = [](QByteArray &) {
    };
    QTest::newRow("truncated header")
        << "namen.DBF" << Mutation([](QByteArray &b) { b.truncate(20); })
        << "Der Dateikopf ist unvollständig";
    QTest::newRow("empty file") << "namen.DBF" << Mutation([](QByteArray &b) { b.clear(); })
                                << "Der Dateikopf ist unvollständig";
    // The fixture has three records of 41 bytes behind a header of 97, 220 bytes; at 215 the third
    // record is incomplete.
    QTest::newRow("truncated record")
        << "namen.DBF" << Mutation([](QByteArray &b) { b.truncate(97 + 3 * 41 - 5); })
        << "Die Datei ist kürzer als ihre 3 Datensätze";
    // Byte 4 is the low byte of the record count, so the header claims 9 records while the file
    // holds three.
    QTest::newRow("count larger than the data")
        << "namen.DBF" << Mutation([](QByteArray &b) { b[4] = 9; })
        << "Die Datei ist kürzer als ihre 9 Datensätze";
    // Byte 7 is the high byte of the count, which becomes 2130706435. Times 41 this no longer fits
    // into 32 bits, so the size has to be worked out in a wider type for the file to be found too
    // short.
    QTest::newRow("huge count") << "namen.DBF" << Mutation([](QByteArray &b) { b[7] = char(0x7f); })
                                << "Datensätze";
    QTest::newRow("wrong record length")
        << "namen.DBF" << Mutation([](QByteArray &b) { putLe16(b, 10, 40); })
        << "Die Datensatzlänge (40 Bytes) passt nicht zu den Feldern (41 Bytes)";
    QTest::newRow("header length absurd")
        << "namen.DBF" << Mutation([](QByteArray &b) { putLe16(b, 8, 0xFFFF); })
        << "Die Länge des Dateikopfs (65535 Bytes) ist ungültig";
    // 33 bytes hold the fixed header and the end mark but not a single field descriptor.
    QTest::newRow("header length too small")
        << "namen.DBF" << Mutation([](QByteArray &b) { putLe16(b, 8, 33); })
        << "Die Länge des Dateikopfs (33 Bytes) ist ungültig";
    // Byte 96 follows the second descriptor and should hold the mark that ends them.
    QTest::newRow("no end of descriptors")
        << "namen.DBF" << Mutation([](QByteArray &b) { b[96] = 'X'; })
        << "Das Ende der Feldbeschreibungen fehlt";
    QTest::newRow("not a dBase file") << "namen.DBF" << Mutation([](QByteArray &b) { b[0] = 'P'; })
                                      << "Die Datei ist keine dBase-Tabelle (Kennung 0x50)";
    QTest::newRow("a third field")
        << "third_field.DBF" << none << "Das Feld \"EXTRA\" gehört nicht zu dieser Tabelle";
    QTest::newRow("numeric field")
        << "numeric_field.DBF" << none << "Das Feld \"TELEFON\" hat den Typ \"N\" statt Zeichen";
    QTest::newRow("width 21") << "width21.DBF" << none
                              << "Das Feld \"NAME\" ist 21 Zeichen breit statt 20";
    // Byte 64 is the first letter of the second field's name, so TELEFON turns into XELEFON. The
    // unknown field is reported, not the missing one.
    QTest::newRow("field missing") << "namen.DBF" << Mutation([](QByteArray &b) { b[64] = 'X'; })
                                   << "Das Feld \"XELEFON\" gehört nicht zu dieser Tabelle";
    // Overwrites the second field's name with the first. The length is given because the literal
    // contains zeros.
    QTest::newRow("field twice") << "namen.DBF" << Mutation([](QByteArray &b) {
        b.replace(64, 11, "NAME\0\0\0\0\0\0\0", 11);
    }) << "Das Feld \"NAME\" steht doppelt in der Tabelle";
    QTest::newRow("only the field Name")
        << "only_name.DBF" << none << ": Das Feld \"Telefon\" fehlt.";
    QTest::newRow("dBase 7") << "dbase7.DBF" << none
                             << ": Die Tabelle hat das Format von dBase 7 (Kennung 0x04), das "
                                "nicht gelesen werden kann.";
    // Three different refusals for byte 29 follow: a driver that is not known, one with two bytes
    // per character, and one that is known but cannot be converted.
    QTest::newRow("unknown language driver")
        << "namen.DBF" << Mutation([](QByteArray &b) { b[29] = char(0xEE); })
        << ": Der Zeichensatz der Tabelle (Sprachtreiber 0xEE) ist unbekannt.";
    QTest::newRow("double-byte language driver")
        << "namen.DBF" << Mutation([](QByteArray &b) { b[29] = char(0x7B); })
        << "(Sprachtreiber 0x7B, CP932, japanisch, zwei Bytes je Zeichen) kann nicht umgesetzt";
    QTest::newRow("language driver without a converter")
        << "namen.DBF" << Mutation([](QByteArray &b) { b[29] = char(0x69); })
        << "(Sprachtreiber 0x69, Mazovia) kann nicht umgesetzt";
}

void TestListTable::damagedFileIsRefusedUntouched()
{
    QFETCH(QString, fixture);
    QFETCH(Mutation, mutation);
    QFETCH(QString, fault);

    QTemporaryDir dir;
    QByteArray bytes = readBytes(dataPath(fixture));
    // A fixture that cannot be found would otherwise pass as an empty file and hide behind the
    // wrong message.
    QVERIFY(!bytes.isEmpty());
    mutation(bytes);
    const QString path = dir.filePath("namen.DBF");
    QVERIFY(writeBytes(path, bytes));

    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    table.setDirectory(dir.path());
    const QString message = messageOf([&] { table.openOrCreate(); });
    QVERIFY2(message.startsWith(
                 QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden: ").arg(path)),
             qPrintable(message));
    // The data rows hold only the part of the message that tells the faults apart; the start and
    // the full stop are checked for all of them alike.
    QVERIFY2(message.contains(fault), qPrintable(message));
    QVERIFY(message.endsWith(QLatin1Char('.')));
    QVERIFY(!table.isOpen());
    QCOMPARE(readBytes(path), bytes);

    // A download asks for the file to be replaced: the damaged one is kept as the backup.
    table.recreate();
    // recreate() works on a table that is closed after a failed opening and leaves it open.
    QVERIFY(table.isOpen());
    QCOMPARE(table.rowCount(), 0);
    QCOMPARE(readBytes(table.backupPath()), bytes);
}

// The calculated field is worked out from the key when it is read, never stored, and no
// calculation runs once the table is closed.
void TestListTable::calculatedFieldOnlyWhileOpen()
{
    QTemporaryDir dir;
    int calls = 0;
    ListTable table(QStringLiteral("Konfig"));
    openKonfig(table, dir, &calls);
    table.findField("Name")->readOnly = false;
    table.appendValues({"", "MSNNBA", "1"});
    // Differs from the known key only in case and gets no description: keys are compared exactly,
    // unlike field names. The field shows the key itself, and for the empty key below it stays
    // empty.
    table.appendValues({"", "msnnba", "2"});
    table.appendValues({"", "", "3"});
    table.findField("Name")->readOnly = true;
    QCOMPARE(table.value(0, 0), QStringLiteral("Rufnummer für MSN 1"));
    QCOMPARE(table.value(1, 0), QStringLiteral("msnnba"));
    QCOMPARE(table.value(2, 0), QString());
    QVERIFY(calls >= 3);

    // The description follows a changed key of the row being edited.
    table.setCurrentRow(1);
    table.findField("Name")->readOnly = false;
    // Not posted yet: the calculation must use the value in the edit, not the one in the file.
    table.setValue(1, "MSNNBA");
    QCOMPARE(table.value(1, 0), QStringLiteral("Rufnummer für MSN 1"));
    table.cancel();

    table.close();
    calls = 0;
    // A closed table answers with an empty string instead of an error.
    QCOMPARE(table.value(0, 0), QString());
    QCOMPARE(calls, 0);
}

// A row may arrive by appendValues() while the user is typing another; it must be stored without
// touching the unfinished row or the current position.
void TestListTable::appendDuringEditLeavesTheEditAlone()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"A", "1"});
    table.append();
    table.setValue(0, "Halb"); // the user's row, not complete
    QSignalSpy inserted(&table, &ListTable::rowInserted);

    table.appendValues({"B", "2"});
    QCOMPARE(inserted.size(), 1);
    // A holds row 0 and the unfinished row is shown at 1, so the arriving row appears at 2.
    QCOMPARE(inserted.at(0).at(0).toInt(), 2);
    QCOMPARE(table.state(), ListTable::State::Insert);
    QCOMPARE(table.currentRow(), 1);
    QCOMPARE(allRows(table), (QList<QStringList>{{"A", "1"}, {"Halb", ""}, {"B", "2"}}));

    table.setValue(1, "7");
    // The finished row goes to the end of the file, behind B, which was stored while it was being
    // typed.
    table.post();
    QCOMPARE(allRows(table), (QList<QStringList>{{"A", "1"}, {"B", "2"}, {"Halb", "7"}}));
}

void TestListTable::directoryFixedWhileOpen()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    // Only the refusal counts here, not its wording; the directory must still be the old one
    // afterwards.
    QVERIFY(!messageOf([&] { table.setDirectory(QStringLiteral("/tmp")); }).isEmpty());
    QCOMPARE(table.directory(), dir.path());
    table.close();
    table.setDirectory(QStringLiteral("/tmp"));
    QCOMPARE(table.directory(), QStringLiteral("/tmp"));
}

void TestListTable::creatingFailsWithMessage()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    // The table creates its file but not the folder for it.
    table.setDirectory(dir.filePath("fehlt"));
    QCOMPARE(messageOf([&] { table.openOrCreate(); }),
             QStringLiteral("Die Tabelle \"%1\" kann nicht angelegt werden: Die Datei oder das "
                            "Verzeichnis fehlt.")
                 .arg(dir.filePath("fehlt/namen.DBF")));
    QVERIFY(!table.isOpen());

    // Something that is no file at the table's name is refused, not replaced.
    QVERIFY(QDir(dir.path()).mkdir("namen.DBF"));
    table.setDirectory(dir.path());
    // As the name exists, the table tries to open it instead of creating it, so the message speaks
    // of opening.
    QVERIFY(messageOf([&] { table.openOrCreate(); }).contains("kann nicht geöffnet werden"));
    QVERIFY(QFileInfo(dir.filePath("namen.DBF")).isDir());
}

// A new file gets 0666 without the bits in the umask: 077 leaves 0600, 022 leaves 0644 and 027
// leaves 0640.
void TestListTable::modeFollowsUmask_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<int>("existingMode"); // -1: no table yet, it is created
    QTest::addColumn<int>("mode");
    QTest::newRow("new table, umask 077") << 077 << -1 << 0600;
    QTest::newRow("new table, umask 022") << 022 << -1 << 0644;
    QTest::newRow("new table, umask 027") << 027 << -1 << 0640;
    QTest::newRow("re-created table keeps 0640 under umask 022") << 022 << 0640 << 0640;
    QTest::newRow("re-created table keeps 0600 under umask 022") << 022 << 0600 << 0600;
    // The umask alone would make this 0600, so the old table's mode has to be set on the new file
    // explicitly.
    QTest::newRow("re-created table keeps 0664 under umask 077") << 077 << 0664 << 0664;
}

// A phone book is private when the user's umask says so: the umask decides a new table's mode,
// and a table the user gave a mode keeps it through a download.
void TestListTable::modeFollowsUmask()
{
    QFETCH(int, umask);
    QFETCH(int, existingMode);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString path = dir.filePath("namen.DBF");
    QByteArray old;
    if (existingMode >= 0) {
        QVERIFY(QFile::copy(dataPath("namen.DBF"), path));
        // chmod() is not subject to the umask, so the old table has exactly the mode of the data
        // row.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(existingMode)), 0);
        old = readBytes(path);
    }

    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    table.setDirectory(dir.path());
    // The umask belongs to the whole process. It is put back before the first check, because a
    // failed check returns at once, and messageOf() keeps an exception from skipping that step.
    const mode_t previous = ::umask(mode_t(umask));
    const QString message = messageOf([&] {
        table.openOrCreate();
        if (existingMode >= 0)
            table.recreate();
    });
    ::umask(previous);
    QCOMPARE(message, QString());
    QCOMPARE(modeOf(path), mode);
    QCOMPARE(table.rowCount(), 0);
    if (existingMode >= 0) {
        QCOMPARE(readBytes(table.backupPath()), old);
        // The backup keeps the mode too, or an old private table would become readable to others
        // through it.
        QCOMPARE(modeOf(table.backupPath()), existingMode);
    }
}

// A table name that is a symbolic link is followed, as the settings file is: the table it points
// to is kept as the backup and replaced, and the link stays where the user put it.
void TestListTable::recreateFollowsSymbolicLink()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("daten"));
    const QString target = dir.filePath("daten/telefon.dbf");
    QVERIFY(QFile::copy(dataPath("namen.DBF"), target));
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray old = readBytes(target);
    const QString link = dir.filePath("namen.DBF");
    // The link is relative, so its target has to be resolved from the folder of the link, not from
    // the working directory of the process.
    QCOMPARE(::symlink("daten/telefon.dbf", QFile::encodeName(link).constData()), 0);

    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    QCOMPARE(table.rowCount(), 2);
    table.recreate();
    QCOMPARE(table.rowCount(), 0);
    // Appended after the re-creation, to show that the open table writes to the new target.
    table.appendValues({"Neu", "1"});

    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(QFileInfo(link).symLinkTarget(), target);
    // The backup lies beside the link, under the table's name, and is a plain file with the old
    // content.
    QCOMPARE(readBytes(table.backupPath()), old);
    QVERIFY(!QFileInfo(table.backupPath()).isSymLink());
    table.close();
    table.openOrCreate();
    QCOMPARE(allRows(table), (QList<QStringList>{{"Neu", "1"}}));
    QCOMPARE(modeOf(target), 0600);
    // The System filter also lists links whose target is missing, so a broken link left here would
    // be seen.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
             (QStringList{"namen.BAK", "namen.DBF"}));
    // A temporary file for the replacement may not stay in the target's folder either.
    QCOMPARE(QDir(dir.filePath("daten")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"telefon.dbf"});
}

// Rows appended as one step come as a new file renamed over the old: another reader that holds
// the old file keeps seeing exactly the old rows, the table keeps its mode and the link its
// place, and nothing is left beside it.
void TestListTable::appendRowsReplacesTheFileInOneStep()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("daten"));
    const QString target = dir.filePath("daten/telefon.dbf");
    QVERIFY(QFile::copy(dataPath("namen.DBF"), target));
    QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    const QByteArray old = readBytes(target);
    QCOMPARE(
        ::symlink("daten/telefon.dbf", QFile::encodeName(dir.filePath("namen.DBF")).constData()),
        0);
    QFile reader(target);
    // Opened before the append, so this handle stays with the old file when another is renamed
    // over its name.
    QVERIFY(reader.open(QIODevice::ReadOnly));

    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    // Both rows arrive together, so someone opening the file sees either none of them or both.
    table.appendRows({{"Neu", "1"}, {"Neuer", "2"}});
    // The open table goes on with the new file: an edit after the append lands in it.
    table.appendValues({"Danach", "3"});
    // Two active rows from the fixture, two appended in one step and one after that.
    QCOMPARE(table.rowCount(), 5);

    // Read only now, after all the appends: writing into the old file in place would show up here.
    QCOMPARE(reader.readAll(), old);
    QVERIFY(QFileInfo(dir.filePath("namen.DBF")).isSymLink());
    QCOMPARE(modeOf(target), 0640);
    QCOMPARE(QDir(dir.filePath("daten")).entryList(QDir::Files | QDir::Hidden),
             QStringList{"telefon.dbf"});
    table.close();
    table.openOrCreate();
    // Leaves out the two rows of the fixture and looks at the appended ones.
    QCOMPARE(allRows(table).mid(2),
             (QList<QStringList>{{"Neu", "1"}, {"Neuer", "2"}, {"Danach", "3"}}));
}

// A write that stops half-way (here a file size limit, which binds root too) must not put a
// cut-off table in the old one's place, nor touch the backup.
void TestListTable::failedRecreateKeepsTheTable()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    table.appendValues({"Anna", "1"});
    // Makes a backup with "Anna" in it, while the table goes on with "Bernd", so the checks below
    // can tell the two files apart.
    table.recreate();
    table.appendValues({"Bernd", "2"});
    const QByteArray stored = readBytes(table.filePath());
    const QByteArray backup = readBytes(table.backupPath());

    // A write beyond the limit raises this signal, which ends the process by default. Ignored, it
    // lets the write fail with an error the table can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit tight = previous;
    // Even an empty table takes 98 bytes, so writing stops within the header. Only the soft limit
    // is lowered, because a lowered hard limit could not be raised again without privileges.
    tight.rlim_cur = 16;
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    const QString message = messageOf([&] { table.recreate(); });
    ::setrlimit(RLIMIT_FSIZE, &previous);
    // Limit and handler are back in place before the first check, since a failed check leaves the
    // function and the test log may itself be a file.
    std::signal(SIGXFSZ, previousHandler);

    QCOMPARE(message,
             QStringLiteral("Die Tabelle \"%1\" kann nicht angelegt werden: Die Datei wird "
                            "zu groß.")
                 .arg(table.filePath()));
    // The failed call leaves the table closed although its file is whole; the caller has to open
    // it again, as done below.
    QVERIFY(!table.isOpen());
    QCOMPARE(readBytes(table.filePath()), stored);
    QCOMPARE(readBytes(table.backupPath()), backup);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"namen.BAK", "namen.DBF"}));
    table.openOrCreate();
    QCOMPARE(allRows(table), (QList<QStringList>{{"Bernd", "2"}}));
}

void TestListTable::readOnlyFolderShowsRowsAndRefusesChanges_data()
{
    QTest::addColumn<TableOperation>("operation");
    QTest::newRow("edit") << TableOperation([](ListTable &t) { t.edit(); });
    // Typing starts an edit without a call of edit(), so it needs the same refusal.
    QTest::newRow("typing into a cell")
        << TableOperation([](ListTable &t) { t.setValue(0, QStringLiteral("Neu")); });
    QTest::newRow("insert") << TableOperation([](ListTable &t) { t.insert(); });
    QTest::newRow("append") << TableOperation([](ListTable &t) { t.append(); });
    QTest::newRow("delete") << TableOperation([](ListTable &t) { t.deleteCurrent(); });
    QTest::newRow("a downloaded row") << TableOperation([](ListTable &t) {
        t.appendValues({"Neu", "1"});
    });
    QTest::newRow("a download re-creates") << TableOperation([](ListTable &t) { t.recreate(); });
}

// A table in a folder that cannot be written is still shown; every change is refused with the
// folder named, and the file stays as it was.
void TestListTable::readOnlyFolderShowsRowsAndRefusesChanges()
{
    QFETCH(TableOperation, operation);
    QTemporaryDir dir;
    const QString path = dir.filePath("namen.DBF");
    QVERIFY(QFile::copy(dataPath("namen.DBF"), path));
    // The file itself is writable at first, so what refuses the changes is what ReadOnlyFolder
    // does to the folder.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray bytes = readBytes(path);
    // Built after the last file has been put in place, as copying would fail from here on. Its
    // position between the folder and the table matters at the end too: the table goes first, then
    // the protection, then the folder.
    const ReadOnlyFolder readOnly(dir.path());
    if (readOnly.fault().isEmpty())
        QSKIP("the folder cannot be made read-only here (no mount namespace for root)");

    ListTable table(QStringLiteral("namen"));
    openNamen(table, dir);
    QVERIFY(table.isOpen());
    QCOMPARE(allRows(table), (QList<QStringList>{{"Müller", "0301234"}, {"Schmidt", "089 55"}}));

    QCOMPARE(messageOf([&] { operation(table); }),
             QStringLiteral("Die Tabelle \"namen.DBF\" im Verzeichnis \"%1\" kann nur gelesen, "
                            "nicht geändert werden: %2.")
                 .arg(dir.path(), readOnly.fault()));
    QVERIFY(table.isOpen());
    // The refusal comes before any editing starts, so there is no half-begun row to cancel.
    QCOMPARE(table.state(), ListTable::State::Browse);
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(readBytes(path), bytes);
    // A refused re-creation may not get as far as writing its backup.
    QVERIFY(!QFile::exists(table.backupPath()));
}

// A table another program is working on is shown the same way, with that reason, though its
// folder could be written.
void TestListTable::openedForReadingRefusesChanges()
{
    QFETCH(TableOperation, operation);
    QTemporaryDir dir;
    const QString path = dir.filePath("namen.DBF");
    QVERIFY(QFile::copy(dataPath("namen.DBF"), path));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    const QByteArray bytes = readBytes(path);

    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    table.setDirectory(dir.path());
    // The text given here becomes the reason at the end of every refusal, with a full stop added
    // by the table.
    table.openForReading(QStringLiteral("Ein anderer arbeitet damit"));
    QCOMPARE(allRows(table), (QList<QStringList>{{"Müller", "0301234"}, {"Schmidt", "089 55"}}));
    QCOMPARE(messageOf([&] { operation(table); }),
             QStringLiteral("Die Tabelle \"namen.DBF\" im Verzeichnis \"%1\" kann nur gelesen, "
                            "nicht geändert werden: Ein anderer arbeitet damit.")
                 .arg(dir.path()));
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(readBytes(path), bytes);
    QVERIFY(!QFile::exists(table.backupPath()));

    // Opened the usual way again, it may be changed.
    table.close();
    table.openOrCreate();
    table.appendValues({"Neu", "1"});
    QCOMPARE(table.rowCount(), 3);
}

void TestListTable::openedForReadingCreatesNothing()
{
    QTemporaryDir dir;
    ListTable table(QStringLiteral("namen"));
    ListFields::setUpNamen(table);
    table.setDirectory(dir.path());
    // openOrCreate() would make a new file here. Opening for reading reports the missing table
    // instead and leaves the folder empty.
    QVERIFY(messageOf([&] {
                table.openForReading(QStringLiteral("x"));
            }).startsWith(QStringLiteral("Die Tabelle ")));
    QVERIFY(!table.isOpen());
    QVERIFY(QDir(dir.path()).isEmpty());
}

QTEST_GUILESS_MAIN(TestListTable)
#include "tst_listtable.moc"
