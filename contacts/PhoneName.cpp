/*
 * Fits free-form contact names to a limited code page, and adds or reads back the word that marks
 * the kind of number. fit walks the composed text once: a character goes straight to the output,
 * becomes a blank, or joins a pending run that is transliterated together. That run is flushed
 * before anything after it is appended, which keeps the original order. Cutting and measuring
 * count code points, not UTF-16 units.
 */
#include "PhoneName.h"

#include <QList>
#include <algorithm>
#include <memory>
#include <unicode/translit.h>
#include <unicode/unistr.h>

namespace {

const icu::Transliterator *transliterator()
{
    // Created once: building the rule set costs far more than using it. Without ICU's data the
    // characters are left out rather than shown as "?".
    static const std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(
            icu::Transliterator::createInstance("Any-Latin; Latin-ASCII", UTRANS_FORWARD, status));
        // A failed creation stays null for as long as the program runs; flush then gets no Latin
        // text and lists the characters as dropped.
        return U_SUCCESS(status) ? std::move(t) : nullptr;
    }();
    return instance.get();
}

QString fromCodePoints(const QList<char32_t> &codePoints)
{
    return QString::fromUcs4(codePoints.constData(), codePoints.size());
}

// Symbols and emoji have no letters to keep; a transliteration would only name them.
bool isSymbol(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return true;
    default:
        return false;
    }
}

// Joiners, variation selectors and marks left alone are invisible: a report naming them would
// show nothing.
bool isVisible(char32_t c)
{
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return false;
    default:
        return true;
    }
}

void noteOnce(QString &list, char32_t c)
{
    if (!isVisible(c))
        return;
    const QString s = QString::fromUcs4(&c, 1);
    if (!list.contains(s))
        list += s;
}

bool isSeparator(char32_t c)
{
    return c == U',' || c == U';';
}

} // namespace

PhoneName::Result PhoneName::fit(const QString &raw, const Holds &holds)
{
    Result r;
    QList<char32_t> out;
    QList<char32_t> pending; // characters the code page lacks, transliterated together so that
                             // a word keeps its context ("ου" is "ou", not "o" and "u")

    const auto flush = [&] {
        if (pending.isEmpty())
            return;
        QList<char32_t> latin;
        if (const icu::Transliterator *t = transliterator()) {
            const QString text = fromCodePoints(pending);
            icu::UnicodeString u(reinterpret_cast<const UChar *>(text.utf16()),
                                 int32_t(text.size()));
            t->transliterate(u);
            const QString result(reinterpret_cast<const QChar *>(u.getBuffer()), u.length());
            for (const char32_t c : result.toUcs4()) {
                // The Latin text may itself bring in a comma or semicolon, which the check on the
                // raw characters could not see.
                if (isSeparator(c)) {
                    latin.append(U' ');
                    r.separators = true;
                } else if (!QChar::isSpace(c) || !latin.isEmpty()) {
                    // Tested one by one, so a resulting character the code page lacks does not
                    // cost the rest of the run.
                    if (holds(c) && QChar::category(c) != QChar::Other_Control)
                        latin.append(c);
                }
            }
        }
        // The run is judged as a whole: one character other than a blank puts all its visible
        // characters under transliterated, otherwise they go under dropped and nothing is added.
        const bool kept = std::any_of(latin.cbegin(), latin.cend(),
                                      [](char32_t c) { return !QChar::isSpace(c); });
        for (const char32_t c : pending)
            noteOnce(kept ? r.transliterated : r.dropped, c);
        if (kept)
            out.append(latin);
        pending.clear();
    };

    // Composing first lets "u" plus a combining diaeresis reach holds as the single "ü".
    const QString normalized = raw.normalized(QString::NormalizationForm_C);
    for (char32_t c : normalized.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control)
            c = U' ';
        // Tested ahead of holds, because a code page that contains "," would otherwise let it
        // through.
        if (isSeparator(c)) {
            r.separators = true;
            c = U' ';
        }
        if (holds(c)) {
            flush();
            out.append(c);
        } else if (isSymbol(c)) {
            flush();
            noteOnce(r.dropped, c);
            out.append(U' '); // "Oma🎂Hilde" stays two words
        } else {
            pending.append(c);
        }
    }
    // A name that ends in pending characters has nothing after them to trigger the flush.
    flush();
    r.name = fromCodePoints(out).simplified();
    return r;
}

QString PhoneName::withLabel(const QString &name, const QString &label, int fieldSize)
{
    if (label.isEmpty())
        return name;
    // The 1 is the blank before the label: a field of 20 and "mobil" leave 14 for the name. The
    // floor of 0 keeps a negative count away from cut.
    return cut(name, std::max(0, fieldSize - 1 - length(label))) + u' ' + label;
}

QString PhoneName::cut(const QString &text, int count)
{
    const QList<uint> ucs4 = text.toUcs4();
    if (ucs4.size() <= count)
        return text;
    QString head = QString::fromUcs4(reinterpret_cast<const char32_t *>(ucs4.constData()), count);
    // "Anna Maria" cut to 5 is "Anna " and then "Anna", so the result can be shorter than count.
    while (head.endsWith(u' '))
        head.chop(1);
    return head;
}

int PhoneName::length(const QString &text)
{
    return int(text.toUcs4().size());
}

ContactRecord::Kind PhoneName::kindOf(const QString &name)
{
    QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    bool numbered = false;
    // A counter needs two words before it and starts at 2: "Anna mobil 2" loses its last word,
    // "mobil 2" keeps it and ends as Unknown. For text toInt gives 0, which fails the test.
    if (words.size() > 2 && words.back().toInt(&numbered) > 1 && numbered)
        words.removeLast(); // "mobil 2"
    if (words.size() < 2)
        return ContactRecord::Kind::Unknown; // a name alone, even "Fax"
    QString label = words.back();
    // Rows of earlier imports carry the label in brackets: "Anna Müller (mobil)".
    if (label.startsWith(u'(') && label.endsWith(u')'))
        label = label.mid(1, label.size() - 2);
    static const std::pair<const char16_t *, ContactRecord::Kind> kLabels[] = {
        {u"mobil", ContactRecord::Kind::Mobile},
        {u"privat", ContactRecord::Kind::Home},
        {u"Büro", ContactRecord::Kind::Work},
        {u"dienstlich", ContactRecord::Kind::Work},
        {u"Fax", ContactRecord::Kind::Fax}};
    for (const auto &[word, kind] : kLabels) {
        if (label.compare(QStringView(word), Qt::CaseInsensitive) == 0)
            return kind;
    }
    return ContactRecord::Kind::Unknown;
}
