#include "settings/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

struct LineRef
{
    qsizetype start = 0;
    qsizetype contentEnd = 0; // before the line break ("\n" or "\r\n")
    qsizetype end = 0;        // after the line break
};

std::vector<LineRef> splitLines(QByteArrayView content)
{
    std::vector<LineRef> lines;
    qsizetype pos = 0;
    while (pos < content.size()) {
        const qsizetype newline = content.indexOf('\n', pos);
        LineRef line;
        line.start = pos;
        line.end = newline < 0 ? content.size() : newline + 1;
        line.contentEnd = newline < 0 ? content.size() : newline;
        if (line.contentEnd > pos && content[line.contentEnd - 1] == '\r')
            --line.contentEnd;
        lines.push_back(line);
        pos = line.end;
    }
    return lines;
}

QByteArrayView text(QByteArrayView content, const LineRef &line)
{
    return content.sliced(line.start, line.contentEnd - line.start);
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

QByteArrayView trimmed(QByteArrayView view)
{
    while (!view.isEmpty() && isBlank(view.front()))
        view = view.sliced(1);
    while (!view.isEmpty() && isBlank(view.back()))
        view.chop(1);
    return view;
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// The name of a section header line "[name]", or nothing for any other line.
std::optional<QByteArrayView> sectionName(QByteArrayView line)
{
    const QByteArrayView t = trimmed(line);
    if (t.isEmpty() || t.front() != '[')
        return std::nullopt;
    const qsizetype close = t.indexOf(']');
    return trimmed(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
}

struct KeyLine
{
    QByteArrayView key;
    QByteArrayView value;
    qsizetype equals = 0;
};

std::optional<KeyLine> keyLine(QByteArrayView line)
{
    const qsizetype equals = line.indexOf('=');
    if (equals < 0)
        return std::nullopt;
    return KeyLine{trimmed(line.first(equals)), trimmed(line.sliced(equals + 1)), equals};
}

struct Location
{
    std::optional<std::size_t> section; // index of the header line
    std::optional<std::size_t> key;     // index of the key line inside that section
    std::size_t lastInSection = 0;      // last line of the section that is not blank
};

// Only the first section of that name counts, and in it only the first line of that key.
Location locate(QByteArrayView content, const std::vector<LineRef> &lines, QByteArrayView section,
                QByteArrayView key)
{
    Location where;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const QByteArrayView line = text(content, lines[i]);
        if (const auto name = sectionName(line)) {
            if (where.section)
                break;
            if (sameName(*name, section)) {
                where.section = i;
                where.lastInSection = i;
            }
            continue;
        }
        if (!where.section)
            continue;
        if (!trimmed(line).isEmpty())
            where.lastInSection = i;
        if (const auto entry = keyLine(line); entry && sameName(entry->key, key)) {
            where.key = i;
            break;
        }
    }
    return where;
}

std::optional<unsigned> hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

// A reader sees either the old file or the new one: QSaveFile writes beside the target, syncs and
// renames over it. A symbolic link is followed and stays a link; a replaced file keeps its mode, a
// new one gets what the umask leaves. Every write is checked: a short write (a full disk, a file
// size limit) must not pass for success.
bool replaceFile(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    // The explicit flush matters: commit() would let a failure of its own last flush pass and
    // rename a cut-off file over the old one.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size() &&
           file.flush() && file.commit();
}

[[noreturn]] void cannotWrite(const QString &path)
{
    throw std::runtime_error(
        QStringLiteral("nach %1 kann nicht geschrieben werden").arg(path).toStdString());
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

int IniFile::readInteger(QByteArrayView section, QByteArrayView key, int defaultValue) const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray content = file.readAll();
    file.close();
    const auto text = value(content, section, key);
    if (!text)
        return defaultValue;
    return parseInteger(*text).value_or(defaultValue);
}

void IniFile::writeInteger(QByteArrayView section, QByteArrayView key, int value) const
{
    QByteArray content;
    QFile existing(m_path);
    if (existing.exists()) {
        // A file that is there but cannot be read must not be replaced by one holding only our
        // key: the other content would be lost.
        if (!existing.open(QIODevice::ReadOnly))
            cannotWrite(m_path);
        content = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            cannotWrite(m_path);
        existing.close();
    }
    const QByteArray updated = withValue(content, section, key, QByteArray::number(value));
    if (!replaceFile(m_path, updated))
        cannotWrite(m_path);
}

std::optional<QByteArray> IniFile::value(QByteArrayView content, QByteArrayView section,
                                         QByteArrayView key)
{
    const std::vector<LineRef> lines = splitLines(content);
    const Location where = locate(content, lines, section, key);
    if (!where.key)
        return std::nullopt;
    return keyLine(text(content, lines[*where.key]))->value.toByteArray();
}

QByteArray IniFile::withValue(QByteArrayView content, QByteArrayView section, QByteArrayView key,
                              QByteArrayView value)
{
    const std::vector<LineRef> lines = splitLines(content);
    const Location where = locate(content, lines, section, key);

    // New lines follow the file's own line breaks; a new file gets those of the profile format.
    QByteArray newline = "\r\n";
    if (const qsizetype first = content.indexOf('\n'); first >= 0)
        newline = first > 0 && content[first - 1] == '\r' ? "\r\n" : "\n";

    QByteArray result;
    result.reserve(content.size() + section.size() + key.size() + value.size() + 8);
    if (where.key) {
        const LineRef &line = lines[*where.key];
        const KeyLine entry = *keyLine(text(content, line));
        result.append(content.first(line.start + entry.equals + 1));
        result.append(value);
        result.append(content.sliced(line.contentEnd));
        return result;
    }

    const QByteArray entryLine = key.toByteArray() + '=' + value.toByteArray();
    if (where.section) {
        const LineRef &last = lines[where.lastInSection];
        result.append(content.first(last.end));
        // A last line without its line feed (a lone carriage return is none) gets one.
        if (content[last.end - 1] != '\n')
            result.append(newline);
        result.append(entryLine + newline);
        result.append(content.sliced(last.end));
        return result;
    }

    result.append(content);
    if (!content.isEmpty() && content.back() != '\n')
        result.append(newline);
    result.append('[' + section.toByteArray() + ']' + newline);
    result.append(entryLine + newline);
    return result;
}

std::optional<int> IniFile::parseInteger(QByteArrayView text)
{
    QByteArrayView hex;
    bool isHex = false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = text.sliced(2);
        isHex = true;
    } else if (!text.isEmpty() && text[0] == '$') {
        hex = text.sliced(1);
        isHex = true;
    }

    if (isHex) {
        if (hex.isEmpty())
            return std::nullopt;
        // Hexadecimal names the 32 bits themselves: "$FFFFFFFF" is -1.
        quint64 number = 0;
        for (const char c : hex) {
            const auto digit = hexDigit(c);
            if (!digit)
                return std::nullopt;
            number = number * 16 + *digit;
            if (number > std::numeric_limits<quint32>::max())
                return std::nullopt;
        }
        return int(quint32(number));
    }

    bool negative = false;
    if (!text.isEmpty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text = text.sliced(1);
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 number = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
        if (number > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    if (negative)
        number = -number;
    if (number > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(number);
}
