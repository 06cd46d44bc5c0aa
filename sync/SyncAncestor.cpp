#include "SyncAncestor.h"

#include "storage/CodePage.h"
#include "storage/DbfFile.h"
#include "storage/SystemFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// A folder of its own inside the backups' folder: what lists or counts the backups never meets it.
const QString kFolderName = QStringLiteral("Sicherungen/Abgleich");
// A reply line holds at most 100 bytes: the fields are wide enough for what the phone sends,
// so the ancestor is what the phone held, not what a table field keeps of it.
constexpr int kFieldWidth = 100;

const std::vector<DbfFile::FieldSpec> &fields()
{
    static const std::vector<DbfFile::FieldSpec> specs{{"Name", kFieldWidth},
                                                       {"Telefon", kFieldWidth}};
    return specs;
}

QByteArray padded(const QByteArray &text)
{
    return text.left(kFieldWidth).leftJustified(kFieldWidth, ' ');
}

void makeFolderOf(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder))
        throw std::runtime_error(
            QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden: %2.")
                .arg(QDir::toNativeSeparators(folder), SystemFault::text(errno))
                .toStdString());
}

QByteArray recordsOf(const QList<SyncAncestor::Row> &rows, uint8_t languageDriver)
{
    const CodePage codePage = CodePage::forLanguageDriver(languageDriver);
    QByteArray records;
    records.reserve(rows.size() * (1 + 2 * kFieldWidth));
    for (const SyncAncestor::Row &row : rows) {
        records.append(DbfFile::kActive);
        records.append(padded(codePage.toTable(row.key, kFieldWidth)));
        records.append(padded(codePage.toTable(row.value, kFieldWidth)));
    }
    return records;
}

void write(const QString &path, const QList<SyncAncestor::Row> &rows, uint8_t languageDriver)
{
    makeFolderOf(path);
    DbfFile::create(path, fields(), languageDriver, {}, recordsOf(rows, languageDriver));
}

[[noreturn]] void markFault(const QString &path, int error)
{
    throw std::runtime_error(QStringLiteral("Die Datei \"%1\" kann nicht geschrieben werden: %2.")
                                 .arg(QDir::toNativeSeparators(path), SystemFault::text(error))
                                 .toStdString());
}

} // namespace

SyncAncestor::SyncAncestor(QString tablePath) : m_tablePath(std::move(tablePath)) {}

QString SyncAncestor::path(const QString &suffix) const
{
    const QFileInfo table(m_tablePath);
    return table.path() + QLatin1Char('/') + kFolderName + QLatin1Char('/') +
           table.completeBaseName() + suffix;
}

QString SyncAncestor::filePath() const
{
    return path(QStringLiteral("-stand.DBF"));
}

QString SyncAncestor::unsurePath() const
{
    return path(QStringLiteral("-unbestaetigt.DBF"));
}

std::optional<SyncAncestor::State> SyncAncestor::read() const
{
    State state;
    QString file = unsurePath();
    state.unsure = QFileInfo::exists(file);
    if (!state.unsure) {
        file = filePath();
        if (!QFileInfo::exists(file))
            return std::nullopt;
    }
    DbfFile dbf;
    dbf.open(file, fields(), true);
    const CodePage codePage = CodePage::forLanguageDriver(dbf.languageDriver());
    auto text = [&codePage](QByteArray bytes) {
        qsizetype end = bytes.size();
        while (end > 0 && bytes[end - 1] == ' ')
            --end;
        bytes.truncate(end);
        return codePage.toScreen(bytes);
    };
    QByteArray record;
    for (uint32_t i = 0; i < dbf.recordCount(); ++i) {
        if (!dbf.readRecord(i, record))
            throw std::runtime_error(
                DbfFile::openFailure(file, QStringLiteral("Die Datei ist kürzer als ihr Kopf "
                                                          "angibt"))
                    .toStdString());
        if (record.at(0) == DbfFile::kDeleted)
            continue;
        state.rows.append({text(record.mid(dbf.fieldOffset(0), kFieldWidth)),
                           text(record.mid(dbf.fieldOffset(1), kFieldWidth))});
    }
    state.taken = QFileInfo(file).lastModified();
    return state;
}

void SyncAncestor::keep(const QList<Row> &rows, uint8_t languageDriver) const
{
    write(filePath(), rows, languageDriver);
    // The phone holds a list that is known now: whatever upload broke off before is over.
    QFile::remove(unsurePath());
}

void SyncAncestor::beginUpload(const QList<Row> &rows, uint8_t languageDriver) const
{
    write(unsurePath(), rows, languageDriver);
}

void SyncAncestor::markUpload(const QList<Row> &rows, uint8_t languageDriver) const
{
    const QString path = unsurePath();
    const QByteArray bytes =
        DbfFile::image(path, fields(), languageDriver, recordsOf(rows, languageDriver));
    makeFolderOf(path);
    // Whole under a temporary name, then renamed: a kill leaves the old mark or the new one, and
    // a temporary that the next run's cleaning knows ("namen-unbestaetigt.DBF.Ab12Cd").
    QByteArray temporary = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        markFault(path, errno);
    const mode_t mask = ::umask(0);
    ::umask(mask);
    int error = ::fchmod(fd, 0666 & ~mask) == 0 ? 0 : errno;
    if (error == 0) {
        QFile file;
        errno = 0;
        if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle) ||
            file.write(bytes) != bytes.size() || !file.flush())
            error = errno != 0 ? errno : EIO;
    }
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    if (error == 0 && ::rename(temporary.constData(), QFile::encodeName(path).constData()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.constData());
        markFault(path, error);
    }
}

void SyncAncestor::secureUpload() const
{
    const QString path = unsurePath();
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).path());
    for (const QByteArray &name : {file, folder}) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            markFault(path, errno);
        const int error = ::fsync(fd) == 0 ? 0 : errno;
        ::close(fd);
        if (error != 0)
            markFault(path, error);
    }
}
