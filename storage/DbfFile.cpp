#include "DbfFile.h"

#include "SystemFault.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Header offsets of the dBase III format.
constexpr int kOffVersion = 0;
constexpr int kOffDate = 1; // year - 1900, month, day
constexpr int kOffCount = 4;
constexpr int kOffHeaderLength = 8;
constexpr int kOffRecordLength = 10;
constexpr int kOffLanguageDriver = 29;
// Field descriptor offsets.
constexpr int kOffFieldName = 0;
constexpr int kFieldNameSize = 11;
constexpr int kOffFieldType = 11;
constexpr int kOffFieldWidth = 16;
constexpr int kOffFieldDecimals = 17;

// The header length is a 16-bit field. It may exceed what the descriptors need (FoxPro keeps a
// 263-byte area after them), so beyond this only the file size bounds it.
constexpr int kMaxHeaderLength = 0xFFFF;

uint32_t le32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

void putLe32(char *p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

void putLe16(char *p, uint16_t v)
{
    p[0] = char(v & 0xFF);
    p[1] = char(v >> 8);
}

// The local date, worked out again only when the day is over: asking the time zone for every
// appended row would cost more than the write itself.
QDate today()
{
    static time_t validUntil = 0;
    static QDate date;
    const time_t now = ::time(nullptr);
    if (now < validUntil && now >= validUntil - 86400)
        return date;
    struct tm local
    {};
    ::localtime_r(&now, &local);
    date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    validUntil = now + (86400 - (local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec));
    return date;
}

void putDate(char *p, const QDate &date)
{
    p[0] = char(std::clamp(date.year() - 1900, 0, 255));
    p[1] = char(date.month());
    p[2] = char(date.day());
}

QString systemFault(int error)
{
    return SystemFault::text(error);
}

QString native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void throwMessage(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

bool writeAll(int fd, int64_t offset, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

bool readAll(int fd, int64_t offset, char *data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::pread(fd, data, size, offset);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        data += n;
        size -= size_t(n);
        offset += n;
    }
    return true;
}

// The cause of a failed QSaveFile step in German, from the errno of the system call that failed;
// Qt's own text where no errno is left.
QString saveFault(const QSaveFile &file)
{
    const int error = errno;
    if (error != 0)
        return systemFault(error);
    return file.errorString();
}

// Keeps the table at path (the one a symbolic link points to) under backupPath. A hard link keeps
// the old table under its backup name without a moment in which neither name holds it; where
// links are not supported, a copy serves. Gives the fault, or nothing when the backup is there or
// there was no table to keep.
QString keepBackup(const QString &path, const QString &backupPath)
{
    // Resolved as bytes: a folder whose name is not UTF-8 does not survive a QString.
    char *resolved = ::realpath(QFile::encodeName(path).constData(), nullptr);
    if (!resolved)
        return {};
    const QByteArray sourceName(resolved);
    std::free(resolved);
    struct stat st
    {};
    if (::stat(sourceName.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    const QByteArray backup = QFile::encodeName(backupPath);
    QByteArray backupTemp = backup + ".XXXXXX";
    const int bfd = ::mkostemp(backupTemp.data(), O_CLOEXEC);
    bool kept = false;
    if (bfd >= 0) {
        ::close(bfd);
        ::unlink(backupTemp.constData());
        if (::link(sourceName.constData(), backupTemp.constData()) == 0 ||
            QFile::copy(path, QFile::decodeName(backupTemp))) {
            kept = ::rename(backupTemp.constData(), backup.constData()) == 0;
            if (!kept)
                ::unlink(backupTemp.constData());
        }
    }
    if (kept)
        return {};
    const int error = errno;
    return QStringLiteral("Die Sicherung \"%1\" kann nicht geschrieben werden (%2)")
        .arg(native(backupPath), systemFault(error));
}

struct FdGuard
{
    int fd;
    bool keep = false;
    ~FdGuard()
    {
        if (!keep)
            ::close(fd);
    }
};

struct Header
{
    uint8_t version = 0;
    uint32_t count = 0;
    int headerLength = 0;
    int recordLength = 0;
    uint8_t languageDriver = 0;
};

// The checks of opening a table, in the order in which they can be made: each trusts only what
// the one before has checked.
struct Opening
{
    QString path;

    [[noreturn]] void fail(const QString &fault) const
    {
        throwMessage(DbfFile::openFailure(path, fault));
    }

    // Read-write where possible; a table in a read-only folder or file is opened for reading and
    // the cause of the refused write is kept in writeFault.
    int openFile(int *writeFault, bool forReading) const
    {
        const QByteArray name = QFile::encodeName(path);
        int fd = ::open(name.constData(), (forReading ? O_RDONLY : O_RDWR) | O_CLOEXEC);
        *writeFault = 0;
        if (fd < 0 && (errno == EROFS || errno == EACCES || errno == EPERM)) {
            const int error = errno;
            fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0)
                *writeFault = error;
        }
        if (fd < 0)
            fail(systemFault(errno));
        return fd;
    }

    int64_t regularFileSize(int fd) const
    {
        struct stat st
        {};
        if (::fstat(fd, &st) != 0)
            fail(systemFault(errno));
        if (!S_ISREG(st.st_mode))
            fail(QStringLiteral("Es ist keine gewöhnliche Datei"));
        return st.st_size;
    }

    Header readHeader(int fd, int64_t fileSize) const
    {
        unsigned char bytes[DbfFile::kHeaderSize];
        if (fileSize < DbfFile::kHeaderSize ||
            !readAll(fd, 0, reinterpret_cast<char *>(bytes), DbfFile::kHeaderSize))
            fail(QStringLiteral("Der Dateikopf ist unvollständig (%1 Bytes)").arg(fileSize));

        Header h;
        h.version = bytes[kOffVersion];
        // The low three bits give the dBase level; FoxPro marks its tables apart.
        const int level = h.version & 0x07;
        const bool foxPro = h.version == 0x30 || h.version == 0x31 || h.version == 0x32;
        // Level 7 lays out its header and descriptors differently: its first field name would be
        // read from the language driver's name.
        if (!foxPro && level == 4)
            fail(QStringLiteral("Die Tabelle hat das Format von dBase 7 (Kennung 0x%1), das "
                                "nicht gelesen werden kann")
                     .arg(h.version, 2, 16, QLatin1Char('0')));
        if (!foxPro && level != 3 && level != 5)
            fail(QStringLiteral("Die Datei ist keine dBase-Tabelle (Kennung 0x%1)")
                     .arg(h.version, 2, 16, QLatin1Char('0')));
        h.count = le32(bytes + kOffCount);
        h.headerLength = le16(bytes + kOffHeaderLength);
        h.recordLength = le16(bytes + kOffRecordLength);
        h.languageDriver = bytes[kOffLanguageDriver];
        // The smallest header holds no descriptor, only their end mark; which fields a shorter
        // header lacks is for the descriptors to say.
        if (h.headerLength < DbfFile::kHeaderSize + 1 || h.headerLength > kMaxHeaderLength ||
            h.headerLength > fileSize)
            fail(headerLengthFault(h.headerLength));
        if (h.count > uint32_t(INT_MAX - 1))
            fail(QStringLiteral("Die Zahl der Datensätze (%1) ist ungültig").arg(h.count));
        return h;
    }

    static QString headerLengthFault(int headerLength)
    {
        return QStringLiteral("Die Länge des Dateikopfs (%1 Bytes) ist ungültig").arg(headerLength);
    }

    // Binds the fields to the descriptors by name, in any order, and gives the record length they
    // add up to. A header shorter than the fields need whose descriptors have no end mark is a
    // wrong header length rather than a missing mark.
    int readDescriptors(int fd, const Header &h, int minHeader,
                        const std::vector<DbfFile::FieldSpec> &fields,
                        std::vector<int> &offsets) const
    {
        QByteArray descriptors(h.headerLength - DbfFile::kHeaderSize, '\0');
        if (!readAll(fd, DbfFile::kHeaderSize, descriptors.data(), size_t(descriptors.size())))
            fail(QStringLiteral("Der Dateikopf ist unvollständig (%1 Bytes)").arg(h.headerLength));
        const QString noEnd = h.headerLength < minHeader
                                  ? headerLengthFault(h.headerLength)
                                  : QStringLiteral("Das Ende der Feldbeschreibungen fehlt");

        offsets.assign(fields.size(), -1);
        int offset = 1;
        int pos = 0;
        for (;;) {
            if (pos >= descriptors.size())
                fail(noEnd);
            if (descriptors[pos] == DbfFile::kHeaderEnd)
                break;
            if (pos + DbfFile::kDescriptorSize > descriptors.size())
                fail(noEnd);
            const auto *d = reinterpret_cast<const unsigned char *>(descriptors.constData() + pos);
            const int index = bindField(d, fields, offsets);
            offsets[size_t(index)] = offset;
            offset += d[kOffFieldWidth];
            pos += DbfFile::kDescriptorSize;
        }
        for (size_t i = 0; i < fields.size(); ++i) {
            if (offsets[i] < 0)
                fail(QStringLiteral("Das Feld \"%1\" fehlt")
                         .arg(QString::fromLatin1(fields[i].name)));
        }
        return offset;
    }

    // The index of the field a descriptor describes, checked for type and width.
    int bindField(const unsigned char *d, const std::vector<DbfFile::FieldSpec> &fields,
                  const std::vector<int> &offsets) const
    {
        const char *nameBytes = reinterpret_cast<const char *>(d + kOffFieldName);
        const QByteArray fieldName(nameBytes, qsizetype(strnlen(nameBytes, kFieldNameSize)));
        const QString shown = QString::fromLatin1(fieldName);
        int index = -1;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fieldName.compare(fields[i].name, Qt::CaseInsensitive) == 0)
                index = int(i);
        }
        if (index < 0)
            fail(QStringLiteral("Das Feld \"%1\" gehört nicht zu dieser Tabelle").arg(shown));
        if (offsets[size_t(index)] >= 0)
            fail(QStringLiteral("Das Feld \"%1\" steht doppelt in der Tabelle").arg(shown));
        if (d[kOffFieldType] != 'C')
            fail(QStringLiteral("Das Feld \"%1\" hat den Typ \"%2\" statt Zeichen")
                     .arg(shown, QString::fromLatin1(
                                     reinterpret_cast<const char *>(d) + kOffFieldType, 1)));
        if (d[kOffFieldWidth] != fields[size_t(index)].width || d[kOffFieldDecimals] != 0)
            fail(QStringLiteral("Das Feld \"%1\" ist %2 Zeichen breit statt %3")
                     .arg(shown)
                     .arg(d[kOffFieldWidth])
                     .arg(fields[size_t(index)].width));
        return index;
    }

    // The record length must be what the fields add up to, and the file must hold every record
    // the header counts, before any record is read.
    void checkSizes(const Header &h, int fieldsLength, int64_t fileSize) const
    {
        if (h.recordLength != fieldsLength)
            fail(QStringLiteral(
                     "Die Datensatzlänge (%1 Bytes) passt nicht zu den Feldern (%2 Bytes)")
                     .arg(h.recordLength)
                     .arg(fieldsLength));
        const int64_t needed = int64_t(h.headerLength) + int64_t(h.count) * h.recordLength;
        if (fileSize < needed)
            fail(QStringLiteral("Die Datei ist kürzer als ihre %1 Datensätze (%2 statt %3 Bytes)")
                     .arg(h.count)
                     .arg(fileSize)
                     .arg(needed));
    }
};

} // namespace

