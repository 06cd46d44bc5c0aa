/*
 * Shows a dBase file as rows of screen text with one current row and one row buffer. Opening
 * resets the whole row state in Private::openFile(); edit(), insert() and append() fill the
 * buffer, setValue() changes it through the field rules, and post() writes it to the file or
 * cancel() drops it. Rows are found through DeletedIndex, which has to be told of each append and
 * deletion made through DbfFile. A new row not yet stored takes a place among the displayed rows,
 * so display rows and stored rows are numbered differently while it exists. State is changed
 * before the signals that report it.
 */
#include "ListTable.h"

#include "CodePage.h"
#include "DbfFile.h"
#include "DeletedIndex.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <deque>
#include <stdexcept>
#include <sys/stat.h>

namespace {

// The text is stored as UTF-8; code that shows or wraps it turns it back with QString::fromUtf8().
[[noreturn]] void throwMessage(const QString &message)
{
    throw std::runtime_error(message.toStdString());
}

// Cuts to at most size characters without splitting a surrogate pair.
QString cutToSize(const QString &value, int size)
{
    // units counts QChars, chars counts characters. With size 2, a letter, a surrogate pair and
    // another letter are cut after 3 units: the letter and the whole pair.
    qsizetype units = 0;
    for (int chars = 0; chars < size && units < value.size(); ++chars) {
        if (value[units].isHighSurrogate() && units + 1 < value.size() &&
            value[units + 1].isLowSurrogate())
            ++units;
        ++units;
    }
    return value.left(units);
}

// Without a directory the table would land in whatever the current directory is.
void requireDirectory(const QString &directory, const QString &tableName)
{
    if (directory.isEmpty())
        throwMessage(QStringLiteral("Das Verzeichnis der Tabelle \"%1\" ist nicht bestimmt.")
                         .arg(tableName));
}

} // namespace

// The table's state and the steps shared by the public methods. Rows come in two numberings:
// display rows include the pending row, stored rows do not. storedRowOf() and displayRowOf()
// convert between them, and DeletedIndex understands stored rows only.
struct ListTable::Private
{
    ListTable *q = nullptr;
    QString tableName;
    QString directory;
    QString readingReason;    // why the table is open for reading only though it could be written
    std::deque<Field> fields; // a deque keeps references stable as fields are added
    CalcFieldsHandler calcHandler;

    DbfFile file;
    CodePage codePage = CodePage::forLanguageDriver(CodePage::kOemDriver);
    std::vector<DbfFile::FieldSpec> specs;
    std::vector<int> column; // per field: its column in the file, -1 when calculated
    // While rows for a new file are built: each column's offset in its records, else the open
    // file's.
    const std::vector<int> *newLayout = nullptr;

    State state = State::Inactive;
    // A display row, or -1 when there is none.
    int current = -1;
    bool atEnd = true;

    // Deleted records are found by a scan of the flags that runs only as far as rows are asked for,
    // so opening does not depend on the size of the table.
    DeletedIndex deleted{file};
    // Number of the record held in cache, -1 for none. It is wider than a record number so that -1
    // cannot collide with one. Each write to the file resets it, or the old bytes would be shown.
    int64_t cachedRecord = -1;
    QByteArray cache;

    // The row buffer: a whole record in table text plus the values of calculated fields.
    QByteArray buffer;
    // One entry per field, indexed like fields; the entries of stored fields stay unused.
    std::vector<QString> bufferCalc;
    bool modified = false;
    int pendingRow = -1;     // display row of an inserted or appended row not yet stored
    uint32_t editRecord = 0; // the record being edited in State::Edit

    bool isOpen() const { return state != State::Inactive; }

    // A table opened for reading only is shown, but nothing may change it.
    void requireWritable() const
    {
        // Two causes lead here: the file refused to be opened for writing, or the caller of
        // openForReading() gave a reason. The caller's reason takes precedence in the message.
        if (!file.isReadOnly() && readingReason.isEmpty())
            return;
        const QFileInfo info(q->filePath());
        throwMessage(QStringLiteral("Die Tabelle \"%1\" im Verzeichnis \"%2\" kann nur gelesen, "
                                    "nicht geändert werden: %3.")
                         .arg(info.fileName(), QDir::toNativeSeparators(info.absolutePath()),
                              readingReason.isEmpty() ? file.writeFault() : readingReason));
    }

