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
    const char *codePage;
};

// Language-driver bytes of single-byte code pages as dBase tools record them.
constexpr Driver kDrivers[] = {
    {0x01, "CP437"},  {0x02, "CP850"},  {0x03, "CP1252"}, {0x04, "MACINTOSH"}, {0x08, "CP865"},
    {0x09, "CP437"},  {0x0A, "CP850"},  {0x0B, "CP437"},  {0x0D, "CP437"},     {0x0E, "CP850"},
    {0x0F, "CP437"},  {0x10, "CP850"},  {0x11, "CP437"},  {0x12, "CP850"},     {0x14, "CP850"},
    {0x15, "CP437"},  {0x16, "CP850"},  {0x17, "CP865"},  {0x18, "CP437"},     {0x19, "CP437"},
    {0x1A, "CP850"},  {0x1B, "CP437"},  {0x1C, "CP863"},  {0x1D, "CP850"},     {0x1F, "CP852"},
    {0x22, "CP852"},  {0x23, "CP852"},  {0x24, "CP860"},  {0x25, "CP850"},     {0x26, "CP866"},
    {0x37, "CP850"},  {0x40, "CP852"},  {0x57, "CP1252"}, {0x58, "CP1252"},    {0x59, "CP1252"},
    {0x64, "CP852"},  {0x65, "CP866"},  {0x66, "CP865"},  {0x67, "CP861"},     {0x6A, "CP737"},
    {0x6B, "CP857"},  {0x7D, "CP1255"}, {0x7E, "CP1256"}, {0xC8, "CP1250"},    {0xC9, "CP1251"},
    {0xCA, "CP1254"}, {0xCB, "CP1253"},
};

const char *codePageName(uint8_t driver)
{
    for (const Driver &d : kDrivers) {
        if (d.id == driver)
            return d.codePage;
    }
    return nullptr;
}

std::shared_ptr<const CodePage::Table> buildTable(const QByteArray &name)
{
    auto table = std::make_shared<CodePage::Table>();
    table->name = name;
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
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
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
    // Bytes the code page leaves undefined (five in cp1252) stand for the control character of
    // the same number, as the Windows converters do, so every byte survives a round trip.
    for (int b = 0; b < 256; ++b) {
        if (defined[b])
            continue;
        const char32_t u = char32_t(b);
        if (table->fromUnicode.contains(u)) {
            table->toUnicode[b] = U'?';
        } else {
            table->toUnicode[b] = u;
            table->fromUnicode.insert(u, uint8_t(b));
        }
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
    if (const char *name = codePageName(driver)) {
        if (auto table = cachedTable(name))
            return CodePage(driver, std::move(table));
    }
    auto oem = cachedTable("CP850");
    if (!oem)
        throw std::runtime_error(
            "Der Zeichensatz CP850 steht auf diesem System nicht zur Verfügung.");
    return CodePage(driver, std::move(oem));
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