DbfFile::~DbfFile()
{
    close();
}

QString DbfFile::openFailure(const QString &path, const QString &fault)
{
    return QStringLiteral("Die Tabelle \"%1\" kann nicht geöffnet werden: %2.")
        .arg(native(path), fault);
}

QByteArray DbfFile::image(const QString &path, const std::vector<FieldSpec> &fields,
                          uint8_t languageDriver, const QByteArray &records)
{
    int recordLength = 1;
    for (const FieldSpec &f : fields)
        recordLength += f.width;
    const int headerLength = kHeaderSize + kDescriptorSize * int(fields.size()) + 1;

    if (records.size() % recordLength != 0 ||
        records.size() / recordLength > std::numeric_limits<uint32_t>::max())
        throwMessage(
            QStringLiteral("Die Tabelle \"%1\" kann nicht angelegt werden: %2.")
                .arg(native(path), QStringLiteral("Die Zeilen passen nicht zu den Feldern")));
    QByteArray bytes(headerLength + records.size() + 1, '\0');
    char *h = bytes.data();
    h[kOffVersion] = char(kVersion);
    putDate(h + kOffDate, today());
    putLe32(h + kOffCount, uint32_t(records.size() / recordLength));
    putLe16(h + kOffHeaderLength, uint16_t(headerLength));
    putLe16(h + kOffRecordLength, uint16_t(recordLength));
    h[kOffLanguageDriver] = char(languageDriver);
    for (size_t i = 0; i < fields.size(); ++i) {
        char *d = h + kHeaderSize + kDescriptorSize * int(i);
        // dBase tools know field names in capitals only.
        const QByteArray name = fields[i].name.toUpper().left(kFieldNameSize - 1);
        std::memcpy(d + kOffFieldName, name.constData(), size_t(name.size()));
        d[kOffFieldType] = 'C';
        d[kOffFieldWidth] = char(fields[i].width);
        d[kOffFieldDecimals] = 0;
    }
    h[headerLength - 1] = kHeaderEnd;
    std::memcpy(h + headerLength, records.constData(), size_t(records.size()));
    h[headerLength + records.size()] = kEndOfFile;
    return bytes;
}