    void requireOpen() const
    {
        if (!isOpen())
            throwMessage(QStringLiteral("Die Tabelle \"%1\" ist nicht geöffnet.")
                             .arg(QDir::toNativeSeparators(q->filePath())));
    }

    int rowCount()
    {
        if (!isOpen())
            return 0;
        // Counting needs the deletion flag of every record, so this completes the scan; hasRow()
        // is the cheaper question.
        return deleted.rowCount() + (pendingRow >= 0 ? 1 : 0);
    }

    // With the pending row at 2, display row 3 is stored row 2 and display row 1 stays 1. The
    // pending row itself has no stored row, so callers test for it first.
    int storedRowOf(int row) const { return pendingRow >= 0 && row > pendingRow ? row - 1 : row; }
    // The way back: with the pending row at 2, stored row 2 is shown at 3.
    int displayRowOf(int s) const { return pendingRow >= 0 && s >= pendingRow ? s + 1 : s; }

    // True when display row `row` exists; scans no further than needed.
    bool hasRow(int row)
    {
        if (!isOpen() || row < 0)
            return false;
        // The pending row exists without being in the file, so it is answered before the scan is
        // asked.
        return row == pendingRow || deleted.hasRow(storedRowOf(row));
    }

    // The existing row nearest to `row`; -1 when the table is empty.
    int clampRow(int row)
    {
        row = std::max(row, 0);
        if (hasRow(row))
            return row;
        // hasRow() has failed for this row, so the scan has already reached the end of the file
        // and the count costs nothing more.
        return rowCount() - 1;
    }

    bool isBufferRow(int row) const
    {
        // These rows are read from the buffer: a new row is in no file yet, and an edited one
        // would still show its old bytes there.
        return (state == State::Insert && row == pendingRow) ||
               (state == State::Edit && row == current);
    }

    const QByteArray *storedRecord(int s)
    {
        // This call must come before recordOf(), which is valid only for a row the scan has
        // reached. The returned pointer leads into cache and holds only until another record is
        // read, so whoever keeps the record has to copy it.
        if (!deleted.hasRow(s))
            return nullptr;
        const uint32_t record = deleted.recordOf(s);
        if (cachedRecord != int64_t(record)) {
            // Reset before reading: if the read fails, whatever is in cache must not pass for the
            // earlier record.
            cachedRecord = -1;
            if (!file.readRecord(record, cache))
                return nullptr;
            cachedRecord = record;
        }
        return &cache;
    }

    QString fieldText(const QByteArray &record, int index) const
    {
        const Field &f = fields[size_t(index)];
        // The file may hold its columns in another order than the fields, so the offset is looked
        // up by column. A calculated field has column -1 and must not get here.
        const int offset = file.fieldOffset(column[size_t(index)]);
        QByteArrayView bytes(record.constData() + offset, f.size());
        // dBase pads with blanks: trailing ones are not part of the value, leading ones are.
        while (!bytes.isEmpty() && bytes.back() == ' ')
            bytes.chop(1);
        return codePage.toScreen(bytes);
    }

    void putField(QByteArray &record, int index, const QByteArray &tableText) const
    {
        const Field &f = fields[size_t(index)];
        const int c = column[size_t(index)];
        // While replaceRows() builds records the file is closed and has no offsets to give, so the
        // planned layout is used.
        const int offset = newLayout ? (*newLayout)[size_t(c)] : file.fieldOffset(c);
        char *p = record.data() + offset;
        // Blanks go in first, so a shorter value leaves no rest of a longer one: "Bo" over "Anna"
        // must not become "Bona".
        std::fill(p, p + f.size(), ' ');
        std::copy_n(tableText.constData(), std::min<qsizetype>(tableText.size(), f.size()), p);
    }

