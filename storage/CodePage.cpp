#include "CodePage.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <array>
#include <cerrno>
#include <iconv.h>
#include <map>
#include <stdexcept>

struct CodePage::Table
{
    QByteArray name;
    std::array<char32_t, 256> toUnicode{};
    QHash<char32_t, uint8_t> fromUnicode;
};

namespace {

struct Driver
{
    uint8_t id;
    const char *codePage; // the iconv name; nullptr where no converter can serve
    const char *shown;    // how a refusal names the character set
};

// Language-driver bytes as dBase, FoxPro and GDAL record them. The double-byte sets of the
// Far East cannot be held character for character in a field of single bytes, and iconv knows
// neither Kamenicky, Mazovia nor the Macintosh Greek set: tables with these are refused rather
// than shown in a wrong set.
constexpr Driver kDrivers[] = {
    {0x01, "CP437", "CP437"},
    {0x02, "CP850", "CP850"},
    {0x03, "CP1252", "CP1252"},
    {0x04, "MACINTOSH", "Macintosh"},
    {0x08, "CP865", "CP865"},
    {0x09, "CP437", "CP437"},
    {0x0A, "CP850", "CP850"},
    {0x0B, "CP437", "CP437"},
    {0x0D, "CP437", "CP437"},
    {0x0E, "CP850", "CP850"},
    {0x0F, "CP437", "CP437"},
    {0x10, "CP850", "CP850"},
    {0x11, "CP437", "CP437"},
    {0x12, "CP850", "CP850"},
    {0x13, nullptr, "CP932, japanisch, zwei Bytes je Zeichen"},
    {0x14, "CP850", "CP850"},
    {0x15, "CP437", "CP437"},
    {0x16, "CP850", "CP850"},
    {0x17, "CP865", "CP865"},
    {0x18, "CP437", "CP437"},
    {0x19, "CP437", "CP437"},
    {0x1A, "CP850", "CP850"},
    {0x1B, "CP437", "CP437"},
    {0x1C, "CP863", "CP863"},
    {0x1D, "CP850", "CP850"},
    {0x1F, "CP852", "CP852"},
    {0x22, "CP852", "CP852"},
    {0x23, "CP852", "CP852"},
    {0x24, "CP860", "CP860"},
    {0x25, "CP850", "CP850"},
    {0x26, "CP866", "CP866"},
    {0x37, "CP850", "CP850"},
    {0x40, "CP852", "CP852"},
    {0x4D, nullptr, "CP936, chinesisch, zwei Bytes je Zeichen"},
    {0x4E, nullptr, "CP949, koreanisch, zwei Bytes je Zeichen"},
    {0x4F, nullptr, "CP950, chinesisch, zwei Bytes je Zeichen"},
    {0x50, "CP874", "CP874"},
    {0x57, "CP1252", "CP1252"},
    {0x58, "CP1252", "CP1252"},
    {0x59, "CP1252", "CP1252"},
    {0x64, "CP852", "CP852"},
    {0x65, "CP866", "CP866"},
    {0x66, "CP865", "CP865"},
    {0x67, "CP861", "CP861"},
    {0x68, nullptr, "Kamenicky"},
    {0x69, nullptr, "Mazovia"},
    {0x6A, "CP737", "CP737"},
    {0x6B, "CP857", "CP857"},
    {0x6C, "CP863", "CP863"},
    {0x78, nullptr, "CP950, chinesisch, zwei Bytes je Zeichen"},
    {0x79, nullptr, "CP949, koreanisch, zwei Bytes je Zeichen"},
    {0x7A, nullptr, "CP936, chinesisch, zwei Bytes je Zeichen"},
    {0x7B, nullptr, "CP932, japanisch, zwei Bytes je Zeichen"},
    {0x7C, "CP874", "CP874"},
    {0x7D, "CP1255", "CP1255"},
    {0x7E, "CP1256", "CP1256"},
    {0x86, "CP737", "CP737"},
    {0x87, "CP852", "CP852"},
    {0x88, "CP857", "CP857"},
    {0x96, "MAC-CYRILLIC", "Macintosh kyrillisch"},
    {0x97, "MAC-CENTRALEUROPE", "Macintosh mitteleuropäisch"},
    {0x98, nullptr, "Macintosh griechisch"},
    {0xC8, "CP1250", "CP1250"},
    {0xC9, "CP1251", "CP1251"},
    {0xCA, "CP1254", "CP1254"},
    {0xCB, "CP1253", "CP1253"},
    {0xCC, "CP1257", "CP1257"},
};

const Driver *findDriver(uint8_t id)
{
    for (const Driver &d : kDrivers) {
        if (d.id == id)
            return &d;
    }
    return nullptr;
}

QString hexId(uint8_t id)
{
    return QStringLiteral("0x") +
           QString::number(id, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

constexpr char32_t kPrivateUseBase = 0xF700;

struct Override
{
    const char *codePage;
    uint8_t byte;
    char32_t character;
};

constexpr Override kOverrides[] = {
    {"MACINTOSH", 0xC6, U'\u2206'},
    {"MACINTOSH", 0xF0, U'\uF8FF'},
    {"MAC-CYRILLIC", 0xFF, U'\u20AC'},
};

// The upper half of cp850, the set of every table this program makes. Built in, because
// opening the converter loads two modules of the C library, which cost a command more time
// before its first byte on the port than the rest of its table work.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

std::shared_ptr<const CodePage::Table> buildTable(const QByteArray &name)
{
    auto table = std::make_shared<CodePage::Table>();
    table->name = name;
    if (name == "CP850") {
        for (int b = 0; b < 256; ++b) {
            table->toUnicode[b] = b < 128 ? char32_t(b) : char32_t(kCp850High[b - 128]);
            table->fromUnicode.insert(table->toUnicode[b], uint8_t(b));
        }
        return table;
    }
    iconv_t cd = iconv_open("UTF-32LE", name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    std::array<bool, 256> defined{};
    for (int b = 0; b < 256; ++b) {
        char in = static_cast<char>(b);
        char out[8] = {};
        char *inPtr = &in;
        char *outPtr = out;
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Converters that compose accents (cp1255) hold a letter back until they see what
        // follows: the end of the input lets it out.
        if (rc != static_cast<size_t>(-1))
            rc = iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        if (rc != static_cast<size_t>(-1) && inLeft == 0 && outLeft == sizeof out - 4) {
            const auto *u = reinterpret_cast<const unsigned char *>(out);
            table->toUnicode[b] =
                char32_t(u[0]) | char32_t(u[1]) << 8 | char32_t(u[2]) << 16 | char32_t(u[3]) << 24;
            defined[b] = true;
            if (!table->fromUnicode.contains(table->toUnicode[b]))
                table->fromUnicode.insert(table->toUnicode[b], uint8_t(b));
        }
    }
    iconv_close(cd);
    // Bytes the code page leaves undefined (five in cp1252) stand for the character of the same
    // number, as the Windows converters do, so every byte survives a round trip. Where the page
    // holds that character at another byte (0xD5 of cp857 would be its 0xE5), a private-use
    // character keeps the byte apart.
    for (int b = 0; b < 256; ++b) {
        if (defined[b])
            continue;
        char32_t u = char32_t(b);
        if (table->fromUnicode.contains(u))
            u = kPrivateUseBase + char32_t(b);
        table->toUnicode[b] = u;
        table->fromUnicode.insert(u, uint8_t(b));
    }
    // glibc keeps an older edition of two Apple tables; the current one, which Python and the
    // Unicode mapping files give, has the increment sign, the Apple logo and the euro sign here.
    for (const Override &o : kOverrides) {
        if (name != o.codePage)
            continue;
        table->fromUnicode.remove(table->toUnicode[o.byte]);
        table->toUnicode[o.byte] = o.character;
        table->fromUnicode.insert(o.character, o.byte);
    }
    return table;
}

std::shared_ptr<const CodePage::Table> cachedTable(const QByteArray &name)
{
    static QMutex mutex;
    static std::map<QByteArray, std::shared_ptr<const CodePage::Table>> cache;
    QMutexLocker lock(&mutex);
    auto it = cache.find(name);
    if (it != cache.end())
        return it->second;
    auto table = buildTable(name);
    cache.emplace(name, table);
    return table;
}

} // namespace

CodePage::CodePage(uint8_t driver, std::shared_ptr<const Table> table)
    : m_driver(driver), m_table(std::move(table))
{}

CodePage CodePage::forLanguageDriver(uint8_t driver)
{
    // No driver byte means a table of unknown origin; the OEM code page stands in for it.
    const Driver *d = driver == 0 ? findDriver(kOemDriver) : findDriver(driver);
    if (!d)
        throw std::runtime_error(QStringLiteral("Der Zeichensatz der Tabelle (Sprachtreiber %1) "
                                                "ist unbekannt")
                                     .arg(hexId(driver))
                                     .toStdString());
    std::shared_ptr<const Table> table = d->codePage ? cachedTable(d->codePage) : nullptr;
    if (!table)
        throw std::runtime_error(QStringLiteral("Der Zeichensatz der Tabelle (Sprachtreiber %1, "
                                                "%2) kann nicht umgesetzt werden")
                                     .arg(hexId(driver), QString::fromUtf8(d->shown))
                                     .toStdString());
    return CodePage(driver, std::move(table));
}

QByteArray CodePage::name() const
{
    return m_table->name;
}

char32_t CodePage::character(uint8_t byte) const
{
    return m_table->toUnicode[byte];
}

QString CodePage::toScreen(QByteArrayView tableText) const
{
    QString screen;
    screen.reserve(tableText.size());
    for (char c : tableText) {
        if (c == '\0')
            break;
        const char32_t u = m_table->toUnicode[static_cast<uint8_t>(c)];
        if (QChar::requiresSurrogates(u)) {
            screen.append(QChar(QChar::highSurrogate(u)));
            screen.append(QChar(QChar::lowSurrogate(u)));
        } else {
            screen.append(QChar(char16_t(u)));
        }
    }
    return screen;
}

QByteArray CodePage::toTable(QStringView screenText, qsizetype limit) const
{
    QByteArray table;
    if (limit <= 0)
        return table;
    table.reserve(std::min(limit, screenText.size()));
    for (qsizetype i = 0; i < screenText.size() && table.size() < limit; ++i) {
        char32_t u = screenText[i].unicode();
        if (QChar::isHighSurrogate(u) && i + 1 < screenText.size() &&
            screenText[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(screenText[i], screenText[i + 1]);
            ++i;
        }
        const auto it = m_table->fromUnicode.constFind(u);
        table.append(it == m_table->fromUnicode.cend() ? '?' : static_cast<char>(*it));
    }
    return table;
}