void DbfFile::create(const QString &path, const std::vector<FieldSpec> &fields,
                     uint8_t languageDriver, const QString &backupPath, const QByteArray &records)
{
    auto fail = [&](const QString &fault) {
        throwMessage(QStringLiteral("Die Tabelle \"%1\" kann nicht angelegt werden: %2.")
                         .arg(native(path), fault));
    };
    const QByteArray bytes = image(path, fields, languageDriver, records);

    // The new table is complete on disk before it takes the old one's name, so a crash leaves
    // either the old table or the new one, never half of one. A new file gets the mode the umask
    // leaves of 0666, a replaced one keeps its mode. A symbolic link at the name is followed: the
    // table it points to is kept as the backup and replaced, and the link stays a link.

    // QSaveFile refuses a folder at the name without an errno to tell the cause.
    if (QFileInfo(path).isDir())
        fail(systemFault(EISDIR));
    QSaveFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        fail(saveFault(file));
    errno = 0;
    // Flushed here and checked: commit() would let a failure of its own last flush pass and
    // rename a cut-off file over the old one.
    if (file.write(bytes) != bytes.size() || !file.flush())
        fail(saveFault(file));
    if (!backupPath.isEmpty()) {
        if (const QString fault = keepBackup(path, backupPath); !fault.isEmpty())
            fail(fault);
    }
    errno = 0;
    if (!file.commit())
        fail(saveFault(file));
}

