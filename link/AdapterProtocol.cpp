/*
 * Builds the lines sent to the phone adapter and splits its reply lines into key and value,
 * keeping no state between calls. In an upload record one field passes through the caller's table
 * conversion and the other through the Windows-1252 mapping here, as convertsKey() decides. A
 * reply is converted to screen text as a whole before its separator is sought, and asStored()
 * repeats that round trip for a single record.
 */
#include "AdapterProtocol.h"

#include <array>

namespace {

// Also used as an offset into the converted reply, which holds only because TableToScreen keeps
// the length.
constexpr qsizetype kPrefixLength = 4;

QByteArray line(const char *text)
{
    return QByteArray(text) + AdapterProtocol::kLineEnd;
}

// Windows-1252 0x80..0x9F; 0 marks the five unassigned codes.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char screenByte(char16_t c)
{
    // These ranges have the same codes in Windows-1252. The controls U+0080 to U+009F are not in
    // the table below either, so they end as "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The index is the distance from 0x80: U+2122 stands at index 25 and becomes 0x99.
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] != 0 && kHighControls[i] == c)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray AdapterProtocol::replyPrefix(Kind kind)
{
    return kind == Kind::NameList ? QByteArrayLiteral("ATNS") : QByteArrayLiteral("ATPS");
}

QList<QByteArray> AdapterProtocol::downloadLines(Kind kind)
{
    return {line("AT"), line(kind == Kind::NameList ? "ATNG" : "ATPG")};
}

QList<QByteArray> AdapterProtocol::uploadOpeningLines(Kind kind)
{
    if (kind == Kind::NameList)
        return {line("AT"), line("ATNC")};
    return {line("AT")};
}

QList<QByteArray> AdapterProtocol::uploadClosingLines(Kind kind)
{
    if (kind == Kind::Configuration)
        return {line("ATR")};
    return {};
}

namespace {

// The bytes of one field of a record line.
QByteArray fieldBytes(bool converted, const QString &text,
                      const AdapterProtocol::ScreenToTable &screenToTable)
{
    return converted ? screenToTable(text, text.size()) : AdapterProtocol::screenBytes(text);
}

} // namespace

QByteArray AdapterProtocol::recordLine(Kind kind, const QString &key, const QString &value,
                                       const ScreenToTable &screenToTable)
{
    QByteArray out = replyPrefix(kind);
    out += fieldBytes(convertsKey(kind), key, screenToTable);
    out += ',';
    // The negation makes exactly one field go through the table. Name "Ann" with number "123"
    // gives "ATNSAnn,123" and the carriage return, if the table leaves plain letters alone.
    out += fieldBytes(!convertsKey(kind), value, screenToTable);
    out += kLineEnd;
    return out;
}

std::pair<QString, QString> AdapterProtocol::asStored(Kind kind, const QString &key,
                                                      const QString &value,
                                                      const ScreenToTable &screenToTable,
                                                      const TableToScreen &tableToScreen)
{
    return {tableToScreen(fieldBytes(convertsKey(kind), key, screenToTable)),
            tableToScreen(fieldBytes(!convertsKey(kind), value, screenToTable))};
}

AdapterProtocol::Reply AdapterProtocol::parseReply(QByteArrayView line, QByteArrayView prefix,
                                                   const TableToScreen &tableToScreen)
{
    Reply reply;
    // The length is tested first because first() must not be asked for more bytes than the line
    // has.
    if (line.size() < kPrefixLength || prefix.size() != kPrefixLength ||
        line.first(kPrefixLength) != prefix)
        return reply;

    // The limit includes the prefix, so key, separator and value share at most 96 bytes.
    QByteArrayView text = line.first(std::min(line.size(), kMaxReplyLength));
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text = text.first(nul);
    const QString screen = tableToScreen(text.toByteArray());

    // The first ";" wins over any ",": a key may hold "," when the adapter separates with ";".
    // The search starts behind the prefix, which holds neither.
    qsizetype p = screen.indexOf(u';', kPrefixLength);
    // "ATNSa,b;5" was already split at the ";" into "a,b" and "5"; the comma counts only without
    // one.
    if (p < 0)
        p = screen.indexOf(u',', kPrefixLength);
    if (p < 0) {
        reply.result = Reply::Result::CountedWithoutEntry;
        return reply;
    }
    reply.result = Reply::Result::Entry;
    reply.key = screen.mid(kPrefixLength, p - kPrefixLength);
    // Later separators stay in the value: "ATPSk,1,2" gives key "k" and value "1,2".
    reply.value = screen.mid(p + 1);
    return reply;
}

QByteArray AdapterProtocol::screenBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text)
        out += screenByte(c.unicode());
    return out;
}