    int indexOf(const QString &name) const
    {
        for (size_t i = 0; i < fields.size(); ++i) {
            // dBase field names are matched without regard to case, as DbfFile does.
            if (fields[i].fieldName().compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        }
        return -1;
    }

    // The view of one row handed to the handler for calculated fields. It reads stored fields from
    // the record and writes only into calc, so a handler cannot change the record. It holds
    // references and must not outlive the call.
    class RowCalc : public CalcRow
    {
    public:
        RowCalc(const Private &d, const QByteArray &record, std::vector<QString> &calc)
            : m_d(d), m_record(record), m_calc(calc)
        {}
        QString value(const QString &fieldName) const override
        {
            const int i = m_d.indexOf(fieldName);
            // An unknown name reads as empty here, where ListTable::value() throws.
            if (i < 0)
                return {};
            if (m_d.fields[size_t(i)].isCalculated())
                return m_calc[size_t(i)];
            return m_d.fieldText(m_record, i);
        }
        void setValue(const QString &fieldName, const QString &value) override
        {
            const int i = m_d.indexOf(fieldName);
            // Values for stored or unknown fields are ignored without an error.
            if (i >= 0 && m_d.fields[size_t(i)].isCalculated())
                m_calc[size_t(i)] = cutToSize(value, m_d.fields[size_t(i)].size());
        }

    private:
        const Private &m_d;
        const QByteArray &m_record;
        std::vector<QString> &m_calc;
    };

    // Runs the handler anew at each read, on its own copy of calc, so nothing computed here has to
    // be kept up to date when the record changes.
    QString calculated(const QByteArray &record, std::vector<QString> calc, int index) const
    {
        // For a stored row value() passes an empty vector; without the resize the index below
        // would run past its end.
        calc.resize(fields.size());
        if (calcHandler) {
            RowCalc row(*this, record, calc);
            calcHandler(row);
        }
        return calc[size_t(index)];
    }

    [[noreturn]] void refuse(int index, const QString &message)
    {
        // The signal goes out before the throw, so the focus can already be on the field when the
        // message is shown.
        emit q->fieldFocusRequested(index);
        throwMessage(message);
    }

    // One assignment through the field's rules: cut, convert, read-only, validation, store.
    void assign(QByteArray &record, std::vector<QString> &calc, int index, const QString &value)
    {
        // Stores the value only after each check has passed, so a refused one leaves record and
        // calc unchanged. The required flag is not looked at here; post() does that.
        Field &f = fields[size_t(index)];
        const QString cut = cutToSize(value, f.size());
        const QByteArray tableText =
            f.isCalculated() ? QByteArray() : codePage.toTable(cut, f.size());
        if (f.readOnly)
            refuse(index,
                   QStringLiteral("Feld '%1' kann nicht verändert werden").arg(f.displayName()));
        if (f.onValidate) {
            try {
                // The validator sees the value as cut to the field's size, not as it was typed.
                f.onValidate(f, cut);
            } catch (...) {
                // The validator's own exception goes on unchanged; only the request for the focus
                // is added.
                emit q->fieldFocusRequested(index);
                throw;
            }
        }
        if (f.isCalculated())
            calc[size_t(index)] = cut;
        else
            putField(record, index, tableText);
    }

    void appendRecord(const QByteArray &record)
    {
        // The file comes first: recordAppended() compares its scan with the new record count, and
        // a failed write must leave the index as it was.
        file.appendRecord(record);
        cachedRecord = -1;
        deleted.recordAppended();
    }

    QByteArray blankRecord() const
    {
        // The length comes from the open file, so this needs an open table; replaceRows() builds
        // its blank records itself.
        QByteArray record(file.recordLength(), ' ');
        record[0] = DbfFile::kActive;
        return record;
    }

    void openFile(bool forReading = false)
    {
        readingReason.clear();
        file.open(q->filePath(), specs, forReading);
        try {
            codePage = CodePage::forLanguageDriver(file.languageDriver());
        } catch (const std::runtime_error &fault) {
            // Text in a character set we cannot convert would be shown and sent back wrongly.
            file.close();
            throwMessage(DbfFile::openFailure(q->filePath(), QString::fromUtf8(fault.what())));
        }
        // What was scanned belongs to the former contents and must go before hasRow() below asks
        // for the first row.
        deleted.clear();
        cachedRecord = -1;
        pendingRow = -1;
        modified = false;
        state = State::Browse;
        // Scans only up to the first record that is not deleted, so a large table opens without a
        // full count.
        current = deleted.hasRow(0) ? 0 : -1;
        atEnd = current < 0;
        // The new state is complete at this point, so a slot that reads the table back finds the
        // opened file.
        emit q->rowsReset();
        emit q->stateChanged(state);
        emit q->currentRowChanged(current);
    }

    void buildSpecs()
    {
        specs.clear();
        // With the fields Aktion (calculated), Name and Telefon this gives the columns -1, 0 and
        // 1, and specs holds the last two.
        column.assign(fields.size(), -1);
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i].isCalculated())
                continue;
            column[i] = int(specs.size());
            specs.push_back({fields[i].fieldName().toLatin1(), fields[i].size()});
        }
    }

    // Leaving a row stores a changed one and drops an untouched one.
    void checkBrowseMode()
    {
        if (state != State::Edit && state != State::Insert)
            return;
        // post() throws when a rule or the file refuses the row. The state then stays Edit or
        // Insert, and the caller's move does not take place.
        if (modified)
            q->post();
        else
            q->cancel();
    }

    void startNew(int row)
    {
        // Expects that the former row has been left, since there is one buffer and one pending
        // row. The row given is only where the new one is shown; post() stores it at the end of
        // the file.
        buffer = blankRecord();
        bufferCalc.assign(fields.size(), QString());
        modified = false;
        pendingRow = row;
        current = row;
        atEnd = false;
        state = State::Insert;
        emit q->rowInserted(row);
        emit q->currentRowChanged(row);
        emit q->stateChanged(state);
    }

    // Leaves the current row and gives where display row `row` is afterwards: a new row leaves
    // its place whether it is stored (at the end of the file) or dropped, so the rows behind it
    // move up by one.
    int leaveRow(int row)
    {
        // Read before checkBrowseMode(), because post() and cancel() both reset it. With a new row
        // at 2, a wish for row 5 becomes 4.
        const int pending = pendingRow;
        checkBrowseMode();
        return pending >= 0 && row > pending ? row - 1 : row;
    }

    void moveTo(int row)
    {
        // The row is left first and clamped afterwards, since storing or dropping a new row
        // changes which rows exist.
        row = clampRow(leaveRow(row));
        atEnd = row < 0;
        if (row != current) {
            current = row;
            emit q->currentRowChanged(row);
        }
    }
};