void DbfFile::open(const QString &path, const std::vector<FieldSpec> &fields, bool forReading)
{
    close();
    const Opening opening{path};
    int writeFault = 0;
    const int fd = opening.openFile(&writeFault, forReading);
    FdGuard guard{fd};
    const int64_t fileSize = opening.regularFileSize(fd);
    const Header header = opening.readHeader(fd, fileSize);
    const int minHeader = kHeaderSize + kDescriptorSize * int(fields.size()) + 1;
    std::vector<int> offsets;
    const int fieldsLength = opening.readDescriptors(fd, header, minHeader, fields, offsets);
    opening.checkSizes(header, fieldsLength, fileSize);

    guard.keep = true;
    m_fd = fd;
    m_path = path;
    m_writeFault = writeFault;
    m_languageDriver = header.languageDriver;
    m_recordCount = header.count;
    m_headerLength = header.headerLength;
    m_recordLength = header.recordLength;
    m_offsets = std::move(offsets);
}

QString DbfFile::writeFault() const
{
    return m_writeFault == 0 ? QString() : systemFault(m_writeFault);
}

void DbfFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_writeFault = 0;
    m_recordCount = 0;
    m_offsets.clear();
}

bool DbfFile::readRecord(uint32_t index, QByteArray &record) const
{
    record.resize(m_recordLength);
    if (m_fd < 0 || index >= m_recordCount)
        return false;
    return readAll(m_fd, int64_t(m_headerLength) + int64_t(index) * m_recordLength, record.data(),
                   size_t(m_recordLength));
}

bool DbfFile::readFlags(uint32_t first, uint32_t count, QByteArray &flags) const
{
    flags.resize(count);
    if (m_fd < 0 || first > m_recordCount || count > m_recordCount - first)
        return false;
    // Read in blocks and pick every record's first byte: one pread per block, not per record.
    constexpr uint32_t kBlockRecords = 4096;
    QByteArray block;
    for (uint32_t done = 0; done < count;) {
        const uint32_t n = std::min(kBlockRecords, count - done);
        block.resize(qsizetype(n) * m_recordLength);
        if (!readAll(m_fd, int64_t(m_headerLength) + int64_t(first + done) * m_recordLength,
                     block.data(), size_t(block.size())))
            return false;
        for (uint32_t i = 0; i < n; ++i)
            flags[done + i] = block[qsizetype(i) * m_recordLength];
        done += n;
    }
    return true;
}

void DbfFile::writeAt(int64_t offset, const char *data, size_t size, const char *what)
{
    if (m_fd < 0 || !writeAll(m_fd, offset, data, size)) {
        const int error = m_fd < 0 ? EBADF : errno;
        throwMessage(QStringLiteral("%1 in der Tabelle \"%2\" ist fehlgeschlagen: %3.")
                         .arg(QString::fromUtf8(what), native(m_path), systemFault(error)));
    }
}

