/*
 * Recognises file names by eating them from the front. Each helper tests one piece against the
 * view `rest` and moves it past that piece only on a match, so a chain of calls joined by &&
 * spells out the name from left to right. A name is accepted only when nothing is left over at the
 * end. The public methods differ just in which pieces they chain, and isCopyTemporary strips the
 * suffix and hands the remainder to copy().
 */
#include "storage/TableFileName.h"

#include <algorithm>

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

bool isLetterOrDigit(QChar c)
{
    return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Takes `count` characters that all pass `test` from the front of `rest`.
template<typename Test>
bool take(QStringView &rest, qsizetype count, Test test)
{
    // Both rest[i] and sliced(count) need at least `count` characters, so a shorter rest fails
    // here first.
    if (rest.size() < count)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (!test(rest[i]))
            return false;
    }
    // Reached only when all characters passed, so a failed take leaves `rest` where it was and
    // another alternative can be tried on it.
    rest = rest.sliced(count);
    return true;
}

bool take(QStringView &rest, QLatin1StringView text)
{
    if (!rest.startsWith(text))
        return false;
    rest = rest.sliced(text.size());
    return true;
}

// "namen" or "Konfig" from the front.
std::optional<QStringView> takeTable(QStringView &rest)
{
    for (const QLatin1StringView table :
         {QLatin1StringView("namen"), QLatin1StringView("Konfig")}) {
        if (rest.startsWith(table)) {
            const QStringView name = rest.first(table.size());
            rest = rest.sliced(table.size());
            return name;
        }
    }
    return std::nullopt;
}

// The six letters or digits of a temporary after a dot: ".Ab12Cd", the whole rest.
bool isRandomSuffix(QStringView rest)
{
    return take(rest, QLatin1StringView(".")) && take(rest, 6, isLetterOrDigit) && rest.isEmpty();
}

// ".DBF" or ".BAK" from the front.
bool takeTableExtension(QStringView &rest)
{
    return take(rest, QLatin1StringView(".DBF")) || take(rest, QLatin1StringView(".BAK"));
}

} // namespace

std::optional<TableFileName::Copy> TableFileName::copy(QStringView fileName)
{
    QStringView rest = fileName;
    const auto table = takeTable(rest);
    if (!table || !take(rest, QLatin1StringView("-")))
        return std::nullopt;
    // Taken before the digits are consumed, as 8 + 1 + 6 = 15 characters. The min keeps first() in
    // range for a short name, which the takes below then reject.
    const QStringView stamp = rest.first(std::min<qsizetype>(rest.size(), 15));
    if (!take(rest, 8, isDigit) || !take(rest, QLatin1StringView("-")) || !take(rest, 6, isDigit))
        return std::nullopt;
    Copy result{table->toString(), stamp.toString(), 1};
    if (take(rest, QLatin1StringView("-"))) {
        qsizetype digits = 0;
        while (digits < rest.size() && isDigit(rest[digits]))
            ++digits;
        // A dash without digits is refused, and six digits (at most 999999) always fit an int.
        if (digits < 1 || digits > 6)
            return std::nullopt;
        result.sequence = rest.first(digits).toInt();
        rest = rest.sliced(digits);
    }
    // Compares the whole remainder, so "namen-20261216-030000.DBF.Ab12Cd" is not a copy.
    if (rest != QLatin1StringView(".DBF"))
        return std::nullopt;
    return result;
}

bool TableFileName::isTemporary(QStringView fileName)
{
    QStringView rest = fileName;
    return takeTable(rest) && takeTableExtension(rest) && isRandomSuffix(rest);
}

bool TableFileName::isScratchContent(QStringView fileName)
{
    QStringView rest = fileName;
    return takeTable(rest) && takeTableExtension(rest) && (rest.isEmpty() || isRandomSuffix(rest));
}

bool TableFileName::isCopyTemporary(QStringView fileName)
{
    const qsizetype suffix = 7;
    // The size test must come first, since last() and chopped() need that many characters: the dot
    // and six more.
    return fileName.size() > suffix && isRandomSuffix(fileName.last(suffix)) &&
           copy(fileName.chopped(suffix)).has_value();
}

bool TableFileName::isAncestorTemporary(QStringView fileName)
{
    QStringView rest = fileName;
    return takeTable(rest) &&
           (take(rest, QLatin1StringView("-stand.DBF")) ||
            take(rest, QLatin1StringView("-unbestaetigt.DBF"))) &&
           isRandomSuffix(rest);
}

bool TableFileName::isExportTemporary(QStringView fileName)
{
    static constexpr QLatin1StringView kMark(".velkaro-");
    // For "liste.csv" with mark and suffix the size is 9 + 9 + 6 = 24, so `at` is 9. Below 1 there
    // is no target name before the mark. The max only keeps sliced() valid until the return
    // rejects such names.
    const qsizetype at = fileName.size() - 6 - kMark.size();
    QStringView rest = fileName.sliced(std::max<qsizetype>(at, 0));
    return at >= 1 && take(rest, kMark) && take(rest, 6, isLetterOrDigit) && rest.isEmpty();
}
