#pragma once

#include "Field.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class DbfFile;
class CodePage;

// A dBase list table ("namen" or "Konfig") with its persistent field objects, in the manner of a
// data-aware dataset: states, a current row, a row buffer while editing, post, cancel, append,
// insert, delete, and calculated fields. All values crossing this interface are screen text.
//
// Errors are reported by throwing std::runtime_error carrying a German UTF-8 message; a refused
// value or row leaves the table as it was.
class ListTable : public QObject
{
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };

    // Fills the calculated fields of the row being read: read stored values with row.value(),
    // write calculated ones with row.setValue().
    class CalcRow
    {
    public:
        virtual ~CalcRow() = default;
        virtual QString value(const QString &fieldName) const = 0;
        virtual void setValue(const QString &fieldName, const QString &value) = 0;
    };
    using CalcFieldsHandler = std::function<void(CalcRow &row)>;

    explicit ListTable(QString tableName, QObject *parent = nullptr);
    ~ListTable() override;

    // Field objects, in field order; set up before the table is first opened.
    Field &addField(const Field &field);
    int fieldCount() const;
    Field &field(int index);
    const Field &field(int index) const;
    Field *findField(const QString &name);     // without regard to case; nullptr when absent
    int fieldIndex(const QString &name) const; // -1 when absent
    void setCalcFieldsHandler(CalcFieldsHandler handler);

    // The directory may change only while the table is closed. The file is <dir>/<name>.DBF.
    void setDirectory(const QString &directory);
    QString directory() const;
    QString tableName() const;
    QString filePath() const;
    QString backupPath() const; // <dir>/<name>.BAK, the table before the last recreate()

    // A missing file is created empty; a damaged one is refused, untouched. A file that cannot be
    // written (read-only folder) is opened for reading: its rows are shown, and every change,
    // recreate() included, is refused with a message naming the folder.
    void openOrCreate();
    // Opens an existing file for reading only, whoever may write it: its rows are shown, and
    // every change is refused with a message naming the folder and the reason given here.
    void openForReading(const QString &reason);
    void recreate(); // keeps the old file as <name>.BAK, then an empty table, open
    // A row that a field rule refused: its index in the rows given, and the rule's message.
    using RefusedRow = std::function<void(int index, const QString &message)>;
    // As recreate(), but the new file holds these rows, each through the field rules as
    // appendValues() stores it, and takes the table's name only once it is complete: a reader
    // sees the old rows or all the new ones. A refused row is left out and handed to `refused`.
    void replaceRows(const QList<QStringList> &rows, const RefusedRow &refused = {});
    void close(); // a pending edit is dropped
    bool isOpen() const;
    State state() const;

    // Rows are the records not marked deleted, in file order, counted from 0. Deleted records
    // are found by scanning the file's deletion flags, only as far as rows are asked for: counting
    // all rows scans the whole file, asking for one scans up to it.
    int rowCount() const;
    bool hasRow(int row) const;
    // The rows the file's header counts, less the deleted records found so far: at least
    // rowCount(), and equal to it once isRowCountKnown(). Costs nothing to ask.
    int estimatedRowCount() const;
    bool isRowCountKnown() const;
    // Scans one more block of deletion flags; false once the row count is known.
    bool scanAhead();

    int currentRow() const;      // -1 when the table is empty or closed
    void setCurrentRow(int row); // staying on the current row keeps its pending edit
    // Leaves the current row (see checkBrowseMode) and goes to display row `row` as counted
    // before leaving it, clamped to the rows there are.
    void moveTo(int row);
    void first();
    void next();
    void prior();
    void last();
    bool eof() const; // true after next() on the last row, or when empty

    // Values of a row as screen text, calculated fields included. While the current row is being
    // edited or inserted, value() of that row gives the row buffer.
    QString value(int row, int fieldIndex) const;
    QString value(const QString &fieldName) const; // current row

    // Editing through the row buffer. While a row is inserted or appended and not yet posted it
    // is counted by rowCount() at its place and is the current row; cancel() removes it again.
    // A posted new row is stored at the end of the file (dBase keeps no order but file order) and
    // stays the current row there.
    bool isModified() const; // a value of the row being edited or inserted was written
    void edit();             // Browse -> Edit on the current row
    void insert();           // new empty row before the current one
    void append();           // new empty row at the end
    void setValue(int fieldIndex, const QString &value); // cut, read-only check, validation
    void post();                                         // required check, then store
    void cancel();                                       // drop the row buffer
    // Before the current row is left: a changed row is stored, an untouched one dropped.
    void checkBrowseMode();
    void deleteCurrent(); // mark the current record deleted
    void refresh();       // re-read the file

    // Stores one row at the end from values in field order (calculated fields included), through
    // the field rules but without the required check; it becomes the current row.
    void appendValues(const QStringList &values);
    // Stores several rows at the end as appendValues() does each, as one step: every row goes
    // through the field rules first, and if one is refused or the write fails none is stored.
    void appendRows(const QList<QStringList> &rows);

    // Conversions through the table's code page (language driver byte of its file).
    QString tableToScreenText(const QByteArray &tableText) const;
    QByteArray screenToTableText(const QString &screenText, qsizetype limit) const;
    // Both conversions as one handle for the link's parser and record lines. It follows the
    // table, so it converts with the code page of whatever file the table has open at the time.
    struct Codec
    {
        std::function<QString(const QByteArray &tableText)> toScreen;
        std::function<QByteArray(const QString &screenText, qsizetype limit)> toTable;
    };
    Codec codec() const;
    // The language-driver byte of the open file (of the last one opened while closed).
    int languageDriver() const;

signals:
    void stateChanged(ListTable::State state);
    void currentRowChanged(int row);
    void rowsReset();          // opened, closed, re-created, refreshed
    void rowInserted(int row); // appended or inserted row now stored or buffered
    void rowRemoved(int row);
    void rowChanged(int row); // values of a row changed (buffer or stored)
    // A field rule refused a value: the grid moves the focus to this field's column.
    void fieldFocusRequested(int fieldIndex);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
