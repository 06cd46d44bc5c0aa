// Drives the list table's write paths over a hostile table file: the input holds a sequence of
// operations (moving, editing, inserting, appending, deleting, re-creating with a backup) and the
// bytes of the file they start on. After every step the file is either refused with a message or
// consistent: a fresh reader sees what the table shows, a step changes no more than the one row
// it stores or deletes, and no temporary file is left behind.
//
// Input: byte 0 chooses the field rules (name list or settings list) and whether the file is
// absent at the start; byte 1 is the number of operation bytes that follow; the rest is the file.
#include "ScratchDirectory.h"
#include "storage/Field.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <unistd.h>
#include <vector>

namespace {

// Aborting ends the whole process, so a broken rule can't be swallowed by the catch blocks around
// the table calls, as an exception would be.
[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "table_writer: %s\n", what);
    std::abort();
}

// Values a user or a download may give a field: fitting, too long, outside the code page,
// refused by the name rule, surrogate pairs and a lone surrogate.
QString sample(unsigned index)
{
    // The list has sixteen entries, so a single half byte can reach each of them; larger indexes
    // wrap around.
    static const QStringList samples = {
        QString(),
        QStringLiteral("Anna"),
        QStringLiteral("0301234567"),
        QStringLiteral("Müller-Lüdenscheidt"),
        QStringLiteral("a,b"),
        QStringLiteral("x;y"),
        QStringLiteral("Łódź €"),
        QStringLiteral("123456789012345678901234567890"),
        QStringLiteral("  führend"),
        QStringLiteral("hinten   "),
        QStringLiteral("\t\n\r\x01"),
        QString(25, QChar(u'ä')),
        QStringLiteral("😀😀😀😀😀😀😀😀😀😀😀"),
        QString(QChar(0xD800)) + QStringLiteral("x"),
        QStringLiteral("ẞ\u00A0\u00FF"),
        QStringLiteral("Ende\x1A"),
    };
    return samples[int(index % unsigned(samples.size()))];
}

// The table under test and every fresh reader are set up here, so both read a file by the same
// rules. Field numbers depend on the mode: Name is field 1 behind the calculated Aktion with the
// settings rules, but field 0 with the name list.
void setUpFields(ListTable &table, bool settingsRules)
{
    if (settingsRules) {
        Field aktion(QStringLiteral("Aktion"), 30, Field::Kind::Calculated);
        Field name(QStringLiteral("Name"), 20);
        name.readOnly = true;
        name.onValidate = NameRule::validate;
        table.addField(aktion);
        table.addField(name);
        table.addField(Field(QStringLiteral("Telefon"), 20));
        table.setCalcFieldsHandler([](ListTable::CalcRow &row) {
            row.setValue(QStringLiteral("Aktion"),
                         QStringLiteral("Taste ") + row.value(QStringLiteral("Name")));
        });
    } else {
        Field name(QStringLiteral("Name"), 20);
        name.required = true;
        name.onValidate = NameRule::validate;
        Field telefon(QStringLiteral("Telefon"), 20);
        telefon.required = true;
        telefon.editMask = QStringLiteral("99999999999999999999;0;_");
        table.addField(name);
        table.addField(telefon);
    }
}

// A missing file and an empty one both come back as empty bytes; only the exists flag tells them
// apart.
QByteArray readFile(const QString &path, bool *exists = nullptr)
{
    QFile file(path);
    const bool there = file.open(QIODevice::ReadOnly);
    if (exists)
        *exists = there;
    return there ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
}

// Each byte goes through uint8_t first, since a plain char may be signed and a byte such as 0xF0
// would then spread ones over the upper bits. The bytes 0x61 0x01 give 0x0161, or 353. The caller
// makes sure that at + 1 lies inside the array.
unsigned le16(const QByteArray &b, int at)
{
    return unsigned(uint8_t(b[at])) | unsigned(uint8_t(b[at + 1])) << 8;
}

uint32_t le32(const QByteArray &b, int at)
{
    return uint32_t(le16(b, at)) | uint32_t(le16(b, at + 2)) << 16;
}

struct Layout
{
    unsigned headerLength = 0;
    unsigned recordLength = 0;
    uint32_t count = 0;
};

// Reads the DBF header fields: record count at offset 4, header length at 8, record length at 10,
// all little-endian.
Layout layoutOf(const QByteArray &file)
{
    if (file.size() < 32)
        fault("an accepted table has no complete header");
    return {le16(file, 8), le16(file, 10), le32(file, 4)};
}

