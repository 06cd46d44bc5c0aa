/*
 * Looks through the rows about to be uploaded and writes a German finding for whatever the phone
 * would refuse or store differently. Key, value and display name are first copied out of the
 * table; the check then derives one rule for the key and one for the value from the table's fields
 * and runs both over the rows, while a hash of the rows met so far brings repeats to light. Hash
 * and findings belong to a single call, so nothing carries over to the next. The heading above the
 * findings is worked out from their row numbers afterwards.
 */
#include "UploadCheck.h"

#include "storage/CodePage.h"
#include "storage/EditMask.h"
#include "storage/ListFields.h"
#include "storage/ListTable.h"
#include "storage/NameRule.h"

#include <QHash>
#include <QSet>
#include <QStringList>

namespace {

// A character as the findings show it: printable ones in quotes, control characters by number,
// since they would break the line they are shown in.
QString shown(char32_t c)
{
    // Two hex digits at least, so a tab reads 0x09 and an escape 0x1B; toUpper applies to the
    // digits alone and leaves the x small.
    if (c < 0x20 || c == 0x7F)
        return QStringLiteral("0x") +
               QString::number(uint(c), 16).rightJustified(2, QLatin1Char('0')).toUpper();
    return QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"');
}

// One character stands by itself, two are joined by "und", three read "a", "b" und "c"; an empty
// list gives an empty text.
QString listed(const QList<char32_t> &characters)
{
    QStringList parts;
    for (const char32_t c : characters)
        parts << shown(c);
    if (parts.size() < 2)
        return parts.join(QString());
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + QStringLiteral(" und ") + last;
}

void addOnce(QList<char32_t> &characters, char32_t c)
{
    // Keeps the order of first appearance, so a character repeated in the text is named once in
    // the finding.
    if (!characters.contains(c))
        characters.append(c);
}

bool isControl(char32_t c)
{
    // DEL counts along with the codes below the blank; 0x80 to 0x9F do not and are left to the
    // character set test.
    return c < 0x20 || c == 0x7F;
}

// The row's name on one line: a control character in it is shown as its symbol.
QString rowLabel(int row, const UploadCheck::Row &r)
{
    // The key steps in for an empty name only; a name of blanks stays and leads to the bare row
    // number below.
    QString name = r.name.isEmpty() ? r.key : r.name;
    for (QChar &c : name) {
        // The symbols follow the codes from U+2400 on, so a line feed, 0x0A, becomes U+240A; DEL
        // lies outside that run and has U+2421.
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
    }
    if (name.trimmed().isEmpty())
        return QStringLiteral("Zeile %1").arg(row + 1);
    // The name goes in last: put in before the number, a %1 inside it would be taken for a
    // placeholder by the next arg.
    return QStringLiteral("Zeile %1 (%2)").arg(row + 1).arg(name);
}

// What checkField measures a text against. When the table has no such field the defaults stay:
// kTextSize as the limit and an empty mask, which sends the text on to the control and character
// set tests.
struct FieldRule
{
    QString title;
    int size = ListFields::kTextSize;
    EditMask mask;
    bool converted = false; // goes out through the table's character set, else as Windows-1252
};

// The characters of text that the mask refuses at their place; blanks stand for open positions.
QList<char32_t> refusedByMask(const EditMask &mask, const QString &text)
{
    QList<char32_t> refused;
    // i walks the mask and next walks the text; they drift apart when literals are not stored. For
    // two digits, a dash and a digit, the text 12-3 with stored literals is tested at 0, 1 and 3,
    // but 123 without them at 0, 1 and 2. Text beyond the mask's end is not looked at here.
    qsizetype next = 0;
    for (int i = 0; i < mask.length() && next < text.size(); ++i) {
        if (mask.isLiteral(i)) {
            if (mask.keepsLiterals())
                ++next;
            continue;
        }
        const QChar c = text[next++];
        if (c != u' ' && !mask.accepts(i, c))
            addOnce(refused, c.unicode());
    }
    return refused;
}

} // namespace