ListTable::ListTable(QString tableName, QObject *parent)
    : QObject(parent), d(std::make_unique<Private>())
{
    // Private reaches the signals and filePath() through q, so it is set before anything else is
    // called.
    d->q = this;
    d->tableName = std::move(tableName);
}

ListTable::~ListTable() = default;

Field &ListTable::addField(const Field &field)
{
    // Columns are worked out by buildSpecs() on opening, so a field has to be added before that to
    // be found in the file.
    d->fields.push_back(field);
    return d->fields.back();
}

int ListTable::fieldCount() const
{
    return int(d->fields.size());
}

Field &ListTable::field(int index)
{
    // An index out of range throws std::out_of_range.
    return d->fields.at(size_t(index));
}

const Field &ListTable::field(int index) const
{
    return d->fields.at(size_t(index));
}

Field *ListTable::findField(const QString &name)
{
    const int i = d->indexOf(name);
    return i < 0 ? nullptr : &d->fields[size_t(i)];
}

int ListTable::fieldIndex(const QString &name) const
{
    return d->indexOf(name);
}

void ListTable::setCalcFieldsHandler(CalcFieldsHandler handler)
{
    d->calcHandler = std::move(handler);
}

void ListTable::setDirectory(const QString &directory)
{
    // Setting the same directory again is allowed while the table is open.
    if (isOpen() && directory != d->directory)
        throwMessage(QStringLiteral("Das Verzeichnis der Tabelle \"%1\" kann nur bei "
                                    "geschlossener Tabelle geändert werden.")
                         .arg(d->tableName));
    d->directory = directory;
}

QString ListTable::directory() const
{
    return d->directory;
}

QString ListTable::tableName() const
{
    return d->tableName;
}

QString ListTable::filePath() const
{
    // An empty directory means the current one here. The methods that may create a file refuse it
    // beforehand with requireDirectory().
    return QDir(d->directory.isEmpty() ? QStringLiteral(".") : d->directory)
        .filePath(d->tableName + QStringLiteral(".DBF"));
}

QString ListTable::backupPath() const
{
    return QDir(d->directory.isEmpty() ? QStringLiteral(".") : d->directory)
        .filePath(d->tableName + QStringLiteral(".BAK"));
}