void DbfFile::writeRecord(uint32_t index, const QByteArray &record)
{
    Q_ASSERT(record.size() == m_recordLength && index < m_recordCount);
    writeAt(int64_t(m_headerLength) + int64_t(index) * m_recordLength, record.constData(),
            size_t(m_recordLength), "Das Speichern");
}

void DbfFile::appendRecord(const QByteArray &record)
{
    Q_ASSERT(record.size() == m_recordLength);
    if (m_recordCount >= uint32_t(INT_MAX - 1))
        throwMessage(QStringLiteral("Die Tabelle \"%1\" ist voll.").arg(native(m_path)));
    m_appendBuffer.resize(m_recordLength + 1);
    std::memcpy(m_appendBuffer.data(), record.constData(), size_t(m_recordLength));
    m_appendBuffer[m_recordLength] = kEndOfFile;
    const int64_t end = int64_t(m_headerLength) + int64_t(m_recordCount) * m_recordLength;
    try {
        writeAt(end, m_appendBuffer.constData(), size_t(m_appendBuffer.size()), "Das Anfügen");
    } catch (...) {
        // A record cut short by a full disk would be read as one more row by readers that go by
        // the file's size: cut the file back behind the last whole record and put the end mark
        // there again, in the space the file had before.
        if (::ftruncate(m_fd, end + 1) == 0) {
            [[maybe_unused]] const ssize_t restored = ::pwrite(m_fd, &kEndOfFile, 1, end);
        }
        throw;
    }
    // Date and count are neighbours in the header: one write brings both up to date.
    char update[7];
    putDate(update, today());
    putLe32(update + 3, m_recordCount + 1);
    writeAt(kOffDate, update, sizeof update, "Das Anfügen");
    ++m_recordCount;
}

void DbfFile::setDeleted(uint32_t index, bool deleted)
{
    Q_ASSERT(index < m_recordCount);
    const char flag = deleted ? kDeleted : kActive;
    writeAt(int64_t(m_headerLength) + int64_t(index) * m_recordLength, &flag, 1, "Das Löschen");
}

void DbfFile::appendRecords(const QByteArray &records)
{
    Q_ASSERT(m_recordLength > 0 && records.size() % m_recordLength == 0);
    const auto added = uint32_t(records.size() / m_recordLength);
    if (added == 0)
        return;
    if (uint64_t(m_recordCount) + added >= uint64_t(INT_MAX - 1))
        throwMessage(QStringLiteral("Die Tabelle \"%1\" ist voll.").arg(native(m_path)));
    auto fail = [&](int error) {
        throwMessage(QStringLiteral("Das Anfügen in der Tabelle \"%1\" ist fehlgeschlagen: %2.")
                         .arg(native(m_path), systemFault(error)));
    };
    if (m_fd < 0)
        fail(EBADF);

    // The whole new table goes into a file beside the old one that is renamed over it: records
    // appended in place and a count written after them would let a kill in between leave a file
    // that one reader takes with the new rows and another without them.
    const int64_t start = int64_t(m_headerLength) + int64_t(m_recordCount) * m_recordLength;
    QByteArray bytes(qsizetype(start), '\0');
    if (!readAll(m_fd, 0, bytes.data(), size_t(bytes.size())))
        fail(errno != 0 ? errno : EIO);
    bytes.append(records);
    bytes.append(kEndOfFile);
    putDate(bytes.data() + kOffDate, today());
    putLe32(bytes.data() + kOffCount, m_recordCount + added);

    struct stat st
    {};
    if (::fstat(m_fd, &st) != 0)
        fail(errno);
    // A symbolic link at the name stays a link: the table it points to is replaced.
    char *resolved = ::realpath(QFile::encodeName(m_path).constData(), nullptr);
    if (!resolved)
        fail(errno);
    const QByteArray target(resolved);
    std::free(resolved);
    QByteArray temp = target + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    FdGuard guard{fd};
    int error = 0;
    if (!writeAll(fd, 0, bytes.constData(), size_t(bytes.size())) ||
        ::fchmod(fd, st.st_mode & 07777) != 0 || ::fsync(fd) != 0 ||
        ::rename(temp.constData(), target.constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temp.constData());
        fail(error);
    }
    // The folder's entry is made durable too, or a power loss could bring the old table back.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(target)).path());
    if (const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    guard.keep = true;
    ::close(m_fd);
    m_fd = fd;
    m_recordCount += added;
}