QList<UploadCheck::Row> UploadCheck::rowsOf(const ListTable &table)
{
    const int key = table.fieldIndex(ListFields::kName);
    const int value = table.fieldIndex(ListFields::kTelefon);
    const int description = table.fieldIndex(ListFields::kAktion);
    QList<Row> rows;
    for (int row = 0; table.hasRow(row); ++row) {
        Row r{table.value(row, key), table.value(row, value), {}};
        // A negative index means the table has no such field; the key then names the row.
        r.name = description >= 0 ? table.value(row, description) : r.key;
        rows.append(r);
    }
    return rows;
}

QList<UploadCheck::Finding> UploadCheck::check(AdapterProtocol::Kind kind, const ListTable &table)
{
    return check(kind, table, rowsOf(table));
}

QList<UploadCheck::Finding> UploadCheck::check(AdapterProtocol::Kind kind, const ListTable &table,
                                               const QList<Row> &rows)
{
    // Chooses the German field titles and what counts as a repeat; a kind other than NameList is
    // treated as the configuration.
    const bool names = kind == AdapterProtocol::Kind::NameList;
    // Exactly one of the two fields goes through the table's character set, the other as
    // Windows-1252, which is why valueRule takes the negation.
    const bool keyConverted = AdapterProtocol::convertsKey(kind);
    const CodePage codePage = CodePage::forLanguageDriver(uint8_t(table.languageDriver()));
    auto ruleOf = [&](const QString &fieldName, const QString &title, bool converted) {
        FieldRule rule;
        rule.title = title;
        rule.converted = converted;
        const int index = table.fieldIndex(fieldName);
        if (index >= 0) {
            const Field &field = table.field(index);
            rule.size = field.size();
            rule.mask = EditMask(field.editMask);
        }
        return rule;
    };
    const FieldRule keyRule =
        ruleOf(ListFields::kName, names ? QStringLiteral("Name") : QStringLiteral("Schlüssel"),
               keyConverted);
    const FieldRule valueRule =
        ruleOf(ListFields::kTelefon, names ? QStringLiteral("Telefon") : QStringLiteral("Wert"),
               !keyConverted);

    QList<Finding> findings;
    // A download that failed leaves an empty table behind; sent as it is, it wipes the phone.
    if (rows.isEmpty())
        findings.append({Problem::EmptyTable, -1,
                         QStringLiteral("Die Tabelle ist leer: danach stehen im Telefon keine "
                                        "Einträge mehr")});
    // Holds the row where an identity first stood. Repeats are not entered, so with equal rows at
    // 0, 3 and 5 both later ones refer to Zeile 1.
    QHash<QString, int> firstRow;
    for (int row = 0; row < rows.size(); ++row) {
        const Row &r = rows[row];
        // Made only for a row with a finding: most rows have none.
        QString label;
        auto add = [&](Problem problem, const QString &text) {
            if (label.isEmpty())
                label = rowLabel(row, r) + QStringLiteral(": ");
            findings.append({problem, row, label + text});
        };
        auto checkField = [&](const QString &text, const FieldRule &rule) {
            // Counted in whole characters, not UTF-16 units: one beyond U+FFFF fills two QChars
            // but counts once against the size.
            const QList<uint> characters = text.toUcs4();
            if (characters.size() > rule.size)
                add(Problem::TooLong, QStringLiteral("%1 länger als %2 Zeichen (%3)")
                                          .arg(rule.title)
                                          .arg(rule.size)
                                          .arg(characters.size()));
            if (!rule.mask.isEmpty()) {
                // The mask says what may stand in the field; control characters are among what
                // it refuses.
                const QList<char32_t> refused = refusedByMask(rule.mask, text);
                if (!refused.isEmpty())
                    add(Problem::Mask,
                        QStringLiteral("%1 enthält %2; erlaubt sind nur Ziffern und Leerzeichen")
                            .arg(rule.title, listed(refused)));
                return;
            }
            QList<char32_t> control;
            QList<char32_t> missing;
            for (const char32_t c : characters) {
                if (isControl(c)) {
                    addOnce(control, c);
                    // Already reported as a control character, so it must not turn up again as
                    // lacking in the character set.
                    continue;
                }
                const QString one = QString::fromUcs4(&c, 1);
                // For the table's set the character is turned into a byte and back, and is lacking
                // if something else returns. For the screen bytes a ? in the result is the sign,
                // so a real ? in the text has to be exempted.
                const bool lacking =
                    rule.converted
                        ? codePage.character(uint8_t(codePage.toTable(one, 1).front())) != c
                        : c != u'?' && AdapterProtocol::screenBytes(one).contains('?');
                if (lacking)
                    addOnce(missing, c);
            }
            if (!control.isEmpty())
                add(Problem::Control,
                    QStringLiteral("%1 enthält %2 %3")
                        .arg(rule.title,
                             control.size() == 1 ? QStringLiteral("das Steuerzeichen")
                                                 : QStringLiteral("die Steuerzeichen"),
                             listed(control)));
            if (!missing.isEmpty()) {
                const QString set = rule.converted
                                        ? QStringLiteral("der Zeichensatz der Tabelle (%1)")
                                              .arg(QString::fromLatin1(codePage.name()))
                                        : QStringLiteral("Windows-1252");
                add(Problem::CharacterSet,
                    QStringLiteral("%1: %2 kennt %3 nicht; gesendet wird dafür \"?\"")
                        .arg(rule.title, set, listed(missing)));
            }
        };

        // Blanks alone count as empty. Separators are then not looked for, but the field checks
        // below still run, so an overlong key of blanks is reported as TooLong too.
        if (r.key.trimmed().isEmpty()) {
            add(Problem::EmptyKey, QStringLiteral("%1 ist leer").arg(keyRule.title));
        } else if (!NameRule::message(r.key).isEmpty()) {
            QList<char32_t> separators;
            // Fixes the order in the message: a;b,c is reported as "," und ";".
            for (const char32_t c : {U',', U';'}) {
                if (r.key.contains(QChar(c)))
                    separators.append(c);
            }
            add(Problem::Separator,
                QStringLiteral("%1 enthält %2, %3 der Adapterzeilen")
                    .arg(keyRule.title, listed(separators),
                         separators.size() == 1 ? QStringLiteral("das Trennzeichen")
                                                : QStringLiteral("die Trennzeichen")));
        }
        checkField(r.key, keyRule);
        checkField(r.value, valueRule);

        // The configuration keeps one value per key; the name list may hold a name twice, but
        // not the same entry.
        if (!names && r.key.trimmed().isEmpty())
            continue;
        // The NUL keeps the parts apart: without it, key ab with value c and key a with value bc
        // would both read abc. The comparison is exact, so a difference in case makes another
        // entry.
        const QString identity = names ? r.key + QChar(0) + r.value : r.key;
        const auto seen = firstRow.constFind(identity);
        if (seen == firstRow.cend()) {
            firstRow.insert(identity, row);
            continue;
        }
        add(Problem::Duplicate,
            names ? QStringLiteral("steht genauso schon in Zeile %1").arg(*seen + 1)
                  : QStringLiteral("Schlüssel steht schon in Zeile %1; das Telefon behält nur "
                                   "einen Wert")
                        .arg(*seen + 1));
    }
    return findings;
}

QString UploadCheck::summary(const QList<Finding> &findings, int rowCount)
{
    if (rowCount == 0)
        return QStringLiteral("Es gibt keine Zeile zum Hochladen:");
    // A row can have several findings but counts once: two for row 0 and one for row 3 out of 10
    // rows give 2 von 10. The -1 of a finding about the whole table is no row and is left out.
    QSet<int> rows;
    for (const Finding &f : findings) {
        if (f.row >= 0)
            rows.insert(f.row);
    }
    return QStringLiteral("Das Telefon wird nicht alles so übernehmen, wie es in der Tabelle "
                          "steht (%1 von %2 Zeilen):")
        .arg(rows.size())
        .arg(rowCount);
}