void ListTable::openOrCreate()
{
    if (isOpen())
        return;
    requireDirectory(d->directory, d->tableName);
    d->buildSpecs();
    // lstat() looks at the link itself: a symbolic link whose target is gone counts as present,
    // and no table is created through it.
    struct stat st
    {};
    // Only a file that is really absent is created; anything else at the name is opened and,
    // if it is no table of ours, refused untouched.
    if (::lstat(QFile::encodeName(filePath()).constData(), &st) != 0 && errno == ENOENT)
        DbfFile::create(filePath(), d->specs, CodePage::kOemDriver);
    d->openFile();
}

void ListTable::openForReading(const QString &reason)
{
    if (isOpen())
        return;
    // No file is created on this path; a missing one is a fault from openFile().
    d->buildSpecs();
    d->openFile(true);
    // Set after openFile(), which clears it.
    d->readingReason = reason;
}

void ListTable::recreate()
{
    requireDirectory(d->directory, d->tableName);
    // Asked before close(), so a refusal leaves the table open and a pending edit in place.
    if (isOpen())
        d->requireWritable();
    // close() does not post: an edit not yet stored is dropped. If create() throws afterwards, the
    // table stays closed.
    close();
    d->buildSpecs();
    DbfFile::create(filePath(), d->specs, CodePage::kOemDriver, backupPath());
    d->openFile();
}

void ListTable::replaceRows(const QList<QStringList> &rows, const RefusedRow &refused)
{
    requireDirectory(d->directory, d->tableName);
    if (isOpen())
        d->requireWritable();
    // A pending edit is dropped, and from here until openFile() the file's own offsets and record
    // length are not available.
    close();
    d->buildSpecs();
    // The rows are converted into the character set the new file records.
    d->codePage = CodePage::forLanguageDriver(CodePage::kOemDriver);
    std::vector<int> layout;
    // Starts at 1 for the deletion flag. Two fields of width 20 get the offsets 1 and 21 and a
    // record length of 41.
    int recordLength = 1;
    for (const DbfFile::FieldSpec &spec : d->specs) {
        layout.push_back(recordLength);
        recordLength += spec.width;
    }
    d->newLayout = &layout;
    // Clears the pointer on each way out, exceptions included. Otherwise putField() would later
    // follow it to a vector that is gone.
    struct LayoutReset
    {
        const std::vector<int> *&layout;
        ~LayoutReset() { layout = nullptr; }
    } layoutReset{d->newLayout};
    const int n = fieldCount();
    QByteArray records;
    std::vector<QString> calc(d->fields.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        QByteArray record(recordLength, ' ');
        record[0] = DbfFile::kActive;
        try {
            // A short row leaves its remaining fields blank; values beyond the last field are
            // ignored.
            const int count = std::min<int>(int(rows[r].size()), n);
            for (int i = 0; i < count; ++i)
                d->assign(record, calc, i, rows[r][i]);
        } catch (const std::runtime_error &error) {
            // The refused row is left out as a whole and the others go on. r is its index in rows,
            // not in the new file.
            if (refused)
                refused(int(r), QString::fromUtf8(error.what()));
            continue;
        }
        records.append(record);
    }
    // Written only now that all rows are converted, in one step, with the former file kept as the
    // backup.
    DbfFile::create(filePath(), d->specs, CodePage::kOemDriver, backupPath(), records);
    d->openFile();
}

void ListTable::close()
{
    if (!isOpen())
        return;
    // Ends an edit without storing it; callers that want it stored call checkBrowseMode() first.
    d->file.close();
    d->readingReason.clear();
    d->state = State::Inactive;
    d->pendingRow = -1;
    d->modified = false;
    d->buffer.clear();
    d->bufferCalc.clear();
    d->deleted.clear();
    d->cachedRecord = -1;
    d->current = -1;
    d->atEnd = true;
    emit rowsReset();
    emit stateChanged(d->state);
    emit currentRowChanged(-1);
}

bool ListTable::isOpen() const
{
    return d->isOpen();
}

ListTable::State ListTable::state() const
{
    return d->state;
}

int ListTable::rowCount() const
{
    return d->rowCount();
}

int ListTable::currentRow() const
{
    return d->current;
}

bool ListTable::hasRow(int row) const
{
    return d->hasRow(row);
}

int ListTable::estimatedRowCount() const
{
    if (!isOpen())
        return 0;
    return d->deleted.estimatedRowCount() + (d->pendingRow >= 0 ? 1 : 0);
}

