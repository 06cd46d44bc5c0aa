#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// An INI file read and written the way the Windows profile functions do it: section and key
// match without regard to case, blanks around key and value do not count, and every line the
// writer does not change stays byte for byte. Nothing is held open between calls.
class IniFile
{
public:
    explicit IniFile(QString path);

    QString path() const { return m_path; }

    // Never fails: a missing file, section or key, or a value that is no 32-bit integer in one
    // of the accepted forms gives defaultValue.
    int readInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const;
    // Writes the number in decimal; creates the file and the section when missing. The new
    // content goes to a temporary file renamed over the old one, so a failure leaves the old
    // file whole. Throws std::runtime_error "nach <path> kann nicht geschrieben werden".
    void writeInteger(QByteArrayView section, QByteArrayView key, int value) const;

    // The same rules over file contents in memory.
    static std::optional<QByteArray> value(QByteArrayView content, QByteArrayView section,
                                           QByteArrayView key);
    static QByteArray withValue(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                                QByteArrayView value);
    // Decimal with an optional sign; "0x"/"0X" (more than two characters) or "$" hexadecimal.
    static std::optional<int> parseInteger(QByteArrayView text);

private:
    QString m_path;
};
