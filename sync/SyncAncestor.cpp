/*
 * Stores and reads back the list a sync compares against, as a dBase file beside the table's
 * backups. Two files share one format: the completed state and the mark of an upload under way.
 * beginUpload() writes the mark before sending, and keep() writes the state afterwards and drops
 * the mark. read() prefers the mark, so an upload that never reached keep() shows up as unsure in
 * the next sync.
 */
#include "SyncAncestor.h"

#include "storage/CodePage.h"
#include "storage/DbfFile.h"
#include "storage/SystemFault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <stdexcept>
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

// Exactly kFieldWidth bytes whatever the input: longer text is cut, shorter text filled with
// blanks. recordsOf() relies on this, as records have no separators.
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
    // One flag byte and two fields of 100 bytes make 201 bytes a row. The order of the appends
    // below must stay that of fields().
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

} // namespace

SyncAncestor::SyncAncestor(QString tablePath) : m_tablePath(std::move(tablePath)) {}

QString SyncAncestor::path(const QString &suffix) const
{
    // For "<dir>/namen.DBF" and "-stand.DBF" this gives
    // "<dir>/Sicherungen/Abgleich/namen-stand.DBF". Only the last extension is dropped.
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
    // The mark's mere existence makes the state unsure, and its rows are then read instead of the
    // completed state, because they are what the phone was being sent.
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
        // Undoes the filling of padded(). Blanks that ended the original text cannot be told from
        // it and go as well; a field of blanks only becomes an empty text.
        qsizetype end = bytes.size();
        while (end > 0 && bytes[end - 1] == ' ')
            --end;
        bytes.truncate(end);
        return codePage.toScreen(bytes);
    };
    QByteArray record;
    for (uint32_t i = 0; i < dbf.recordCount(); ++i) {
        // A short file must not pass for a short list: an entry missing from the ancestor but
        // deleted on one side would look newly added on the other.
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
    // The state is written before the mark goes. If writing throws, the mark remains and the next
    // sync still knows the phone's list is unsure.
    write(filePath(), rows, languageDriver);
    // The phone holds a list that is known now: whatever upload broke off before is over.
    QFile::remove(unsurePath());
}

// Leaves the completed state alone. From here on read() returns these rows as unsure, until keep()
// removes the mark.
void SyncAncestor::beginUpload(const QList<Row> &rows, uint8_t languageDriver) const
{
    write(unsurePath(), rows, languageDriver);
}

QByteArray SyncAncestor::markBytes(const QList<Row> &rows, uint8_t languageDriver) const
{
    const QString path = unsurePath();
    makeFolderOf(path);
    return DbfFile::image(path, fields(), languageDriver, recordsOf(rows, languageDriver));
}