bool ListTable::isRowCountKnown() const
{
    return !isOpen() || d->deleted.isComplete();
}

bool ListTable::scanAhead()
{
    // False for a closed table as well, so a caller repeating this until it returns false comes to
    // an end.
    return isOpen() && d->deleted.scanMore();
}

void ListTable::setCurrentRow(int row)
{
    // Staying on the row keeps a pending edit; only leaving it stores or drops the edit.
    if (!isOpen() || row == d->current)
        return;
    d->moveTo(row);
}

void ListTable::moveTo(int row)
{
    // Unlike setCurrentRow(), this stores or drops a pending edit even when the row is already the
    // current one.
    if (!isOpen())
        return;
    d->moveTo(row);
}

void ListTable::first()
{
    if (!isOpen())
        return;
    d->moveTo(0);
}

void ListTable::next()
{
    if (!isOpen())
        return;
    // Storing a new row makes it current at the end of the table, so the step below starts from
    // there.
    d->checkBrowseMode();
    if (d->hasRow(d->current + 1)) {
        ++d->current;
        d->atEnd = false;
        emit currentRowChanged(d->current);
    } else {
        // The current row stays on the last one; only this mark tells eof() that a step went past
        // it, which ends a loop over next().
        d->atEnd = true;
    }
}

void ListTable::prior()
{
    if (!isOpen())
        return;
    d->checkBrowseMode();
    // A step back takes away the end mark, even from the first row, unless the table is empty.
    d->atEnd = !d->hasRow(0);
    if (d->current > 0) {
        --d->current;
        emit currentRowChanged(d->current);
    }
}

void ListTable::last()
{
    if (!isOpen())
        return;
    // No row has this number, so clampRow() lands on the last one after a full scan.
    d->moveTo(INT_MAX);
}

bool ListTable::eof() const
{
    return !isOpen() || d->atEnd || !d->hasRow(0);
}

QString ListTable::value(int row, int fieldIndex) const
{
    // Rows past the end read as empty; nothing here counts the rows, which would scan the file.
    if (!isOpen() || fieldIndex < 0 || fieldIndex >= fieldCount() || row < 0)
        return {};
    const QByteArray *record = nullptr;
    std::vector<QString> calc;
    if (d->isBufferRow(row)) {
        record = &d->buffer;
        // Copied, so the handler's results do not get into the buffer.
        calc = d->bufferCalc;
    } else {
        record = d->storedRecord(d->storedRowOf(row));
        if (!record)
            return {};
    }
    if (d->fields[size_t(fieldIndex)].isCalculated())
        return d->calculated(*record, std::move(calc), fieldIndex);
    return d->fieldText(*record, fieldIndex);
}

QString ListTable::value(const QString &fieldName) const
{
    const int index = d->indexOf(fieldName);
    if (index < 0)
        throwMessage(QStringLiteral("Feld '%1' nicht gefunden").arg(fieldName));
    // Without a current row this asks for row -1 and gives an empty text.
    return value(d->current, index);
}

bool ListTable::isModified() const
{
    return (d->state == State::Edit || d->state == State::Insert) && d->modified;
}

void ListTable::checkBrowseMode()
{
    d->checkBrowseMode();
}

void ListTable::edit()
{
    d->requireOpen();
    d->requireWritable();
    if (d->state != State::Browse)
        return;
    // An empty table has nothing to edit, so a new row is started instead.
    if (d->current < 0) {
        append();
        return;
    }
    const int s = d->storedRowOf(d->current);
    const QByteArray *record = d->storedRecord(s);
    if (!record)
        throwMessage(QStringLiteral("Der Datensatz kann nicht gelesen werden: die Tabelle \"%1\" "
                                    "ist kürzer geworden.")
                         .arg(QDir::toNativeSeparators(filePath())));
    // Kept as a record number, so that post() writes back to this record even if rows are appended
    // meanwhile.
    d->editRecord = d->deleted.recordOf(s);
    // A copy is needed: cache is overwritten as soon as another row is read.
    d->buffer = *record;
    d->bufferCalc.assign(d->fields.size(), QString());
    d->modified = false;
    d->state = State::Edit;
    emit stateChanged(d->state);
}

