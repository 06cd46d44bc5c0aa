// The about box's version record read from a hostile program file: any bytes as the file (an
// ELF image with damaged headers, section table or names), or a well-formed ELF file whose
// version section holds any bytes. Reading must neither crash nor hang, and a section the file
// really holds must come back whole.
//
// Input: byte 0 even: the rest is the program file as it is; odd: the rest is the content of the
// version section of a small valid ELF file built around it.
#include "ScratchDirectory.h"
#include "settings/VersionRecord.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "version_record: %s\n", what);
    std::abort();
}

template<typename T>
void put(QByteArray &image, qsizetype at, T value)
{
    qToLittleEndian<T>(value, image.data() + at);
}

// A minimal ELF64 little-endian file: header, the section's bytes, the name table, and a section
// table of three entries (null, names, version section).
QByteArray elfAround(const QByteArray &content)
{
    const QByteArray names = QByteArray("\0.shstrtab\0", 11) + VersionRecord::kSectionName + '\0';
    QByteArray image(64, '\0');
    std::memcpy(image.data(),
                "\x7f"
                "ELF",
                4);
    image[4] = 2; // 64 bits
    image[5] = 1; // little endian
    image[6] = 1;
    const qsizetype contentAt = image.size();
    image += content;
    const qsizetype namesAt = image.size();
    image += names;
    while (image.size() % 8)
        image += '\0';
    const qsizetype tableAt = image.size();
    image += QByteArray(3 * 64, '\0');
    put<quint64>(image, 0x28, quint64(tableAt));
    put<quint16>(image, 0x34, 64);
    put<quint16>(image, 0x3A, 64);
    put<quint16>(image, 0x3C, 3);
    put<quint16>(image, 0x3E, 1);
    const auto entry = [&](int index, quint32 name, quint32 type, qsizetype at, qsizetype size) {
        const qsizetype e = tableAt + index * 64;
        put<quint32>(image, e + 0x00, name);
        put<quint32>(image, e + 0x04, type);
        put<quint64>(image, e + 0x18, quint64(at));
        put<quint64>(image, e + 0x20, quint64(size));
    };
    entry(1, 1, 3, namesAt, names.size());      // SHT_STRTAB
    entry(2, 11, 1, contentAt, content.size()); // SHT_PROGBITS
    return image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const bool wrapped = size > 0 && (data[0] & 1);
    const size_t start = std::min<size_t>(size, 1);
    const QByteArray rest(reinterpret_cast<const char *>(data) + start, qsizetype(size - start));
    const QByteArray image = wrapped ? elfAround(rest) : rest;

    const QString path = QString::fromLocal8Bit(scratchDirectory("version_record").c_str()) +
                         QStringLiteral("/velkaro");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(image) != image.size())
            std::abort();
    }
    const VersionRecord record = VersionRecord::fromProgramFile(path);
    if (wrapped && rest.size() <= 0xFFFF && record.block() != rest)
        fault("the version section of a valid program file was not read whole");
    if (record.block() != VersionRecord::sectionFromElf(image).value_or(QByteArray()))
        fault("reading the file and reading its image disagree");

    static const char16_t *const paths[] = {
        u"\\StringFileInfo\\040704E4\\Stand",
        u"\\StringFileInfo\\040704E4\\FileVersion",
        u"\\StringFileInfo\\040704e4\\CompanyName",
        u"\\VarFileInfo\\Translation",
        u"\\StringFileInfo",
        u"\\",
        u"",
        u"\\\\\\x",
    };
    for (const char16_t *p : paths)
        (void)record.text(QStringView(p));
    return 0;
}
