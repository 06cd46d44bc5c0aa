#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <vector>

// A dBase III table file of character fields, opened strictly: header, field descriptors, record
// length and file size are checked before any record is trusted. Records are read on demand with
// pread, never loaded as a whole. Every fault is thrown as std::runtime_error with a German
// message naming the file.
class DbfFile
{
public:
    struct FieldSpec
    {
        QByteArray name; // matched without regard to case
        int width = 0;
    };

    static constexpr uint8_t kVersion = 0x03; // dBase III without memo
    static constexpr int kHeaderSize = 32;
    static constexpr int kDescriptorSize = 32;
    static constexpr char kActive = ' ';
    static constexpr char kDeleted = '*';
    static constexpr char kEndOfFile = 0x1A;
    static constexpr char kHeaderEnd = 0x0D;

    DbfFile() = default;
    ~DbfFile();
    DbfFile(const DbfFile &) = delete;
    DbfFile &operator=(const DbfFile &) = delete;

    // Writes an empty table to a temporary file beside path and renames it over path. With a
    // backupPath, an existing file at path is first kept there (replacing an older backup). A new
    // file's mode is what the umask leaves of 0666; a replaced file keeps its mode. A symbolic
    // link at path is followed: its target is kept and replaced, the link stays.
    // With records (whole records, deletion flag first, concatenated), the new file holds them.
    static void create(const QString &path, const std::vector<FieldSpec> &fields,
                       uint8_t languageDriver, const QString &backupPath = {},
                       const QByteArray &records = {});
    // The bytes create() writes; path only names the table in a refusal.
    static QByteArray image(const QString &path, const std::vector<FieldSpec> &fields,
                            uint8_t languageDriver, const QByteArray &records = {});

    // Opens read-write and checks that the file holds exactly the given fields, in any order.
    // Nothing is written. The bytes of a refused file stay untouched. A file that may be read but
    // not written (read-only folder, file system or file) is opened for reading only.
    // With forReading, the file is opened for reading only even where it could be written.
    void open(const QString &path, const std::vector<FieldSpec> &fields, bool forReading = false);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    bool isReadOnly() const { return m_writeFault != 0; }
    // Why the open file cannot be written, in German; empty when it can.
    QString writeFault() const;

    const QString &path() const { return m_path; }
    uint8_t languageDriver() const { return m_languageDriver; }
    uint32_t recordCount() const { return m_recordCount; }
    int recordLength() const { return m_recordLength; }
    // Offset of the i-th field given to open() inside a record (after the deletion flag).
    int fieldOffset(int i) const { return m_offsets.at(i); }

    // The whole record, deletion flag first; false if the file no longer holds it.
    bool readRecord(uint32_t index, QByteArray &record) const;
    // Deletion flags of count records from first, one byte each, into flags.
    bool readFlags(uint32_t first, uint32_t count, QByteArray &flags) const;

    void writeRecord(uint32_t index, const QByteArray &record);
    // Writes the record and the end-of-file mark after the last record, then the new count into
    // the header: a process killed in between leaves the file as it was before the append.
    void appendRecord(const QByteArray &record);
    // Appends whole records (concatenated) in one step: a complete new file with them is renamed
    // over the old one, so every reader sees either all of them or none. The file keeps its mode;
    // a symbolic link at the path stays and its target is replaced.
    void appendRecords(const QByteArray &records);
    void setDeleted(uint32_t index, bool deleted);

    // A fault from a file at path, as the German message thrown.
    static QString openFailure(const QString &path, const QString &fault);

private:
    void writeAt(int64_t offset, const char *data, size_t size, const char *what);

    int m_fd = -1;
    QString m_path;
    int m_writeFault = 0; // errno of the refused read-write open
    uint8_t m_languageDriver = 0;
    uint32_t m_recordCount = 0;
    int m_headerLength = 0;
    int m_recordLength = 0;
    std::vector<int> m_offsets;
    QByteArray m_appendBuffer;
};