void ListTable::insert()
{
    d->requireOpen();
    d->requireWritable();
    // The old current row is passed before anything is stored, so after a stored edit the new row
    // still goes in front of the row the user was on.
    int row = std::max(d->leaveRow(d->current), 0);
    if (!d->hasRow(row))
        row = d->rowCount(); // an empty table, or a dropped new row that was the last
    d->startNew(row);
}

void ListTable::append()
{
    d->requireOpen();
    d->requireWritable();
    d->checkBrowseMode();
    // The count of stored rows is the display row just behind the last, since no row is pending
    // after checkBrowseMode().
    d->startNew(d->deleted.rowCount());
}

void ListTable::setValue(int fieldIndex, const QString &value)
{
    d->requireOpen();
    if (fieldIndex < 0 || fieldIndex >= fieldCount())
        throwMessage(QStringLiteral("Feld Nummer %1 nicht gefunden").arg(fieldIndex));
    const Field &f = d->fields[size_t(fieldIndex)];
    // Calculated fields are filled by the table alone; typing into one is refused.
    if (f.isCalculated())
        d->refuse(fieldIndex,
                  QStringLiteral("Feld '%1' kann nicht verändert werden").arg(f.displayName()));
    // Typing into a shown row starts the edit by itself; on an empty table this leads to a new
    // row.
    if (d->state == State::Browse)
        edit();
    // Assigned in a copy, so the buffer changes only when assign() has accepted the value.
    QByteArray record = d->buffer;
    d->assign(record, d->bufferCalc, fieldIndex, value);
    d->buffer = record;
    // From now on leaving the row stores it; without this mark checkBrowseMode() would drop it.
    d->modified = true;
    emit rowChanged(d->current);
}

void ListTable::post()
{
    if (d->state != State::Edit && d->state != State::Insert)
        return;
    for (int i = 0; i < fieldCount(); ++i) {
        const Field &f = d->fields[size_t(i)];
        // A value of blanks alone counts as empty, because fieldText() trims them. Read-only
        // fields are exempt, as assign() would refuse to fill them.
        if (!f.isCalculated() && f.required && !f.readOnly && d->fieldText(d->buffer, i).isEmpty())
            d->refuse(i, QStringLiteral("Feld '%1' muß einen Wert haben").arg(f.displayName()));
    }
    if (d->state == State::Edit) {
        // Written before the state changes: if this throws, the row stays in Edit with the user's
        // text in the buffer.
        d->file.writeRecord(d->editRecord, d->buffer);
        d->cachedRecord = -1;
        d->state = State::Browse;
        d->modified = false;
        emit rowChanged(d->current);
        emit stateChanged(d->state);
        return;
    }
    d->buffer[0] = DbfFile::kActive;
    d->appendRecord(d->buffer);
    const int from = d->pendingRow;
    // Cleared before counting, or rowCount() callers would see the row twice, as pending and as
    // stored.
    d->pendingRow = -1;
    d->state = State::Browse;
    d->modified = false;
    // The record went to the end of the file. With five rows stored and the new one shown at 2, to
    // is 5: row 2 is removed and row 5 inserted. After append() both are 5 and the row merely
    // changes.
    const int to = d->deleted.rowCount() - 1;
    if (from != to) {
        emit rowRemoved(from);
        emit rowInserted(to);
    } else {
        emit rowChanged(to);
    }
    d->current = to;
    d->atEnd = false;
    emit currentRowChanged(to);
    emit stateChanged(d->state);
}

void ListTable::cancel()
{
    if (d->state == State::Edit) {
        // Nothing has been written yet; outside State::Edit the row is simply read from the file
        // again.
        d->state = State::Browse;
        d->modified = false;
        emit rowChanged(d->current);
        emit stateChanged(d->state);
    } else if (d->state == State::Insert) {
        const int row = d->pendingRow;
        // Must be reset before clampRow(), which would otherwise still find the dropped row. After
        // an append() to five rows, 5 becomes 4.
        d->pendingRow = -1;
        d->state = State::Browse;
        d->modified = false;
        // The row that was current before the insert is back at the new row's place (the one
        // before it when the new row was the last).
        d->current = d->clampRow(row);
        d->atEnd = d->current < 0;
        emit rowRemoved(row);
        emit currentRowChanged(d->current);
        emit stateChanged(d->state);
    }
}

