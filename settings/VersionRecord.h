#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <optional>

// The version record of a program file: a version-information block (fixed part, string tables,
// translation) that the build puts into an ELF section of its own. Everything read from the file
// is checked before it is trusted; a file without a readable record gives an empty record.
class VersionRecord
{
public:
    static constexpr char kSectionName[] = ".versioninfo";

    VersionRecord() = default;
    explicit VersionRecord(QByteArray block);

    static VersionRecord fromProgramFile(const QString &path);
    // The section's bytes from an ELF64 little-endian file image, or nothing.
    static std::optional<QByteArray> sectionFromElf(QByteArrayView image);

    bool isEmpty() const { return m_block.isEmpty(); }
    QByteArray block() const { return m_block; }

    // A text value by its path, e.g. "\\StringFileInfo\\040704E4\\Stand"; names match without
    // regard to case.
    std::optional<QString> text(QStringView path) const;

private:
    QByteArray m_block;
};
