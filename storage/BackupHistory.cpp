/*
 * Saves, lists, prunes and restores copies of one table. No list of copies is held in memory:
 * saving, listing and pruning each rebuild it from the file names through copies(). saveCopy()
 * compares the table with the newest copy and writes a new file only when the bytes differ; save()
 * adds the pruning. restore() checks the chosen copy, saves the current table, overwrites it and
 * prunes last, so a failure on the way costs no older copy.
 */
#include "BackupHistory.h"

#include "DbfFile.h"
#include "FolderNames.h"
#include "SystemFault.h"
#include "TableFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace {

const QString kFolderName = QStringLiteral("Sicherungen");
// Gives 15 characters with the hyphen at index 8, the shape stampTime() reads back; both must
// change together.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
constexpr int kFieldWidth = 20;

// dBase III header offsets, as far as counting rows needs them.
constexpr int kHeaderSize = 32;
constexpr int kOffCount = 4;
constexpr int kOffHeaderLength = 8;
constexpr int kOffRecordLength = 10;

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// The cause of a failed file operation: errno where the call left one, else Qt's text.
QString causeOf(int error, const QFileDevice &file)
{
    return error != 0 ? SystemFault::text(error) : file.errorString();
}

QByteArray readWhole(const QString &path, const QString &what)
{
    QFile file(path);
    // A successful call does not reset errno, so it is cleared first; otherwise causeOf() could
    // report an older, unrelated error.
    errno = 0;
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("%1 \"%2\" kann nicht gelesen werden: %3.")
                 .arg(what, native(path), causeOf(errno, file)));
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        fail(QStringLiteral("%1 \"%2\" kann nicht gelesen werden: %3.")
                 .arg(what, native(path), file.errorString()));
    return bytes;
}

// Whole or not at all: QSaveFile writes beside the target, syncs and renames over it.
void writeWhole(const QString &path, const QByteArray &bytes, const QString &failure)
{
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(failure.arg(native(path), causeOf(errno, file)));
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        // Kept before cancelWriting(), whose own system calls may overwrite errno.
        const int error = errno;
        file.cancelWriting();
        fail(failure.arg(native(path), causeOf(error, file)));
    }
    errno = 0;
    // Until the commit succeeds the target keeps its old contents; on an earlier throw the
    // destructor discards the temporary file.
    if (!file.commit())
        fail(failure.arg(native(path), causeOf(errno, file)));
}

// Checks a copy as the windows will open it, so that no unreadable file replaces a table.
void checkTable(const QString &copyPath)
{
    DbfFile check;
    try {
        check.open(copyPath, {{"Name", kFieldWidth}, {"Telefon", kFieldWidth}}, true);
    } catch (const std::exception &error) {
        fail(QStringLiteral("Die Sicherung taugt nicht als Tabelle: %1")
                 .arg(QString::fromUtf8(error.what())));
    }
}

// The sizes are compared first, so a copy of another length is not read. A copy that cannot be
// opened counts as different, which makes saveCopy() write a fresh one.
bool sameBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.size() == bytes.size() && file.open(QIODevice::ReadOnly) && file.readAll() == bytes;
}

// "JJJJMMTT-hhmmss" as a local time; invalid for anything else. Read by hand: the date parser
// behind QDateTime::fromString costs more than the rest of the listing.
QDateTime stampTime(QStringView stamp)
{
    if (stamp.size() != 15 || stamp[8] != u'-')
        return {};
    // The digits are stored without the hyphen, so the time starts at index 8: "20240131-235959"
    // gives 2024, 01, 31 from indexes 0, 4, 6 and 23, 59, 59 from 8, 10, 12.
    int digits[14] = {};
    int n = 0;
    for (qsizetype i = 0; i < stamp.size(); ++i) {
        if (i == 8)
            continue;
        if (stamp[i] < u'0' || stamp[i] > u'9')
            return {};
        digits[n++] = stamp[i].unicode() - u'0';
    }
    auto number = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i)
            value = value * 10 + digits[i];
        return value;
    };
    const QDate date(number(0, 4), number(4, 2), number(6, 2));
    const QTime time(number(8, 2), number(10, 2), number(12, 2));
    // Digits alone are not enough: "20240230-120000" passes the loop but names no real day.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

