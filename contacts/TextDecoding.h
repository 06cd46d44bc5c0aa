#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Text of address-book files in whatever character set their writer chose.
class TextDecoding
{
public:
    static bool isUtf8(QByteArrayView bytes);

    // Decodes with the named character set through iconv; a byte sequence the set does not define
    // becomes U+FFFD. An unknown name decodes as Windows-1252, the usual set of such files.
    static QString decode(QByteArrayView bytes, const QByteArray &charset);

    // UTF-8 when the bytes are valid UTF-8, else Windows-1252.
    static QString decodeGuess(QByteArrayView bytes);

    // Turns a file starting with a UTF-16 byte order mark into UTF-8, and drops a UTF-8 one;
    // anything else comes back unchanged. bomFound tells whether a mark was there.
    static QByteArray toUtf8IfMarked(const QByteArray &bytes, bool *bomFound = nullptr);
};
