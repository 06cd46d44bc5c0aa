/*
 * Turns bytes in a named, marked or guessed character set into text. The guess rests on a strict
 * UTF-8 check, since text in a single-byte set with accented letters rarely passes it; what fails
 * is read as Windows-1252. Sets other than UTF-8 go through iconv in buffer-sized pieces, and
 * undecodable bytes are marked rather than ending the conversion. The functions share no state.
 */
#include "TextDecoding.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

bool TextDecoding::isUtf8(QByteArrayView bytes)
{
    // Checked byte by byte rather than by decoding: the file may be tens of megabytes, and a
    // decoded copy would take twice that.
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int follow = 0;
        char32_t min = 0;
        char32_t cp = 0;
        // The lead byte's top bits give the number of bytes that follow, and min is the smallest
        // value that needs that length. C3 BC gives 3, then 3 * 64 + 0x3C = 0xFC, "ü"; C0 AF gives
        // 0x2F, below 0x80, and is refused as overlong.
        if ((c & 0xE0) == 0xC0) {
            follow = 1;
            min = 0x80;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            follow = 2;
            min = 0x800;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            follow = 3;
            min = 0x10000;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte counts in size - i, so a sequence cut off at the end is refused before p
        // is read past it.
        if (size - i <= follow)
            return false;
        for (int k = 1; k <= follow; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += follow + 1;
    }
    return true;
}

QString TextDecoding::decode(QByteArrayView bytes, const QByteArray &charset)
{
    const QByteArray name = charset.trimmed().toUpper();
    if (name == "UTF-8" || name == "UTF8")
        return QString::fromUtf8(bytes);
    if (bytes.isEmpty())
        return {};
    // Naming the byte order keeps iconv from putting a byte order mark in front of the output.
    iconv_t cd = iconv_open("UTF-16LE", name.isEmpty() ? "WINDOWS-1252" : name.constData());
    if (cd == reinterpret_cast<iconv_t>(-1))
        cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);

    QString result;
    result.reserve(bytes.size());
    char buffer[4096];
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &out, &outLeft);
        // errno is taken at once, before another call can change it.
        const int error = rc == size_t(-1) ? errno : 0;
        // Appended before the error is looked at: what was converted ahead of a bad byte or a full
        // buffer is valid text.
        result.append(reinterpret_cast<const QChar *>(buffer),
                      qsizetype((sizeof buffer - outLeft) / 2));
        if (error == E2BIG)
            continue;
        if (error == EILSEQ || error == EINVAL) {
            // One byte the set does not define (or a sequence cut at the end): mark it, go on.
            result.append(QChar(QChar::ReplacementCharacter));
            ++in;
            --inLeft;
            // Returns iconv to its initial shift state, so the bytes after the bad one are not
            // read in a leftover mode.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            continue;
        }
        if (error != 0)
            break;
    }
    iconv_close(cd);
    return result;
}

QString TextDecoding::decodeGuess(QByteArrayView bytes)
{
    return isUtf8(bytes) ? QString::fromUtf8(bytes) : decode(bytes, "WINDOWS-1252");
}

QByteArray TextDecoding::toUtf8IfMarked(const QByteArray &bytes, bool *bomFound)
{
    const auto starts = [&](const char *mark, int size) {
        return bytes.size() >= size && std::equal(mark, mark + size, bytes.constData());
    };
    QByteArray result = bytes;
    bool found = true;
    if (starts("\xEF\xBB\xBF", 3)) {
        result = bytes.mid(3);
    } else if (starts("\xFF\xFE", 2)) {
        // The mark is sliced off first, or it would come out as a U+FEFF at the start of the text.
        result = decode(QByteArrayView(bytes).sliced(2), "UTF-16LE").toUtf8();
    } else if (starts("\xFE\xFF", 2)) {
        result = decode(QByteArrayView(bytes).sliced(2), "UTF-16BE").toUtf8();
    } else {
        found = false;
    }
    if (bomFound)
        *bomFound = found;
    return result;
}