BackupHistory::BackupHistory(QString tablePath) : m_tablePath(std::move(tablePath)) {}

QString BackupHistory::tableName() const
{
    return QFileInfo(m_tablePath).completeBaseName();
}

QString BackupHistory::folder() const
{
    return QFileInfo(m_tablePath).absolutePath() + QLatin1Char('/') + kFolderName;
}

QString BackupHistory::tableNameOf(const QString &fileName)
{
    const auto copy = TableFileName::copy(fileName);
    return copy ? copy->table : QString();
}

int BackupHistory::countRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (bytes.size() < kHeaderSize)
        return -1;
    const auto *h = reinterpret_cast<const uchar *>(bytes.constData());
    // Least significant byte first: the bytes 5, 1, 0, 0 make 5 + 256 = 261 records. The casts to
    // quint32 keep the top byte from shifting into a sign bit.
    const quint32 count = quint32(h[kOffCount]) | quint32(h[kOffCount + 1]) << 8 |
                          quint32(h[kOffCount + 2]) << 16 | quint32(h[kOffCount + 3]) << 24;
    const int headerLength = h[kOffHeaderLength] | h[kOffHeaderLength + 1] << 8;
    const int recordLength = h[kOffRecordLength] | h[kOffRecordLength + 1] << 8;
    // Trust the count only as far as the file holds its records.
    if (headerLength < kHeaderSize || recordLength < 1 ||
        qint64(headerLength) + qint64(count) * recordLength > bytes.size())
        return -1;
    int rows = 0;
    for (quint32 i = 0; i < count; ++i) {
        // The first byte of a record is its deletion mark. The size check above keeps this index
        // inside the file, for example 97 + 2 * 41 = 179 bytes for two records of 41 after a
        // header of 97.
        if (bytes[headerLength + qsizetype(i) * recordLength] != DbfFile::kDeleted)
            ++rows;
    }
    return rows;
}

QList<BackupHistory::Entry> BackupHistory::copies() const
{
    const QString name = tableName();
    QList<Entry> found;
    const QString dirPath = folder();
    for (const QString &fileName : FolderNames::of(dirPath, FolderNames::Kind::Files)) {
        const auto copy = TableFileName::copy(fileName);
        // Copies of several tables share the folder; the exact name match keeps prune() from
        // removing those of another table.
        if (!copy || copy->table != name)
            continue;
        Entry entry;
        entry.filePath = dirPath + QLatin1Char('/') + fileName;
        entry.fileName = fileName;
        entry.taken = stampTime(copy->stamp);
        entry.sequence = copy->sequence;
        // A file whose stamp is no real time is left out, so it is neither listed nor pruned.
        if (entry.taken.isValid())
            found.append(entry);
    }
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        if (a.taken != b.taken)
            return a.taken < b.taken;
        // Compared as numbers, so copy 10 of a second sorts after copy 2.
        return a.sequence < b.sequence;
    });
    return found;
}

QList<BackupHistory::Entry> BackupHistory::entries() const
{
    QList<Entry> found = copies();
    for (Entry &entry : found) {
        entry.size = QFileInfo(entry.filePath).size();
        // The full check comes first because countRows() looks only at the header and record
        // lengths, not at the fields that restore() demands.
        entry.rows = isDamaged(entry.filePath) ? -1 : countRows(entry.filePath);
    }
    return found;
}

QString BackupHistory::newFileName(const QList<Entry> &existing) const
{
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const QString stamp = tableName() + QLatin1Char('-') + now.toString(kStampFormat);
    // A second copy within the same second must not replace the first.
    int sequence = 1;
    // Takes one more than the highest number, not the first gap: with copies 1 and 3 of a second
    // the next is 4, so the numbers still follow the order of saving.
    for (const Entry &entry : existing) {
        if (entry.fileName.startsWith(stamp))
            sequence = std::max(sequence, entry.sequence + 1);
    }
    const QDir dir(folder());
    QString fileName;
    // Also steps over names on the disk that are not in the list passed in.
    do {
        fileName = sequence == 1 ? stamp + QStringLiteral(".DBF")
                                 : stamp + QStringLiteral("-%1.DBF").arg(sequence);
        ++sequence;
    } while (dir.exists(fileName));
    return fileName;
}

