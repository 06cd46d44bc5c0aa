/*
 * Takes the version block out of an ELF file and looks up text values in it. fromProgramFile()
 * maps the file and lets sectionFromElf() copy the named section out; the copy becomes m_block and
 * outlives the mapping. text() then walks the block as a tree, readNode() decoding one node at a
 * time and holding it within the bounds of its parent. Whatever does not fit its bounds ends in an
 * empty record or no value, not in an exception.
 */
#include "settings/VersionRecord.h"

#include <QFile>
#include <QList>
#include <QtEndian>
#include <cstring>
#include <utility>

namespace {

// ELF64 header and section header fields (little endian).
constexpr qsizetype kElfHeaderSize = 64;
constexpr qsizetype kElfClassOffset = 4;
constexpr qsizetype kElfDataOffset = 5;
constexpr char kElfClass64 = 2;
constexpr char kElfLittleEndian = 1;
constexpr qsizetype kSectionTableOffset = 0x28;
constexpr qsizetype kSectionEntrySizeOffset = 0x3A;
constexpr qsizetype kSectionCountOffset = 0x3C;
constexpr qsizetype kSectionNamesIndexOffset = 0x3E;
constexpr qsizetype kSectionEntrySize = 64;
constexpr qsizetype kSectionNameOffset = 0x00;
constexpr qsizetype kSectionTypeOffset = 0x04;
constexpr qsizetype kSectionFileOffset = 0x18;
constexpr qsizetype kSectionSizeOffset = 0x20;
constexpr quint32 kSectionNoBits = 8;
// A version block states its length in 16 bits.
constexpr quint64 kMaxBlockSize = 0xFFFF;

// A version block node: length, value length, type, key in UTF-16, value, children, each part
// aligned to 4 bytes from the start of the block.
constexpr qsizetype kNodeHeaderSize = 6;
constexpr quint16 kTypeText = 1;

// Subtracts the offset from the size instead of adding to the offset, since a huge offset from the
// file could wrap around and pass the check.
template<typename T>
std::optional<T> readLE(QByteArrayView data, quint64 offset)
{
    if (offset > quint64(data.size()) || quint64(data.size()) - offset < sizeof(T))
        return std::nullopt;
    return qFromLittleEndian<T>(data.data() + offset);
}

// Rounds up to a multiple of 4: 37 gives 40, and 40 stays 40.
qsizetype align4(qsizetype offset)
{
    return (offset + 3) & ~qsizetype(3);
}

// All positions count from the start of the block, not of the node, so they can be handed back to
// readNode() and align4() as they are.
struct Node
{
    QString key;
    qsizetype valueStart = 0;
    qsizetype valueEnd = 0; // within the node
    quint16 type = 0;
    qsizetype childrenStart = 0;
    qsizetype end = 0;
};

// Reads UTF-16 code units from [start, end) up to a terminating zero.
QString utf16Text(QByteArrayView block, qsizetype start, qsizetype end, qsizetype *after)
{
    QString result;
    qsizetype pos = start;
    while (pos + 2 <= end) {
        const char16_t unit = qFromLittleEndian<quint16>(block.data() + pos);
        pos += 2;
        if (unit == 0) {
            *after = pos;
            return result;
        }
        result.append(QChar(unit));
    }
    *after = -1;
    return result;
}

// Decodes the node at offset; limit is the end of its parent and must not lie beyond the block.
// The positions in the result are cut to the node's own end, so a value length that is too large
// shortens the value instead of reaching into the next node.
std::optional<Node> readNode(QByteArrayView block, qsizetype offset, qsizetype limit)
{
    if (offset < 0 || limit - offset < kNodeHeaderSize)
        return std::nullopt;
    const quint16 length = qFromLittleEndian<quint16>(block.data() + offset);
    const quint16 valueLength = qFromLittleEndian<quint16>(block.data() + offset + 2);
    Node node;
    node.type = qFromLittleEndian<quint16>(block.data() + offset + 4);
    // The minimum length also puts the end of a node past its start, which keeps the loop over the
    // children in text() moving forward.
    if (length < kNodeHeaderSize || length > limit - offset)
        return std::nullopt;
    node.end = offset + length;
    qsizetype afterKey = -1;
    node.key = utf16Text(block, offset + kNodeHeaderSize, node.end, &afterKey);
    if (afterKey < 0)
        return std::nullopt;
    node.valueStart = std::min(align4(afterKey), node.end);
    // Text values count their length in characters, binary ones in bytes.
    const qsizetype valueBytes = node.type == kTypeText ? qsizetype(valueLength) * 2 : valueLength;
    node.valueEnd = std::min(node.valueStart + valueBytes, node.end);
    node.childrenStart = std::min(align4(node.valueEnd), node.end);
    return node;
}

} // namespace

VersionRecord::VersionRecord(QByteArray block) : m_block(std::move(block)) {}

