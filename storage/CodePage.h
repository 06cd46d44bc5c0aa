#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>
#include <memory>

// A single-byte character set of a dBase table, chosen by the language-driver byte of its header.
// Screen text is Unicode; every byte maps to exactly one character, so lengths are kept.
class CodePage
{
public:
    static constexpr uint8_t kOemDriver = 0x02; // cp850, recorded in new tables

    // A zero driver byte (no code page recorded) stands for cp850, the OEM code page. A byte that
    // is unknown, or whose character set cannot be converted here, throws std::runtime_error
    // with a German fault naming the byte, without the file's name.
    static CodePage forLanguageDriver(uint8_t driver);

    uint8_t languageDriver() const { return m_driver; }
    QByteArray name() const; // the iconv name, e.g. "CP850"

    // Table text to screen text; a NUL byte ends the input.
    QString toScreen(QByteArrayView tableText) const;
    // Screen text to table text, cut to at most limit characters first; a character without an
    // equivalent becomes '?'.
    QByteArray toTable(QStringView screenText, qsizetype limit) const;

    // The character a single byte stands for.
    char32_t character(uint8_t byte) const;

    struct Table; // the byte-to-character map of one code page, shared between copies

private:
    CodePage(uint8_t driver, std::shared_ptr<const Table> table);

    uint8_t m_driver = kOemDriver;
    std::shared_ptr<const Table> m_table;
};