QString BackupHistory::save(int keep)
{
    const QString copy = saveCopy();
    // The copy is spared by name because it need not sort last: local time can step back, and by
    // its stamp alone it could be the one dropped.
    prune(keep, copy.isEmpty() ? QStringList() : QStringList{copy});
    return copy;
}

QString BackupHistory::saveCopy(bool *made)
{
    if (made)
        *made = false;
    if (!QFileInfo::exists(m_tablePath))
        return {};
    const QByteArray bytes = readWhole(m_tablePath, QStringLiteral("Die Tabelle"));

    const QList<Entry> existing = copies();
    // Only the newest copy is compared, so a table that changes from A to B and back to A gets a
    // third copy.
    if (!existing.isEmpty() && sameBytes(existing.last().filePath, bytes))
        return existing.last().filePath;

    const QString failure =
        QStringLiteral("Die Sicherung \"%1\" kann nicht geschrieben werden: %2.");
    const QString dirPath = folder();
    if (!QFileInfo(dirPath).isDir()) {
        const QFileInfo parent(QFileInfo(m_tablePath).absolutePath());
        errno = 0;
        if (!QDir().mkdir(dirPath)) {
            // QDir does not tell why; the parent folder usually does.
            const int error = errno != 0 ? errno : (parent.isWritable() ? 0 : EACCES);
            fail(QStringLiteral(
                     "Der Ordner \"%1\" für die Sicherungen kann nicht angelegt werden: %2.")
                     .arg(native(dirPath),
                          error != 0 ? SystemFault::text(error) : QStringLiteral("unbekannt")));
        }
    }
    const QString path = dirPath + QLatin1Char('/') + newFileName(existing);
    writeWhole(path, bytes, failure);
    if (made)
        *made = true;
    return path;
}

// Spared copies take their places first, then the rest are walked from newest to oldest. With keep
// 3, copies 1 to 5 and copy 2 spared, two places remain for 5 and 4, and 3 and 1 are removed.
void BackupHistory::prune(int keep, const QStringList &spare) const
{
    const QList<Entry> all = copies();
    // At least one copy stays, even for a keep of zero or below.
    qsizetype room = std::max(keep, 1);
    QSet<QString> kept;
    for (const QString &path : spare) {
        // Canonical paths match one file under different spellings and are empty for a missing
        // file. A path given twice, or one outside this history, takes no place.
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (room == 0 || canonical.isEmpty() || kept.contains(canonical))
            continue;
        for (const Entry &entry : all) {
            if (QFileInfo(entry.filePath).canonicalFilePath() == canonical) {
                kept.insert(canonical);
                --room;
                break;
            }
        }
    }
    // A copy that cannot be removed only makes the history longer; it loses nothing.
    for (qsizetype i = all.size() - 1; i >= 0; --i) {
        if (kept.contains(QFileInfo(all[i].filePath).canonicalFilePath()))
            continue;
        if (room > 0)
            --room;
        else
            QFile::remove(all[i].filePath);
    }
}

// Runs the check that restore() runs, so the listing and the restore agree on which copies are
// usable.
bool BackupHistory::isDamaged(const QString &copyPath)
{
    try {
        checkTable(copyPath);
        return false;
    } catch (const std::exception &) {
        return true;
    }
}

void BackupHistory::restore(const QString &copyPath, int keep)
{
    const QByteArray bytes = readWhole(copyPath, QStringLiteral("Die Sicherung"));
    // Checked before anything is written: a refused copy leaves both the table and the history
    // untouched.
    checkTable(copyPath);
    bool made = false;
    // Uses saveCopy() rather than save(), as pruning now could drop old copies for a restore that
    // then fails. made separates a new file from an older copy with the same bytes, which the
    // handler below must not delete.
    const QString replaced = saveCopy(&made);
    try {
        writeWhole(m_tablePath, bytes,
                   QStringLiteral("Die Tabelle \"%1\" kann nicht geschrieben werden: %2."));
    } catch (...) {
        // The table stays as it was, and so does its history.
        if (made)
            QFile::remove(replaced);
        throw;
    }
    // The copy of the table just replaced is the one a user needs to undo this restore.
    QStringList spare;
    if (!replaced.isEmpty())
        spare << replaced;
    // Second in line: with a keep of 1 only the copy of the replaced table stays, and the restored
    // copy itself is removed from the history.
    spare << copyPath;
    prune(keep, spare);
}