// A step may store one row in place, mark one row deleted, or append one row; nothing else may
// change in the file.
void checkOneRowChanged(const QByteArray &before, const QByteArray &after)
{
    // Besides saving work, this guarantees the scans below a differing byte once the sizes are
    // equal, which is why they need no bounds check.
    if (before == after)
        return;
    const Layout was = layoutOf(before);
    const Layout now = layoutOf(after);
    if (now.headerLength != was.headerLength || now.recordLength != was.recordLength)
        fault("a write changed the header layout");
    // Calculated in 64 bits, because a 32-bit count times the record length can exceed 32 bits.
    const qint64 oldEnd = qint64(was.headerLength) + qint64(was.count) * was.recordLength;

    if (now.count == was.count) {
        if (after.size() != before.size())
            fault("a write in place changed the file size");
        qsizetype firstDiff = 0;
        while (before[firstDiff] == after[firstDiff])
            ++firstDiff;
        qsizetype lastDiff = before.size() - 1;
        while (before[lastDiff] == after[lastDiff])
            --lastDiff;
        // With a record length of 0, oldEnd equals the header length and any difference faults
        // here, so the division below never sees a zero.
        if (firstDiff < qsizetype(was.headerLength) || lastDiff >= oldEnd)
            fault("a write in place touched the header or bytes after the records");
        // Finds the record holding the first changed byte. With a header of 97 bytes and records
        // of 41, a first change at 140 gives record (140 - 97) / 41 = 1, which starts at 138, so
        // the last change must lie before 179.
        const qint64 record = (firstDiff - was.headerLength) / was.recordLength;
        const qint64 start = was.headerLength + record * was.recordLength;
        if (lastDiff >= start + was.recordLength)
            fault("a write in place touched more than one record");
        // A record's first byte is its deletion flag. If it changed, it must be the only changed
        // byte and now be '*'; storing a row may neither touch the flag nor bring a deleted record
        // back.
        if (firstDiff == start && (lastDiff != start || after[start] != '*'))
            fault("a record's deletion flag changed other than by a deletion");
        return;
    }

    if (now.count != was.count + 1)
        fault("a write changed the record count by more than one append");
    // The new record takes the place where the old records ended, and the end mark 0x1A must
    // follow directly after it.
    const qint64 newEnd = oldEnd + was.recordLength;
    if (after.size() < newEnd + 1 || after[newEnd] != '\x1A')
        fault("an append did not leave the new record and the end mark");
    if (after[oldEnd] != ' ')
        fault("an appended record is not active");
    for (qsizetype i = 0; i < oldEnd; ++i) {
        // Bytes 1 to 7 hold the date of the last update and the record count, which an append has
        // to renew. Byte 0 and everything from byte 8 up to the new record must stay.
        if (before[i] != after[i] && (i < 1 || i > 7))
            fault("an append changed bytes before the new record");
    }
}

// Reads rows 0 to rows - 1 with all fields, calculated ones included. Callers wanting just the
// current row ask for currentRow() + 1 rows and take the last, so that row must exist.
std::vector<QStringList> rowsOf(const ListTable &table, int rows)
{
    std::vector<QStringList> result;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int f = 0; f < table.fieldCount(); ++f)
            row.append(table.value(r, f));
        result.push_back(row);
    }
    return result;
}

// An independent table object on the same file must accept it and read the same rows.
void checkFreshReader(const ListTable &table, const QString &dir, bool settingsRules)
{
    // During an edit or insert the table shows values that are not in the file yet, so a
    // comparison would fail without cause.
    if (table.state() != ListTable::State::Browse)
        return;
    ListTable fresh(table.tableName());
    setUpFields(fresh, settingsRules);
    fresh.setDirectory(dir);
    try {
        fresh.openOrCreate();
    } catch (const std::runtime_error &) {
        fault("a table written by the program is refused by a fresh reader");
    }
    const int rows = table.rowCount();
    // The counts must match first, since the next check reads the same row numbers from both
    // tables.
    if (fresh.rowCount() != rows)
        fault("a fresh reader counts other rows than the table shows");
    if (rowsOf(fresh, rows) != rowsOf(table, rows))
        fault("a fresh reader reads other values than the table shows");
}

