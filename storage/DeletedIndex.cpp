#include "DeletedIndex.h"

#include "DbfFile.h"

#include <QByteArray>
#include <algorithm>

namespace {

constexpr uint32_t kFirstScanBlock = 32;
constexpr uint32_t kScanBlock = 16384;

} // namespace

DeletedIndex::DeletedIndex(const DbfFile &file) : m_file(file) {}

void DeletedIndex::clear()
{
    m_scanned = 0;
    m_deleted.clear();
}

void DeletedIndex::scanBlock()
{
    const uint32_t count = m_file.recordCount();
    if (m_scanned >= count)
        return;
    // Each block as large as everything scanned before it: the first rows need one small read.
    const uint32_t block = std::clamp<uint32_t>(m_scanned, kFirstScanBlock, kScanBlock);
    const uint32_t n = std::min(block, count - m_scanned);
    QByteArray flags;
    if (!m_file.readFlags(m_scanned, n, flags)) {
        // The file shrank behind our back: rows past this point cannot be read.
        m_scanned = count;
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        if (flags[i] == DbfFile::kDeleted)
            m_deleted.push_back(m_scanned + i);
    }
    m_scanned += n;
}

bool DeletedIndex::hasRow(int row)
{
    if (row < 0)
        return false;
    while (activeScanned() <= uint32_t(row) && m_scanned < m_file.recordCount())
        scanBlock();
    return activeScanned() > uint32_t(row);
}

int DeletedIndex::rowCount()
{
    while (m_scanned < m_file.recordCount())
        scanBlock();
    return int(activeScanned());
}

uint32_t DeletedIndex::recordOf(int row) const
{
    // The least record r with r = row + (deleted records up to r).
    uint32_t record = uint32_t(row);
    for (;;) {
        const auto before = uint32_t(std::upper_bound(m_deleted.begin(), m_deleted.end(), record) -
                                     m_deleted.begin());
        if (uint32_t(row) + before == record)
            return record;
        record = uint32_t(row) + before;
    }
}

int DeletedIndex::estimatedRowCount() const
{
    return int(m_file.recordCount() - uint32_t(m_deleted.size()));
}

bool DeletedIndex::isComplete() const
{
    return m_scanned >= m_file.recordCount();
}

bool DeletedIndex::scanMore()
{
    scanBlock();
    return !isComplete();
}

void DeletedIndex::recordAppended()
{
    // The new record is active: a complete scan stays complete without reading it back.
    if (m_scanned + 1 == m_file.recordCount())
        ++m_scanned;
}

void DeletedIndex::recordDeleted(uint32_t record)
{
    // A record not scanned yet is found by the scan, with its new flag.
    if (record >= m_scanned)
        return;
    const auto at = std::lower_bound(m_deleted.begin(), m_deleted.end(), record);
    if (at == m_deleted.end() || *at != record)
        m_deleted.insert(at, record);
}
