// The settings file read and written through a real file: any bytes as its content, a number
// written under a section and key taken from the input, then read back. The number must read
// back, every other setting must keep its value, and only the one line written may differ from
// the old file (or lines are added, when the key was missing).
//
// Input: byte 0 picks the section and key, bytes 1-4 the number; the rest is the file.
#include "ScratchDirectory.h"
#include "settings/IniFile.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "ini_file: %s\n", what);
    std::abort();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every "[section]" and "key=" name in the content, so that all settings present can be
// compared before and after the write.
std::vector<std::pair<QByteArray, QByteArray>> settingsIn(const QByteArray &content)
{
    std::vector<QByteArray> sections;
    std::vector<QByteArray> keys;
    for (const QByteArray &raw : content.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            sections.push_back(line.mid(1, close < 0 ? -1 : close - 1).trimmed());
        } else if (const qsizetype equals = line.indexOf('='); equals >= 0) {
            keys.push_back(line.left(equals).trimmed());
        }
        if (sections.size() > 16 || keys.size() > 32)
            break;
    }
    std::vector<std::pair<QByteArray, QByteArray>> pairs;
    for (const QByteArray &s : sections) {
        for (const QByteArray &k : keys)
            pairs.emplace_back(s, k);
    }
    return pairs;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::pair<const char *, const char *> targets[] = {
        {"Optionen", "com"},
        {"OPTIONEN", "Com"},
        {"Fenster", "links"},
        {"a b", "x y"},
    };
    const auto &[section, key] = targets[size > 0 ? data[0] % 4 : 0];
    int32_t number = 2;
    if (size >= 5)
        std::memcpy(&number, data + 1, sizeof number);
    const size_t start = std::min<size_t>(size, 5);
    const QByteArray before(reinterpret_cast<const char *>(data) + start, qsizetype(size - start));

    const QString path = QString::fromLocal8Bit(scratchDirectory("ini_file").c_str()) +
                         QStringLiteral("/Velkaro.INI");
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(before) != before.size())
            std::abort();
    }
    const IniFile ini(path);
    (void)ini.readInteger(section, key, -1);
    try {
        ini.writeInteger(section, key, number);
    } catch (const std::runtime_error &) {
        fault("writing a setting into a readable file failed");
    }
    if (ini.readInteger(section, key, number == 0 ? 1 : 0) != number)
        fault("a written setting does not read back");

    const QByteArray after = readFile(path);
    for (const auto &[s, k] : settingsIn(before)) {
        const bool same = s.compare(section, Qt::CaseInsensitive) == 0 &&
                          k.compare(key, Qt::CaseInsensitive) == 0;
        if (!same && IniFile::value(before, s, k) != IniFile::value(after, s, k))
            fault("writing one setting changed another");
    }

    // Only one stretch of the file may differ: the old value replaced within its line, or new
    // lines added. Everything before and after it stays byte for byte.
    qsizetype prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
        ++suffix;
    const QByteArray removed = before.mid(prefix, before.size() - prefix - suffix);
    const QByteArray added = after.mid(prefix, after.size() - prefix - suffix);
    if (removed.contains('\n'))
        fault("a line other than the written one was changed or dropped");
    if (!removed.isEmpty() && added.contains('\n'))
        fault("a line was split while its value was replaced");
    return 0;
}
