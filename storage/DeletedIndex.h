#pragma once

#include <cstdint>
#include <vector>

class DbfFile;

// Which records of an open table file are marked deleted. The deletion flags are scanned only as
// far as rows are asked for, in blocks that grow from small, so that opening a table and showing
// its first rows cost the same for ten rows as for a hundred thousand. Rows are the records not
// marked deleted, in file order, counted from 0.
class DeletedIndex
{
public:
    explicit DeletedIndex(const DbfFile &file);

    // Forgets what was scanned: the file was opened, closed or re-read.
    void clear();

    bool hasRow(int row); // scans no further than needed
    int rowCount();       // scans the whole file
    // The record holding the row; the row must exist (hasRow).
    uint32_t recordOf(int row) const;

    // Rows as the header counts them, less the deleted records found so far: never below the
    // true count, and equal to it once the scan is complete.
    int estimatedRowCount() const;
    bool isComplete() const;
    // Scans one more block; false once the whole file is scanned.
    bool scanMore();

    // After an active record was appended to the file.
    void recordAppended();
    // After a record was marked deleted.
    void recordDeleted(uint32_t record);

private:
    void scanBlock();
    uint32_t activeScanned() const { return m_scanned - uint32_t(m_deleted.size()); }

    const DbfFile &m_file;
    uint32_t m_scanned = 0;
    std::vector<uint32_t> m_deleted; // sorted record numbers
};