void ListTable::deleteCurrent()
{
    d->requireOpen();
    d->requireWritable();
    // A new row is not in the file, so dropping it is the whole deletion.
    if (d->state == State::Insert) {
        cancel();
        return;
    }
    // Ends an edit without storing it, as the record is about to be deleted. No row is pending
    // afterwards, so display and stored rows agree.
    cancel();
    if (d->current < 0)
        return;
    const int row = d->current;
    if (!d->deleted.hasRow(row))
        return;
    const uint32_t record = d->deleted.recordOf(row);
    // Marked in the file first, so a failed write leaves the index matching it.
    d->file.setDeleted(record, true);
    d->deleted.recordDeleted(record);
    d->cachedRecord = -1;
    // The row behind moves up to this place and becomes current; after the last row was deleted it
    // is the one before.
    d->current = d->clampRow(row);
    d->atEnd = d->current < 0;
    emit rowRemoved(row);
    emit currentRowChanged(d->current);
}

void ListTable::refresh()
{
    if (!isOpen())
        return;
    // Throws when the changed row is refused; the table then stays open with its edit.
    d->checkBrowseMode();
    const int row = d->current;
    try {
        d->openFile();
    } catch (...) {
        close();
        throw;
    }
    // openFile() went to the first row. The former place is taken up again by number, or the last
    // row if there are fewer now.
    const int target = d->clampRow(row);
    if (target != d->current) {
        d->current = target;
        emit currentRowChanged(target);
    }
}

void ListTable::appendValues(const QStringList &values)
{
    d->requireOpen();
    d->requireWritable();
    // A record of its own, apart from the buffer, so an edit in progress is not disturbed. A
    // refused value throws before anything reaches the file.
    QByteArray record = d->blankRecord();
    std::vector<QString> calc(d->fields.size());
    const int n = std::min<int>(int(values.size()), fieldCount());
    for (int i = 0; i < n; ++i)
        d->assign(record, calc, i, values[i]);
    d->appendRecord(record);
    // With five rows stored and a new one pending at 5, the appended record is stored row 5 and
    // shown at 6, behind the pending row.
    const int row = d->displayRowOf(d->deleted.rowCount() - 1);
    emit rowInserted(row);
    // A row the user is editing stays the current row: a download must not store or drop it.
    if (d->state == State::Browse) {
        d->current = row;
        d->atEnd = false;
        emit currentRowChanged(row);
    }
}

QString ListTable::tableToScreenText(const QByteArray &tableText) const
{
    // Before the first opening this converts with the OEM character set, afterwards with the one
    // the file names.
    return d->codePage.toScreen(tableText);
}

QByteArray ListTable::screenToTableText(const QString &screenText, qsizetype limit) const
{
    return d->codePage.toTable(screenText, limit);
}

ListTable::Codec ListTable::codec() const
{
    // Both functions hold this table's pointer and must not be called after it is destroyed.
    return {[this](const QByteArray &tableText) { return tableToScreenText(tableText); },
            [this](const QString &screenText, qsizetype limit) {
                return screenToTableText(screenText, limit);
            }};
}

int ListTable::languageDriver() const
{
    return d->codePage.languageDriver();
}

void ListTable::appendRows(const QList<QStringList> &rows)
{
    d->requireOpen();
    d->requireWritable();
    if (rows.isEmpty())
        return;
    const int n = fieldCount();
    QByteArray records;
    records.reserve(qsizetype(rows.size()) * d->file.recordLength());
    std::vector<QString> calc(d->fields.size());
    for (const QStringList &values : rows) {
        QByteArray record = d->blankRecord();
        const int count = std::min<int>(int(values.size()), n);
        // One refused value throws out of the whole call before the file is touched; replaceRows()
        // leaves out just the row.
        for (int i = 0; i < count; ++i)
            d->assign(record, calc, i, values[i]);
        records.append(record);
    }
    // Counted before the append: with five rows before and three added, the signals below report
    // rows 5, 6 and 7.
    const int first = d->deleted.rowCount();
    d->file.appendRecords(records);
    d->cachedRecord = -1;
    d->deleted.clear(); // rescanned on demand; the flags scan is cheap next to the append
    const int stored = d->deleted.rowCount();
    for (int s = first; s < stored; ++s)
        emit rowInserted(d->displayRowOf(s));
    if (d->state == State::Browse) {
        d->current = d->displayRowOf(stored - 1);
        d->atEnd = false;
        emit currentRowChanged(d->current);
    }
}