VersionRecord VersionRecord::fromProgramFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Maps the file instead of reading it: only the header, the section table and the record
    // are touched.
    const qint64 size = file.size();
    if (size <= 0)
        return {};
    uchar *mapped = file.map(0, size);
    if (!mapped)
        return {};
    const auto section =
        sectionFromElf(QByteArrayView(reinterpret_cast<const char *>(mapped), qsizetype(size)));
    // The section has been copied by now; a view into the mapping would dangle from here on.
    file.unmap(mapped);
    return section ? VersionRecord(*section) : VersionRecord();
}

std::optional<QByteArray> VersionRecord::sectionFromElf(QByteArrayView image)
{
    if (image.size() < kElfHeaderSize ||
        std::memcmp(image.data(),
                    "\x7f"
                    "ELF",
                    4) != 0 ||
        image[kElfClassOffset] != kElfClass64 || image[kElfDataOffset] != kElfLittleEndian) {
        return std::nullopt;
    }
    // The last of these fields ends at 0x3E + 2 = 64, the size checked above, so each read yields
    // a value.
    const quint64 tableOffset = *readLE<quint64>(image, kSectionTableOffset);
    const quint16 entrySize = *readLE<quint16>(image, kSectionEntrySizeOffset);
    const quint16 count = *readLE<quint16>(image, kSectionCountOffset);
    const quint16 namesIndex = *readLE<quint16>(image, kSectionNamesIndexOffset);
    if (entrySize < kSectionEntrySize || namesIndex >= count || tableOffset == 0)
        return std::nullopt;
    // Counts the entries that fit behind the table's offset: with 1920 bytes left and entries of
    // 64 bytes that is 30, so a count of 31 is refused. The reads in section() rely on this.
    if (tableOffset > quint64(image.size()) ||
        (quint64(image.size()) - tableOffset) / entrySize < count) {
        return std::nullopt;
    }

    struct Section
    {
        quint32 name = 0;
        quint32 type = 0;
        quint64 offset = 0;
        quint64 size = 0;
    };
    const auto section = [&](quint16 index) {
        // Steps by the entry size the file states, which may be larger than the 64 bytes whose
        // fields are read here.
        const quint64 at = tableOffset + quint64(index) * entrySize;
        return Section{*readLE<quint32>(image, at + kSectionNameOffset),
                       *readLE<quint32>(image, at + kSectionTypeOffset),
                       *readLE<quint64>(image, at + kSectionFileOffset),
                       *readLE<quint64>(image, at + kSectionSizeOffset)};
    };
    // A section without bits takes no room in the file, so its offset and size say nothing about
    // bytes that could be read.
    const auto fits = [&](const Section &s) {
        return s.type != kSectionNoBits && s.offset <= quint64(image.size()) &&
               s.size <= quint64(image.size()) - s.offset;
    };

    const Section names = section(namesIndex);
    if (!fits(names))
        return std::nullopt;
    const QByteArrayView nameTable = image.sliced(qsizetype(names.offset), qsizetype(names.size));
    // Comparing the zero as well makes the match end where the name ends: ".versioninfo2" does not
    // pass for ".versioninfo".
    const QByteArrayView wanted(kSectionName, qsizetype(sizeof kSectionName)); // with its zero

    for (quint16 i = 0; i < count; ++i) {
        const Section s = section(i);
        if (s.name >= quint64(nameTable.size()) ||
            quint64(nameTable.size()) - s.name < quint64(wanted.size()) ||
            nameTable.sliced(s.name, wanted.size()) != wanted) {
            continue;
        }
        // The first section of that name decides; when it does not fit, no later one is tried.
        if (!fits(s) || s.size > kMaxBlockSize)
            return std::nullopt;
        return image.sliced(qsizetype(s.offset), qsizetype(s.size)).toByteArray();
    }
    return std::nullopt;
}

// Each part of the path picks a child one level further down. The key of the outermost node is not
// compared, so a path starts with the name of one of its children. The empty part before a leading
// backslash is dropped.
std::optional<QString> VersionRecord::text(QStringView path) const
{
    const QList<QStringView> parts = path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    // An empty record ends here, as no node header fits into zero bytes.
    auto node = readNode(m_block, 0, m_block.size());
    if (!node)
        return std::nullopt;
    for (const QStringView part : parts) {
        std::optional<Node> found;
        qsizetype child = node->childrenStart;
        while (child < node->end) {
            const auto next = readNode(m_block, child, node->end);
            if (!next)
                break;
            if (next->key.compare(part, Qt::CaseInsensitive) == 0) {
                found = next;
                break;
            }
            // Siblings start at multiples of 4. Behind the last child this may go past the node's
            // end, which ends the loop as well.
            child = align4(next->end);
        }
        if (!found)
            return std::nullopt;
        node = found;
    }
    // Tables hold other nodes, not text.
    if (parts.isEmpty() || node->type != kTypeText || node->childrenStart < node->end)
        return std::nullopt;
    // Where the zero was found does not matter here: a value that fills its length without one is
    // returned whole. A value of length 0 gives an empty string, unlike a missing key, which gives
    // nothing.
    qsizetype after = 0;
    return utf16Text(m_block, node->valueStart, node->valueEnd, &after);
}