void checkDirectory(const QString &dir)
{
    // Hidden and system entries are listed too, so a temporary file whose name starts with a dot
    // is also found.
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name != QLatin1String("namen.DBF") && name != QLatin1String("namen.BAK"))
            fault("a temporary file was left beside the table");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString dir = QString::fromLocal8Bit(scratchDirectory("table_writer").c_str());
    const uint8_t mode = size > 0 ? data[0] : 0;
    // The count is cut to the bytes present. With 10 input bytes and a count of 3, the operations
    // are bytes 2 to 4 and the file is bytes 5 to 9; with a count of 200, all 8 remaining bytes
    // are operations and the file is empty.
    const size_t opCount = size > 1 ? std::min<size_t>(data[1], size - 2) : 0;
    const uint8_t *ops = data + std::min<size_t>(size, 2);
    const size_t fileStart = std::min<size_t>(size, 2 + opCount);
    const QByteArray input(reinterpret_cast<const char *>(data) + fileStart,
                           qsizetype(size - fileStart));
    const bool settingsRules = mode & 1;
    const bool absent = mode & 2;

    ListTable table(QStringLiteral("namen"));
    setUpFields(table, settingsRules);
    table.setDirectory(dir);
    const QString path = table.filePath();
    // With the absent flag nothing is written below, so a table still lying here would be opened
    // instead of a new one being created.
    QFile::remove(path);
    QFile::remove(table.backupPath());
    if (!absent)
        writeFile(path, input);

    bool accepted = false;
    try {
        table.openOrCreate();
        accepted = true;
    } catch (const std::runtime_error &e) {
        if (!*e.what())
            fault("a refused table gave no message");
        if (readFile(path) != input)
            fault("a refused table was written to");
    }
    if (accepted)
        checkFreshReader(table, dir, settingsRules);

    // The low half of an operation byte picks the step, the high half is its argument. Steps 8 and
    // 13 also consume the following byte, or use 0 when none is left.
    for (size_t i = 0; i < opCount; ++i) {
        const uint8_t op = ops[i];
        const unsigned arg = op >> 4;
        bool existed = false;
        const QByteArray before = readFile(path, &existed);
        const bool wasOpen = table.isOpen();
        // The edited row has to be copied before the step, as a post ends the edit.
        QStringList buffered;
        if (table.state() != ListTable::State::Browse && table.currentRow() >= 0)
            buffered = rowsOf(table, table.currentRow() + 1).back();
        bool posted = false;
        bool recreated = false;
        try {
            switch (op & 0x0F) {
            case 0:
                table.first();
                break;
            case 1:
                table.next();
                break;
            case 2:
                table.prior();
                break;
            case 3:
                table.last();
                break;
            case 4:
                // Gives rows -2 to 13, so that negative and too large row numbers are tried as
                // well.
                table.setCurrentRow(int(arg) - 2);
                break;
            case 5:
                table.edit();
                break;
            case 6:
                table.insert();
                break;
            case 7:
                table.append();
                break;
            case 8:
                // Field numbers run from 0 to 3 and so can lie past the last field. The bytes 0x58
                // 0x02 set field 5 % 4 = 1 to sample 5 / 4 + 4 * 2 = 9.
                table.setValue(int(arg % 4),
                               sample(arg / 4 + 4 * (i + 1 < opCount ? ops[++i] : 0)));
                break;
            case 9: {
                // The state is taken before the post changes it; a post outside an edit leaves no
                // buffered row to compare.
                const bool editing = table.state() == ListTable::State::Edit ||
                                     table.state() == ListTable::State::Insert;
                table.post();
                posted = editing;
                break;
            }
            case 10:
                table.cancel();
                break;
            case 11:
                table.deleteCurrent();
                break;
            case 12:
                table.refresh();
                break;
            case 13: {
                const unsigned pick = i + 1 < opCount ? ops[++i] : 0;
                QStringList values;
                // Passes zero to three values, which may be fewer or more than the table has
                // fields. The second and third are the same sample.
                for (int f = 0; f < int(arg % 4); ++f)
                    values.append(sample(f == 0 ? pick & 0x0F : pick >> 4));
                table.appendValues(values);
                break;
            }
            case 14:
                // Set before the call, so that the catch block still knows of the re-creation when
                // it throws.
                recreated = true;
                table.recreate();
                break;
            default:
                table.close();
                table.openOrCreate();
                break;
            }
        } catch (const std::runtime_error &e) {
            // A refused step is not the end of the run: the file checks below follow it just as
            // they follow a successful one.
            if (!*e.what())
                fault("a refused step gave no message");
            posted = false;
            if (recreated && table.isOpen())
                fault("a failed re-create left the table open");
        }

        bool exists = false;
        const QByteArray after = readFile(path, &exists);
        checkDirectory(dir);
        if (recreated && table.isOpen()) {
            // The old file is the backup byte for byte; the new one is an empty table.
            if (existed && readFile(table.backupPath()) != before)
                fault("the backup differs from the table it replaced");
            if (table.rowCount() != 0)
                fault("a re-created table is not empty");
        } else if (wasOpen && table.isOpen() && existed && exists) {
            // Needs an open table before and after the step, so that both contents have a header
            // to compare. A step that opens a closed table is left to the fresh reader below.
            checkOneRowChanged(before, after);
        } else if (!table.isOpen() && before != after) {
            fault("a step on a closed or refused table changed the file");
        }
        if (table.isOpen()) {
            checkFreshReader(table, dir, settingsRules);
            // The row is compared with what the table showed while it was being edited, so a value
            // the file cannot hold must already have been refused or adapted before the post.
            if (posted && table.state() == ListTable::State::Browse &&
                rowsOf(table, table.currentRow() + 1).back() != buffered)
                fault("a posted row does not read back as it was edited");
        }
    }
    table.close();
    return 0;
}
